/*
 * Checks and creates the folders on the way to a place below a root, so that nothing is written
 * through a symbolic link. The caller calls prepare before writing an entry and written after it;
 * the sets filled by these two let later calls skip the disk. walk goes down the path part by part
 * and hands over to makeFolders at the first missing one. The sets are only as true as the reports
 * to written, so an unreported write would make them wrong.
 */
#include "core/archive/LinkFreePaths.h"

#include "core/files/PathRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace ZLRZip {

namespace {

// The parts of path below root; empty for root itself.
QStringList partsBelow(const QString &root, const QString &path)
{
    // Cuts by length without comparing, so path must begin with root. With root "/a/b", the path
    // "/a/b/c//d" gives "c" and "d".
    return path.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The target text of a link as stored, not resolved: where it leads is judged from it.
QString linkText(const QString &path)
{
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::read_symlink(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    return error ? QString() : QFile::decodeName(QByteArray::fromStdString(target.string()));
}

} // namespace

// The root "/" is kept as "", so that every place below it is written one way.
LinkFreePaths::LinkFreePaths(QString root) : m_root(std::move(root))
{
    if (m_root.endsWith(QLatin1Char('/')))
        m_root.chop(1);
}

Expected<bool> LinkFreePaths::prepare(const QString &path, bool folderEntry)
{
    const QStringList parts = partsBelow(m_root, path);
    if (parts.isEmpty())
        return true;
    // Only the folders above the entry are walked; the last part is the entry's own place, where a
    // link is judged by other rules.
    if (const auto way = walk(parts.mid(0, parts.size() - 1), true); !way)
        return Unexpected(way.error());

    const QString place = placeOf(parts);
    // written() is told of the same path next.
    m_preparedPath = path;
    m_preparedPlace = place;
    if (knownFree(place))
        return false;
    const QFileInfo info(place);
    if (info.isSymLink() && folderEntry && !QFile::remove(place))
        return Unexpected(tr("Cannot replace the link %1").arg(place));
    // exists() follows links and is false for a dangling one, hence the second question. info
    // keeps what it read before the removal, so a link just removed still counts as having stood
    // there.
    return info.exists() || info.isSymLink();
}

Expected<void> LinkFreePaths::check(const QString &path)
{
    const QStringList parts = partsBelow(m_root, path);
    // Without create the walk ends in success at the first missing folder, as no link can lie
    // beyond it.
    return walk(parts.mid(0, parts.size() - 1), false);
}

Expected<void> LinkFreePaths::prepareMove(const QString &from, const QString &path)
{
    const QStringList parts = partsBelow(m_root, path);
    if (parts.isEmpty())
        return Unexpected(tr("Cannot move %1 onto %2").arg(from, m_root));
    if (const auto way = walk(parts.mid(0, parts.size() - 1), true); !way)
        return Unexpected(way.error());
    const QString place = placeOf(parts);
    const QFileInfo standing(place);
    if (standing.exists() || standing.isSymLink())
        return Unexpected(tr("Cannot move %1 to %2: something is there").arg(from, place));

    // Without a trailing slash, the rest of each entry's path begins with one and can be appended
    // to place. With source "/t/x" and place "/r/p/y", the link "/t/x/a/l" comes to lie at
    // "/r/p/y/a/l".
    const QString source = QDir::cleanPath(from);
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        if (!it.fileInfo().isSymLink())
            continue;
        const QString lies = place + entry.mid(source.size());
        const QString target = linkText(entry);
        if (!FS::linkStaysBelowRoot(lies.mid(m_root.size() + 1), target))
            return Unexpected(tr("The link %1 would lead to %2, outside of %3").arg(lies, target, m_root));
    }
    return {};
}

void LinkFreePaths::written(const QString &path, bool folderEntry, bool madeFolder)
{
    const QString place = path == m_preparedPath ? m_preparedPlace : placeOf(partsBelow(m_root, path));
    // From here on knownFree denies this place, so the next entry with the same path is checked on
    // disk.
    m_written.insert(place);
    if (folderEntry) {
        m_folders.insert(place);
        if (madeFolder)
            m_madeFolders.insert(place);
        return;
    }
    // A folder is replaced only when it was empty; what was known below it goes with it.
    if (!m_folders.remove(place))
        return;
    // The slash keeps siblings apart: replacing "/r/a" forgets "/r/a/b" but not "/r/ab".
    const QString below = place + QLatin1Char('/');
    m_folders.removeIf([&below](const QString &folder) { return folder.startsWith(below); });
}

Expected<void> LinkFreePaths::walk(const QStringList &parts, bool create)
{
    QString current = m_root;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        current += QLatin1Char('/') + parts.at(i);
        if (m_folders.contains(current))
            continue;
        // Saves asking the disk: in a folder made here, a place nothing was written to is missing,
        // and so is all below it.
        if (create && knownFree(current))
            return makeFolders(parts, i, current);
        // The link question comes first because isDir() follows links, and a link to a folder
        // would be remembered as a real one.
        const QFileInfo info(current);
        if (info.isSymLink())
            return Unexpected(tr("Cannot extract through symlink %1").arg(current));
        if (info.isDir()) {
            m_folders.insert(current);
            continue;
        }
        if (info.exists())
            return Unexpected(tr("Cannot extract below %1: it is not a folder").arg(current));
        if (!create)
            return {};
        return makeFolders(parts, i, current);
    }
    return {};
}

// The rest of the way, from parts[from] at current on, is missing: made here, it holds no links.
Expected<void> LinkFreePaths::makeFolders(const QStringList &parts, qsizetype from, QString current)
{
    for (qsizetype j = from; j < parts.size(); ++j) {
        if (j > from)
            current += QLatin1Char('/') + parts.at(j);
        // mkdir makes one level and fails if something is there already, so what gets recorded
        // below was truly made by this call.
        if (!QDir().mkdir(current))
            return Unexpected(tr("Cannot create folder %1").arg(current));
        m_folders.insert(current);
        m_madeFolders.insert(current);
        m_created.append(current);
    }
    return {};
}

QString LinkFreePaths::placeOf(const QStringList &parts) const
{
    return m_root + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

bool LinkFreePaths::knownFree(const QString &place) const
{
    // A place directly below "/" has its slash at 0 and is never taken as free, so the disk is
    // asked.
    const qsizetype slash = place.lastIndexOf(QLatin1Char('/'));
    return slash > 0 && m_madeFolders.contains(place.left(slash)) && !m_written.contains(place);
}

} // namespace ZLRZip
