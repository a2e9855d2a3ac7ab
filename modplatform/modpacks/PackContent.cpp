#include "modplatform/modpacks/PackContent.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PackContent {

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("PackContent", text);
}

} // namespace

Expected<void> keepOnly(const QString &stagingPath, const QStringList &kept)
{
    const QFileInfoList entries =
        QDir(stagingPath).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (kept.contains(entry.fileName()))
            continue;
        if (!FS::removePath(entry.absoluteFilePath()))
            return Unexpected(translated("Cannot remove %1, which the pack brought beside its index and overrides")
                                  .arg(entry.absoluteFilePath()));
    }
    return {};
}

Expected<void> keepInstanceSettings(const QString &instanceRoot, const QString &stagingPath)
{
    QFile own(FS::joinPaths(instanceRoot, QStringLiteral("instance.cfg")));
    if (!own.exists())
        return {};
    const QString staged = FS::joinPaths(stagingPath, QStringLiteral("instance.cfg"));
    if (FS::entryExists(staged) && !FS::removePath(staged))
        return Unexpected(translated("Cannot replace %1 by the settings of the instance").arg(staged));
    if (!own.copy(staged))
        return Unexpected(translated("Cannot copy the settings of the instance %1: %2").arg(own.fileName(), own.errorString()));
    return {};
}

} // namespace PackContent
