/*
 * Prepares the staging folder of a pack: removes what the caller did not name, puts the instance's
 * own settings over the pack's, and checks where symbolic links lead. Each function stops at its
 * first failure and undoes nothing, so a failed staging folder may be half changed.
 */
#include "modplatform/PackContent.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace PackContent {

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("PackContent", text);
}

// The target text of a link as stored, not resolved: where it leads is judged from it.
QString linkText(const QString &path)
{
    // With the error code passed in, a failed read gives a null string and no exception.
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::read_symlink(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    return error ? QString() : QFile::decodeName(QByteArray::fromStdString(target.string()));
}

} // namespace

Expected<void> keepOnly(const QString &stagingPath, const QStringList &kept)
{
    const QFileInfoList entries =
        QDir(stagingPath).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Compares names of the top level only: a kept folder stays with all it holds.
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
    // An instance without settings of its own leaves the staged file, if there is one, as it is.
    if (!own.exists())
        return {};
    const QString staged = FS::joinPaths(stagingPath, QStringLiteral("instance.cfg"));
    // QFile::copy does not overwrite, so the staged file has to go first.
    if (FS::entryExists(staged) && !FS::removePath(staged))
        return Unexpected(translated("Cannot replace %1 by the settings of the instance").arg(staged));
    if (!own.copy(staged))
        return Unexpected(translated("Cannot copy the settings of the instance %1: %2").arg(own.fileName(), own.errorString()));
    return {};
}

Expected<void> linksStayBelow(const QString &root, const QString &folder)
{
    const QDir base(root);
    // The iterator does not follow links, so a linked folder is judged as a link and not entered.
    // The System filter is what lists broken links.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileInfo().isSymLink())
            continue;
        const QString target = linkText(path);
        // Judged from the root, not from `folder`: a link overrides/a/x with the text "../b" is
        // passed as "overrides/a/x" and "../b".
        if (!FS::linkStaysBelowRoot(base.relativeFilePath(path), target))
            return Unexpected(translated("The pack's link %1 leads to %2, outside of %3").arg(path, target, root));
    }
    return {};
}

} // namespace PackContent
