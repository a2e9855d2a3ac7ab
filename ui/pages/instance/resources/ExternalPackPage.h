#pragma once

#include "ui/pages/instance/resources/ExternalResourcesPage.h"

#include "minecraft/modindex/ModLoaderType.h"

#include <QAction>
#include <QPointer>

#include <functional>

class MinecraftInstance;
class QMenu;

namespace ResourceDownload {
class ResourceDownloadDialog;
}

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

    // Makes the download dialog of the page's kind; with versionChange set it searches nothing
    // by itself.
    using DownloadDialogFactory = ResourceDownload::ResourceDownloadDialog *(*)(QWidget *parent,
                                                                                ResourceFolderModel *model,
                                                                                MinecraftInstance *instance,
                                                                                bool versionChange);

    using ExternalResourcesPage::ExternalResourcesPage;
    // Closes a download dialog still open, without its end reaching this page.
    ~ExternalPackPage() override;

    // The base texts, then the pack's own again.
    void retranslate() override;

protected:
    virtual Texts packTexts() const = 0;

    // Puts Download Packs, Check for Updates with its menu, Change Version and the lock actions in
    // front of Add File, each running the page's slot of that meaning.
    // The page's dialogFinished slot runs when a download dialog it opened ends.
    template <class Page>
    void setupPackActions(Page *page, void (Page::*download)(), void (Page::*dialogFinished)(int),
                          void (Page::*update)(), void (Page::*metadata)(), void (Page::*changeVersion)())
    {
        m_dialogFinished = [page, dialogFinished](int result) { (page->*dialogFinished)(result); };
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
    // Opens the download dialog without waiting.
    void downloadPacks(DownloadDialogFactory factory);
    // After the download dialog ended: its picks are downloaded in a task named so when it was
    // accepted; the dialog goes either way.
    void finishDownload(int result, const QString &taskName);
    // Opens the download dialog on the one selected pack's project, for another version of it.
    void changePackVersion(DownloadDialogFactory factory);

    // The dialog the page opened last; null when none is open.
    QPointer<ResourceDownload::ResourceDownloadDialog> m_downloadDialog;

private:
    void openDownloadDialog(ResourceDownload::ResourceDownloadDialog *dialog);
    void placePackActions();
    void applyPackTexts();

    std::function<void(int)> m_dialogFinished;
    QMenu *m_updateMenu = nullptr;        // child
    QAction *m_updateMenuEntry = nullptr; // child of the menu
};
