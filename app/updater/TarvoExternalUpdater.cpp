/*
 * Looks for a newer version by running the updater program as a child process, and turns its exit
 * code and output into dialogs, saved settings and, if the user agrees, an installation. A check
 * begins with the user, the timer or the constructor and goes from runCheck through processStarted
 * to processFinished; startFailed and finishTimedOut are the branches for a process that is too
 * slow. While m_process is set, a check is under way and a second one is turned away. A check that
 * ends passes through finishCheck, which lets go of the process, stores the time and sets the
 * timer again.
 */
#include "app/updater/TarvoExternalUpdater.h"

#include "app/Application.h"
#include "core/BuildInfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

namespace {

constexpr int boxWidth = 460;
// In seconds, so one day. Stands in when the settings hold no interval that reads as an integer.
constexpr double defaultInterval = 86400;
const QString settingsFileName = QStringLiteral("vivivovudovid_update.cfg");

// The part of an output line after its label ("Version: 1.2.0").
QString valueOf(const QString &line)
{
    // Cuts at the first colon followed by a space, so later ones stay in the value. For "Version:
    // 1.2.0" the colon is at 7 and the value starts at 9. A line without a label gives an empty
    // string, and trimming also drops a carriage return left by Windows line ends.
    const qsizetype colon = line.indexOf(QStringLiteral(": "));
    return (colon < 0 ? QString() : line.mid(colon + 2)).trimmed();
}

// Splits off the text up to the first line feed.
QString takeLine(QString &rest)
{
    const qsizetype end = rest.indexOf(QLatin1Char('\n'));
    // Without a line feed the whole text is the last line and rest becomes empty, so further calls
    // return empty strings instead of failing.
    if (end < 0)
        return std::exchange(rest, QString());
    const QString line = rest.left(end);
    rest = rest.mid(end + 1);
    return line;
}

} // namespace

// The settings path is built from m_dataFolder inside the initialiser list. That works because the
// class declares m_dataFolder before m_settings, and members are initialised in the order of
// declaration.
TarvoExternalUpdater::TarvoExternalUpdater(QWidget *parent, const QString &programFolder, const QString &dataFolder,
                                           std::function<void()> leaveForUpdate)
    : m_programFolder(programFolder), m_dataFolder(dataFolder),
      m_settings(std::make_unique<QSettings>(m_dataFolder.absoluteFilePath(settingsFileName), QSettings::IniFormat)),
      m_parentWidget(parent), m_leaveForUpdate(std::move(leaveForUpdate))
{
    // Calling an empty std::function throws, so performUpdate relies on one being set here.
    if (!m_leaveForUpdate)
        m_leaveForUpdate = [] { QCoreApplication::exit(0); };

    m_allowBeta = m_settings->value(QStringLiteral("allow_beta"), false).toBool();
    m_autoCheck = m_settings->value(QStringLiteral("auto_check"), true).toBool();
    bool isNumber = false;
    const int interval = m_settings->value(QStringLiteral("update_interval")).toInt(&isNumber);
    m_checkInterval = isNumber ? interval : defaultInterval;
    // A missing or unreadable time leaves m_lastCheck invalid, which resetAutoCheckTimer treats as
    // a check that is due now.
    if (m_settings->contains(QStringLiteral("last_check"))) {
        const QDateTime lastCheck =
            QDateTime::fromString(m_settings->value(QStringLiteral("last_check")).toString(), Qt::ISODate);
        if (lastCheck.isValid())
            m_lastCheck = lastCheck;
    }

    // One timer guards both phases of a check in turn, first the start and then the run, so it
    // must fire once per start.
    m_deadline.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, &TarvoExternalUpdater::autoCheckTimerFired);
    resetAutoCheckTimer();
    // An interval of 0 keeps the timer stopped and means one check at each construction instead.
    if (m_checkInterval == 0)
        runCheck(false);
}

