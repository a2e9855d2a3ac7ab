/*
 * Renames an instance's folder to follow a new instance name, and gets the user's consent where
 * other instances link to its files. A rename passes a chain of checks: names and mode first, then
 * the target path, then whether the instance runs, and only then the questions, so that nobody is
 * asked about a rename already ruled out. Each way out that leaves the folder in place returns an
 * empty string. Questions and warnings go through InstancePrompter, and the disk is changed in one
 * step at the end.
 */
#include "minecraft/instances/InstanceFolders.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstancePrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace InstanceFolders {

namespace {

// Free functions have no tr() of their own, so the translation context is fixed here; count picks
// the plural form, and -1 means the text has none.
QString instanceFoldersTr(const char *text, int count = -1)
{
    return QCoreApplication::translate("InstanceFolders", text, nullptr, count);
}

void warn(const QString &title, const QString &text)
{
    InstancePrompter::instance().warnFolderRename(title, text);
}

void rememberRenamingMode(const QString &mode)
{
    // Without global settings the answer holds for this one rename and is not stored.
    if (AppServices *services = AppServices::instance(); services && services->globalSettings())
        services->globalSettings()->setValue(QStringLiteral("InstRenamingMode"), mode);
}

// Asks when the mode says so; false when the folder is to stay.
bool renamingWanted(const QString &mode, const QString &oldName, const QString &newName)
{
    // Any mode but "AskEverytime" goes ahead unasked; the caller has already turned "MetadataOnly"
    // away.
    if (mode != QLatin1String("AskEverytime"))
        return true;
    const auto answer = InstancePrompter::instance().askFolderRename(
        instanceFoldersTr("Rename instance folder"),
        instanceFoldersTr("Would you also like to rename the instance folder?\n\nOld name: %1\nNew name: %2")
            .arg(oldName, newName));
    if (answer.remember)
        rememberRenamingMode(answer.rename ? QStringLiteral("PhysicalDir") : QStringLiteral("MetadataOnly"));
    return answer.rename;
}

} // namespace

QString askInstanceFolderRename(BaseInstance &instance, InstanceList &list, const QString &oldName,
                                const QString &newName)
{
    if (oldName == newName)
        return {};
    const QString mode = AppServices::stringSetting(QStringLiteral("InstRenamingMode"));
    if (mode == QLatin1String("MetadataOnly"))
        return {};

    // cleanPath() drops a trailing slash. With it, path() of "/inst/Old/" would be "/inst/Old",
    // and the new folder would be looked for inside the old one.
    const QString oldRoot = QDir::cleanPath(instance.instanceRoot());
    const QString parent = QFileInfo(oldRoot).path();
    // Free in every root, as for a new instance: a folder of that name in an earlier root would
    // hide the renamed one.
    const QString newRoot = FS::joinPaths(parent, FS::folderNameFromText(newName, list.instanceRoots()));
    // The second test catches a folder that already bears the new name: since the instance's own
    // folder occupies that name, the search for a free one would pick another.
    if (newRoot == oldRoot || oldRoot == FS::joinPaths(parent, newName))
        return {};

    if (QFileInfo::exists(newRoot)) {
        warn(instanceFoldersTr("Cannot rename instance"),
             instanceFoldersTr("New instance root (%1) already exists. <br />Only the metadata will be renamed.")
                 .arg(newRoot));
        return {};
    }
    if (instance.isRunning()) {
        warn(instanceFoldersTr("Cannot rename instance folder"), instanceFoldersTr("The instance folder cannot be renamed while the "
                                                     "instance is running.\n\nOnly the instance name will "
                                                     "be changed. The folder will keep its current name."));
        return {};
    }
    if (!renamingWanted(mode, oldName, newName))
        return {};
    if (!confirmLinkedInstancesChange(list, instance.id(), instanceFoldersTr("Renaming")))
        return {};

    // Neither the instance object nor the list is told of the new place here; the returned path is
    // how the caller learns of it.
    if (!QDir().rename(oldRoot, newRoot)) {
        warn(instanceFoldersTr("Cannot rename instance"),
             instanceFoldersTr("An error occurred when performing the following renaming operation: <br/> - Old instance "
                "root: "
                "%1<br/> - New instance root: %2<br/>Only the metadata is renamed.")
                 .arg(oldRoot, newRoot));
        return {};
    }
    return newRoot;
}

bool confirmLinkedInstancesChange(InstanceList &list, const QString &instanceId, const QString &operation)
{
    const QStringList linked = list.linkedInstancesOf(instanceId);
    if (linked.isEmpty())
        return true;
    // The size only selects the plural form. The ids and the operation go in with one arg() call,
    // so an id containing "%2" is not taken for a placeholder.
    return InstancePrompter::instance().confirmLinkedInstancesChange(
        instanceFoldersTr("There are linked instances"), instanceFoldersTr("The following instance(s) might reference files in this "
                                             "instance:\n\n%1\n\n%2 it could break the other "
                                             "instance(s), \n\nDo you wish to proceed?",
                                             int(linked.size()))
                                              .arg(linked.join(QLatin1Char('\n')), operation));
}

} // namespace InstanceFolders
