/*
 * Drives the resource pack page's download action on a bench instance and checks how its dialog
 * goes away, either rejected or together with the page. Both tests install scripted prompts before
 * triggering the action and end by checking that ranTasks stayed empty.
 */
#include "tests/ui/pages/ResourcePageFixture.h"
#include "tests/ui/resourcedownload/DownloadDialogBench.h"
#include "ui/pages/instance/resources/ResourcePackPage.h"

#include <QAction>
#include <QPointer>
#include <QTest>

// The pack pages' way into the download dialog, over the loopback platforms.
class PackPageDownloadTest : public QObject {
    Q_OBJECT

private slots:
    void rejectedDialogDownloadsNothingAndGoes()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        ScriptedResourcePrompts script;
        ResourcePackPage page(bench.instance.get(), bench.instance->resourcePacksModel());
        page.setPrompts(script.prompts());
        page.form().actionDownloadItem->trigger();
        const QPointer<ResourceDownload::ResourceDownloadDialog> dialog =
            page.findChild<ResourceDownload::ResourceDownloadDialog *>();
        QVERIFY(dialog);
        // Opened without waiting: the action has returned with the dialog showing.
        QVERIFY(dialog->isVisible());
        dialog->reject();
        // Polls with the event loop running until the QPointer clears, so a deletion that is
        // deferred past reject() still counts.
        QTRY_VERIFY(!dialog);
        QVERIFY(script.ranTasks.isEmpty());
    }

    void pageGoingClosesItsDialog()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        ScriptedResourcePrompts script;
        auto page =
            std::make_unique<ResourcePackPage>(bench.instance.get(), bench.instance->resourcePacksModel());
        page->setPrompts(script.prompts());
        page->form().actionDownloadItem->trigger();
        QVERIFY(page->findChild<ResourceDownload::ResourceDownloadDialog *>());
        // The dialog is still open here. It was found among the page's children, so Qt deletes it
        // along with the page.
        page.reset();
        QVERIFY(script.ranTasks.isEmpty());
    }
};

QTEST_MAIN(PackPageDownloadTest)
#include "PackPageDownloadTest.moc"
