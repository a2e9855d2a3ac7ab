#include "tests/road/RoadDriver.h"

#include "tests/road/RoadServices.h"
#include "tests/road/RoadWidgets.h"

#include "minecraft/launch/steps/checks/PrintServers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QWidget>

namespace {

// Long enough for a launch on a loaded machine, short enough that a stuck road ends well
// inside the test's own time.
constexpr int roadStepTimeoutMs = 25000;
constexpr int roadTickMs = 20;
// Longer than a search field waits for the typing to stop plus a loopback reply.
constexpr int roadQuietMs = 900;

void roadStart()
{
    // The program also makes a short-lived QCoreApplication to read its command line; only the
    // widget application's event loop runs this.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            RoadDriver::startFromEnvironment();
    });
}

// The step with each "${NAME}" replaced by that environment variable's value: one script serves
// the rows of a test that differ in a name (a theme to switch to, say).
QString withEnvironment(QString step)
{
    static const QRegularExpression variable(QStringLiteral(R"(\$\{([A-Z_][A-Z0-9_]*)\})"));
    for (const QRegularExpressionMatch &match : variable.globalMatch(step))
        step.replace(match.captured(0), qEnvironmentVariable(qPrintable(match.captured(1))));
    return step;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(roadStart)

RoadDriver::RoadDriver(const QString &scriptPath, const QString &reportPath, const QString &shotsPath,
                       QObject *parent)
    : QObject(parent), m_report(reportPath), m_actions(this), m_checks(shotsPath)
{
    m_report.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text | QIODevice::Unbuffered);
    // Several scripts, separated by ":", run one after the other: a road's parts can be run
    // alone or together.
    for (const QString &path : scriptPath.split(QLatin1Char(':'))) {
        QFile script(path);
        if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
            fail(QStringLiteral("cannot read the script %1: %2").arg(path, script.errorString()));
            return;
        }
        for (const QString &line : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'))) {
            const QString step = withEnvironment(line.trimmed());
            if (!step.isEmpty() && !step.startsWith(QLatin1Char('#')))
                m_steps << step;
        }
    }
    m_deadline.setRemainingTime(roadStepTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &RoadDriver::tick);
    m_timer.start(roadTickMs);
}

void RoadDriver::startFromEnvironment()
{
    const QString script = qEnvironmentVariable("VELTRANE_ROAD_SCRIPT");
    if (script.isEmpty())
        return;
    // The road runs on the machine alone: the launch's look-up of the service hosts is answered
    // here, with no addresses, instead of by outside name servers.
    PrintServers::setDefaultLookup([](const QString &host, QObject *context,
                                      std::function<void(const QHostInfo &)> done) {
        QHostInfo info;
        info.setHostName(host);
        QMetaObject::invokeMethod(context, [done = std::move(done), info] { done(info); }, Qt::QueuedConnection);
    });
    RoadServices::installFromEnvironment();
    new RoadDriver(script, qEnvironmentVariable("VELTRANE_ROAD_REPORT"), qEnvironmentVariable("VELTRANE_ROAD_SHOTS"),
                   QCoreApplication::instance());
}

void RoadDriver::tick()
{
    if (m_finished)
        return;
    if (m_steps.isEmpty()) {
        fail(QStringLiteral("the script has no steps"));
        return;
    }
    const QString step = m_steps.at(m_next);
    const QString command = step.section(QLatin1Char(' '), 0, 0);
    // A step that takes a name alone reads the rest of its line as the name: a button is then
    // told by a text of several words ("click =Review and confirm").
    static const QStringList nameOnly{QStringLiteral("wait"), QStringLiteral("gone"), QStringLiteral("disabled"),
                                      QStringLiteral("click")};
    const bool wholeName = nameOnly.contains(command);
    const QString name = step.section(QLatin1Char(' '), 1, wholeName ? -1 : 1);
    const QString argument = wholeName ? QString() : step.section(QLatin1Char(' '), 2);
    const bool done = runStep(command, name, argument);
    if (!m_failure.isEmpty())
        return;
    if (done) {
        ++m_next;
        report(QStringLiteral("ok ") + step);
        m_stillWrong.clear();
        m_deadline.setRemainingTime(roadStepTimeoutMs);
        // Said at once: the last step may well end the program.
        if (m_next >= m_steps.size()) {
            m_finished = true;
            m_timer.stop();
            report(QStringLiteral("done"));
        }
        return;
    }
    if (m_deadline.hasExpired())
        fail(m_stillWrong.isEmpty() ? QStringLiteral("timed out; the text there: ") + RoadWidgets::textFor(name).left(2000)
                                    : QStringLiteral("timed out; ") + m_stillWrong);
}

