#include "minecraft/instances/commit/InstanceCommit.h"

#include "core/archive/LinkFreePaths.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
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

    QByteArray toJson() const
    {
        QJsonArray placed;
        for (const CommitPlacement &placement : placements)
            placed.append(QJsonObject{{QStringLiteral("path"), placement.path}, {QStringLiteral("replaces"), placement.replaces}});
        const QJsonObject plan{{QStringLiteral("place"), placed}, {QStringLiteral("remove"), QJsonArray::fromStringList(removals)}};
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
        if (FS::entryExists(m_journal))
            recover();
        if (FS::entryExists(m_journal))
            return blocked(tr("Cannot update %1: an earlier update of it could not be undone").arg(m_instance));
        if (const auto made = m_disk.makeFolder(m_journal))
            return failure(made, tr("Cannot create %1: %2").arg(m_journal, QString::fromStdString(made.message())));

        if (auto brought = bringIn(staged); brought.outcome != InstanceCommit::Outcome::Done) {
            FS::removePath(m_journal);
            return brought;
        }
        InstanceCommit::Result result;
        auto ended = plan(removals, result.warnings);
        if (ended)
            ended = writePlan();
        if (ended)
            ended = run();
        if (ended) {
            // From here the update counts as done: a start that finds the journal finishes it.
            if (const auto marked = m_disk.rename(path(commitPlanName), path(commitAppliedName)))
                ended = failure(marked, tr("Cannot mark the update of %1 as done: %2")
                                            .arg(m_instance, QString::fromStdString(marked.message())));
        }
        if (!ended) {
            if (rollBack() && sendBack(staged))
                FS::removePath(m_journal);
            ended.warnings = result.warnings;
            return ended;
        }
        if (!FS::removePath(m_journal))
            qWarning() << "The files the update of" << m_instance << "replaced stay in" << m_journal << "until the next start";
        return result;
    }

    void recover()
    {
        if (!FS::entryExists(m_journal))
            return;
        if (FS::entryExists(path(commitPlanName))) {
            const auto bytes = FS::readBytes(path(commitPlanName));
            const auto plan = bytes ? CommitPlan::fromJson(*bytes) : std::nullopt;
            if (!plan) {
                qCritical() << "The update of" << m_instance << "was cut short and its plan" << path(commitPlanName)
                            << "cannot be read; the instance is left as it is";
                return;
            }
            qWarning() << "Undoing the update of" << m_instance << "that was cut short";
            m_plan = *plan;
            if (!rollBack())
                return;
        } else {
            qInfo() << "Removing what is left of an update of" << m_instance;
        }
        FS::removePath(m_journal);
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
        return {};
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

void InstanceCommit::recover(const QString &instance)
{
    CommitTransaction(instance).recover();
}