// A check still running is cut off without a report. The process is disconnected before it is
// killed, because waitForFinished can emit finished, and processFinished would then work on an
// object being destroyed.
TarvoExternalUpdater::~TarvoExternalUpdater()
{
    m_checkTimer.stop();
    m_checkTimer.disconnect(this);
    m_deadline.stop();
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished();
    }
    m_settings->sync();
}

QString TarvoExternalUpdater::programPath() const
{
    return m_programFolder.absoluteFilePath(Application::updaterProgramName());
}

void TarvoExternalUpdater::setTimeouts(int startMs, int finishMs)
{
    m_startTimeoutMs = startMs;
    m_finishTimeoutMs = finishMs;
}

void TarvoExternalUpdater::checkForUpdates()
{
    runCheck(true);
}

// The choice is written to disk at once. Switching checks on when the last one is overdue gives a
// delay of 0, so a check starts as soon as the event loop runs.
void TarvoExternalUpdater::setAutomaticallyChecksForUpdates(bool check)
{
    m_autoCheck = check;
    m_settings->setValue(QStringLiteral("auto_check"), check);
    m_settings->sync();
    resetAutoCheckTimer();
}

void TarvoExternalUpdater::setUpdateCheckInterval(double seconds)
{
    m_checkInterval = seconds;
    m_settings->setValue(QStringLiteral("update_interval"), seconds);
    m_settings->sync();
    // The time already passed since the last check counts towards the new interval: going from
    // 86400 to 7200 seconds one hour after a check leaves 3600 seconds.
    resetAutoCheckTimer();
}

// The schedule does not depend on this, so the timer is left alone; the next check or installation
// picks the value up.
void TarvoExternalUpdater::setBetaAllowed(bool allowed)
{
    m_allowBeta = allowed;
    m_settings->setValue(QStringLiteral("allow_beta"), allowed);
    m_settings->sync();
}

void TarvoExternalUpdater::autoCheckTimerFired()
{
    qDebug() << "Auto update Timer fired";
    runCheck(false);
}

void TarvoExternalUpdater::resetAutoCheckTimer()
{
    if (!m_autoCheck || m_checkInterval <= 0) {
        m_checkTimer.stop();
        return;
    }
    qint64 delayMs = 0;
    // Waits for what is left of the interval: with 86400 seconds and a check 3600 seconds ago,
    // 82800 remain, or 82800000 ms. An overdue check is clamped to 0, and without a last check the
    // delay stays 0.
    if (m_lastCheck.isValid()) {
        const qint64 remaining =
            std::max<qint64>(0, qint64(m_checkInterval - double(m_lastCheck.secsTo(QDateTime::currentDateTime()))));
        delayMs = remaining * 1000;
    }
    // QTimer takes an int of milliseconds, which ends at about 24.8 days. A 30-day interval would
    // be 2592000000 ms and overflow the cast below, so it is cut to the largest int.
    delayMs = std::min<qint64>(delayMs, std::numeric_limits<int>::max());
    qDebug() << "Auto update timer starting," << delayMs / 1000 << "seconds left";
    m_checkTimer.start(int(delayMs));
}

QProcessEnvironment TarvoExternalUpdater::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes Windows start the updater with the rights of this program instead of asking for
    // elevation.
    environment.insert(QStringLiteral("__COMPAT_LAYER"), QStringLiteral("RUNASINVOKER"));
    return environment;
}

void TarvoExternalUpdater::showMessage(PromptRequest::Kind kind, const QString &title, const QString &text,
                                       const QString &details)
{
    PromptRequest request;
    request.kind = kind;
    request.title = title;
    request.text = text;
    request.detailedText = details;
    request.buttons = QMessageBox::Ok;
    request.defaultButton = QMessageBox::Ok;
    request.minimumWidth = boxWidth;
    request.parent = m_parentWidget;
    Prompter::ask(request);
}

