/*
 * Puts the shared pack actions on a resource page's toolbar and words them with what the subclass
 * returns from packTexts. A non-null m_updateMenu doubles as the sign that placePackActions has
 * run; until then retranslate leaves the wording to the base class.
 */
#include "ui/pages/instance/ExternalPackPage.h"

#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QMenu>

void ExternalPackPage::placePackActions()
{
    WideBar *bar = ui.actionsToolbar;
    ui.actionDownloadItem->setEnabled(true);
    // Each action is anchored on one already placed, so the row ends up as Download, Update,
    // Change Version, Lock, Unlock, Add File.
    bar->placeActionBefore(ui.actionAddItem, ui.actionDownloadItem);
    bar->placeActionBefore(ui.actionAddItem, ui.actionUpdateItem);

    m_updateMenu = new QMenu(this);
    // The entry copies the action's text once and does not follow it, so retranslate copies it
    // again.
    m_updateMenuEntry = m_updateMenu->addAction(ui.actionUpdateItem->text());
    m_updateMenu->addAction(ui.actionResetItemMetadata);
    ui.actionUpdateItem->setMenu(m_updateMenu);

    bar->placeActionAfter(ui.actionUpdateItem, ui.actionChangeVersion);
    bar->placeActionAfter(ui.actionChangeVersion, ui.actionLockUpdates);
    bar->placeActionAfter(ui.actionLockUpdates, ui.actionUnlockUpdates);
    applyPackTexts();
}

void ExternalPackPage::applyPackTexts()
{
    const Texts texts = packTexts();
    ui.actionDownloadItem->setText(tr("Download Packs"));
    ui.actionDownloadItem->setToolTip(texts.downloadToolTip);
    ui.actionUpdateItem->setToolTip(texts.updateToolTip);
    ui.actionChangeVersion->setToolTip(texts.changeVersionToolTip);
    if (!texts.homepageToolTip.isEmpty())
        ui.actionViewHomepage->setToolTip(texts.homepageToolTip);
}

void ExternalPackPage::retranslate()
{
    ExternalResourcesPage::retranslate();
    // Only pages whose actions are placed have texts of their own to restore.
    if (!m_updateMenu)
        return;
    applyPackTexts();
    m_updateMenuEntry->setText(ui.actionUpdateItem->text());
}

void ExternalPackPage::deletePackMetadata()
{
    deleteSelectedMetadata(packTexts().metadataQuestion);
}
