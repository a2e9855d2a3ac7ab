/*
 * Checks how PageContainer adopts a provider's pages, picks the one to show, and opens, closes,
 * applies and retranslates them. The fake pages write these calls into a journal as "verb:id", so
 * one list comparison checks which calls came and in what order. Tests reach the page behind an id
 * through provider.made, to hide it, rename it or make it refuse. After changing a page's listed
 * flag they call refreshContainer(), which brings the list and the selection up to date.
 */
#include "ui/pages/PageContainer.h"

#include "tests/ui/pages/FakePage.h"
#include "ui/pages/PageModel.h"
#include "ui/pages/PageView.h"

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// The texts of the container's labels; the header is the only one.
QString headerText(const PageContainer &container)
{
    // An empty result can mean an empty header as well as no label at all.
    const auto labels = container.findChildren<QLabel *>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

// An outer container that agrees to each close request and counts them. The other overrides do
// nothing, since the one test that uses it only asks for closing.
class FakeParent : public BasePageContainer {
public:
    bool selectPage(const QString &) override { return false; }
    BasePage *selectedPage() const override { return nullptr; }
    void refreshContainer() override {}
    bool requestClose() override
    {
        ++requests;
        return true;
    }
    int requests = 0;
};

} // namespace

class PageContainerTest : public QObject {
    Q_OBJECT

public slots:
    // QDesktopServices calls this by name, so renaming it means changing the string given to
    // setUrlHandler() too. It is a public slot because Qt Test would run a private one as a test.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    // QSignalSpy keeps signal arguments as QVariants, so the pointer type carried by
    // selectedPageChanged has to be known to the meta-type system.
    void initTestCase() { qRegisterMetaType<BasePage *>(); }

    void init()
    {
        // A container that goes at the end of a test still journals the closing of its shown page.
        // Without this the next test would start with that entry.
        m_journal.clear();
        m_opened.clear();
    }

