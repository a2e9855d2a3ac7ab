/*
 * Controls what of an unpacked pack stays in the staging folder and whose settings file ends up
 * there. keepInstanceSettings() has to run before the update writes settings, since the copy it
 * returns is the base against which carrySettingsChanges() later finds what the update changed.
 */
#include "modplatform/modpacks/PackContent.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PackContent {

namespace {

const QString settingsName = QStringLiteral("instance.cfg");

QString translated(const char *text)
{
    return QCoreApplication::translate("PackContent", text);
}

} // namespace

Expected<void> keepOnly(const QString &stagingPath, const QStringList &kept)
{
    // Hidden and system entries are listed too, or they would stay behind in the instance
    // unnoticed.
    const QFileInfoList entries =
        QDir(stagingPath).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Compares bare names, case-sensitively: a kept name given with a slash in it matches
        // nothing, and the entry is removed.
        if (kept.contains(entry.fileName()))
            continue;
        if (!FS::removePath(entry.absoluteFilePath()))
            return Unexpected(translated("Cannot remove %1, which the pack brought beside its index and overrides")
                                  .arg(entry.absoluteFilePath()));
    }
    return {};
}

Expected<IniStore> keepInstanceSettings(const QString &instanceRoot, const QString &stagingPath)
{
    QFile own(FS::joinPaths(instanceRoot, settingsName));
    if (!own.exists())
        return IniStore();
    const QString staged = FS::joinPaths(stagingPath, settingsName);
    // QFile::copy() does not overwrite, so an entry the pack brought under this name has to go
    // first.
    if (FS::entryExists(staged) && !FS::removePath(staged))
        return Unexpected(translated("Cannot replace %1 by the settings of the instance").arg(staged));
    if (!own.copy(staged))
        return Unexpected(translated("Cannot copy the settings of the instance %1: %2").arg(own.fileName(), own.errorString()));
    IniStore atStart;
    atStart.load(staged);
    return atStart;
}

Expected<void> carrySettingsChanges(const IniStore &atStart, const IniStore &update,
                                    const QString &instanceRoot, const QString &stagingPath)
{
    const QString staged = FS::joinPaths(stagingPath, settingsName);
    const QString live = FS::joinPaths(instanceRoot, settingsName);
    IniStore current;
    if (!QFileInfo::exists(live) || !current.load(live))
        return {};
    const QStringList keys = update.keys();
    for (const QString &key : keys) {
        // A three-way merge. If a key was 2 at the start, is 4 in update and 3 in the live file,
        // the update's 4 wins. If it is 2 at the start and in update, the live 3 stays.
        if (!atStart.contains(key) || atStart.value(key) != update.value(key))
            current.insert(key, update.value(key));
    }
    const QStringList before = atStart.keys();
    for (const QString &key : before) {
        // A key the update dropped goes even if the user changed it meanwhile; one the user added
        // is in neither store and stays.
        if (!update.contains(key))
            current.remove(key);
    }
    if (!current.save(staged))
        return Unexpected(translated("Cannot write the settings of the update to %1").arg(staged));
    return {};
}

} // namespace PackContent
