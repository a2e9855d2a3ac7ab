/*
 * Opens the download dialog on fake platforms and checks what its pages show, which links they
 * follow and when they send a request. Each case builds its own DownloadDialogBench and keeps to
 * one order: setUp(), then filling the fakes, then opening the dialog, because an ordinary opening
 * searches at once. Where rows are needed, rowsShown() waits for them before anything is clicked
 * or counted. Requests are counted on the fake Modrinth server; that nothing was sent or opened
 * can only be shown by waiting a fixed time first.
 */
#include "tests/ui/resourcedownload/DownloadDialogBench.h"

#include "tests/common/LogCapture.h"
#include "tests/ui/DocumentLinks.h"
#include "tests/ui/OpenedUrls.h"
#include "ui/pages/PageContainer.h"
#include "ui/resourcedownload/kinds/ModPage.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTextDocument>
#include <QThread>

namespace {

// Counts the searches since the bench was set up, the one made on opening included, so later cases
// compare against a count taken beforehand.
int searches(const DownloadDialogBench &bench)
{
    return int(bench.fakes.modrinth.api.requests(QStringLiteral("/v2/search")).size());
}

} // namespace

class ResourcePageTest : public QObject {
    Q_OBJECT

private slots:
    void descriptionShowsOnlySafeMarkup()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        QJsonObject project = FakeModrinth::project("alpha", "alpha", "<b>Alpha</b>");
        // One body mixes what must go (a script element, a javascript link, a local image) with a
        // link that must stay, so dropping the whole text would fail too.
        project.insert("body", "Hello <script>alert(1)</script>[run](javascript:alert(1)) "
                               "[home](https://example.org/home) <img src=\"file:///etc/passwd\">");
        project.insert("issues_url", "javascript:alert(2)");
        bench.fakes.modrinth.addProject(project);
        QVERIFY(bench.openMods());
        QVERIFY(bench.rowsShown(1));
        bench.page()->packView()->setCurrentIndex(bench.page()->model()->index(0, 0));
        // "Hello" comes only from the body, so once it shows, the absence checks below look at the
        // finished description and not at an empty one.
        QTRY_VERIFY(bench.page()->packDescription()->toPlainText().contains("Hello"));
        const QTextDocument *document = bench.page()->packDescription()->document();
        const QString text = document->toPlainText();
        QVERIFY2(text.contains("<b>Alpha</b>"), qPrintable(text)); // the name is text, not markup
        QVERIFY(!text.contains("alert(1)"));
        const QStringList links = linksOf(document);
        QVERIFY(links.contains("https://example.org/home"));
        // This also covers issues_url, whose javascript address must not come out as a link.
        for (const QString &link : links)
            QVERIFY2(link.startsWith("https://") || link.startsWith("http://"), qPrintable(link));
        // An image source is not a link, so the document's HTML is searched for it.
        QVERIFY(!document->toHtml().contains("file:///etc/passwd"));
    }

    void linksOpenTheirProjectOrTheBrowser_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("current"); // slug of the current project afterwards
        QTest::addColumn<QString>("opened");  // what the browser got; empty: nothing
        QTest::newRow("project on Modrinth") << "https://modrinth.com/mod/beta" << "beta" << QString();
        QTest::newRow("www and trailing slash") << "https://www.modrinth.com/mod/beta/" << "beta" << QString();
        QTest::newRow("longer path") << "https://modrinth.com/mod/beta/versions" << "alpha"
                                     << "https://modrinth.com/mod/beta/versions";
        QTest::newRow("the shown project") << "https://modrinth.com/mod/alpha" << "alpha"
                                           << "https://modrinth.com/mod/alpha";
        // The empty second column makes no claim about the current project; only the browser is
        // checked.
        QTest::newRow("unknown project") << "https://modrinth.com/mod/gamma" << "" << "https://modrinth.com/mod/gamma";
        QTest::newRow("other site") << "https://example.org/mod/beta" << "alpha" << "https://example.org/mod/beta";
        // The target is percent-encoded twice: %253A decodes to %3A and then to a colon, so the
        // browser must get the address after both steps.
        QTest::newRow("CurseForge link-out") << "/linkout?remoteUrl=https%253A%252F%252Fexample.org%252Fpage"
                                             << "alpha" << "https://example.org/page";
        QTest::newRow("ftp") << "ftp://modrinth.com/mod/beta" << "alpha" << QString();
        QTest::newRow("script") << "javascript:alert(1)" << "alpha" << QString();
        QTest::newRow("local file") << "file:///etc/passwd" << "alpha" << QString();
    }
    void linksOpenTheirProjectOrTheBrowser()
    {
        QFETCH(QString, link);
        QFETCH(QString, current);
        QFETCH(QString, opened);
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        bench.addMod("alpha", "Alpha");
        bench.addMod("beta", "Beta");
        // The refused schemes are caught as well, so that an ftp, file or javascript link that is
        // opened after all turns up in catcher.urls.
        OpenedUrls catcher({"https", "http", "ftp", "file", "javascript"});
        QVERIFY(bench.openMods());
        QVERIFY(bench.rowsShown(2));
        QVERIFY(bench.selectRow(0));
        emit bench.page()->packDescription()->anchorClicked(QUrl(link));
        // Only a change of project is waited for: alpha is selected from the start, and an empty
        // value claims nothing.
        if (!current.isEmpty() && current != "alpha")
            QTRY_COMPARE(bench.page()->packAtCurrentIndex() ? bench.page()->packAtCurrentIndex()->slug : QString(),
                         current);
        if (opened.isEmpty()) {
            // There is no event to wait for when nothing should open, so a late opening gets 200
            // ms to appear.
            QTest::qWait(200);
            QVERIFY(catcher.urls.isEmpty());
        } else {
            QTRY_COMPARE(catcher.urls.size(), 1);
            QCOMPARE(catcher.urls.first().toString(), opened);
        }
    }

    void suppressedOpeningSkipsOneSearch()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        bench.addMod("alpha", "Alpha");
        // With true the page opens without its first search; the fake holds a project, but nothing
        // has asked for it.
        QVERIFY(bench.openMods(true));
        QTest::qWait(100);
        QCOMPARE(searches(bench), 0);
        // Going to CurseForge and back opens the Modrinth page a second time. Only the first
        // opening was exempt, so exactly one Modrinth search follows.
        QVERIFY(bench.dialog->showProviderPage("curseforge"));
        QVERIFY(bench.dialog->showProviderPage("modrinth"));
        QTRY_COMPARE(searches(bench), 1);
    }

    void searchTextFollowsTheShownPage()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        QVERIFY(bench.openMods(true));
        // The text must travel both ways: "sodium" from Modrinth to CurseForge, then "lithium"
        // back over the older text.
        bench.page()->searchEdit()->setText("sodium");
        QVERIFY(bench.dialog->showProviderPage("curseforge"));
        QCOMPARE(bench.page()->searchEdit()->text(), QStringLiteral("sodium"));
        bench.page()->searchEdit()->setText("lithium");
        QVERIFY(bench.dialog->showProviderPage("modrinth"));
        QCOMPARE(bench.page()->searchEdit()->text(), QStringLiteral("lithium"));
    }

    void filterChangeSearchesAgain()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        bench.addMod("alpha", "Alpha");
        QVERIFY(bench.openMods());
        QVERIFY(bench.rowsShown(1));
        auto *page = dynamic_cast<ResourceDownload::ModPage *>(bench.page());
        QVERIFY(page);
        // Taken after the rows are shown, so the search made on opening is already in the count.
        const int before = searches(bench);

        // Each click on the filter button flips the panel.
        const bool hidden = page->modFilterWidget()->isHidden();
        page->resourceFilterButton()->click();
        QCOMPARE(page->modFilterWidget()->isHidden(), !hidden);
        page->resourceFilterButton()->click();
        QCOMPARE(page->modFilterWidget()->isHidden(), hidden);

        // Same text, same order, other filter: a new search.
        page->modFilterWidget()->form().openSource->click();
        QTRY_COMPARE(searches(bench), before + 1);
        QVERIFY(bench.rowsShown(1));
    }

    // The mod page's categories are read on a worker: one that does not read is logged there,
    // and those before it still reach the filter.
    void categoriesAreReadOffTheInterfaceThread()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        // The 5 is not an object, so reading stops there: "magic" before it becomes a check box,
        // while "tech" after it does not, which leaves one box.
        bench.fakes.modrinth.categories = {QJsonObject{{"name", "magic"}, {"project_type", "mod"}}, 5,
                                           QJsonObject{{"name", "tech"}, {"project_type", "mod"}}};
        // Capturing has to start before the page opens, or the message could be logged before
        // anyone listens.
        LogCapture log;
        QVERIFY(bench.openMods());
        auto *page = dynamic_cast<ResourceDownload::ModPage *>(bench.page());
        QVERIFY(page);
        const QString logged = QStringLiteral("Error while parsing JSON response from categories");
        QTRY_COMPARE(log.threadsLogging(logged).size(), 1);
        QVERIFY(log.threadsLogging(logged).first() != QThread::currentThread());
        const QGroupBox *group = page->modFilterWidget()->form().categoryGroup;
        QTRY_COMPARE(group->findChildren<QCheckBox *>().size(), 1);
        QCOMPARE(group->findChildren<QCheckBox *>().first()->text(), QStringLiteral("magic"));
    }

    void plainPageSearchesOnlyOnChange()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        bench.fakes.modrinth.addProject(FakeModrinth::project("pack", "pack", "Pack", "resourcepack"));
        QVERIFY(bench.open(&ResourceDownload::createResourcePackDownloadDialog, bench.instance->resourcePacksModel()));
        QVERIFY(bench.rowsShown(1));
        QCOMPARE(searches(bench), 1);
        // Called by name through the meta-object system, so renaming the slot still compiles and
        // shows only when the test runs.
        QMetaObject::invokeMethod(bench.page(), "triggerSearch");
        // The text is unchanged since the opening search, so the count must stay at 1 after this
        // wait.
        QTest::qWait(100);
        QCOMPARE(searches(bench), 1);
        bench.page()->searchEdit()->setText("other");
        QMetaObject::invokeMethod(bench.page(), "triggerSearch");
        QTRY_COMPARE(searches(bench), 2);
    }

    void versionChangeModeShowsOnlyLoaderAndVersionFilters()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        bench.addMod("alpha", "Alpha", {"2.0", "1.0"});
        QVERIFY(bench.openMods(true));
        auto *page = dynamic_cast<ResourceDownload::ModPage *>(bench.page());
        QVERIFY(page);
        page->openProject(QStringLiteral("alpha"));
        // A selected version means the version list has arrived, so the request counts taken below
        // already include that first load.
        QTRY_VERIFY(page->selectedVersionIndex() >= 0);
        const ModFilterWidget::Form &form = page->modFilterWidget()->form();
        QVERIFY(form.categoryGroup->isHidden());
        QVERIFY(form.environmentGroup->isHidden());
        QVERIFY(form.releaseGroup->isHidden());
        QVERIFY(form.disclosureGroup->isHidden());
        QVERIFY(!form.loaderGroup->isHidden());
        QVERIFY(!page->resourceFilterButton()->isHidden());
        QVERIFY(page->packView()->isHidden());

        // A filter change reloads the opened project's versions instead of searching.
        const int before = searches(bench);
        const int versionQueries = int(bench.fakes.modrinth.api.requests("/v2/project/alpha/version").size());
        QMetaObject::invokeMethod(page, "triggerSearch");
        QTRY_COMPARE(int(bench.fakes.modrinth.api.requests("/v2/project/alpha/version").size()), versionQueries + 1);
        // Checked after the version request has arrived, when the trigger has demonstrably taken
        // effect.
        QCOMPARE(searches(bench), before);
    }

    void unknownProjectIsReportedInVersionChangeMode()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        QVERIFY(bench.openMods(true));
        // The fake has no project of this name, so the lookup fails: the message takes the place
        // of the description, and Ok stays disabled because there is no version to change to.
        bench.page()->openProject(QStringLiteral("missing"));
        QTRY_COMPARE(bench.page()->packDescription()->toPlainText(), QStringLiteral("The resource was not found"));
        QVERIFY(!bench.page()->versionChangeButtons()->button(QDialogButtonBox::Ok)->isEnabled());
    }
};

QTEST_MAIN(ResourcePageTest)
#include "ResourcePageTest.moc"
