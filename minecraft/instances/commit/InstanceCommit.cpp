#include "minecraft/instances/commit/InstanceCommit.h"

#include "core/archive/LinkFreePaths.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/settings/IniStore.h"
#include "minecraft/instances/commit/CommitDisk.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <optional>

const QString InstanceCommit::journalName = QStringLiteral(".instance-commit");

namespace {

const QString commitPlanName = QStringLiteral("plan.json");
const QString commitAppliedName = QStringLiteral("applied.json");
const QString commitNewName = QStringLiteral("new");
const QString commitOldName = QStringLiteral("old");
// Where the journal goes when it cannot be acted on.
const QString setAsideSuffix = QStringLiteral(".unreadable");
const QString settingsName = QStringLiteral("instance.cfg");

bool isNoRoomError(const std::error_code &error)
{
    return error == std::errc::no_space_on_device;
}

qint64 stagedTreeSize(const QString &folder)
{
    qint64 size = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        size += it.fileInfo().size();
    }
    return size;
}

// One place the update puts an entry of the staged tree at; replaces: something stood there.
struct CommitPlacement {
    QString path;
    bool replaces = false;
};

struct CommitPlan {
    QList<CommitPlacement> placements;
    QStringList removals;
    // The uuids the instance has before and after the update: the plan is acted on only in the
    // instance it was written for.
    QStringList owners;

    QByteArray toJson() const
    {
        QJsonArray placed;
        for (const CommitPlacement &placement : placements)
            placed.append(QJsonObject{{QStringLiteral("path"), placement.path}, {QStringLiteral("replaces"), placement.replaces}});
        const QJsonObject plan{{QStringLiteral("place"), placed},
                               {QStringLiteral("remove"), QJsonArray::fromStringList(removals)},
                               {QStringLiteral("for"), QJsonArray::fromStringList(owners)}};
        return QJsonDocument(plan).toJson(QJsonDocument::Compact);
    }

    static std::optional<CommitPlan> fromJson(const QByteArray &bytes)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        CommitPlan plan;
        for (const QJsonValue &entry : document.object().value(QStringLiteral("place")).toArray()) {
            const QJsonObject placed = entry.toObject();
            plan.placements.append({placed.value(QStringLiteral("path")).toString(), placed.value(QStringLiteral("replaces")).toBool()});
        }
        for (const QJsonValue &entry : document.object().value(QStringLiteral("remove")).toArray())
            plan.removals.append(entry.toString());
        for (const QJsonValue &entry : document.object().value(QStringLiteral("for")).toArray())
            plan.owners.append(entry.toString());
        // The journal is ours, but a path in it still may not lead out of the instance.
        const auto inside = [](const QString &path) { return FS::confinedPath(QStringLiteral("/i"), path).has_value(); };
        const bool confined = std::all_of(plan.placements.cbegin(), plan.placements.cend(),
                                          [&inside](const CommitPlacement &placement) { return inside(placement.path); }) &&
                              std::all_of(plan.removals.cbegin(), plan.removals.cend(), inside);
        if (!confined)
            return std::nullopt;
        return plan;
    }
};

// One commit into one instance folder; see InstanceCommit.
class CommitTransaction {
    Q_DECLARE_TR_FUNCTIONS(InstanceCommit)

public:
    explicit CommitTransaction(const QString &instance)
        : m_instance(QDir::cleanPath(QDir(instance).absolutePath())),
          m_journal(FS::joinPaths(m_instance, InstanceCommit::journalName)),
          m_disk(CommitDisk::current())
    {
    }

    InstanceCommit::Result apply(const QString &staged, const QStringList &removals)
    {
        const QFileInfo instance(m_instance);
        if (FS::entryExists(m_instance) && !instance.isDir())
            return blocked(tr("Cannot update %1: it is not a folder").arg(m_instance));
        InstanceCommit::Result result;
        if (FS::entryExists(m_journal)) {
            if (const QString notice = recover(); !notice.isEmpty())
                result.warnings.append(notice);
        }
        if (FS::entryExists(m_journal))
            return blocked(tr("Cannot update %1: an earlier update of it could not be undone").arg(m_instance));
        if (const auto made = m_disk.makeFolder(m_journal))
            return failure(made, tr("Cannot create %1: %2").arg(m_journal, QString::fromStdString(made.message())));

        if (auto brought = bringIn(staged); brought.outcome != InstanceCommit::Outcome::Done) {
            removeJournal();
            brought.warnings = result.warnings;
            return brought;
        }
        auto ended = plan(removals, result.warnings);
        if (ended)
            ended = writePlan();
        // The plan and the files it places reach the disk before the first rename: after a power
        // cut the next start finds a plan it can undo.
        if (ended)
            ended = syncChanges();
        if (ended)
            ended = run();
        // Every rename reaches the disk before the mark: a marked plan is never undone.
        if (ended)
            ended = syncChanges();
        if (ended) {
            // From here the update counts as done: a start that finds the journal finishes it.
            if (const auto marked = m_disk.rename(path(commitPlanName), path(commitAppliedName)))
                ended = failure(marked, tr("Cannot mark the update of %1 as done: %2")
                                            .arg(m_instance, QString::fromStdString(marked.message())));
        }
        if (!ended) {
            if (rollBack() && discardPlan() && sendBack(staged))
                removeJournal();
            ended.warnings = result.warnings;
            return ended;
        }
        // Done only once the mark is on the disk: a power cut afterwards keeps the update.
        if (const auto error = m_disk.sync(m_instance))
            result.warnings.append(tr("The system did not confirm that the update of %1 reached the disk: %2")
                                       .arg(m_instance, QString::fromStdString(error.message())));
        if (!removeJournal())
            qWarning() << "The files the update of" << m_instance << "replaced stay in" << m_journal << "until the next start";
        return result;
    }

