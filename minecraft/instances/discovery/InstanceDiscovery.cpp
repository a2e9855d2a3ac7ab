#include "minecraft/instances/discovery/InstanceDiscovery.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "minecraft/instances/commit/InstanceCommit.h"
#include "minecraft/instances/InstanceLogging.h"
#include "minecraft/instances/staging/StagingFolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace {

// The journal of an update that could not be acted on was moved aside once, now: the user hears
// of it once, as later starts find nothing to move.
void tellSetAside(const QString &notice)
{
    if (!notice.isEmpty() && AppServices::instance())
        AppServices::instance()->warnUser(QCoreApplication::translate("InstanceDiscovery", "An update was set aside"), notice);
}

} // namespace

namespace InstanceDiscovery {

QString prepareRoot(const QString &path)
{
    const QString folder = path.isEmpty() ? QStringLiteral(".") : path;
    FS::makeFolder(folder);
    return QFileInfo(folder).canonicalFilePath();
}

QStringList prepareRoots(const QStringList &paths)
{
    QStringList roots;
    for (const QString &path : paths) {
        const QString canonical = prepareRoot(path);
        if (!canonical.isEmpty() && !roots.contains(canonical))
            roots.append(canonical);
    }
    return roots;
}

QStringList scan(const QStringList &roots, QHash<QString, QString> &rootOfId)
{
    rootOfId.clear();
    const auto isWithinRoots = [&roots](const QString &path) {
        return std::any_of(roots.cbegin(), roots.cend(),
                           [&path](const QString &root) { return FS::isAtOrBelow(path, root); });
    };

    QStringList found;
    for (const QString &root : roots) {
        qInfo() << "Discovering instances in" << root;
        // An install cut short before its commit leaves its staging folder behind.
        StagingFolder::removeAbandoned(FS::joinPaths(root, QStringLiteral(".tmp")));
        QDirIterator entries(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        while (entries.hasNext()) {
            entries.next();
            const QFileInfo entry = entries.fileInfo();
            // An update cut short may have set the settings file aside: it is ended first.
            if (QFileInfo::exists(FS::joinPaths(entry.absoluteFilePath(), InstanceCommit::journalName)))
                tellSetAside(InstanceCommit::recover(entry.absoluteFilePath()));
            if (!QFileInfo::exists(FS::joinPaths(entry.absoluteFilePath(), QStringLiteral("instance.cfg"))))
                continue;
            // Its folder is found where it really is, or would be two instances at once.
            if (entry.isSymLink() && isWithinRoots(entry.canonicalFilePath())) {
                qDebug() << "Ignoring symlink" << entry.absoluteFilePath() << "that leads into a configured instance root";
                continue;
            }
            const QString id = entry.fileName();
            if (const auto claimed = rootOfId.constFind(id); claimed != rootOfId.cend()) {
                qWarning() << "Duplicate instance ID" << id << "found in" << root << "- already claimed by"
                           << claimed.value() << ". Skipping.";
                continue;
            }
            rootOfId.insert(id, root);
            found.append(id);
            qCDebug(instanceLoadLogC) << "Found instance ID" << id << "in" << root;
        }
    }
    return found;
}

} // namespace InstanceDiscovery