    void providerMakesFreshPagesInOrder()
    {
        QStringList journal;
        FakePageProvider none({}, &journal);
        QVERIFY(none.getPages().isEmpty());

        FakePageProvider provider({"a", "b"}, &journal);
        const QList<BasePage *> first = provider.getPages();
        const QList<BasePage *> second = provider.getPages();
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(0)->id(), QStringLiteral("a"));
        QCOMPARE(second.at(1)->id(), QStringLiteral("b"));
        for (int i = 0; i < 2; ++i)
            QVERIFY(first.at(i) != second.at(i));
        // Not adopted: no container, no header callback, nothing opened.
        QVERIFY(!first.at(0)->container);
        QVERIFY(!first.at(0)->updateExtraInfo);
        QCOMPARE(first.at(0)->stackIndex, -1);
        // No container has adopted these pages, so the test has to delete them. Deleting a page
        // that was never opened must write nothing to the journal.
        qDeleteAll(first);
        qDeleteAll(second);
        QVERIFY(journal.isEmpty());
    }

    void adoptsPages()
    {
        FakePageProvider provider({"a", "b"}, &m_journal);
        PageContainer container(&provider);
        FakePage *b = provider.made["b"];
        QVERIFY(container.isAncestorOf(b));
        QCOMPARE(b->container, &container);
        // The place in the provider's list counted from 0, so "b" has 1.
        QCOMPARE(b->listIndex, 1);
        QVERIFY(b->stackIndex > 0); // 0 is the empty placeholder
        QVERIFY(b->updateExtraInfo);
        QCOMPARE(container.getPage("b"), b);
        QVERIFY(!container.getPage("nothing"));
    }

    void showsDefaultOrFirstListedPage_data()
    {
        QTest::addColumn<QString>("defaultPage");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("shown");
        // Hiding the default, naming an unknown one or giving none all lead to the first page that
        // is listed. With "a" hidden as well as the default unknown, that page is "b".
        QTest::newRow("default") << "c" << QStringList() << "c";
        QTest::newRow("no default") << "" << QStringList() << "a";
        QTest::newRow("unknown default") << "zzz" << QStringList() << "a";
        QTest::newRow("hidden default") << "c" << QStringList{"c"} << "a";
        QTest::newRow("first hidden") << "zzz" << QStringList{"a"} << "b";
    }

    void showsDefaultOrFirstListedPage()
    {
        QFETCH(QString, defaultPage);
        QFETCH(QStringList, hidden);
        QFETCH(QString, shown);
        FakePageProvider provider({"a", "b", "c"}, &m_journal);
        // Set before the container is built, because its constructor already makes the pages and
        // selects one.
        provider.unlisted = hidden;
        PageContainer container(&provider, defaultPage);
        QCOMPARE(container.selectedPage()->id(), shown);
        QCOMPARE(headerText(container), shown.toUpper());
        // A single entry: the fallback is chosen before anything opens, so "a" is not opened on
        // the way to another page.
        QCOMPARE(m_journal, QStringList{"open:" + shown});
        QVERIFY(container.selectedPage()->isOpened);
    }

    void emptyProviderShowsNothing()
    {
        FakePageProvider provider({}, &m_journal);
        PageContainer container(&provider, "a");
        QVERIFY(!container.selectedPage());
        QVERIFY(headerText(container).isEmpty());
        // With no page to fall back on, selecting fails. Applying and closing succeed, because
        // there is no page that could refuse.
        QVERIFY(!container.selectPage("a"));
        QVERIFY(container.applyPages());
        QVERIFY(container.prepareToClose());
    }

    void everyPageHiddenSelectsNothing()
    {
        FakePageProvider provider({"a"}, &m_journal);
        provider.unlisted = QStringList{"a"};
        PageContainer container(&provider, "a");
        QVERIFY(!container.selectedPage());
        QVERIFY(!container.selectPage("a"));
        // Hidden pages are still made and adopted, and getPage() finds them. Being hidden only
        // keeps a page from being selected.
        QCOMPARE(container.getPage("a"), provider.made["a"]);
        QVERIFY(m_journal.isEmpty());
    }

    void selectingClosesTheOldPageBeforeOpeningTheNew()
    {
        FakePageProvider provider({"a", "b"}, &m_journal);
        PageContainer container(&provider);
        // Created after the container, so the selection of "a" during construction is not counted
        // and the change to "b" is the first signal seen.
        QSignalSpy changed(&container, &PageContainer::selectedPageChanged);
        QVERIFY(container.selectPage("b"));
        QCOMPARE(m_journal, (QStringList{"open:a", "close:a", "open:b"}));
        QCOMPARE(changed.size(), 1);
        // The signal carries the page that was left first and the new page second.
        QCOMPARE(changed.at(0).at(0).value<BasePage *>(), provider.made["a"]);
        QCOMPARE(changed.at(0).at(1).value<BasePage *>(), provider.made["b"]);
        QVERIFY(!provider.made["a"]->isOpened);

        // The page already shown: nothing closes or opens.
        QVERIFY(container.selectPage("b"));
        QCOMPARE(m_journal.size(), 3);
        QCOMPARE(changed.size(), 1);
        // An unknown id falls back to the first listed page and still reports success.
        QVERIFY(container.selectPage("nothing"));
        QCOMPARE(container.selectedPage(), provider.made["a"]);
    }

    void refreshFallsBackWhenTheShownPageHides()
    {
        FakePageProvider provider({"a", "b", "c"}, &m_journal);
        PageContainer container(&provider, "b");
        auto *list = container.findChild<PageView *>();
        container.refreshContainer();
        QCOMPARE(container.selectedPage(), provider.made["b"]);
        QCOMPARE(m_journal, QStringList{"open:b"});

        // A page before the shown one hides: the shown page stays, without closing.
        provider.made["a"]->listed = false;
        container.refreshContainer();
        // The list drops the hidden page, 3 - 1 = 2 rows, so the row of "b" moves from 1 to 0. The
        // selection has to follow the page and not the row number.
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(container.selectedPage(), provider.made["b"]);
        QCOMPARE(m_journal, QStringList{"open:b"});

        // With "a" already hidden, "c" is the only page left to fall back on.
        provider.made["b"]->listed = false;
        container.refreshContainer();
        QCOMPARE(container.selectedPage(), provider.made["c"]);
        QCOMPARE(m_journal, (QStringList{"open:b", "close:b", "open:c"}));
        QCOMPARE(headerText(container), QStringLiteral("C"));
    }

    void applyPagesStopsAtTheFirstRefusal_data()
    {
        QTest::addColumn<QString>("refusing"); // empty: none
        QTest::addColumn<QStringList>("applied");
        QTest::newRow("all apply") << "" << QStringList{"apply:a", "apply:b", "apply:c"};
        // The refusing page appears in the journal because it was asked. Its refusal ends the
        // walk, so "apply:c" is missing.
        QTest::newRow("second refuses") << "b" << QStringList{"apply:a", "apply:b"};
        QTest::newRow("first refuses") << "a" << QStringList{"apply:a"};
    }

    void applyPagesStopsAtTheFirstRefusal()
    {
        QFETCH(QString, refusing);
        QFETCH(QStringList, applied);
        FakePageProvider provider({"a", "b", "c"}, &m_journal);
        PageContainer container(&provider);
        // Pages that are not listed apply too.
        provider.made["c"]->listed = false;
        container.refreshContainer();
        if (!refusing.isEmpty())
            provider.made[refusing]->refuses = true;
        // Drops the "open:a" that the constructor caused, so that only the apply calls are
        // compared.
        m_journal.clear();
        QCOMPARE(container.applyPages(), refusing.isEmpty());
        QCOMPARE(m_journal, applied);
    }

    void prepareToCloseClosesTheShownPageOnce()
    {
        FakePageProvider provider({"a", "b"}, &m_journal);
        {
            PageContainer container(&provider);
            provider.made["b"]->refuses = true;
            // A refusal by any page, even one that is not shown, stops the closing: "b" refuses
            // and "a" stays open.
            QVERIFY(!container.prepareToClose());
            QVERIFY(provider.made["a"]->isOpened);
            QCOMPARE(m_journal, (QStringList{"open:a", "apply:a", "apply:b"}));

            provider.made["b"]->refuses = false;
            m_journal.clear();
            QVERIFY(container.prepareToClose());
            QCOMPARE(m_journal, (QStringList{"apply:a", "apply:b", "close:a"}));
            QVERIFY(!provider.made["a"]->isOpened);
            // Emptied so that whatever is in the journal after the block was written by the
            // container's destructor.
            m_journal.clear();
        }
        // The container going does not close the page a second time.
        QVERIFY(m_journal.isEmpty());
    }

    void destroyingTheContainerClosesTheShownPage()
    {
        // Declared outside the block, as the container's destructor still has to write to it.
        QStringList journal;
        FakePageProvider provider({"a", "b"}, &journal);
        {
            // prepareToClose() is never called here, so closing the shown page is left to the
            // destructor.
            PageContainer container(&provider, "b");
        }
        QCOMPARE(journal, (QStringList{"open:b", "close:b"}));
    }

    void headerShowsExtraInfoOfTheShownPageOnly()
    {
        FakePageProvider provider({"a", "b"}, &m_journal);
        PageContainer container(&provider);
        // The first argument is the id of the page that the text belongs to. "b" is not shown, so
        // its text must leave the header alone.
        provider.made["b"]->updateExtraInfo("b", " (3 installed, 2 enabled)");
        QCOMPARE(headerText(container), QStringLiteral("A"));
        provider.made["a"]->updateExtraInfo("a", QStringLiteral(" (%1 installed, %2 enabled)").arg(3).arg(2));
        QCOMPARE(headerText(container), QStringLiteral("A (3 installed, 2 enabled)"));
        container.selectPage("b");
        // The text sent for "b" while it was hidden is not kept for later: the header starts with
        // the bare name and waits for the page to report again.
        QCOMPARE(headerText(container), QStringLiteral("B"));
    }

    void helpOpensTheShownPagesHelp_data()
    {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<QString>("helpPage");
        QTest::addColumn<QUrl>("opened"); // empty: nothing opens
        // The help page's name takes the place of %1 in the template. If either the name or the
        // template is empty, nothing may open.
        QTest::newRow("page with help")
            << "https://help.example.org/%1"
            << "Instance-Version" << QUrl("https://help.example.org/Instance-Version");
        QTest::newRow("page without help") << "https://help.example.org/%1"
                                           << "" << QUrl();
        QTest::newRow("build without help site") << ""
                                                 << "Instance-Version" << QUrl();
    }

    void helpOpensTheShownPagesHelp()
    {
        QFETCH(QString, urlTemplate);
        QFETCH(QString, helpPage);
        QFETCH(QUrl, opened);
        // Catches https addresses before they reach the desktop's browser. It is unset again
        // before the comparison, because a failed QCOMPARE returns from the function and would
        // leave the handler in place.
        QDesktopServices::setUrlHandler("https", this, "openUrl");
        FakePageProvider provider({"a", "b"}, &m_journal);
        PageContainer container(&provider);
        container.setHelpUrlTemplate(urlTemplate);
        // A different name from that of "b", so that opening the help of the wrong page would show
        // in the result.
        provider.made["a"]->help = "Other-Page";
        provider.made["b"]->help = helpPage;
        container.selectPage("b");
        container.help();
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(m_opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{opened});
    }

    void compactLayoutHidesListAndHeader()
    {
        FakePageProvider provider({"a"}, &m_journal);
        PageContainer container(&provider);
        // isVisible() is false for every child of a window that is not shown, so without this the
        // checks for hidden widgets would pass for the wrong reason.
        container.show();
        QVERIFY(container.findChild<PageView *>()->isVisible());
        container.useCompactLayout();
        QVERIFY(!container.findChild<PageView *>()->isVisible());
        QVERIFY(!container.findChild<QLabel *>()->isVisible());
        QVERIFY(provider.made["a"]->isVisible());
        auto *grid = qobject_cast<QGridLayout *>(container.layout());
        QVERIFY(grid);
        QCOMPARE(grid->horizontalSpacing(), 0);
        QCOMPARE(grid->verticalSpacing(), 0);
    }

    void languageChangeRetranslatesEveryPage()
    {
        FakePageProvider provider({"a", "b"}, &m_journal);
        PageContainer container(&provider);
        // "b" leaves the list but must still be retranslated, or it would come back later with
        // texts in the old language.
        provider.made["b"]->listed = false;
        container.refreshContainer();
        provider.made["a"]->name = "Translated";
        m_journal.clear();
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers the event before it returns, so the journal can be compared at
        // once.
        QCoreApplication::sendEvent(&container, &change);
        QCOMPARE(m_journal, (QStringList{"retranslate:a", "retranslate:b"}));
        // The header has to ask the page for its name again, after the pages were retranslated.
        QCOMPARE(headerText(container), QStringLiteral("Translated"));
    }

    void requestCloseGoesToTheParent()
    {
        FakePageProvider provider({"a"}, &m_journal);
        PageContainer container(&provider);
        // Without a parent container there is nobody to pass the request to, and the answer is
        // false.
        QVERIFY(!provider.made["a"]->container->requestClose());
        FakeParent parent;
        container.setParentContainer(&parent);
        QVERIFY(provider.made["a"]->container->requestClose());
        QCOMPARE(parent.requests, 1);
    }

    void modelsListThePages()
    {
        FakePageProvider provider({"a", "b", "c"}, &m_journal);
        PageContainer container(&provider);
        QAbstractItemModel *listed = container.findChild<PageView *>()->model();
        // The testers watch the models' signals from here on, so they have to be attached before
        // the page is hidden. A row change that is announced wrongly then fails the test.
        QAbstractItemModelTester listedTester(listed, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto *pages = container.findChild<PageModel *>();
        QAbstractItemModelTester pagesTester(pages, QAbstractItemModelTester::FailureReportingMode::QtTest);

        provider.made["b"]->listed = false;
        container.refreshContainer();
        // The page model keeps all 3 pages while the list shows 2. "C" moves up to row 1 there,
        // and "b" can still be found by its id.
        QCOMPARE(pages->rowCount(), 3);
        QCOMPARE(listed->rowCount(), 2);
        QCOMPARE(listed->index(1, 0).data().toString(), QStringLiteral("C"));
        QCOMPARE(pages->findPageById("b"), provider.made["b"]);
        QVERIFY(!pages->findPageById("d"));
        // A page without an icon still gets one, so the names line up.
        QVERIFY(!pages->index(0).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!pages->index(0).data(Qt::ToolTipRole).isValid());
        // Row 5 lies past the 3 pages, so the index is invalid and its data is an empty QVariant.
        QVERIFY(!pages->index(5).data().isValid());
    }

private:
    // The pages write here through its address. As a member it outlives the containers and
    // providers that are local to the tests.
    QStringList m_journal;
    QList<QUrl> m_opened;
};

QTEST_MAIN(PageContainerTest)
#include "PageContainerTest.moc"
