#pragma once

class MinecraftInstance;
class QWidget;
class ResourceFolderModel;

namespace ResourceDownload {

class ResourceDownloadDialog;

// The resource download dialogs of the five kinds, each with a Modrinth page and, while a
// CurseForge key is configured, a CurseForge page. Each returns the dialog built and hidden,
// owned by its parent; baseModel is the folder the picks go to (not owned). With
// suppressInitialSearch the pages search only when asked to (version-change use).
ResourceDownloadDialog *createModDownloadDialog(QWidget *parent, ResourceFolderModel *baseModel,
                                                MinecraftInstance *instance, bool suppressInitialSearch = false);
ResourceDownloadDialog *createResourcePackDownloadDialog(QWidget *parent, ResourceFolderModel *baseModel,
                                                         MinecraftInstance *instance,
                                                         bool suppressInitialSearch = false);
ResourceDownloadDialog *createTexturePackDownloadDialog(QWidget *parent, ResourceFolderModel *baseModel,
                                                        MinecraftInstance *instance,
                                                        bool suppressInitialSearch = false);
ResourceDownloadDialog *createShaderPackDownloadDialog(QWidget *parent, ResourceFolderModel *baseModel,
                                                       MinecraftInstance *instance, bool suppressInitialSearch = false);
ResourceDownloadDialog *createDataPackDownloadDialog(QWidget *parent, ResourceFolderModel *baseModel,
                                                     MinecraftInstance *instance, bool suppressInitialSearch = false);

} // namespace ResourceDownload
