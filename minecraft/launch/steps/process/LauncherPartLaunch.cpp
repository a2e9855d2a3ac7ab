/*
 * Starts the game's Java process with the launcher jar's entry class and steers it through its
 * standard input. executeTask() prepares the launch script and the command line and starts the
 * process, directly or behind the user's wrapper command. Once it runs, on_state() writes the
 * script and emits readyForLaunch(); after that either proceed() writes "launch" or abort() writes
 * "abort". m_mayProceed is true only during that wait, so at most one of the two words is sent.
 * When the process ends, gameEnded() stops the play time and ends the step.
 */
#include "minecraft/launch/steps/process/LauncherPartLaunch.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "core/text/CommandLine.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/auth/AuthSession.h"
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/launch/LaunchWindows.h"
#include "minecraft/launch/MinecraftTarget.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// How long the game may take to leave after "abort" before it is ended.
constexpr int abortGraceMs = 5000;

// No instance reads as a setting that is off, so callers can pass the result of a failed cast.
bool instanceSetting(BaseInstance *instance, const char *id)
{
    return instance && instance->settingsObject()->value(QLatin1String(id)).toBool();
}

// Java 18 made UTF-8 the default output encoding; older ones write in the system's.
QStringConverter::Encoding outputEncoding(BaseInstance *instance)
{
    auto *game = qobject_cast<MinecraftInstance *>(instance);
    if (!game)
        return QStringConverter::System;
    const JavaVersionInfo java = game->javaVersionSetting();
    // Java 17 gives System and Java 21 gives Utf8; a version that could not be parsed is treated
    // like an old one.
    return java.parsed && java.major >= 18 ? QStringConverter::Utf8 : QStringConverter::System;
}

} // namespace

// parent is dereferenced here and so must not be null. The output encoding is fixed at this point,
// from the Java version the settings hold when the step is made.
LauncherPartLaunch::LauncherPartLaunch(LaunchTask *parent)
    : LaunchStep(parent), m_process(outputEncoding(parent->instance()))
{
    if (instanceSetting(parent->instance(), "CloseAfterLaunch"))
        watchForGameWindow();
    connect(&m_process, &LoggedProcess::log, this, &LaunchStep::logLines);
    connect(&m_process, &LoggedProcess::stateChanged, this, &LauncherPartLaunch::on_state);
    m_abortDeadline.setSingleShot(true);
    m_abortDeadline.setInterval(abortGraceMs);
    // abort() starts this timer after writing "abort" and gameEnded() stops it, so it fires only
    // for a process that outlives the grace time.
    connect(&m_abortDeadline, &QTimer::timeout, this, [this] {
        if (m_process.state() == LoggedProcess::Running || m_process.state() == LoggedProcess::Starting)
            m_process.kill();
    });
}

MinecraftInstance *LauncherPartLaunch::minecraftInstance() const
{
    return qobject_cast<MinecraftInstance *>(instance());
}

// The game logs "Setting user" once its window is up; then the launcher's windows go away.
void LauncherPartLaunch::watchForGameWindow()
{
    // The slot has to disconnect itself, but its handle exists only once connect() has returned;
    // the shared pointer lets the lambda reach the handle afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&m_process, &LoggedProcess::log, this, [this, connection](const QStringList &lines) {
        // At least one character must follow the words: "Setting user: Steve" matches, a line
        // ending in "Setting user" does not.
        static const QRegularExpression settingUser(QStringLiteral(".*Setting user.+"),
                                                    QRegularExpression::CaseInsensitiveOption);
        bool found = false;
        // The loop does not stop at a match, because the rest of the batch still has to reach the
        // debug output.
        for (const QString &line : lines) {
            // The game's lines can carry the session; the program's log never does.
            qDebug().noquote() << (m_parent ? m_parent->censorPrivateInfo(line) : QString());
            found = found || settingUser.match(line).hasMatch();
        }
        if (!found)
            return;
        // Disconnecting first makes the windows close once per step; later lines are neither
        // searched nor copied to the debug output here.
        disconnect(*connection);
        if (LaunchWindows *windows = LaunchWindows::installed())
            windows->closeForGame();
    });
}

