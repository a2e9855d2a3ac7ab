#include "minecraft/resources/ResourceReplacement.h"

#include "core/WorkLock.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "minecraft/instances/commit/CommitDisk.h"
#include "minecraft/instances/InstanceSettings.h"
#include "minecraft/modindex/Packwiz.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// Hidden, and ending in none of the suffixes the game loads.
const QString workPrefix = QStringLiteral(".replacing-");
const QString lockSuffix = QStringLiteral(".lock");
const QString journalSuffix = QStringLiteral(".json");

QString message(const std::error_code &error)
{
    return QString::fromStdString(error.message());
}

QByteArray journalBytes(const ResourceReplacement::Plan &plan)
{
    const QJsonObject journal{{QStringLiteral("slug"), plan.slug},
                              {QStringLiteral("fileId"), plan.fileId},
                              {QStringLiteral("file"), plan.fileName},
                              {QStringLiteral("old"), plan.oldFileName}};
    return QJsonDocument(journal).toJson(QJsonDocument::Compact);
}

// Empty file name: the journal is not there or cannot be read.
ResourceReplacement::Plan readJournal(const QString &path)
{
    const auto bytes = FS::readBytes(path);
    if (!bytes)
        return {};
    const QJsonObject journal = QJsonDocument::fromJson(*bytes).object();
    ResourceReplacement::Plan plan{journal.value(QStringLiteral("slug")).toString(),
                                   journal.value(QStringLiteral("fileId")).toString(),
                                   journal.value(QStringLiteral("file")).toString(),
                                   journal.value(QStringLiteral("old")).toString()};
    // Names of files in the folder, nothing else.
    const auto plain = [](const QString &name) { return name.isEmpty() || FS::isPlainFileName(name); };
    if (!FS::isPlainFileName(plan.fileName) || !plain(plan.oldFileName) || plan.slug.isEmpty())
        return {};
    return plan;
}

// The old file, or its disabled copy.
QString placeOfOld(const QString &folder, const QString &name)
{
    const QString path = FS::joinPaths(folder, name);
    const QString disabled = path + QStringLiteral(".disabled");
    return FS::entryExists(path) || !FS::entryExists(disabled) ? path : disabled;
}

// The renames and removals after the record names the new version; each one is skipped when a
// change cut short already made it.
Expected<void> completeChange(const QString &folder, const QString &staged, const ResourceReplacement::Plan &plan)
{
    CommitDisk &disk = CommitDisk::current();
    const QString target = FS::joinPaths(folder, plan.fileName);
    if (FS::entryExists(staged)) {
        if (const auto error = disk.rename(staged, target))
            return Unexpected(ResourceReplacement::tr("Cannot move %1 to %2: %3").arg(staged, target, message(error)));
    }
    if (plan.oldFileName.isEmpty() || plan.oldFileName == plan.fileName)
        return {};
    const QString old = placeOfOld(folder, plan.oldFileName);
    // Old versions are files; a folder by that name is the user's.
    const QFileInfo oldEntry(old);
    if (!FS::entryExists(old) || (oldEntry.isDir() && !oldEntry.isSymLink()))
        return {};
    if (const auto error = disk.remove(old))
        return Unexpected(ResourceReplacement::tr("Cannot remove the replaced file %1: %2").arg(old, message(error)));
    return {};
}

} // namespace

ResourceReplacement::ResourceReplacement(const QString &folder, const QDir &indexDir)
    : m_folder(folder), m_indexDir(indexDir), m_name(workPrefix + InstanceSettings::newUuid().left(8))
{
}

ResourceReplacement::~ResourceReplacement()
{
    undo();
}

QString ResourceReplacement::workPath(const QString &suffix) const
{
    return FS::joinPaths(m_folder, m_name + suffix);
}

Expected<void> ResourceReplacement::begin()
{
    m_lock = WorkLock::take(workPath(lockSuffix));
    if (!m_lock)
        return Unexpected(tr("Cannot make the lock file %1").arg(workPath(lockSuffix)));
    return {};
}

Expected<void> ResourceReplacement::plan(const Plan &plan)
{
    m_plan = plan;
    if (const auto error = CommitDisk::current().write(workPath(journalSuffix), journalBytes(plan)))
        return Unexpected(tr("Cannot write %1: %2").arg(workPath(journalSuffix), message(error)));
    return {};
}

Expected<void> ResourceReplacement::finish()
{
    if (!m_lock)
        return {};
    if (const auto completed = completeChange(m_folder, stagedPath(), m_plan); !completed) {
        // The record names the new version already: the journal stays for the next scan.
        m_lock.reset();
        return completed;
    }
    release();
    return {};
}

void ResourceReplacement::undo()
{
    if (!m_lock)
        return;
    release();
}

// The journal goes last but for the lock: until then, a program killed here leaves a change the
// next scan can still end. A work file that will not go keeps the journal too, so that the next
// scan ends the change the same way; the scan finds leftovers without a journal by their names.
void ResourceReplacement::release()
{
    CommitDisk &disk = CommitDisk::current();
    const QStringList leftovers =
        QDir(m_folder).entryList({m_name + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    bool leftoversGone = true;
    for (const QString &name : leftovers) {
        if (name.startsWith(m_name + lockSuffix) || name == m_name + journalSuffix)
            continue;
        const QString path = FS::joinPaths(m_folder, name);
        if (const auto error = disk.remove(path)) {
            qWarning() << "Cannot remove" << path << ":" << message(error);
            leftoversGone = false;
        }
    }
    if (leftoversGone) {
        if (const auto error = disk.remove(workPath(journalSuffix)))
            qWarning() << "Cannot remove" << workPath(journalSuffix) << ":" << message(error);
    }
    m_lock.reset();
}

void ResourceReplacement::recover(const QString &folder, const QDir &indexDir)
{
    // A change is known by any of its work files: one whose last steps failed in a live run gave
    // its lock back but kept its journal for this scan, and one aborted or failed before its
    // journal may have left its new file when that would not go (or a download put it there
    // after the change gave up). A change still under way holds its lock (taken before any work
    // file is made, given back after the others are gone) and is skipped.
    QSet<QString> names;
    const QStringList entries =
        QDir(folder).entryList({workPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        names.insert(entry.section(QLatin1Char('.'), 0, 1));
    for (const QString &name : std::as_const(names)) {
        ResourceReplacement change(folder, indexDir);
        change.m_name = name;
        // Taken only when the program doing the change is gone.
        change.m_lock = WorkLock::take(change.workPath(lockSuffix));
        if (!change.m_lock)
            continue;
        change.m_plan = readJournal(change.workPath(journalSuffix));
        const Packwiz::V1::Mod record = change.m_plan.fileName.isEmpty()
                                            ? Packwiz::V1::Mod()
                                            : Packwiz::V1::loadMetadata(indexDir, change.m_plan.slug);
        const bool recorded = record.isValid() && record.filename == change.m_plan.fileName &&
                              record.fileId.toString() == change.m_plan.fileId;
        if (!recorded) {
            qInfo() << "Undoing the replacement of a file in" << folder << "that was cut short";
            change.undo();
            continue;
        }
        qInfo() << "Finishing the replacement of" << change.m_plan.oldFileName << "by" << change.m_plan.fileName << "in"
                << folder << "that was cut short";
        if (const auto finished = change.finish(); !finished)
            qWarning().noquote() << finished.error();
    }
}