    InstanceCommit::Result place(const QString &staged)
    {
        // The files first: a rename that reached the disk before them would leave a new instance
        // of cut or empty files after a power cut.
        if (const auto error = m_disk.sync(staged))
            return failure(error, tr("Cannot write %1 to the disk: %2").arg(staged, QString::fromStdString(error.message())));
        auto error = m_disk.rename(staged, m_instance);
        if (error == std::errc::cross_device_link && FS::copyThenRemove(staged, m_instance))
            error = {};
        if (error)
            return failure(error, tr("Cannot move %1 to %2: %3").arg(staged, m_instance, QString::fromStdString(error.message())));
        if (const auto synced = m_disk.sync(m_instance))
            return {InstanceCommit::Outcome::Done, {}, {tr("The system did not confirm that %1 reached the disk: %2")
                                                            .arg(m_instance, QString::fromStdString(synced.message()))}};
        return {};
    }

    QString recover()
    {
        if (!FS::entryExists(m_journal))
            return {};
        if (FS::entryExists(path(commitPlanName))) {
            const auto bytes = FS::readBytes(path(commitPlanName));
            const auto plan = bytes ? CommitPlan::fromJson(*bytes) : std::nullopt;
            if (!plan)
                return setAside(tr("An update of %1 was cut short, and its plan %2 cannot be read").arg(m_instance, path(commitPlanName)));
            // Only a plan this program wrote for this instance may move its files: one that came
            // with the folder from elsewhere would put its own files in place of the user's.
            if (!plan->owners.contains(identity()))
                return setAside(tr("The plan %1 of an update was not written for %2").arg(path(commitPlanName), m_instance));
            qWarning() << "Undoing the update of" << m_instance << "that was cut short";
            m_plan = *plan;
            if (!rollBack() || !discardPlan())
                return {};
        } else {
            qInfo() << "Removing what is left of an update of" << m_instance;
        }
        removeJournal();
        return {};
    }

private:
    QString path(const QString &name) const { return FS::joinPaths(m_journal, name); }
    QString staged(const QString &relative) const { return FS::joinPaths(path(commitNewName), relative); }
    QString kept(const QString &relative) const { return FS::joinPaths(path(commitOldName), relative); }
    QString live(const QString &relative) const { return FS::joinPaths(m_instance, relative); }

    static InstanceCommit::Result blocked(const QString &message)
    {
        return {InstanceCommit::Outcome::Blocked, message, {}};
    }
    static InstanceCommit::Result refused(const QString &message)
    {
        return {InstanceCommit::Outcome::Refused, message, {}};
    }
    InstanceCommit::Result noRoom(const QString &lacking = {}) const
    {
        const QString disk = FS::describeStorage(m_instance).rootPath;
        if (lacking.isEmpty())
            return refused(tr("Not enough room on %1 to update %2").arg(disk, m_instance));
        return refused(tr("Not enough room on %1 to update %2: %3 more are needed").arg(disk, m_instance, lacking));
    }
    InstanceCommit::Result failure(const std::error_code &error, const QString &message) const
    {
        return isNoRoomError(error) ? noRoom() : blocked(message);
    }
    std::error_code move(const QString &from, const QString &to, InstanceCommit::Result *result)
    {
        const auto error = m_disk.rename(from, to);
        if (error && result)
            *result = failure(error, tr("Cannot move %1 to %2: %3").arg(from, to, QString::fromStdString(error.message())));
        return error;
    }

