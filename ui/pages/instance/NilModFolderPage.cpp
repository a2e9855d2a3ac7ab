/*
 * Lists the nil mods page only while there is a model whose folder exists on disk, checked afresh
 * on each call.
 */
#include "ui/pages/instance/NilModFolderPage.h"

#include "minecraft/mod/ResourceFolderModel.h"

#include <QFileInfo>

NilModFolderPage::NilModFolderPage(BaseInstance *instance, ModFolderModel *model, QWidget *parent)
    : ModFolderPage(instance, model, parent)
{
}

bool NilModFolderPage::shouldDisplay() const
{
    return model() && QFileInfo(model()->dir().absolutePath()).isDir();
}
