#include "minecraft/instances/InstanceOwnedNames.h"

#include "core/files/FileSystem.h"
#include "minecraft/instances/commit/InstanceCommit.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace {

enum class Place : quint8 {
    // Directly in the instance folder.
    Top,
    // In any folder of the instance: resource folders are in the game folder, in its worlds too.
    Anywhere,
};

enum class Kind : quint8 {
    // Made by work in progress and gone when it ends.
    Work,
    // Kept with a finished instance by the installer or the managed client that made it.
    Record,
};

struct OwnedName {
    QString name;
    // The name only starts the entry's name.
    bool prefix;
    Place place;
    Kind kind;
};

const QList<OwnedName> &ownedNames()
{
    static const QList<OwnedName> names = {
        {InstanceCommit::journalName, false, Place::Top, Kind::Work},
        // Beside the settings file while it is saved; the next save removes them.
        {QStringLiteral("instance.cfg.saving"), false, Place::Top, Kind::Work},
        {QStringLiteral("instance.cfg.lock"), false, Place::Top, Kind::Work},
        {QStringLiteral("instance.cfg.saving.lock"), false, Place::Top, Kind::Work},
        // The journal, lock and files of a mod or pack replaced by another version.
        {QStringLiteral(".replacing-"), true, Place::Anywhere, Kind::Work},
        // What the installed Modrinth or CurseForge pack brought, for its next update.
        {QStringLiteral("mrpack"), false, Place::Top, Kind::Record},
        {QStringLiteral("flame"), false, Place::Top, Kind::Record},
        {QStringLiteral(".veltrane"), false, Place::Anywhere, Kind::Record},
    };
    return names;
}

bool matches(const OwnedName &owned, const QString &name, bool top)
{
    if (owned.place == Place::Top && !top)
        return false;
    return owned.prefix ? name.startsWith(owned.name) : name == owned.name;
}

// Kind::Record takes every name, Kind::Work only the names of work in progress.
bool ownedName(const QString &name, bool top, Kind kind)
{
    const QList<OwnedName> &names = ownedNames();
    return std::any_of(names.cbegin(), names.cend(), [&](const OwnedName &owned) {
        return (kind == Kind::Record || owned.kind == Kind::Work) && matches(owned, name, top);
    });
}

// Removes the owned entries below folder, and looks into the folders that stay when deep; the
// ones it removed are added to dropped, relative to root. Links are not followed: what they lead
// to is not the tree's.
Expected<void> dropIn(const QDir &root, const QString &folder, Kind kind, bool deep, QStringList &dropped)
{
    const bool top = folder == root.path();
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (ownedName(entry.fileName(), top, kind)) {
            if (!FS::removePath(entry.absoluteFilePath()))
                return Unexpected(QCoreApplication::translate("InstanceOwnedNames", "Cannot remove %1").arg(entry.absoluteFilePath()));
            dropped.append(root.relativeFilePath(entry.absoluteFilePath()));
            continue;
        }
        if (deep && entry.isDir() && !entry.isSymLink()) {
            if (auto inner = dropIn(root, entry.absoluteFilePath(), kind, deep, dropped); !inner)
                return inner;
        }
    }
    return {};
}

Expected<QStringList> drop(const QString &folder, Kind kind, bool deep)
{
    QStringList dropped;
    const QDir root(QDir::cleanPath(QDir(folder).absolutePath()));
    if (auto done = dropIn(root, root.path(), kind, deep, dropped); !done)
        return Unexpected(done.error());
    return dropped;
}

} // namespace

namespace InstanceOwnedNames {

Expected<QStringList> dropFromArchive(const QString &folder)
{
    return drop(folder, Kind::Record, true);
}

Expected<QStringList> dropWorkNames(const QString &folder)
{
    return drop(folder, Kind::Work, false);
}

} // namespace InstanceOwnedNames