    // The staged tree goes into the journal first, so every later step is a rename within the
    // instance's file system, even where the instance folder leads to another disk.
    InstanceCommit::Result bringIn(const QString &from)
    {
        const auto error = m_disk.rename(from, path(commitNewName));
        if (!error)
            return {};
        if (error != std::errc::cross_device_link) {
            return failure(error, tr("Cannot move the update from %1 into %2: %3")
                                      .arg(from, m_journal, QString::fromStdString(error.message())));
        }
        const qint64 needed = stagedTreeSize(from);
        const qint64 available = FS::describeStorage(m_instance).bytesAvailable;
        if (available < needed)
            return noRoom(QLocale().formattedDataSize(needed - available));
        if (!FS::copyThenRemove(from, path(commitNewName))) {
            if (FS::describeStorage(m_instance).bytesAvailable < needed)
                return noRoom();
            return blocked(tr("Cannot copy the update from %1 into %2").arg(from, m_journal));
        }
        return {};
    }

    // Puts the staged tree back where it came from, for another attempt.
    bool sendBack(const QString &to)
    {
        if (!FS::entryExists(path(commitNewName)) || FS::entryExists(to))
            return true;
        if (!m_disk.rename(path(commitNewName), to))
            return true;
        return FS::copyThenRemove(path(commitNewName), to);
    }

    InstanceCommit::Result plan(const QStringList &removals, QStringList &warnings)
    {
        m_plan = {};
        if (auto walked = planFolder(QString(), warnings); !walked)
            return walked;
        planRemovals(removals, warnings);
        m_plan.owners = {identity()};
        if (const QString after = uuidIn(staged(settingsName)); after != m_plan.owners.constFirst())
            m_plan.owners.append(after);
        return {};
    }

    static QString uuidIn(const QString &settings)
    {
        IniStore store;
        store.load(settings);
        return store.value(QStringLiteral("uuid")).toString();
    }

    // The instance the folder holds: the uuid in its settings file, or in the one the update set
    // aside while the new one is not in place yet.
    QString identity() const
    {
        return uuidIn(FS::entryExists(live(settingsName)) ? live(settingsName) : kept(settingsName));
    }

    InstanceCommit::Result syncChanges()
    {
        if (const auto error = m_disk.sync(m_instance))
            return failure(error, tr("Cannot write the update of %1 to the disk: %2").arg(m_instance, QString::fromStdString(error.message())));
        return {};
    }

    // The plan goes before anything else of the journal, and durably: whatever order the system
    // removes the rest in, and wherever that is cut short, what is left is only removed, never
    // undone again by a plan whose renames were undone already.
    bool discardPlan()
    {
        if (const auto error = m_disk.remove(path(commitPlanName))) {
            qCritical() << "Cannot remove" << path(commitPlanName) << ":" << QString::fromStdString(error.message());
            return false;
        }
        if (const auto error = m_disk.sync(m_instance)) {
            qCritical() << "Cannot write the undo of the update of" << m_instance << "to the disk:" << QString::fromStdString(error.message());
            return false;
        }
        return true;
    }

    bool removeJournal()
    {
        if (const auto error = m_disk.remove(m_journal)) {
            qWarning() << "Cannot remove" << m_journal << ":" << QString::fromStdString(error.message());
            return false;
        }
        return true;
    }

    // A journal that cannot be acted on goes out of the way of later updates, with everything in
    // it: the files it set aside may be the user's.
    QString setAside(const QString &reason)
    {
        const QString aside = FS::unusedPath(m_journal + setAsideSuffix);
        if (const auto error = m_disk.rename(m_journal, aside)) {
            qCritical().noquote() << reason << "- and it cannot be moved to" << aside << ":" << QString::fromStdString(error.message());
            return {};
        }
        const QString notice = tr("%1; it was not undone, and what it held is kept in %2").arg(reason, aside);
        qCritical().noquote() << notice;
        return notice;
    }