void TarvoExternalUpdater::runCheck(bool triggeredByUser)
{
    // One check at a time; the running one reports for both.
    if (m_process)
        return;
    // Kept for processFinished, which stays silent about "no update" unless the user asked. Errors
    // and time-outs are shown for automatic checks too.
    m_triggeredByUser = triggeredByUser;
    m_timedOut = false;

    if (triggeredByUser) {
        // The range 0 to 0 shows a busy bar, since the updater reports no progress, and the
        // minimum duration of 0 shows it without Qt's usual delay.
        m_progress = std::make_unique<QProgressDialog>(tr("Checking for updates..."), QString(), 0, 0, m_parentWidget);
        m_progress->setCancelButton(nullptr);
        m_progress->setMinimumDuration(0);
        m_progress->adjustSize();
        m_progress->show();
    }

    QStringList arguments = {QStringLiteral("--check-only"), QStringLiteral("--dir"), m_dataFolder.absolutePath(),
                             QStringLiteral("--debug")};
    if (m_allowBeta)
        arguments.append(QStringLiteral("--pre-release"));

    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment());
    connect(m_process.get(), &QProcess::started, this, &TarvoExternalUpdater::processStarted);
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            startFailed();
    });
    connect(m_process.get(), &QProcess::finished, this, &TarvoExternalUpdater::processFinished);
    // Drops a connection left from an earlier phase; otherwise one time-out could call two
    // handlers.
    m_deadline.disconnect(this);
    connect(&m_deadline, &QTimer::timeout, this, &TarvoExternalUpdater::startFailed);
    m_deadline.start(m_startTimeoutMs);
    // Starting comes last, with the signals connected and the deadline running: a failure may be
    // reported before start returns, and startFailed then stops the deadline and gives up
    // m_process.
    m_process->start(programPath(), arguments, QIODevice::ReadWrite);
}

void TarvoExternalUpdater::processStarted()
{
    // The start was in time, so the same timer now limits the run and leads to finishTimedOut.
    m_deadline.disconnect(this);
    connect(&m_deadline, &QTimer::timeout, this, &TarvoExternalUpdater::finishTimedOut);
    m_deadline.start(m_finishTimeoutMs);
}

// The updater could not be started, or did not start in time; a process still starting is killed.
void TarvoExternalUpdater::startFailed()
{
    m_deadline.stop();
    // Disconnected before the kill, so that the end it causes cannot reach processFinished and
    // close the same check twice.
    m_process->disconnect(this);
    m_process->kill();
    qDebug() << "Failed to start updater after 5 seconds."
             << "reason:" << m_process->error() << m_process->errorString();
    m_progress.reset();
    showMessage(PromptRequest::Kind::Information, tr("Update Check Failed"),
                tr("Failed to start after 5 seconds\nReason: %1.").arg(m_process->errorString()));
    finishCheck();
}

void TarvoExternalUpdater::finishTimedOut()
{
    // What the updater wrote is read once it has ended, in processFinished.
    m_timedOut = true;
    // The signals stay connected here: the kill makes the process emit finished, and
    // processFinished sees m_timedOut and reports the time-out.
    m_process->kill();
}

