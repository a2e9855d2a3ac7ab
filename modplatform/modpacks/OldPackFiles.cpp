/*
 * Settles in three steps which files of an older pack version an update may take away. plan() lets
 * the task pick the paths and notes a digest for each, judge() hashes what lies on disk against
 * those digests, and unchangedSince() compares the stamps judge() took with the files once more.
 * Digests are looked up by the path as a string, so judge() needs the paths spelled as the task
 * listed them.
 */
#include "modplatform/modpacks/OldPackFiles.h"

#include "minecraft/instances/tasks/InstanceTask.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

OldPackFiles::Stamp stampOf(const QFileInfo &info)
{
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

bool holds(const QString &path, const OldPackFiles::Digest &digest)
{
    QFile file(path);
    QCryptographicHash hash(digest.algorithm);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) && hash.result() == digest.value;
}

} // namespace

void OldPackFiles::plan(InstanceTask &task, const QString &folder, const QString &relativePath,
                        bool alsoCounterpart, const Digest &digest)
{
    // Relies on the task adding at the end of its list: with 3 paths before and 5 after, mid(3)
    // yields the two this call planned, and both get the same digest.
    const qsizetype before = task.filesToRemove().size();
    task.planOldFileRemoval(folder, relativePath, alsoCounterpart);
    const QStringList planned = task.filesToRemove().mid(before);
    for (const QString &path : planned)
        m_expected.insert(path, digest);
    if (task.savesDecision() == InstanceTask::SavesDecision::Delete)
        m_agreedFolder = QDir(folder).absoluteFilePath(QStringLiteral("saves"));
}

OldPackFiles::Judged OldPackFiles::judge(const QStringList &removals, const std::atomic_bool &stop) const
{
    Judged judged;
    // The slash at the end keeps a sibling such as "saves-old" from passing as part of "saves".
    const QString agreed =
        m_agreedFolder.isEmpty() ? QString() : QDir(m_agreedFolder).absolutePath() + QLatin1Char('/');
    for (const QString &path : removals) {
        if (stop)
            return {};
        if (!agreed.isEmpty() && path.startsWith(agreed)) {
            judged.removals.append(path);
            continue;
        }
        const QFileInfo info(path);
        // exists() follows links, so a dangling link needs the second test to be kept and logged
        // below.
        if (!info.exists() && !info.isSymLink())
            continue;
        // A path that was never planned yields a default Digest, whose empty value means it is
        // kept.
        const Digest digest = m_expected.value(path);
        if (info.isSymLink() || !info.isFile() || digest.value.isEmpty()) {
            qInfo() << "Keeping" << path
                    << ": nothing tells that it is still what the older version of the pack placed";
            continue;
        }
        if (!holds(path, digest)) {
            qInfo() << "Keeping" << path << ": it was changed since the older version of the pack placed it";
            continue;
        }
        judged.removals.append(path);
        judged.stamps.insert(path, stampOf(info));
    }
    return judged;
}

QStringList OldPackFiles::unchangedSince(const Judged &judged)
{
    QStringList removals;
    for (const QString &path : judged.removals) {
        const auto stamp = judged.stamps.constFind(path);
        // A path without a stamp lies in the saves the user agreed to remove and passes unchecked.
        if (stamp != judged.stamps.cend()) {
            const QFileInfo info(path);
            if (info.isSymLink() || !info.isFile() || stampOf(info) != *stamp) {
                qInfo() << "Keeping" << path << ": it was changed while the update ran";
                continue;
            }
        }
        removals.append(path);
    }
    return removals;
}