    InstanceCommit::Result planFolder(const QString &relative, QStringList &warnings)
    {
        const QFileInfoList entries = QDir(staged(relative)).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            // The journal's own place is never the update's.
            if (relative.isEmpty() && entry.fileName() == InstanceCommit::journalName)
                continue;
            const QString path = relative.isEmpty() ? entry.fileName() : FS::joinPaths(relative, entry.fileName());
            if (entry.isSymLink()) {
                warnings.append(tr("The link %1 of the update was not placed").arg(path));
                continue;
            }
            const QFileInfo target(live(path));
            if (!target.exists() && !target.isSymLink()) {
                m_plan.placements.append({path, false});
                continue;
            }
            if (target.isSymLink() && entry.isDir())
                return refused(tr("Cannot update %1: %2 is a link, and the update does not write through it").arg(m_instance, target.filePath()));
            if (entry.isDir() && !target.isDir())
                return refused(tr("Cannot update %1: the update has a folder where the file %2 is").arg(m_instance, target.filePath()));
            if (!entry.isDir() && target.isDir() && !target.isSymLink())
                return refused(tr("Cannot update %1: the update has a file where the folder %2 is").arg(m_instance, target.filePath()));
            if (!entry.isDir()) {
                m_plan.placements.append({path, true});
                continue;
            }
            if (auto walked = planFolder(path, warnings); !walked)
                return walked;
        }
        return {};
    }

    void planRemovals(const QStringList &removals, QStringList &warnings)
    {
        QSet<QString> placed;
        for (const CommitPlacement &placement : std::as_const(m_plan.placements))
            placed.insert(placement.path);
        const QString canonical = QFileInfo(m_instance).canonicalFilePath();
        ZLRZip::LinkFreePaths way(canonical);
        for (const QString &removal : removals) {
            const QString relative = QDir(m_instance).relativeFilePath(QDir::cleanPath(removal));
            if (!FS::confinedPath(m_instance, relative)) {
                warnings.append(tr("Not removing the old file %1: it is not in %2").arg(removal, m_instance));
                continue;
            }
            if (placed.contains(relative) || m_plan.removals.contains(relative) || !FS::entryExists(live(relative)))
                continue;
            if (const auto checked = way.check(FS::joinPaths(canonical, relative)); !checked) {
                warnings.append(tr("Not removing the old file %1: %2").arg(removal, checked.error()));
                continue;
            }
            // Old pack files are files; a folder at their place is the user's.
            const QFileInfo entry(live(relative));
            if (entry.isDir() && !entry.isSymLink())
                continue;
            m_plan.removals.append(relative);
        }
    }

    InstanceCommit::Result writePlan()
    {
        if (const auto error = m_disk.write(path(commitPlanName), m_plan.toJson()))
            return failure(error, tr("Cannot write %1: %2").arg(path(commitPlanName), QString::fromStdString(error.message())));
        return {};
    }

    InstanceCommit::Result run()
    {
        InstanceCommit::Result result;
        for (const CommitPlacement &placement : std::as_const(m_plan.placements)) {
            if (placement.replaces && !keep(placement.path, &result))
                return result;
            if (move(staged(placement.path), live(placement.path), &result))
                return result;
        }
        for (const QString &removal : std::as_const(m_plan.removals)) {
            if (!keep(removal, &result))
                return result;
        }
        return result;
    }

    // Sets the entry at relative aside into the journal.
    bool keep(const QString &relative, InstanceCommit::Result *result)
    {
        const QString folder = QFileInfo(kept(relative)).path();
        if (const auto made = m_disk.makeFolder(folder)) {
            *result = failure(made, tr("Cannot create %1: %2").arg(folder, QString::fromStdString(made.message())));
            return false;
        }
        return !move(live(relative), kept(relative), result);
    }

    // Undoes the renames of the plan, last first; what each step did is seen on the disk, so a
    // rename cut short by a kill is undone like one that failed. Needs no room: every entry
    // goes back into a folder it was in.
    bool rollBack()
    {
        bool whole = true;
        const auto undo = [this, &whole](const QString &from, const QString &to) {
            if (const auto error = m_disk.rename(from, to)) {
                qCritical() << "Cannot move" << from << "back to" << to << ":" << QString::fromStdString(error.message());
                whole = false;
            }
        };
        for (auto it = m_plan.removals.crbegin(); it != m_plan.removals.crend(); ++it) {
            if (FS::entryExists(kept(*it)))
                undo(kept(*it), live(*it));
        }
        for (auto it = m_plan.placements.crbegin(); it != m_plan.placements.crend(); ++it) {
            const bool placed = !FS::entryExists(staged(it->path)) && FS::entryExists(live(it->path));
            if (placed)
                undo(live(it->path), staged(it->path));
            if (it->replaces && FS::entryExists(kept(it->path)))
                undo(kept(it->path), live(it->path));
        }
        if (!whole)
            qCritical() << "The update of" << m_instance << "could not be undone whole; the next start tries again";
        return whole;
    }

    QString m_instance;
    QString m_journal;
    CommitDisk &m_disk;
    CommitPlan m_plan;
};

} // namespace

InstanceCommit::Result InstanceCommit::apply(const QString &instance, const QString &staged, const QStringList &removals)
{
    return CommitTransaction(instance).apply(staged, removals);
}

InstanceCommit::Result InstanceCommit::place(const QString &staged, const QString &destination)
{
    return CommitTransaction(destination).place(staged);
}

QString InstanceCommit::recover(const QString &instance)
{
    return CommitTransaction(instance).recover();
}
