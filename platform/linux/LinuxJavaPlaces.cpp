/*
 * Turns fixed paths and a process environment into the folder lists of a Java search. Paths below
 * the home folder go through inHome(), whose empty answer makes the callers leave that folder out;
 * whether a folder exists is not checked here.
 */
#include "platform/linux/LinuxJavaPlaces.h"

#include <QDir>

#include <utility>

LinuxJavaPlaces::LinuxJavaPlaces(QProcessEnvironment environment) : m_environment(std::move(environment)) {}

QStringList LinuxJavaPlaces::runtimeCollections() const
{
    QStringList folders{QStringLiteral("/usr/lib/jvm"), QStringLiteral("/usr/lib64/jvm"), QStringLiteral("/opt")};
    // Downloads of IntelliJ, SDKMAN! and Gradle toolchains.
    for (const QString &relative :
         {QStringLiteral(".jdks"), QStringLiteral(".sdkman/candidates/java"), QStringLiteral(".gradle/jdks")}) {
        const QString folder = inHome(relative);
        if (!folder.isEmpty())
            folders.append(folder);
    }
    return folders;
}

QStringList LinuxJavaPlaces::gameLauncherRuntimeFolders() const
{
    const QString folder = inHome(QStringLiteral(".minecraft/runtime"));
    return folder.isEmpty() ? QStringList() : QStringList{folder};
}

QStringList LinuxJavaPlaces::runtimeHomes() const
{
    const QString home = m_environment.value(QStringLiteral("JAVA_HOME"));
    return home.isEmpty() ? QStringList() : QStringList{home};
}

QString LinuxJavaPlaces::inHome(const QString &relative) const
{
    const QString home = m_environment.value(QStringLiteral("HOME"));
    // Without this test an unset HOME would give a path relative to the working folder.
    return home.isEmpty() ? QString() : QDir(home).filePath(relative);
}

const JavaPlaces &JavaPlaces::system()
{
    // Built on the first call; changes to the environment after that are not seen.
    static const LinuxJavaPlaces places;
    return places;
}
