#pragma once

#include "ui/pages/instance/ExternalResourcesPage.h"

#include "modplatform/ModLoaderType.h"

#include <QAction>

class QMenu;

// What the pages of packs (resource, texture, shader and data packs) add to the folder page: the
// platform actions in their places and the flows behind them, each page telling them in its own
// words.
class ExternalPackPage : public ExternalResourcesPage {
    Q_OBJECT

public:
    // The words of one kind of pack, translated in its page's context.
    struct Texts {
        QString downloadToolTip;
        QString updateToolTip;
        QString changeVersionToolTip;
        QString homepageToolTip; // empty: the base's
        QString metadataRefusal;
        QString runningUpdateQuestion;
        QString allUpToDate;
        QString selectedUpToDate;
        QString metadataQuestion; // "%1": the number of packs
    };

    using ExternalResourcesPage::ExternalResourcesPage;

    // The base texts, then the pack's own again.
    void retranslate() override;

protected:
    virtual Texts packTexts() const = 0;

    // Puts Download Packs, Check for Updates with its menu, Change Version and the lock actions in
    // front of Add File, each running the page's slot of that meaning.
    template <class Page>
    void setupPackActions(Page *page, void (Page::*download)(), void (Page::*update)(),
                          void (Page::*metadata)(), void (Page::*changeVersion)())
    {
        placePackActions();
        connect(ui.actionDownloadItem, &QAction::triggered, page, download);
        connect(ui.actionUpdateItem, &QAction::triggered, page, update);
        connect(m_updateMenuEntry, &QAction::triggered, page, update);
        connect(ui.actionResetItemMetadata, &QAction::triggered, page, metadata);
        connect(ui.actionChangeVersion, &QAction::triggered, page, changeVersion);
    }

    // The metadata removal of the selected packs, asking first for two or more.
    void deletePackMetadata();
    // Checks the selected packs (all without a selection) for updates on the platforms and
    // downloads the chosen ones in a task named so. loaders: the loader types an update must be
    // published for; empty: any.
    void updatePacks(const QString &taskName, const QList<ModPlatform::ModLoaderType> &loaders = {});

private:
    void placePackActions();
    void applyPackTexts();

    QMenu *m_updateMenu = nullptr;        // child
    QAction *m_updateMenuEntry = nullptr; // child of the menu
};
