// Editing the component list: adding, removing, moving, customizing and reverting components,
// changing their versions, and importing component files, jar mods, agents and a main jar.

#include "minecraft/profile/PackProfile.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "meta/versionfile/VersionFileJson.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/ComponentImports.h"
#include "minecraft/profile/ProfileLogging.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

// Each uid may be listed once: the index keeps one entry per uid, so inserting a second component
// would replace the first entry while both rows stayed in the list.
bool PackProfile::acceptsNewUid(const QString &uid) const
{
    if (uid.isEmpty()) {
        qCWarning(instanceProfileC).noquote() << logPrefix() << "Attempt to add a component with empty ID!";
        return false;
    }
    if (m_componentIndex.contains(uid)) {
        qCWarning(instanceProfileC).noquote() << logPrefix() << "Attempt to add a component that is already present!";
        return false;
    }
    return true;
}

bool PackProfile::pushComponent(const Component::Ptr &component)
{
    return placeComponent(int(m_components.size()), component);
}

bool PackProfile::placeComponent(int row, const Component::Ptr &component)
{
    if (!component || !acceptsNewUid(component->uid()))
        return false;
    // Out-of-range rows are moved to the nearest end: with three components, -1 becomes 0 and 10
    // becomes 3, which appends.
    row = std::clamp(row, 0, int(m_components.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_components.insert(row, component);
    m_componentIndex.insert(component->uid(), component);
    endInsertRows();
    connectComponent(component);
    scheduleSave();
    return true;
}

// The row must lie inside the list. Dropping the cached launch profile and deleting files are left
// to the caller too, as removeComponentAt() does.
Component::Ptr PackProfile::takeComponentAt(int row)
{
    // This copy of the shared pointer keeps the component alive once the list and the index drop
    // theirs; its uid and signals are still needed below.
    const Component::Ptr component = m_components.at(row);
    beginRemoveRows(QModelIndex(), row, row);
    m_components.removeAt(row);
    m_componentIndex.remove(component->uid());
    endRemoveRows();
    // A removed component that is still held elsewhere would otherwise keep calling
    // componentChanged(), which expects a listed one.
    disconnect(component.get(), nullptr, this, nullptr);
    return component;
}

bool PackProfile::removeComponentAt(int row)
{
    const Component::Ptr component = componentAt(row);
    if (!component)
        return false;
    if (!component->isRemovable()) {
        qCWarning(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid() << "is non-removable";
        return false;
    }
    // Files go before the row, so when one cannot be deleted the component stays listed and the
    // removal can be tried again.
    if (!removeComponentFiles(*component)) {
        qCCritical(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid() << "could not be removed";
        return false;
    }
    takeComponentAt(row);
    invalidateLaunchProfile();
    scheduleSave();
    return true;
}

// Scans the list because the uid index yields a component, not its row. Uids are unique, so the
// first match settles it; an unknown uid gives false.
bool PackProfile::removeComponentByUid(const QString &uid)
{
    for (int row = 0; row < m_components.size(); ++row) {
        if (m_components.at(row)->uid() == uid)
            return removeComponentAt(row);
    }
    return false;
}

bool PackProfile::removeComponentFiles(const Component &component)
{
    // A uid that cannot name a patch file never had one.
    if (const auto path = component.customPatchPath(); path) {
        // A patch file that is already gone counts as removed. A failed deletion ends the method
        // before any jar mod is touched.
        QFile file(*path);
        if (file.exists() && !file.remove()) {
            qCCritical(instanceProfileC).noquote() << logPrefix() << "File" << *path << "could not be removed because:"
                                                   << file.errorString();
            return false;
        }
    }
    const VersionFile::Ptr versionFile = component.versionFile();
    if (!versionFile)
        return true;
    bool removed = true;
    // The call stands left of && so a failure does not skip the later jars: with results false,
    // then true, both deletions are tried and removed ends up false.
    for (const Library::Ptr &jarMod : std::as_const(versionFile->jarMods))
        removed = removeJarModFile(*jarMod) && removed;
    return removed;
}

// Deletes the first jar path that collectFiles() reports; the native lists are collected but not
// used. A library that is not local, has no jar, or whose jar is already gone counts as success.
bool PackProfile::removeJarModFile(const Library &library)
{
    if (!library.isLocal())
        return true;
    QStringList jars, natives, natives32, natives64;
    library.collectFiles(m_instance->launchPlatform(), jars, natives, natives32, natives64,
                         QFileInfo(m_instance->jarModsFolder()).absoluteFilePath());
    if (jars.isEmpty())
        return true;
    QFile file(jars.first());
    if (file.exists() && !file.remove()) {
        qCCritical(instanceProfileC).noquote() << logPrefix() << "File" << jars.first()
                                               << "could not be removed because:" << file.errorString();
        return false;
    }
    return true;
}

// Only success drops the cached launch profile, which is built from the enabled components and
// would otherwise keep the state from before the customization.
bool PackProfile::customizeComponent(int row)
{
    const Component::Ptr component = componentAt(row);
    if (!component)
        return false;
    if (!component->isCustomizable()) {
        qCDebug(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid() << "is not customizable";
        return false;
    }
    if (!component->customize()) {
        qCCritical(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid()
                                               << "could not be customized";
        return false;
    }
    invalidateLaunchProfile();
    scheduleSave();
    return true;
}

bool PackProfile::revertComponent(int row)
{
    const Component::Ptr component = componentAt(row);
    if (!component)
        return false;
    if (!component->isRevertible()) {
        qCDebug(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid() << "is not revertible";
        return false;
    }
    if (!component->revert()) {
        qCCritical(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid() << "could not be reverted";
        return false;
    }
    invalidateLaunchProfile();
    scheduleSave();
    return true;
}

// Swapping two neighbours equals moving one row by one place, which is what the views are told.
// The uid index holds no positions and needs no update.
void PackProfile::shiftComponent(int row, MoveDirection direction)
{
    const int count = int(m_components.size());
    // This is a row index, not yet the destination announced to the views. Moving row 1 down gives
    // target 2 but destination 3, since destination 2 would mean the row's present place, which Qt
    // rejects; moving it up gives 0 for both.
    const int target = direction == MoveDirection::MoveUp ? row - 1 : row + 1;
    if (row < 0 || row >= count || target < 0 || target >= count)
        return;
    // The destination is an insertion point: below the neighbour when moving down.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), direction == MoveDirection::MoveDown ? target + 1 : target);
    m_components.swapItemsAt(row, target);
    endMoveRows();
    invalidateLaunchProfile();
    scheduleSave();
}

bool PackProfile::assignComponentVersion(const QString &uid, const QString &version, bool important)
{
    const Component::Ptr existing = findComponent(uid);
    if (!existing) {
        // The fields are set before pushComponent() connects the component, so no row update runs
        // for them. This path schedules a save but starts no resolution.
        auto component = makeShared<Component>(this, uid);
        component->version = version;
        component->important = important;
        return pushComponent(component);
    }
    // When the component cannot be reverted, the method stops here, before its version or
    // importance has been assigned.
    if (!existing->revert())
        return false;
    // Taken after revert() and before setVersion(), so it is the cached version from just before
    // the change. The update action below carries it into the resolution.
    const QString oldVersion = existing->cachedVersion;
    existing->setVersion(version);
    if (existing->important != important) {
        existing->important = important;
        // Writing the field sends no signal, so this one is what makes componentChanged() refresh
        // the row and schedule a save.
        emit existing->dataChanged();
    }
    if (important) {
        // The action has to be in place before startResolve(), which works on the list as it is.
        existing->updateAction = UpdateActionImportantChanged{oldVersion};
        startResolve(Meta::NetworkMode::Online);
    }
    return true;
}

// Imports

bool PackProfile::addPatchComponent(const VersionFile::Ptr &file)
{
    // Checked before anything is written: a refused add must not replace a listed patch.
    if (!acceptsNewUid(file->uid))
        return false;
    // Built before the write because the component supplies the patch path. A uid that cannot name
    // a patch file ends the method with nothing written.
    const auto component = makeShared<Component>(this, file->uid, file);
    const auto path = component->customPatchPath();
    if (!path) {
        qCWarning(instanceProfileC).noquote() << logPrefix() << path.error();
        return false;
    }
    if (!VersionFileJson::saveFile(VersionFileJson::write(*file), *path)) {
        qCCritical(instanceProfileC).noquote() << logPrefix() << "Error opening" << *path << "for writing";
        return false;
    }
    return pushComponent(component);
}

// Each source is handled on its own: if the second of three files already has a patch on disk, the
// first and third can still be added, and the result is false.
bool PackProfile::importComponentFiles(const QStringList &paths)
{
    if (!FS::makeFolder(patchesFolder()))
        return false;
    bool result = true;
    for (const QString &source : paths) {
        const VersionFile::Ptr file = VersionFileJson::readFile(QFileInfo(source));
        const auto component = makeShared<Component>(this, file->uid, file);
        const auto target = component->customPatchPath();
        if (!target) {
            qCWarning(instanceProfileC).noquote() << logPrefix() << "Component" << source << "could not be added:"
                                                  << target.error();
            result = false;
            continue;
        }
        if (!acceptsNewUid(file->uid)) {
            result = false;
            continue;
        }
        // A copy never replaces a file that is there, and is written whole or not at all.
        const auto bytes = FS::entryExists(*target)
                               ? Expected<QByteArray>(Unexpected(tr("%1 already exists").arg(*target)))
                               : FS::readBytes(source);
        // A taken target or an unreadable source is passed on as the error, so the branch below
        // reports those and a failed write alike.
        const auto written = bytes ? FS::writeBytes(*target, *bytes) : Expected<void>(Unexpected(bytes.error()));
        if (!written) {
            qCWarning(instanceProfileC).noquote() << logPrefix() << "Component" << source
                                                  << "could not be copied to target" << *target << ":"
                                                  << written.error();
            result = false;
            continue;
        }
        pushComponent(component);
    }
    scheduleSave();
    invalidateLaunchProfile();
    return result;
}

bool PackProfile::createEmptyComponent(const QString &uid, const QString &name)
{
    if (!FS::makeFolder(patchesFolder()))
        return false;
    if (!addPatchComponent(ComponentImports::emptyComponent(uid, name)))
        return false;
    scheduleSave();
    invalidateLaunchProfile();
    return true;
}

// Jar mods and agents differ here only in the target folder and in makeFile. The first failure
// ends the loop, and components added before it stay listed.
bool PackProfile::importJarFiles(
    const QStringList &paths, const QString &targetFolder,
    const std::function<VersionFile::Ptr(const QString &id, const QString &baseName)> &makeFile)
{
    if (!FS::makeFolder(patchesFolder()) || !FS::makeFolder(targetFolder))
        return false;
    const QString folder = QFileInfo(targetFolder).absoluteFilePath();
    bool result = true;
    for (const QString &source : paths) {
        // A new id for each jar keeps the copies apart even when one source is imported twice. The
        // base name loses only its last suffix: "tools-1.2.jar" gives "tools-1.2".
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QFileInfo sourceInfo(source);
        QFile sourceFile(sourceInfo.absoluteFilePath());
        const QString target = FS::joinPaths(folder, id + QStringLiteral(".jar"));
        if (!sourceFile.copy(target)) {
            qCWarning(instanceProfileC).noquote() << logPrefix() << "Could not copy" << source << "to" << target << ":"
                                                  << sourceFile.errorString();
            result = false;
            break;
        }
        if (!addPatchComponent(makeFile(id, sourceInfo.completeBaseName()))) {
            result = false;
            break;
        }
    }
    // Also after a failure: the jars added before it are listed and must reach the launch.
    invalidateLaunchProfile();
    // After a failure no save is needed here: pushComponent() already scheduled one for each
    // component that was added.
    if (result)
        scheduleSave();
    return result;
}

bool PackProfile::importJarMods(const QStringList &paths)
{
    return importJarFiles(paths, m_instance->jarModsFolder(), &ComponentImports::jarMod);
}

bool PackProfile::importAgents(const QStringList &paths)
{
    return importJarFiles(paths, m_instance->librariesFolder(), &ComponentImports::agent);
}

bool PackProfile::setCustomMainJar(const QString &path)
{
    const QString libraries = m_instance->librariesFolder();
    if (!FS::makeFolder(patchesFolder()) || !FS::makeFolder(libraries))
        return false;
    const QString target =
        FS::joinPaths(libraries, MavenCoordinate::parse(QLatin1String(ComponentImports::customJarCoordinate)).fileName());
    // The jar in use is replaced only once the new one is there in full.
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy() does not overwrite, so a partial file left by an earlier attempt must go
    // first.
    if (QFileInfo::exists(partial) && !FS::removePath(partial))
        return false;
    if (!QFile::copy(path, partial))
        return false;
    // QFile::rename() does not overwrite either, hence the removal of the old jar just before it.
    // If either step fails, the partial copy is cleaned up.
    if ((QFileInfo::exists(target) && !FS::removePath(target)) || !QFile::rename(partial, target)) {
        FS::removePath(partial);
        return false;
    }
    // A listed replacement jar already points at that file; its patch is left as it is.
    if (!m_componentIndex.contains(QLatin1String(ComponentImports::customJarUid))
        && !addPatchComponent(ComponentImports::customJar(QFileInfo(path).completeBaseName())))
        return false;
    scheduleSave();
    invalidateLaunchProfile();
    return true;
}
