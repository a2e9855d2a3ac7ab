#pragma once

#include "app/updater/ExternalUpdater.h"
#include "app/startup/Prompter.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// Runs the updater program beside ours ("VeltraneClient_updater"): a check reads its exit code
// (0 no update, 1 error, 100 update available with name, tag, time and notes on standard output),
// an installation starts it detached and leaves the program. Keeps its preferences in
// "vivivovudovid_update.cfg" in the data folder and checks on a timer. A check runs the
// program without blocking the interface, under a start and a finish time-out; the outcome is
// shown through the Prompter.
class TarvoExternalUpdater : public ExternalUpdater {
    Q_OBJECT

public:
    static constexpr int defaultStartTimeoutMs = 5000;
    static constexpr int defaultFinishTimeoutMs = 60000;

    // parent: the window of every dialog shown (not owned, may be null). leaveForUpdate is
    // called once the installation has started: the program must end so it can be replaced;
    // by default the event loop ends with 0.
    TarvoExternalUpdater(QWidget *parent, const QString &programFolder, const QString &dataFolder,
                         std::function<void()> leaveForUpdate = {});
    ~TarvoExternalUpdater() override;

    void checkForUpdates() override;
    bool automaticallyChecksForUpdates() override { return m_autoCheck; }
    double updateCheckInterval() override { return m_checkInterval; }
    bool betaAllowed() override { return m_allowBeta; }
    void setAutomaticallyChecksForUpdates(bool check) override;
    void setUpdateCheckInterval(double seconds) override;
    void setBetaAllowed(bool allowed) override;

    // The updater program's full path.
    QString programPath() const;
    void setTimeouts(int startMs, int finishMs);
    bool isChecking() const { return bool(m_process); }
    bool isAutoCheckTimerActive() const { return m_checkTimer.isActive(); }
    int autoCheckDelayMs() const { return m_checkTimer.interval(); }
    QDateTime lastCheck() const { return m_lastCheck; }

signals:
    // A check has ended, however it ended.
    void checkFinished();

public slots:
    void autoCheckTimerFired();

private:
    void resetAutoCheckTimer();
    void runCheck(bool triggeredByUser);
    void processStarted();
    void startFailed();
    void finishTimedOut();
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void finishCheck();
    void offerUpdate(const QString &versionName, const QString &versionTag, const QString &releaseNotes,
                     bool triggeredByUser);
    void performUpdate(const QString &versionTag);
    QProcessEnvironment environment() const;
    void showMessage(PromptRequest::Kind kind, const QString &title, const QString &text, const QString &details = {});

    QDir m_programFolder;
    QDir m_dataFolder;
    QTimer m_checkTimer;
    bool m_allowBeta = false;
    bool m_autoCheck = true;
    double m_checkInterval = 86400;
    QDateTime m_lastCheck;
    std::unique_ptr<QSettings> m_settings;
    QPointer<QWidget> m_parentWidget;
    std::function<void()> m_leaveForUpdate;

    // The check under way
    std::unique_ptr<QProcess> m_process;
    QTimer m_deadline;
    bool m_triggeredByUser = false;
    bool m_timedOut = false;
    std::unique_ptr<QProgressDialog> m_progress;
    int m_startTimeoutMs = defaultStartTimeoutMs;
    int m_finishTimeoutMs = defaultFinishTimeoutMs;
};