// The log line and the reason are separate because some callers log untranslated text and pass a
// translated reason. The parameter hides the signal of the same name, hence the this-> below.
void LauncherPartLaunch::failWith(const QString &logLine, const QString &reason)
{
    emit this->logLine(logLine, MessageLevel::Fatal);
    emitFailed(reason);
}

void LauncherPartLaunch::executeTask()
{
    MinecraftInstance *game = minecraftInstance();
    AppServices *services = AppServices::instance();
    // Without the services the name stays empty, so the test below covers both cases, and past it
    // services is known not to be null.
    const QString launcherJar = services ? services->findJarFile(QStringLiteral("NewLaunch.jar")) : QString();
    if (!game || launcherJar.isEmpty()) {
        failWith(tr("Launcher library could not be found. Please check your installation."),
                 tr("Launcher library could not be found. Please check your installation."));
        return;
    }
    QString legacyJar;
    if (game->legacyLaunchTrait() || game->needsOnlineFixes()) {
        legacyJar = services->findJarFile(QStringLiteral("NewLaunchLegacy.jar"));
        if (legacyJar.isEmpty()) {
            failWith(tr("Legacy launcher library could not be found. Please check your installation."),
                     tr("Legacy launcher library could not be found. Please check your installation."));
            return;
        }
    }

    const auto script = game->launchScript(m_session, m_target);
    if (!script) {
        failWith(script.error(), script.error());
        return;
    }
    // Kept until the process reports Running; on_state() writes it then.
    m_launchScript = *script;

    const QStringList arguments = javaCommandLine(*game, launcherJar, legacyJar);
    const QString java = FS::locateExecutable(game->settingsObject()->value(QStringLiteral("JavaPath")).toString());
    // The environment has to be set before startWithWrapper() starts the process.
    m_process.setProcessEnvironment(game->gameEnvironment());
    // Closing the launcher must not take the game with it.
    m_process.setDetachable(true);
    qDebug().noquote() << "Game command line:" << arguments.join(QLatin1Char(' '));

    startWithWrapper(*game, java, arguments);
}

// Builds what follows the java program on the command line. The entry class must come last, since
// Java hands everything after the class name to the program as its arguments.
QStringList LauncherPartLaunch::javaCommandLine(MinecraftInstance &game, const QString &launcherJar,
                                                const QString &legacyJar)
{
    QStringList arguments = game.javaArguments();
    // Only the text for the log is censored; the arguments returned keep their real values.
    const QString shown = m_parent ? m_parent->censorPrivateInfo(arguments.join(QLatin1Char(' ')))
                                   : arguments.join(QLatin1Char(' '));
    emit logLine(QStringLiteral("Java arguments:\n  ") + shown + QStringLiteral("\n"), MessageLevel::Launcher);

    QStringList classPath = game.classPathJars();
    // Prepending twice gives the order legacy jar, launcher jar, game jars. Java searches the
    // class path from the front, so a class found in several jars is taken from the earliest.
    classPath.prepend(launcherJar);
    if (!legacyJar.isEmpty())
        classPath.prepend(legacyJar);
    for (QString &entry : classPath)
        entry = FS::localEncodingSafePath(entry);

    arguments << QStringLiteral("-Djava.library.path=") + FS::localEncodingSafePath(game.nativesFolder());
    // The separator is ";" on Windows and ":" elsewhere.
    arguments << QStringLiteral("-cp") << classPath.join(QDir::listSeparator());
    arguments << QLatin1String(entryClass);
    return arguments;
}