void TarvoExternalUpdater::processFinished(int exitCode, QProcess::ExitStatus status)
{
    m_deadline.stop();
    m_process->disconnect(this);
    // Both streams are read before finishCheck, which gives the process away.
    const QString output = QString::fromUtf8(m_process->readAllStandardOutput());
    const QString errors = QString::fromUtf8(m_process->readAllStandardError());
    m_progress.reset();
    // Tested before the exit code, since a killed updater would otherwise be reported as an
    // unknown condition.
    if (m_timedOut) {
        qDebug() << "Updater failed to close after 60 seconds."
                 << "reason:" << m_process->error() << m_process->errorString();
        showMessage(PromptRequest::Kind::Information, tr("Update Check Failed"),
                    tr("Updater failed to close 60 seconds\nReason: %1.").arg(m_process->errorString()), output);
        finishCheck();
        return;
    }
    // A crashed updater's exit code means nothing: it counts as an unknown condition.
    const int code = status == QProcess::NormalExit ? exitCode : -1;

    if (code == 0) {
        if (m_triggeredByUser) {
            qDebug() << "No update available";
            showMessage(PromptRequest::Kind::Information, tr("No Update Available"),
                        tr("You are running the latest version."));
        }
    } else if (code == 1) {
        qDebug() << "Updater subprocess error" << errors;
        showMessage(PromptRequest::Kind::Warning, tr("Update Check Error"),
                    tr("There was an error running the update check."), errors);
    } else if (code == 100) {
        // Three labelled lines come first, for name, tag and time; what is left in rest after them
        // is the release notes.
        QString rest = output;
        const QString name = valueOf(takeLine(rest));
        const QString tag = valueOf(takeLine(rest));
        const QDateTime time = QDateTime::fromString(valueOf(takeLine(rest)), Qt::ISODate);
        qDebug() << "Update available:" << name << tag << time;
        qDebug() << "Update release notes:" << rest;
        // Copied because finishCheck frees the way for another check, which could overwrite the
        // member while the offer is open.
        const bool triggeredByUser = m_triggeredByUser;
        finishCheck();
        offerUpdate(name, tag, rest, triggeredByUser);
        return;
    } else {
        qDebug() << "Updater exited with unknown code" << code;
        showMessage(PromptRequest::Kind::Information, tr("Unknown Update Error"),
                    tr("The updater exited with an unknown condition.\nExit Code: %1").arg(code),
                    tr("StdOut: %1\nStdErr: %2").arg(output, errors));
    }
    finishCheck();
}

void TarvoExternalUpdater::finishCheck()
{
    m_deadline.stop();
    m_deadline.disconnect(this);
    m_progress.reset();
    // The process may still be in one of its own signals: it goes once that has returned.
    if (m_process)
        m_process.release()->deleteLater();
    // Failed checks count as well, so the next automatic attempt comes a full interval later and
    // not at once.
    m_lastCheck = QDateTime::currentDateTime();
    m_settings->setValue(QStringLiteral("last_check"), m_lastCheck.toString(Qt::ISODate));
    m_settings->sync();
    resetAutoCheckTimer();
    emit checkFinished();
}

void TarvoExternalUpdater::offerUpdate(const QString &versionName, const QString &versionTag,
                                       const QString &releaseNotes, bool triggeredByUser)
{
    // Skipping is stored per tag, so a newer version is offered again. A check by the user ignores
    // the mark and offers the skipped version too.
    const QString skipKey = QStringLiteral("skip/") + versionTag;
    if (!triggeredByUser && m_settings->value(skipKey, false).toBool())
        return;

    PromptRequest request;
    request.kind = PromptRequest::Kind::UpdateOffer;
    request.currentVersion = BuildInfo::current().versionText();
    request.offeredVersion = versionName;
    request.text = releaseNotes;
    request.parent = m_parentWidget;
    const int result = Prompter::ask(request);
    qDebug() << "offer dlg result" << result;

    if (result == Prompter::SkipVersion) {
        m_settings->setValue(skipKey, true);
    } else if (result == Prompter::InstallUpdate) {
        performUpdate(versionTag);
        // Any answer but skipping clears an earlier skip mark, so automatic checks offer this
        // version again if it is still not installed.
        m_settings->remove(skipKey);
    } else {
        m_settings->remove(skipKey);
    }
    m_settings->sync();
}

void TarvoExternalUpdater::performUpdate(const QString &versionTag)
{
    QStringList arguments = {QStringLiteral("--dir"), m_dataFolder.absolutePath(), QStringLiteral("--install-version"),
                             versionTag};
    if (m_allowBeta)
        arguments.append(QStringLiteral("--pre-release"));

    QProcess process;
    process.setProgram(programPath());
    process.setArguments(arguments);
    process.setProcessEnvironment(environment());
    // Detached, the updater outlives both this local QProcess and the program, which has to end
    // before it can be replaced.
    if (!process.startDetached()) {
        // Leaving now would look like a finished update while nothing was installed.
        qDebug() << "Failed to start updater:" << process.error() << process.errorString();
        showMessage(PromptRequest::Kind::Warning, tr("Update Failed"),
                    tr("The updater could not be started, so the update was not installed.\nReason: %1")
                        .arg(process.errorString()));
        return;
    }
    m_leaveForUpdate();
}
