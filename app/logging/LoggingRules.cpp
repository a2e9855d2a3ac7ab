/*
 * Finds a logging rules file, turns its "Rules" group into filter lines and hands them to Qt. load
 * drives the steps: find picks a path, read parses it, and the result is applied in one call. The
 * first file found is used alone; rules from several places are not merged.
 */
#include "app/logging/LoggingRules.h"

#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"

#include <QDebug>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

namespace LoggingRules {

namespace {

bool tryPath(const QString &path)
{
    qInfo() << "Testing" << path << "...";
    return QFileInfo::exists(path);
}

} // namespace

QString fileName()
{
    return QStringLiteral("qtlogging.ini");
}

QString find(const QString &dataPath, const QString &rootPath, bool perUserDataFolder)
{
    const QString inData = FS::joinPaths(dataPath, fileName());
    if (tryPath(inData))
        return inData;

    // A portable or explicitly chosen data folder keeps its rules to itself.
    if (perUserDataFolder) {
        // Looks for a folder named after the application in each generic data location; locate
        // returns the first match, or an empty string.
        const QString found = QStandardPaths::locate(
            QStandardPaths::GenericDataLocation, BuildInfo::current().applicationName + QLatin1Char('/') + fileName());
        if (!found.isEmpty()) {
            qInfo() << "Found" << found << "...";
            return found;
        }
    }

    const QString besideProgram = FS::joinPaths(rootPath, fileName());
    return tryPath(besideProgram) ? besideProgram : QString();
}

Expected<QStringList> read(const QString &path)
{
    QSettings file(path, QSettings::IniFormat);
    if (file.status() == QSettings::AccessError)
        return Unexpected(QStringLiteral("%1 cannot be read").arg(path));
    if (file.status() == QSettings::FormatError)
        return Unexpected(QStringLiteral("%1 is not a valid INI file").arg(path));

    // Only keys directly in this group count. An entry "qt.network.*" with the value false becomes
    // the line "qt.network.*=false".
    file.beginGroup(QStringLiteral("Rules"));
    QStringList rules;
    const QStringList keys = file.childKeys();
    for (const QString &key : keys)
        rules.append(QStringLiteral("%1=%2").arg(key, file.value(key).toString()));
    return rules;
}

void load(const QString &dataPath, const QString &rootPath, bool perUserDataFolder)
{
    const QString path = find(dataPath, rootPath, perUserDataFolder);
    // With no file, the filter rules already in force stay untouched.
    if (path.isEmpty())
        return;

    qInfo() << "Loading logging rules from:" << path;
    const Expected<QStringList> rules = read(path);
    if (!rules) {
        qWarning().noquote() << "Ignoring the logging rules:" << rules.error();
        return;
    }
    qInfo() << "Setting log rules:";
    for (const QString &rule : *rules)
        qInfo().noquote() << QStringLiteral("    ") + rule;
    // Each setFilterRules call replaces the rules of the one before, so all lines go in together.
    // The listing above comes first, so a rule that turns off info messages cannot hide it.
    QLoggingCategory::setFilterRules(rules->join(QLatin1Char('\n')));
}

} // namespace LoggingRules
