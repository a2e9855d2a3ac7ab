#pragma once

#include "minecraft/launch/LaunchStep.h"
#include "minecraft/launch/LoggedProcess.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

struct AuthSession;
class MinecraftInstance;
struct MinecraftTarget;

// The launch step that starts the game: a Java process running our launcher library
// ("NewLaunch.jar", entry class "org.vivivovudovid.EntryPoint"), which reads the launch script
// from standard input. Once the process runs the step reports ready; proceed writes "launch",
// abort "abort", and the library starts the game or gives up. The step ends when the process
// ends: success on exit code 0, "Game crashed." otherwise.
class LauncherPartLaunch : public LaunchStep {
    Q_OBJECT

public:
    static constexpr const char *entryClass = "org.vivivovudovid.EntryPoint";

    explicit LauncherPartLaunch(LaunchTask *parent);

    void assignSession(std::shared_ptr<AuthSession> session) { m_session = std::move(session); }
    void assignJoinTarget(std::shared_ptr<MinecraftTarget> target) { m_target = std::move(target); }
    // The game's working folder; the builder sets it to the game folder.
    void setWorkingDirectory(const QString &folder) { m_process.setWorkingDirectory(folder); }

    bool isAbortable() const override { return true; }

public slots:
    bool abort() override;
    void proceed() override;

protected:
    void executeTask() override;

private slots:
    void on_state(LoggedProcess::State state);

private:
    MinecraftInstance *minecraftInstance() const;
    void failWith(const QString &logLine, const QString &reason);
    // The arguments after the Java binary; empty after a failure was reported.
    QStringList javaCommandLine(MinecraftInstance &instance, const QString &launcherJar, const QString &legacyJar);
    // Starts Java, through the instance's wrapper command when it has one.
    void startWithWrapper(MinecraftInstance &instance, const QString &java, const QStringList &arguments);
    void watchForGameWindow();
    void gameEnded(bool clean);

    LoggedProcess m_process;
    std::shared_ptr<AuthSession> m_session;
    std::shared_ptr<MinecraftTarget> m_target;
    QString m_launchScript;
    bool m_mayProceed = false;
    // The library was told to give up: however it exits, the game never ran.
    bool m_abortWritten = false;
    // This step started the instance's play-time clock, so it is the one to stop it.
    bool m_timingGame = false;
    // After "abort" the library exits at once; this ends a game that does not.
    QTimer m_abortDeadline;
};