bool RoadDriver::runStep(const QString &command, const QString &name, const QString &argument)
{
    if (command == QLatin1String("wait"))
        return RoadWidgets::find(name) != nullptr;
    if (command == QLatin1String("gone"))
        return RoadWidgets::find(name) == nullptr;
    if (command == QLatin1String("disabled")) {
        const QWidget *widget = RoadWidgets::find(name);
        return widget && !widget->isEnabled();
    }
    if (command == QLatin1String("text"))
        return RoadWidgets::textFor(name).contains(argument);
    if (command == QLatin1String("loses"))
        return !RoadWidgets::textFor(name).contains(argument);
    if (command == QLatin1String("lacks")) {
        if (RoadWidgets::textFor(name).contains(argument))
            fail(QStringLiteral("the text is there"));
        return true;
    }
    if (command == QLatin1String("rows")) {
        const auto *view = qobject_cast<QAbstractItemView *>(RoadWidgets::find(name));
        return view && view->model() && view->model()->rowCount() == argument.toInt();
    }
    if (command == QLatin1String("painted"))
        return RoadDrawnChecks::painted(RoadWidgets::find(name));
    if (command == QLatin1String("colours"))
        return checked(RoadDrawnChecks::coloured(RoadWidgets::find(name), argument));
    if (command == QLatin1String("click"))
        return m_actions.click(name);
    if (command == QLatin1String("choose"))
        return m_actions.choose(name, argument);
    if (command == QLatin1String("type"))
        return m_actions.type(name, argument);
    if (command == QLatin1String("mark"))
        return true;
    if (command == QLatin1String("pick"))
        return m_actions.pick(name, argument);
    if (command == QLatin1String("open"))
        return m_actions.pick(name, argument, true);
    if (command == QLatin1String("select"))
        return m_actions.select(name, argument);
    if (command == QLatin1String("jump"))
        return m_actions.select(name, argument, true);
    if (command == QLatin1String("scroll"))
        return m_actions.scrollTo(name, argument);
    if (command == QLatin1String("settle"))
        return settled(name);
    if (command == QLatin1String("fits"))
        return checked(RoadDrawnChecks::fits(RoadWidgets::find(name)));
    if (command == QLatin1String("legible")) {
        // A window repaints a moment after a theme changes: faint text fails the step only if
        // it stays faint until the step's time runs out.
        const Expected<bool> result = RoadDrawnChecks::legible(RoadWidgets::find(name));
        m_stillWrong = result ? QString() : result.error();
        return result && *result;
    }
    if (command == QLatin1String("onscreen"))
        return checked(RoadDrawnChecks::onScreen(RoadWidgets::find(name)));
    if (command == QLatin1String("reachable"))
        return checked(RoadDrawnChecks::reachable(RoadWidgets::find(name)));
    if (command == QLatin1String("columns"))
        return checked(RoadDrawnChecks::columns(RoadWidgets::find(name)));
    if (command == QLatin1String("shot"))
        return checked(m_checks.shoot(RoadWidgets::find(name), argument));
    if (command == QLatin1String("close"))
        return m_actions.close(name);
    if (bool done = false; runSettingsStep(command, name, argument, done))
        return done;
    fail(QStringLiteral("unknown step"));
    return false;
}

bool RoadDriver::checked(const Expected<bool> &result)
{
    if (!result) {
        fail(result.error());
        return true;
    }
    return *result;
}

void RoadDriver::report(const QString &line)
{
    if (m_report.isOpen())
        m_report.write(line.toUtf8() + '\n');
    qInfo().noquote() << "road:" << line;
}

void RoadDriver::fail(const QString &why)
{
    m_failure = why;
    m_finished = true;
    m_timer.stop();
    const QString step = m_next < m_steps.size() ? m_steps.at(m_next) : QString();
    QStringList windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            windows << window->objectName() + QStringLiteral(" \"") + window->windowTitle() + QLatin1Char('"');
    report(QStringLiteral("FAIL %1: %2 (windows: %3)").arg(step, why, windows.join(QStringLiteral(", "))));
    // Every event loop ends, a modal dialog's too. A step may fail before the program's main
    // loop has started, which would then run as if nothing had been said: it is told again
    // once it runs.
    QCoreApplication::exit(97);
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(97); });
}

bool RoadDriver::settled(const QString &name)
{
    const auto *view = qobject_cast<QAbstractItemView *>(RoadWidgets::find(name));
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model || model->rowCount() == 0)
        return false;
    if (m_watchedModel != model) {
        // Watched from now on: any later change starts the quiet time again.
        m_watchedModel = model;
        m_lastChange.start();
        const auto changed = [this, model] {
            if (m_watchedModel == model)
                m_lastChange.start();
        };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        return false;
    }
    return m_lastChange.hasExpired(roadQuietMs);
}

// The settings pages.

bool RoadDriver::runSettingsStep(const QString &command, const QString &name, const QString &argument, bool &done)
{
    if (command == QLatin1String("page")) {
        done = m_actions.choosePage(name);
        return true;
    }
    if (command == QLatin1String("tab")) {
        done = m_actions.chooseTab(name, argument);
        return true;
    }
    if (command == QLatin1String("typeenv")) {
        if (!qEnvironmentVariableIsSet(qPrintable(argument))) {
            fail(QStringLiteral("the environment has no %1").arg(argument));
            return true;
        }
        done = m_actions.type(name, qEnvironmentVariable(qPrintable(argument)));
        return true;
    }
    return false;
}