void LauncherPartLaunch::startWithWrapper(MinecraftInstance &game, const QString &java, const QStringList &arguments)
{
    const QString wrapper = game.wrapperCommand().trimmed();
    QStringList words = StringUtils::splitAndExpandArguments(wrapper, game.launchEnvironment());
    // Blanks or empty quotes are no words, and no words are no wrapper, as with the other commands.
    if (words.isEmpty()) {
        m_process.start(java, arguments, QIODevice::ReadWrite);
        return;
    }
    const QString program = words.takeFirst();
    // Looked up beforehand so that the message names the wrapper; a failed start would be reported
    // as Minecraft not launching.
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        failWith(QStringLiteral("The wrapper command \"%1\" couldn't be found.").arg(program),
                 tr("The wrapper command \"%1\" couldn't be found.").arg(program));
        return;
    }
    emit logLine(QStringLiteral("Wrapper command is:\n") + wrapper + QStringLiteral("\n\n"), MessageLevel::Launcher);
    // The wrapper becomes the program and Java one of its arguments: the wrapper "prefix -v"
    // starts prefix with -v, the java path and then Java's own arguments.
    m_process.start(program, words + QStringList{java} + arguments, QIODevice::ReadWrite);
}

void LauncherPartLaunch::on_state(LoggedProcess::State state)
{
    switch (state) {
    case LoggedProcess::FailedToStart:
        failWith(QStringLiteral("Could not launch Minecraft: %1").arg(m_process.errorString()),
                 tr("Could not launch Minecraft: %1").arg(m_process.errorString()));
        return;
    case LoggedProcess::Running:
        emit logLine(QStringLiteral("Minecraft process ID: %1\n\n").arg(m_process.processId()), MessageLevel::Launcher);
        if (m_parent)
            m_parent->setPid(m_process.processId());
        m_process.write(m_launchScript.toUtf8());
        // Set before the signal, because a receiver may call proceed() straight from it, and
        // proceed() does nothing while this is false.
        m_mayProceed = true;
        emit readyForLaunch();
        return;
    case LoggedProcess::Finished:
        if (instanceSetting(minecraftInstance(), "CloseAfterLaunch"))
            if (LaunchWindows *windows = LaunchWindows::installed())
                windows->restoreAfterGame();
        // An exit code other than 0 is treated like a crash.
        gameEnded(m_process.exitCode() == 0);
        return;
    case LoggedProcess::Crashed:
    case LoggedProcess::Aborted:
        gameEnded(false);
        return;
    // Neither state decides anything, so the step goes on waiting.
    case LoggedProcess::NotRunning:
    case LoggedProcess::Starting:
        return;
    }
}

void LauncherPartLaunch::gameEnded(bool clean)
{
    // From here on a late proceed() or abort() no longer writes to the ended process.
    m_mayProceed = false;
    m_abortDeadline.stop();
    if (m_parent)
        m_parent->setPid(-1);
    // The instance stays marked running until the launch task ends: the steps after the game
    // (a post-exit command) still belong to the launch.
    if (BaseInstance *game = instance(); game && m_timingGame) {
        // Set only by proceed(), so a process that ended while still waiting records no play time.
        m_timingGame = false;
        game->recordPlayTime(false);
    }
    // A launch that was given up must not count as played: the steps after the game (the
    // post-exit command, quitting the program) would run as after a normal end.
    if (m_abortWritten)
        emitAborted();
    else if (clean)
        emitSucceeded();
    else
        emitFailed(tr("Game crashed."));
}

// Lets the waiting process start the game. Calls before readyForLaunch(), after an abort or for a
// second time do nothing.
void LauncherPartLaunch::proceed()
{
    if (!m_mayProceed)
        return;
    m_mayProceed = false;
    if (BaseInstance *game = instance()) {
        // Play time starts here and not with the process, so the wait before "launch" is not
        // counted; gameEnded() makes the matching call with false.
        game->recordPlayTime(true);
        m_timingGame = true;
    }
    m_process.write("launch\n");
}

// Asks a waiting process to leave and kills one in any other live state. A second call during the
// grace time therefore kills at once, as m_mayProceed is already false.
bool LauncherPartLaunch::abort()
{
    if (m_mayProceed) {
        m_mayProceed = false;
        m_abortWritten = true;
        m_process.write("abort\n");
        // Nothing more will be written, so the process meets the end of its input after "abort".
        m_process.closeWriteChannel();
        m_abortDeadline.start();
        return true;
    }
    if (m_process.state() == LoggedProcess::Starting || m_process.state() == LoggedProcess::Running)
        m_process.kill();
    return true;
}
