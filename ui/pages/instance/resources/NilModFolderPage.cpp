/*
 * Reuses the mod folder page whole and stays hidden without a model or when its path is not a
 * directory.
 */
#include "ui/pages/instance/resources/NilModFolderPage.h"

#include "minecraft/resources/ResourceFolderModel.h"

#include <QFileInfo>

NilModFolderPage::NilModFolderPage(BaseInstance *instance, ModFolderModel *model, QWidget *parent)
    : ModFolderPage(instance, model, parent)
{
}

bool NilModFolderPage::shouldDisplay() const
{
    return model() && QFileInfo(model()->dir().absolutePath()).isDir();
}
