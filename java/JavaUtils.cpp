#include "java/JavaUtils.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "platform/JavaPlatform.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <deque>

namespace JavaUtils {

const QString javaBinaryName = JavaPlatform::binaryName();

namespace {

bool isIgnoredVariable(const QString &name)
{
    static const QStringList ignored{
        QStringLiteral("JAVA_ARGS"),     QStringLiteral("CLASSPATH"),    QStringLiteral("CONFIGPATH"),
        QStringLiteral("JAVA_HOME"),     QStringLiteral("JRE_HOME"),     QStringLiteral("_JAVA_OPTIONS"),
        QStringLiteral("JAVA_OPTIONS"),  QStringLiteral("JAVA_TOOL_OPTIONS"),
    };
    return ignored.contains(name) || name.startsWith(QLatin1String("LAUNCHER_"));
}

QList<QFileInfo> subfolders(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
}

// The java of each runtime in the collections. A collection such as /opt holds much besides
// runtimes, so only subfolders with a java are taken. Canonical paths, so the aliases a
// distribution links to its runtimes name the same candidate.
QStringList collectionJavas(const QStringList &collections)
{
    QStringList paths;
    for (const QString &collection : collections) {
        for (const QFileInfo &runtime : subfolders(collection)) {
            const QString java = FS::joinPaths(runtime.canonicalFilePath(), QStringLiteral("bin/") + javaBinaryName);
            if (QFileInfo(java).isFile())
                paths.append(java);
        }
    }
    return paths;
}

// Distribution links (/bin to /usr/bin, /usr/bin/java to the chosen runtime) lead several names
// to one program; each program is checked once, under the first name that led to it. Names
// that lead nowhere are kept apart by their text.
QStringList withoutAliases(const QStringList &paths)
{
    QStringList unique;
    QSet<QString> programs;
    for (const QString &path : paths) {
        QString program = QFileInfo(path).canonicalFilePath();
        if (program.isEmpty())
            program = path;
        if (programs.contains(program))
            continue;
        programs.insert(program);
        unique.append(path);
    }
    return unique;
}

QStringList homeJavas(const QStringList &homes)
{
    QStringList paths;
    for (const QString &home : homes)
        paths.append(FS::joinPaths(QFileInfo(home).absoluteFilePath(), QStringLiteral("bin/") + javaBinaryName));
    return paths;
}

} // namespace

QProcessEnvironment sanitizedProcessEnvironment(const QProcessEnvironment &system)
{
    QProcessEnvironment result;
    const QStringList names = system.keys();
    for (const QString &name : names) {
        QString value = system.value(name);
        // Values are left out of the log: option variables may hold proxy passwords.
        if (isIgnoredVariable(name)) {
            qDebug() << "Env: ignoring" << name;
            continue;
        }
        if (name == QLatin1String("QT_PLUGIN_PATH") || name == QLatin1String("QT_FONTPATH")) {
            const QString stripped =
                stripListEntries(name, value, system.value(QStringLiteral("LAUNCHER_") + name));
            qDebug() << "Env: stripped" << name << value << "to" << stripped;
            value = stripped;
        }
        result.insert(name, value);
    }
    return result;
}

QString stripListEntries(const QString &name, const QString &target, const QString &entries)
{
    const QChar separator = QDir::listSeparator();
    QStringList pieces = target.split(separator);
    const QStringList unwanted = entries.split(separator);
    for (const QString &entry : unwanted) {
        if (!pieces.removeOne(entry))
            qWarning() << "Entry" << entry << "could not be stripped from variable" << name;
    }
    return pieces.join(separator);
}

QStringList candidateJavaPaths(const JavaPlaces &places, const QProcessEnvironment &environment)
{
    QStringList paths = collectionJavas(places.runtimeCollections());
    paths.append(gameLauncherRuntimeJavas(places));
    paths.append(managedRuntimeJavas());
    paths.append(homeJavas(places.runtimeHomes()));
    return withoutAliases(appendEnvironmentJavaPaths(paths, environment));
}

QStringList gameLauncherRuntimeJavas(const JavaPlaces &places)
{
    QStringList paths;
    const QStringList roots = places.gameLauncherRuntimeFolders();
    std::deque<QString> queue;
    for (const QString &root : roots)
        queue.push_back(QFileInfo(root).absoluteFilePath());
    QSet<QString> searched;
    while (!queue.empty()) {
        const QString folder = queue.front();
        queue.pop_front();
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || searched.contains(canonical))
            continue;
        searched.insert(canonical);

        const QList<QFileInfo> children = subfolders(folder);
        // Only the name up to the first dot counts: "bin.old" is a bin folder too.
        const auto bin = std::find_if(children.cbegin(), children.cend(),
                                      [](const QFileInfo &child) { return child.baseName() == QLatin1String("bin"); });
        if (bin != children.cend()) {
            paths.append(FS::joinPaths(bin->canonicalFilePath(), javaBinaryName));
            continue;
        }
        for (const QFileInfo &child : children)
            queue.push_back(child.canonicalFilePath());
    }
    return paths;
}

QStringList managedRuntimeJavas()
{
    const AppServices *services = AppServices::instance();
    const QString folder = services ? services->javaInstallDir() : QString();
    // An empty name would be the current folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    QStringList paths;
    for (const QFileInfo &runtime : subfolders(folder)) {
        const QString root = runtime.canonicalFilePath();
        paths.append(FS::joinPaths(root, QStringLiteral("jre/bin/") + javaBinaryName));
        paths.append(FS::joinPaths(root, QStringLiteral("bin/") + javaBinaryName));
        paths.append(FS::joinPaths(root, javaBinaryName));
    }
    return paths;
}

QStringList appendEnvironmentJavaPaths(QStringList paths, const QProcessEnvironment &environment)
{
    const QChar separator = QDir::listSeparator();
    const QString variable = BuildInfo::current().environmentName + QStringLiteral("_JAVA_PATHS");
    // An unset variable, a doubled or a trailing separator name no path: nothing to probe.
    const QStringList listed = environment.value(variable).split(separator, Qt::SkipEmptyParts);
    for (const QString &path : listed)
        paths.append(QDir::fromNativeSeparators(path));
    const QStringList searchPath = environment.value(QStringLiteral("PATH")).split(separator, Qt::SkipEmptyParts);
    for (const QString &folder : searchPath)
        paths.append(QDir::fromNativeSeparators(folder) + QLatin1Char('/') + javaBinaryName);
    return paths;
}

} // namespace JavaUtils
