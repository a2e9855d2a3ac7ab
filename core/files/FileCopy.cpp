#include "core/files/FileCopy.h"

#include "core/files/links/FileLink.h"
#include "core/files/FileSystem.h"
#include "platform/FolderAttributes.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace FS {

namespace {

fs::path nativePath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString fromNative(const fs::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// What a recreated link should store. A relative target is resolved against the folder of the
// new link, so the link reaches the copied counterpart of what the old one reached; the link
// maker takes relative paths as relative to the working folder, which would point elsewhere.
QString linkTargetFor(const QString &link, const QString &newLink)
{
    std::error_code error;
    const QString stored = fromNative(fs::read_symlink(nativePath(link), error));
    if (error || QFileInfo(stored).isAbsolute())
        return stored;
    return QDir::cleanPath(QFileInfo(newLink).absolutePath() + QLatin1Char('/') + stored);
}

// Whether the destination is the source or lies inside it: copying a tree into itself never
// ends, and removing the source afterwards would take the copy with it.
bool destinationInside(const QString &source, const QString &destination)
{
    std::error_code sourceError;
    std::error_code destinationError;
    const fs::path from = fs::weakly_canonical(nativePath(QFileInfo(source).absoluteFilePath()), sourceError);
    const fs::path to = fs::weakly_canonical(nativePath(QFileInfo(destination).absoluteFilePath()), destinationError);
    if (sourceError || destinationError)
        return false;
    return std::mismatch(from.begin(), from.end(), to.begin(), to.end()).first == from.end();
}

// Checks one entry of the source against the destination after the copy, and recreates what
// the copy leaves out by design: folders without files, links to folders and broken links.
bool completeEntry(const fs::path &source, const fs::path &target)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(source, error);
    if (error) {
        qWarning() << "Cannot inspect" << fromNative(source) << QString::fromStdString(error.message());
        return false;
    }
    std::error_code targetError;
    const bool present = fs::exists(fs::symlink_status(target, targetError));
    if (fs::is_symlink(status)) {
        if (!present)
            fs::copy_symlink(source, target, error);
    } else if (fs::is_directory(status)) {
        if (!present)
            fs::create_directories(target, error);
    } else if (!fs::is_regular_file(status)) {
        qWarning() << "Cannot move" << fromNative(source) << "as it is no file, folder or link";
        return false;
    } else if (!present) {
        qWarning() << "The copy of" << fromNative(source) << "is missing";
        return false;
    }
    if (error) {
        qWarning() << "Cannot recreate" << fromNative(target) << QString::fromStdString(error.message());
        return false;
    }
    return true;
}

// Walks the whole source after a successful copy: true when everything in it now has its
// counterpart at the destination, so removing the source loses nothing.
bool completeTree(const QString &source, const QString &destination)
{
    const fs::path from = nativePath(source);
    const fs::path to = nativePath(destination);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(from, error)))
        return completeEntry(from, to);

    fs::recursive_directory_iterator it(from, fs::directory_options::none, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!completeEntry(it->path(), to / it->path().lexically_relative(from)))
            return false;
    }
    if (error) {
        qWarning() << "Cannot read" << source << QString::fromStdString(error.message());
        return false;
    }
    return true;
}

} // namespace

copy::copy(const QString &source, const QString &destination) : m_source(source), m_destination(destination)
{
}

bool copy::runAt(const QString &offset, bool dryRun)
{
    m_copied = 0;
    m_failedPaths.clear();
    m_firstError.clear();
    m_linksToMake.clear();
    m_copiedRoot = joinPaths(m_source.absolutePath(), offset);
    m_targetRoot = joinPaths(m_destination.absolutePath(), offset);

    if (QFileInfo(m_copiedRoot).isDir()) {
        forEachFile(m_copiedRoot, [this, dryRun](const QString &path, const QString &relative) {
            copyEntry(path, relative, dryRun);
        });
    } else {
        copyEntry(m_copiedRoot, QString(), dryRun);
    }

    const bool linksMade = m_linksToMake.isEmpty() || makeLinks();
    return m_failedPaths.isEmpty() && linksMade;
}

void copy::copyEntry(const QString &source, const QString &relative, bool dryRun)
{
    if (!matcherTakes(m_matcher, m_whitelist, relative))
        return;
    const QString destination = relative.isEmpty() ? m_targetRoot : joinPaths(m_targetRoot, relative);

    std::error_code error;
    if (!dryRun) {
        const bool isLink = QFileInfo(source).isSymLink();
        if (isLink)
            m_linksToMake.append({linkTargetFor(source, destination), destination});
        makeParentFolder(destination);
        copyFolderAttributes(m_copiedRoot, m_targetRoot, relative);
        if (!isLink)
            fs::copy_file(nativePath(source), nativePath(destination), fs::copy_options::none, error);
    }

    if (error) {
        qWarning() << "Failed to copy files:" << QString::fromStdString(error.message());
        qDebug() << "Source file:" << source;
        qDebug() << "Destination file:" << destination;
        m_failedPaths.append(destination);
        if (!m_firstError)
            m_firstError = error;
        emit copyFailed(relative);
        return;
    }
    ++m_copied;
    emit fileCopied(relative);
}

bool copy::makeLinks()
{
    create_link links(m_linksToMake);
    links.setRecursive(false);
    if (links.run(QString(), false))
        return true;
    // A forced privileged run has had its one try already.
    if (privilegedLinkOptions().alwaysPrivileged)
        return false;
    qDebug() << "EXPECTED: Link failure, Windows requires permissions for symlinks";
    qDebug() << "attempting to run symlinking with privilege";
    return links.waitForPrivileged(QString());
}

void copyFolderAttributes(const QString &sourceRoot, const QString &destinationRoot, const QString &relativePath)
{
    if (relativePath.isEmpty())
        return;
    const QDir root(sourceRoot);
    QString folder = QFileInfo(joinPaths(sourceRoot, relativePath)).path();
    while (folder.size() >= sourceRoot.size()) {
        FolderAttributes::copy(folder, joinPaths(destinationRoot, root.relativeFilePath(folder)));
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
}

bool movePath(const QString &source, const QString &destination)
{
    makeParentFolder(destination);
    std::error_code error;
    fs::rename(nativePath(source), nativePath(destination), error);
    if (!error)
        return true;
    if (copyThenRemove(source, destination))
        return true;
    qDebug() << "Move of" << source << "to" << destination << "failed!";
    qWarning() << "Failed to move file:" << QString::fromStdString(error.message()) << error.value();
    return false;
}

bool copyThenRemove(const QString &source, const QString &destination)
{
    if (destinationInside(source, destination)) {
        qDebug() << "Copy of" << source << "to" << destination << "failed!" << "(the destination lies inside the source)";
        return false;
    }
    copy copier(source, destination);
    if (!copier.run(false) || !completeTree(source, destination)) {
        qDebug() << "Copy of" << source << "to" << destination << "failed!";
        return false;
    }
    if (!removePath(source)) {
        qDebug() << "Deletion of" << source << "failed!";
        return false;
    }
    return true;
}

} // namespace FS
