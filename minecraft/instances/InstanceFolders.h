#pragma once

#include <QString>

class BaseInstance;
class InstanceList;

// The questions about an instance's folder that come with renaming or deleting the instance.
namespace InstanceFolders {

// After the instance was renamed from oldName to newName, renames its folder to match, as
// "InstRenamingMode" says ("MetadataOnly", "PhysicalDir", or "AskEverytime", which asks). The
// new folder path when the folder was renamed; empty when it was left alone, each problem told to
// the user. The name change itself always stays.
QString askInstanceFolderRename(BaseInstance &instance, InstanceList &list, const QString &oldName,
                                const QString &newName);

// Whether an operation on the instance's folder may go ahead: true when no other instance links
// to its files, or when the user agrees to go on although they do. operation: the translated
// "Renaming" or "Deleting".
bool confirmLinkedInstancesChange(InstanceList &list, const QString &instanceId, const QString &operation);

} // namespace InstanceFolders
