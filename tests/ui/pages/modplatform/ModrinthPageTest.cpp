/*
 * Runs the new-instance dialog's Modrinth page against a fake server in the same process and
 * checks what it asks for, shows and offers. A test builds its own bench, fills the fake with
 * packs, hits or failures, and then opens the page, because opening starts a search at once.
 * Replies arrive through the event loop, so results are awaited with QTRY macros, while a fixed
 * wait followed by a check shows that nothing further happened. The request log of the fake, read
 * as "offset|query|index" lines, is the main evidence for searches; the dialog's OK button and
 * suggested name show what is offered.
 */
#include "tests/ui/pages/modplatform/ModrinthBench.h"

#include "tests/ui/DocumentLinks.h"
#include "tests/common/HostileTexts.h"
#include "tests/common/LogCapture.h"
#include "tests/common/StallMeter.h"
#include "tests/common/ToolTipText.h"
#include "ui/widgets/projects/ModFilterWidget.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

#include <algorithm>

using Modrinth::ModpackListModel;

namespace {

// Catches what the desktop would be asked to open, for the schemes a description may hold.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Takes over the schemes for the whole process: QDesktopServices::openUrl then calls the slot
    // named here instead of the desktop. The slot is looked up by name at run time, so renaming
    // open() without changing the string still compiles but catches nothing.
    UrlCatcher()
    {
        for (const QString &scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // The handlers are process-wide and point to this object, so they are given back with it;
    // later tests then meet the desktop's own handling again.
    ~UrlCatcher() override
    {
        for (const QString &scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Shared by constructor and destructor, so that what is registered is also unregistered. A
    // scheme left out here would go to the real desktop during a test.
    static QStringList schemes() { return {"https", "http", "file", "javascript"}; }
    // In the order of opening, so a test can compare the whole list and notice extra addresses as
    // well as lacking ones.
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};


} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the rows for the test of
// the same name, which reads them with QFETCH. A failed QVERIFY or QCOMPARE returns from the slot,
// and since the fixture is a local, failures set on its fake do not reach the next test.
class ModrinthPageTest : public QObject {
    Q_OBJECT

private slots:
    void typingSearchesOnceAfterThePause()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.searches().size(), 1); // opening searches at once
        // The keys come 100 ms apart and the count is checked 100 ms after the last one, about 300
        // ms after the first. A pause counted from the first key alone could already have ended by
        // then.
        for (const char key : {'s', 'k', 'y'}) {
            QTest::keyClick(fixture.page->searchEdit(), key);
            QTest::qWait(100);
        }
        QCOMPARE(fixture.searches().size(), 1);
        QTRY_COMPARE(fixture.searches().size(), 2);
        // Leaves time for a surplus search to reach the log. The list below then proves that "s"
        // and "sk" were not searched on their own.
        QTest::qWait(400);
        QCOMPARE(fixture.searches(), (QStringList{"0||relevance", "0|sky|relevance"}));
    }

    void termCarriesToTheOpenedPage()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        auto *technic = dynamic_cast<ModpackProviderBasePage *>(fixture.dialog->container()->getPage("technic"));
        QVERIFY(technic);
        technic->setSearchTerm(QStringLiteral("castle"));
        // Reports a move away from the Technic page by hand, without showing that page. It has to
        // come before open(), since the Modrinth page takes over the term as it is opened.
        fixture.dialog->selectedPageChanged(technic, fixture.dialog->container()->getPage("vanilla"));
        QVERIFY(fixture.open());
        QCOMPARE(fixture.page->searchTerm(), QStringLiteral("castle"));
        // The very first search has the term already; an opening search without it would stand in
        // front and fail the comparison.
        QTRY_COMPARE(fixture.searches(), QStringList{"0|castle|relevance"});

        // Put in while open, a term waits for the user.
        fixture.page->setSearchTerm(QStringLiteral("moat"));
        QTest::qWait(400);
        QCOMPARE(fixture.searches().size(), 1);
    }

    void pagesOf25_data()
    {
        QTest::addColumn<int>("hits");
        QTest::addColumn<bool>("more");
        // The page size is 25. A full page leaves open whether more follow, so the model may ask
        // again; 24 hits mean that the list has ended.
        QTest::newRow("full page") << 25 << true;
        QTest::newRow("short page") << 24 << false;
    }
    void pagesOf25()
    {
        QFETCH(int, hits);
        QFETCH(bool, more);
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        for (int i = 0; i < hits; ++i)
            fixture.modrinth.searchHits.append(ModrinthBench::hit(QStringLiteral("p%1").arg(i)));
        // Without a view, which would ask for pages as long as the fake has them.
        ModpackListModel model(fixture.page, nullptr);
        // The tester asks for further pages itself; a short page has none.
        std::unique_ptr<QAbstractItemModelTester> tester;
        // Made before the search so that it watches the rows being inserted. Declared after the
        // model, it is destroyed before the model it refers to.
        if (!more)
            tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // One filter object serves all the searches here, so that the sort is the one thing that
        // differs between them.
        const auto filter = std::make_shared<ModFilterWidget::Filter>();
        // The second argument is the sort: 0 goes out as "relevance", and 2 further down as
        // "follows".
        model.searchWithTerm(QString(), 0, filter, false);
        QTRY_COMPARE(model.rowCount(), hits);
        // The rows can be there before the job is gone. Whether more can be fetched is asked once
        // the search has really ended.
        QTRY_VERIFY(!model.activeSearchJob());
        QCOMPARE(model.canFetchMore({}), more);
        if (!more)
            return;
        model.fetchMore({});
        // The fake holds 25 hits and answers offset 25 with the same ones, so 50 rows mean that
        // the second page was appended. The offset is the number of rows already held.
        QTRY_COMPARE(model.rowCount(), 2 * hits);
        QCOMPARE(fixture.searches(), (QStringList{"0||relevance", "25||relevance"}));
        QTRY_VERIFY(!model.activeSearchJob());

        // A new sort starts over at offset 0; the same sort again asks nothing.
        model.searchWithTerm(QString(), 2, filter, false);
        QTRY_COMPARE(fixture.searches().size(), 3);
        QCOMPARE(fixture.searches().last(), QStringLiteral("0||follows"));
        // Back from 50 rows to 25: the new sort replaces the old rows rather than adding to them.
        QTRY_COMPARE(model.rowCount(), hits);
        QTRY_VERIFY(!model.activeSearchJob());
        model.searchWithTerm(QString(), 2, filter, false);
        QTest::qWait(100);
        QCOMPARE(fixture.searches().size(), 3);
    }

    void toolTipShortensLongDescriptions_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("toolTip");
        const QString word90 = QString(90, 'a');
        QTest::newRow("short stays whole") << QString(100, 'b') << QString(100, 'b');
        // 90 letters, a space and 59 letters make 150 characters, which is too long. The cut falls
        // at the space, leaving 90 letters and the dots, 93 characters in all.
        QTest::newRow("cut at the last space") << word90 + ' ' + QString(59, 'c') << word90 + "...";
        // Without a space to cut at, 97 letters and three dots fill exactly the 100 characters
        // that the first row shows to be allowed.
        QTest::newRow("no space") << QString(150, 'd') << QString(97, 'd') + "...";
        // A space follows after the f's, within the first 100 characters, but the line break
        // before them wins: 20 letters and the dots remain.
        QTest::newRow("before the last line break")
            << QString(20, 'e') + "<br>" + QString(10, 'f') + ' ' + QString(120, 'g') << QString(20, 'e') + "...";
        QTest::newRow("markup shows as text") << ToolTipText::hostile() << ToolTipText::hostile();
    }
    void toolTipShortensLongDescriptions()
    {
        QFETCH(QString, description);
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        QJsonObject hit = ModrinthBench::hit(QStringLiteral("abc"));
        hit.insert("description", description);
        fixture.modrinth.searchHits = {hit};
        // A model of its own, as in pagesOf25: no view asks it for further pages while the test
        // looks at its single row.
        ModpackListModel model(fixture.page, nullptr);
        model.searchWithTerm(QString(), 0, std::make_shared<ModFilterWidget::Filter>(), false);
        QTRY_COMPARE(model.rowCount(), 1);
        QTEST(ToolTipText::shown(model.index(0).data(Qt::ToolTipRole)), "toolTip");
        // The shortening belongs to the tool tip alone; the list item still gets the complete
        // description.
        QCOMPARE(model.index(0).data(ProjectItemDelegate::DescriptionRole).toString(), description);
    }

    void fetchMoreRightAfterAResetAsksNothing()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        // The page has not been opened, so this model has no search to continue. A view may call
        // fetchMore at such a moment too, and it must not send a request for an unstarted search.
        fixture.page->model()->fetchMore({});
        QTest::qWait(100);
        QCOMPARE(fixture.searches(), QStringList{});
    }

    void hashTermLooksUpOneProject_data()
    {
        QTest::addColumn<QString>("term");
        // The searches expected after the one made by opening the page, and the rows shown at the
        // end. The fake lists both packs whatever the text is, so a text search gives 2 rows and a
        // successful lookup 1.
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<int>("rows");
        QTest::newRow("known project") << "#abc" << QStringList{} << 1;
        // The lookup fails first; then the whole term, hash included, is sent as ordinary search
        // text.
        QTest::newRow("unknown project: searched as text") << "#nope" << QStringList{"0|#nope|relevance"} << 2;
        QTest::newRow("only a hash") << "#" << QStringList{"0|#|relevance"} << 2;
    }
    void hashTermLooksUpOneProject()
    {
        QFETCH(QString, term);
        QFETCH(QStringList, searches);
        QFETCH(int, rows);
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(QStringLiteral("abc"));
        fixture.addPack(QStringLiteral("def"));
        // This waits until the opening search has ended. A hash term given while a search is
        // running is not looked up, as newTermWhileSearchingRestartsAsText() shows.
        QVERIFY(fixture.searchWith(term));
        QTRY_COMPARE(fixture.page->model()->rowCount(), rows);
        QTRY_VERIFY(fixture.searchIdle());
        // The first entry is the opening search, the same in all rows, so it is left out of the
        // comparison.
        QCOMPARE(fixture.searches().mid(1), searches);
        // Neither a looked-up project nor a list of 2 hits, which is less than a page of 25, may
        // lead to a further page.
        QVERIFY(!fixture.page->model()->canFetchMore({}));
        if (rows == 1) {
            // The one result is selected by itself and its newest version offered.
            QTRY_VERIFY(fixture.offered());
            QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("Pack abc"));
            // addPack() adds 2.0 before 1.0, so the first version in the list is the one offered.
            QCOMPARE(fixture.dialog->suggestedVersion(), QStringLiteral("Version 2.0"));
        }
    }

    void lookupThatFailsTwiceEndsTheSearch()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        QVERIFY(fixture.open());
        QTRY_VERIFY(fixture.searches().size() == 1 && fixture.searchIdle());
        // Set once the opening search is over, so that it hits the text search that follows the
        // failed lookup of "#nope".
        fixture.modrinth.api.fail(FakePlatformServer::Failure::ServerError, QStringLiteral("/v2/search"));
        QVERIFY(fixture.searchWith(QStringLiteral("#nope")));
        QTRY_VERIFY(fixture.searches().size() > 1);
        QTRY_VERIFY(fixture.searchIdle());
        // The number is taken as found instead of being fixed. What matters is that it stands
        // still afterwards: a failed search must not lead back to the lookup, which would fail and
        // search again without end.
        const int asked = int(fixture.searches().size());
        QTest::qWait(300);
        QCOMPARE(fixture.searches().size(), asked);
        QCOMPARE(fixture.searches().last(), QStringLiteral("0|#nope|relevance"));
        QCOMPARE(fixture.page->model()->searchState(), ModpackListModel::SearchState::Complete);
    }

    void newTermWhileSearchingRestartsAsText()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(QStringLiteral("abc"));
        // Hang keeps the reply back until releaseHeld(), so the opening search is certain to be
        // running when the new term comes.
        fixture.modrinth.api.fail(FakePlatformServer::Failure::Hang, QStringLiteral("/v2/search"));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.searches().size(), 1);
        QVERIFY(!fixture.searchIdle());
        // Lifted before the new term is searched, or its request would be held as well.
        fixture.modrinth.api.fail(FakePlatformServer::Failure::None, QStringLiteral("/v2/search"));
        // Done by hand because searchWith() first waits for the search to end, which cannot happen
        // while its reply is held.
        fixture.page->setSearchTerm(QStringLiteral("#abc"));
        fixture.page->triggerSearch();
        fixture.modrinth.api.releaseHeld();
        QTRY_COMPARE(fixture.searches(), (QStringList{"0||relevance", "0|#abc|relevance"}));
        // Both searches match the one pack in the fake. If rows from the first reply were kept,
        // the pack would stand here twice.
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        // With a search running, the hash term went out as text, so the project itself was not
        // asked for.
        QVERIFY(fixture.modrinth.api.requests(QStringLiteral("/v2/project/abc")).isEmpty());
    }

    void unusableRepliesShowInThePage_data()
    {
        QTest::addColumn<FakePlatformServer::Failure>("failure");
        QTest::addColumn<QString>("message"); // how the message starts
        QTest::newRow("not JSON") << FakePlatformServer::Failure::NotJson
                                  << "A network error occurred. Could not load modpacks.";
        QTest::newRow("cut off") << FakePlatformServer::Failure::CutOff << "";
        QTest::newRow("too old") << FakePlatformServer::Failure::Conflict << "Modrinth API version too old!";
        QTest::newRow("server error") << FakePlatformServer::Failure::ServerError << "Could not load modpacks: ";
    }
    void unusableRepliesShowInThePage()
    {
        QFETCH(FakePlatformServer::Failure, failure);
        QFETCH(QString, message);
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        fixture.modrinth.api.fail(failure, QStringLiteral("/v2/search"));
        QVERIFY(fixture.open());
        // How many searches a slow machine sees depends on when the filter's lists arrive; what
        // counts here is that the last one's failure is shown and the page stays usable.
        QTRY_VERIFY(!fixture.searches().isEmpty());
        QTRY_VERIFY(fixture.searchIdle());
        // The page can be idle for a moment between two searches. The short wait lets a following
        // one start, and its end is then awaited again.
        QTest::qWait(50);
        QTRY_VERIFY(fixture.searchIdle());
        QLabel *label = fixture.page->messageLabel();
        // The dialog is not shown in this test, so isVisible() would be false in any case.
        // isVisibleTo() tells whether the label would show together with its page.
        QVERIFY(label->isVisibleTo(fixture.page));
        QVERIFY(!label->text().isEmpty());
        // The rest of the text may depend on the error, as after the colon of "Could not load
        // modpacks: ", so the start is compared.
        QVERIFY2(label->text().startsWith(message), qPrintable(label->text()));
        // A message may carry text from outside, and a label left to detect the format itself
        // could render it as markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(fixture.page->isEnabled());
    }

    void staleRepliesAreDropped()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(QStringLiteral("slow"));
        fixture.addPack(QStringLiteral("fast"));
        // Hits without a body make the page load the description on selection. Each pack thus has
        // two replies that can come late, the description and the versions.
        fixture.modrinth.searchHits = {ModrinthBench::hit(QStringLiteral("slow"), false),
                                       ModrinthBench::hit(QStringLiteral("fast"), false)};
        fixture.modrinth.api.delayMs = 300;
        fixture.modrinth.api.fail(FakePlatformServer::Failure::Delay, QStringLiteral("/v2/project/slow"));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 2);
        fixture.select(0);
        // The request for the slow pack must be out before the selection moves on; otherwise there
        // might be no late reply to drop.
        QTRY_COMPARE(fixture.modrinth.api.requests(QStringLiteral("/v2/project/slow/version")).size(), 1);
        fixture.select(1);
        QTRY_COMPARE(fixture.page->versionSelectionBox()->count(), 2);
        QTRY_VERIFY(fixture.page->packDescription()->toPlainText().contains(QStringLiteral("Pack fast")));
        // The slow answers arrive after the fast ones and change nothing.
        QTest::qWait(500);
        // Both packs have two versions, so a count of 4 would mean that late ones were added. A
        // mere replacement shows in the texts checked below.
        QCOMPARE(fixture.page->versionSelectionBox()->count(), 2);
        QVERIFY(fixture.page->packDescription()->toPlainText().contains(QStringLiteral("Pack fast")));
        QVERIFY(!fixture.page->packDescription()->toPlainText().contains(QStringLiteral("Pack slow")));
        QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("Pack fast"));
    }

    void onlyTheOpenPageOffers()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(QStringLiteral("abc"));
        fixture.modrinth.api.delayMs = 300;
        fixture.modrinth.api.fail(FakePlatformServer::Failure::Delay, QStringLiteral("/v2/project/abc/version"));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        fixture.select(0);
        // Leaves the page while the versions are still on their way, held back for 300 ms.
        QVERIFY(fixture.dialog->container()->selectPage(QStringLiteral("import")));
        // The versions still fill the box of the page in the background; it is the offer to the
        // dialog that must not happen while another page is open.
        QTRY_COMPARE(fixture.page->versionSelectionBox()->count(), 2);
        QVERIFY(!fixture.offered());
        QVERIFY(fixture.dialog->suggestedName().isEmpty());

        // Back on the page, a choice is offered again, and with no pack chosen nothing is.
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        fixture.select(0);
        QTRY_VERIFY(fixture.offered());
        QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("Pack abc"));
        // An invalid index clears the choice. The next check does not wait, so the offer has to be
        // withdrawn within this call.
        fixture.page->packView()->setCurrentIndex({});
        QVERIFY(!fixture.offered());
    }

    void editingTheSearchWithdrawsTheOffer()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(QStringLiteral("abc"));
        fixture.dialog->show();
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        fixture.select(0);
        QTRY_VERIFY(fixture.offered());
        QTRY_VERIFY(fixture.searchIdle());
        // Return in a dialog can also press its default button. The spy would record the dialog
        // being closed that way.
        QSignalSpy finished(fixture.dialog.get(), &QDialog::finished);

        // The search waits for the user's pause; the offer does not stay meanwhile.
        QTest::keyClick(fixture.page->searchEdit(), 'a');
        // These checks follow the key without waiting: offer and selection are gone before the
        // search has started.
        QVERIFY(!fixture.offered());
        QVERIFY(!fixture.page->packView()->currentIndex().isValid());
        QVERIFY(fixture.searchIdle());
        // Return searches now, and the dialog stays.
        QTest::keyClick(fixture.page->searchEdit(), Qt::Key_Return);
        // Checked without waiting as well, so Return itself has to start the search and may not
        // leave it to the pause.
        QVERIFY(!fixture.searchIdle());
        QTRY_COMPARE(fixture.searches().last(), QStringLiteral("0|a|relevance"));
        QCOMPARE(finished.count(), 0);

        // Chosen again, the pack is offered again.
        QTRY_VERIFY(fixture.searchIdle());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        fixture.select(0);
        QTRY_VERIFY(fixture.offered());
    }

    // The user leaves a pack whose versions are still on their way, by a search: when they
    // come, they fill nothing and offer nothing.
    void lateVersionsOfAPackLeftOfferNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("search edited") << int(Qt::Key_X);
        QTest::newRow("Return") << int(Qt::Key_Return);
    }
    void lateVersionsOfAPackLeftOfferNothing()
    {
        QFETCH(int, key);
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(QStringLiteral("abc"));
        fixture.dialog->show();
        QVERIFY(fixture.open());
        QTRY_VERIFY(fixture.searchIdle() && fixture.page->model()->rowCount() == 1);
        const QString versions = QStringLiteral("/v2/project/abc/version");
        // Holds back the versions alone; the search and the project are still answered.
        fixture.modrinth.api.fail(FakePlatformServer::Failure::Hang, versions);
        fixture.select(0);
        // Makes sure that the versions were asked for before the pack is left; without that
        // request there would be no late reply.
        QTRY_COMPARE(fixture.modrinth.api.requests(versions).size(), 1);

        QTest::keyClick(fixture.page->searchEdit(), Qt::Key(key));
        // The choice is dropped by the key itself, before the reply is let go. This is what makes
        // the versions late.
        QVERIFY(!fixture.page->choice().hasPack());
        fixture.modrinth.api.fail(FakePlatformServer::Failure::None, versions);
        fixture.modrinth.api.releaseHeld();
        // An edit searches after the pause; Return asks nothing new for the same term.
        QTRY_COMPARE(fixture.searches().size(), key == Qt::Key_Return ? 1 : 2);
        QTRY_VERIFY(fixture.searchIdle());
        // Gives the released versions time to arrive. The box is empty beforehand too, so checking
        // it at once would prove little.
        QTest::qWait(200);
        QVERIFY(!fixture.page->packView()->currentIndex().isValid());
        QCOMPARE(fixture.page->versionSelectionBox()->count(), 0);
        QVERIFY(!fixture.offered());
        QVERIFY(fixture.dialog->suggestedName().isEmpty());
    }

    // Another pack chosen withdraws the first at once, whether the new pack's versions come
    // later or not at all.
    void choosingAnotherPackWithdrawsTheFirst_data()
    {
        QTest::addColumn<FakePlatformServer::Failure>("failure");
        QTest::newRow("versions still loading") << FakePlatformServer::Failure::Hang;
        QTest::newRow("versions fail") << FakePlatformServer::Failure::NotFound;
    }
    void choosingAnotherPackWithdrawsTheFirst()
    {
        QFETCH(FakePlatformServer::Failure, failure);
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(QStringLiteral("abc"));
        fixture.addPack(QStringLiteral("def"));
        QVERIFY(fixture.open());
        QTRY_VERIFY(fixture.searchIdle() && fixture.page->model()->rowCount() == 2);
        // The steps below choose packs by row, so the order is made certain first: row 0 is abc
        // and row 1 is def.
        QCOMPARE(fixture.page->model()->index(1).data(ProjectItemDelegate::TitleRole).toString(),
                 QStringLiteral("Pack def"));
        fixture.select(0);
        QTRY_VERIFY(fixture.offered());
        const QString versions = QStringLiteral("/v2/project/def/version");
        // Set after the first pack was offered and for the second pack's path alone, so there is a
        // real offer to withdraw.
        fixture.modrinth.api.fail(failure, versions);

        fixture.select(1);
        QVERIFY(!fixture.offered());
        QVERIFY(fixture.dialog->suggestedName().isEmpty());
        QTRY_VERIFY(!fixture.modrinth.api.requests(versions).isEmpty());
        // The message shows that the failed reply has been handled, so the check after it is not
        // too early. A held reply brings nothing to wait for.
        if (failure != FakePlatformServer::Failure::Hang)
            QTRY_VERIFY(fixture.page->messageLabel()->isVisibleTo(fixture.page));
        QVERIFY(!fixture.offered());
        // The pack stays selected in the list even when its versions cannot be had; the offer is
        // what goes.
        QCOMPARE(fixture.page->packView()->currentIndex().row(), 1);

        // Once they come, the new pack's versions offer it.
        if (failure == FakePlatformServer::Failure::Hang) {
            // The failure is lifted first, and then the reply already held is let go.
            fixture.modrinth.api.fail(FakePlatformServer::Failure::None, versions);
            fixture.modrinth.api.releaseHeld();
            QTRY_VERIFY(fixture.offered());
            QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("Pack def"));
        }
    }

    void versionBoxShowsEveryEntryWhole()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        fixture.modrinth.addProject(FakeModrinth::project("abc", "abc", "Pack abc", "modpack"));
        // Versions that differ only in the middle of long names.
        for (const char *number : {"1.2.4", "1.2.3"}) {
            QJsonObject version = FakeModrinth::version(QStringLiteral("v") + QLatin1String(number), "abc", number,
                                                        {"1.20.1"}, {"fabric"}, "https://127.0.0.1:9/abc.mrpack");
            // The two names differ in one digit, "1.2.4" and "1.2.3", with long text on both
            // sides. Shortened in the middle, they would look the same.
            version.insert("name", QStringLiteral("Starlight Expedition Community Edition %1 (Fabric)").arg(number));
            fixture.modrinth.addVersion(version);
        }
        fixture.dialog->show();
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        fixture.select(0);
        QComboBox *box = fixture.page->versionSelectionBox();
        QTRY_COMPARE(box->count(), 2);
        // The closed box may be too narrow for the name, so its tool tip has to give the current
        // entry in full.
        QCOMPARE(ToolTipText::shown(box->toolTip()), box->currentText());

        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        for (int row = 0; row < box->count(); ++row) {
            const QModelIndex entry = box->model()->index(row, 0);
            // The list shortens an entry that gets less width than its size hint asks for. The
            // popup must be open for this, since the rectangles come from its real layout.
            QVERIFY2(list->visualRect(entry).width() >= list->sizeHintForIndex(entry).width(),
                     qPrintable(box->itemText(row)));
        }
        box->hidePopup();
    }

    void logoIsOfferedOnceDownloaded_data()
    {
        QTest::addColumn<bool>("waitForLogo");
        QTest::addColumn<QStringList>("icons");
        // The icon is taken along when a pack is selected. A logo that arrives later is not added
        // to the offer already made, so nothing is saved on accepting.
        QTest::newRow("still downloading") << false << QStringList{};
        QTest::newRow("downloaded, selected again") << true << QStringList{"modrinth_abc.png"};
    }
    void logoIsOfferedOnceDownloaded()
    {
        QFETCH(bool, waitForLogo);
        QFETCH(QStringList, icons);
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        // A real picture is made in memory, so that the downloaded file can be read as an image.
        QImage logo(64, 64, QImage::Format_ARGB32);
        logo.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        logo.save(&buffer, "PNG");
        QJsonObject project = FakeModrinth::project("abc", "abc", "Pack abc", "modpack");
        project.insert("icon_url", fixture.modrinth.addFile(QStringLiteral("/icons/abc.png"), png));
        fixture.addPack(QStringLiteral("abc"), project);
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        fixture.select(0);
        QTRY_VERIFY(fixture.offered());
        if (waitForLogo) {
            QTRY_COMPARE(fixture.modrinth.files.requests(QStringLiteral("/icons/abc.png")).size(), 1);
            // The request in the log says that the download has begun, not that it has ended; this
            // leaves time for the file to arrive.
            QTest::qWait(200);
            // Selecting the current row again would change nothing and signal nothing, so the
            // selection is cleared in between.
            fixture.page->packView()->setCurrentIndex({});
            fixture.select(0);
            QTRY_VERIFY(fixture.offered());
        }
        fixture.dialog->accept();
        QCOMPARE(QDir(fixture.bench.path(QStringLiteral("icons"))).entryList(QDir::Files), icons);
        // One download per logo, however often it is asked for.
        QTRY_COMPARE(fixture.modrinth.files.requests(QStringLiteral("/icons/abc.png")).size(), 1);
        QTest::qWait(100);
        // A second look after a short wait, because a repeated download might start only after the
        // first count was right.
        QCOMPARE(fixture.modrinth.files.requests(QStringLiteral("/icons/abc.png")).size(), 1);
    }

    void hostileTextShowsAsText()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        // Each field gets its own kind of markup or address, so a failing check points to the
        // field that was put into the page unescaped.
        const QString title = QStringLiteral("<b>Bold</b><script>steal()</script>");
        QJsonObject project = FakeModrinth::project("abc", "abc", title, "modpack");
        project.insert("description", QStringLiteral("<img src=x onerror=alert(1)>short"));
        project.insert("author", QStringLiteral("<i>mallory</i>"));
        project.insert("issues_url", QStringLiteral("javascript:alert(1)"));
        // The quote would end the href attribute if the address were put into the HTML as it is,
        // and the rest would become an attribute of its own.
        project.insert("source_url", QStringLiteral("https://example.org/src\" onclick=\"x"));
        project.insert("donation_urls", QJsonArray{QJsonObject{{"id", "x"}, {"platform", "<u>pal</u>"},
                                                               {"url", "file:///etc/passwd"}}});
        // The body is Markdown that may hold HTML. Of its three links, the web address is the one
        // expected to remain.
        project.insert("body", QStringLiteral("Hello <script>bad()</script>[js](javascript:alert(2)) "
                                              "<a href=\"file:///etc/passwd\">local</a> [web](https://example.org/page)"));
        fixture.addPack(QStringLiteral("abc"), project);
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        fixture.select(0);
        ProjectDescriptionPage *view = fixture.page->packDescription();
        QTRY_VERIFY(!view->toPlainText().isEmpty());
        const QString text = view->toPlainText();
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("<i>mallory</i>")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("<u>pal</u>")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("<img src=x onerror=alert(1)>short")), qPrintable(text));
        // In contrast to the title, whose tags show as characters, a script in the body disappears
        // together with its content.
        QVERIFY(!text.contains(QStringLiteral("bad()")));
        for (const QString &href : linksOf(view->document()))
            QVERIFY2(href.startsWith(QLatin1String("https://")), qPrintable(href));
        // The loop above would also pass with no links at all; this shows that the proper one was
        // kept.
        QVERIFY(linksOf(view->document()).contains(QStringLiteral("https://example.org/page")));

        // Has to exist before the clicks below, or the web address would be opened in a real
        // browser.
        UrlCatcher catcher;
        // The signal is sent directly, with addresses that the document no longer holds as links.
        // The click handler thus has to sort them out itself and may not rely on the rendering.
        for (const char *address : {"javascript:alert(1)", "file:///etc/passwd", "https://example.org/page"})
            emit view->anchorClicked(QUrl(QString::fromLatin1(address)));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl("https://example.org/page")});
        QVERIFY(view->toPlainText().contains(title)); // a click does not replace the description
    }

    // Descriptions shaped to be slow to render or lay out are shown without stopping the window,
    // also when it is widened; what passes a bound is cut, with a link to the pack's page.
    void hostileDescriptionsDoNotStopTheWindow_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("cut");
        // Names of the texts that pass a bound. They must match the names from HostileTexts
        // exactly, since a name not found here is expected to be shown whole.
        const QStringList cut{"wide header, one-cell rows", "wide table",    "long table", "nested emphasis",
                              "bare addresses",             "one long word", "deep quotes"};
        for (const HostileTexts::Text &text : HostileTexts::all(16 * 1024, QStringLiteral("https://127.0.0.1:9"))) {
            // The body of a project is shown as Markdown, so texts in other formats are left out.
            if (text.format == RemoteText::Format::Markdown)
                QTest::newRow(qPrintable(text.name)) << text.text << cut.contains(text.name);
        }
    }

    void hostileDescriptionsDoNotStopTheWindow()
    {
        QFETCH(QString, body);
        QFETCH(bool, cut);
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        QJsonObject project = FakeModrinth::project("abc", "abc", "Pack abc", "modpack");
        project.insert("body", body);
        fixture.addPack(QStringLiteral("abc"), project);
        fixture.dialog->resize(900, 700);
        fixture.dialog->show();
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        ProjectDescriptionPage *view = fixture.page->packDescription();
        // Started after the list is loaded and just before the selection, so that building the
        // dialog and searching do not count.
        StallMeter meter;
        fixture.select(0);
        QTRY_VERIFY(view->toPlainText().contains(HostileTexts::firstLine));
        // grab() paints into a picture at once, which forces the layout to be done here and not at
        // some later time. After the resize the same is done for the new width.
        fixture.dialog->grab();
        fixture.dialog->resize(1020, 700);
        fixture.dialog->grab();
        const qint64 ticks = meter.ticks();
        // The event loop has to run again after the last grab before the meter can record how long
        // that blocked; 20 further ticks make sure of it.
        QTRY_VERIFY(meter.ticks() > ticks + 20);
        const qint64 longest = meter.longestMs();
        QVERIFY2(longest < 500, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longest)));
        QCOMPARE(view->toPlainText().contains(QStringLiteral("Only the beginning of this text is shown here.")), cut);
        // The pack's name links to its page; so does the line under a text that is cut.
        const QStringList links = linksOf(view->document());
        // Compares just the end of the address, so the test does not depend on the site in front
        // of it.
        const auto toPage = std::count_if(links.cbegin(), links.cend(),
                                          [](const QString &link) { return link.endsWith(QLatin1String("/mod/abc")); });
        QCOMPARE(toPage, cut ? 2 : 1);
    }

    void archivedNoticeOnlyForExactStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("notice");
        QTest::newRow("archived") << "archived" << true;
        // The comparison is case-sensitive: "Archived" is not the status "archived" and brings no
        // notice.
        QTest::newRow("other case") << "Archived" << false;
    }
    void archivedNoticeOnlyForExactStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, notice);
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        QJsonObject project = FakeModrinth::project("abc", "abc", "Pack abc", "modpack");
        project.insert("status", status);
        fixture.addPack(QStringLiteral("abc"), project);
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        fixture.select(0);
        // Without this wait the row expecting no notice would pass on a description that is still
        // empty.
        QTRY_VERIFY(!fixture.page->packDescription()->toPlainText().isEmpty());
        QCOMPARE(fixture.page->packDescription()->toPlainText().contains(QStringLiteral("has been archived")), notice);
    }

    void filterButtonTogglesTheFilterWithoutSearching()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        QVERIFY(fixture.open());
        // The opening search is let through first, so a second entry in the log could come only
        // from later steps.
        QTRY_COMPARE(fixture.searches().size(), 1);
        ModFilterWidget *filter = fixture.page->filterWidget();
        // The filter starts out hidden, so the first click shows it and the second hides it again.
        QVERIFY(!filter->isVisibleTo(fixture.page));
        fixture.page->filterButton()->click();
        QVERIFY(filter->isVisibleTo(fixture.page));
        fixture.page->filterButton()->click();
        QVERIFY(!filter->isVisibleTo(fixture.page));
        QTest::qWait(100);
        QCOMPARE(fixture.searches().size(), 1);
    }

    // The categories are read on a worker: one that does not read is logged there, and those
    // before it still reach the filter.
    void categoriesAreReadOffTheInterfaceThread()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        // "magic" is a modpack category and is kept, while "storage" belongs to mods and is passed
        // over. The third entry has no name and ends the reading, so "tech" is not reached; one
        // checkbox remains.
        fixture.modrinth.categories = {QJsonObject{{"name", "magic"}, {"project_type", "modpack"}},
                                       QJsonObject{{"name", "storage"}, {"project_type", "mod"}},
                                       QJsonObject{{"project_type", "modpack"}},
                                       QJsonObject{{"name", "tech"}, {"project_type", "modpack"}}};
        // Made before the page is opened, because opening it is what loads the categories.
        LogCapture log;
        QVERIFY(fixture.open());
        const QString logged = QStringLiteral("Error while parsing JSON response from categories");
        QTRY_COMPARE(log.threadsLogging(logged).size(), 1);
        QVERIFY(log.threadsLogging(logged).first() != QThread::currentThread());
        const QGroupBox *group = fixture.page->filterWidget()->form().categoryGroup;
        // The worker logs before its result is back in the interface, so the checkbox may come
        // after the log line and is awaited.
        QTRY_COMPARE(group->findChildren<QCheckBox *>().size(), 1);
        QCOMPARE(group->findChildren<QCheckBox *>().first()->text(), QStringLiteral("magic"));
    }

    void filteredVersionsLeaveNothingToOffer()
    {
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(QStringLiteral("abc"));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        // Only Quilt packs: the pack's Fabric versions are all dropped.
        fixture.page->filterWidget()->form().loaders.at(3)->setChecked(true);
        // Ticking the loader searches by itself, without the search button or Return.
        QTRY_COMPARE(fixture.searches().size(), 2);
        // The fake still lists the pack, so it can be selected, and it is the page that has to
        // drop the versions.
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        fixture.select(0);
        QTRY_COMPARE(fixture.modrinth.api.requests(QStringLiteral("/v2/project/abc/version")).size(), 1);
        // An empty box looks the same before and after the reply, so the reply gets time to arrive
        // before the count is taken.
        QTest::qWait(200);
        QCOMPARE(fixture.page->versionSelectionBox()->count(), 0);
        QVERIFY(!fixture.offered());
    }

    void onlyWebDownloadsAreOffered_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("offered");
        QTest::newRow("web") << "https://cdn.example.org/pack.mrpack" << true;
        QTest::newRow("local file") << "file:///home/user/pack.mrpack" << false;
        QTest::newRow("relative") << "pack.mrpack" << false;
    }
    void onlyWebDownloadsAreOffered()
    {
        QFETCH(QString, address);
        QFETCH(bool, offered);
        ModrinthBench fixture;
        QVERIFY(fixture.setUp());
        fixture.modrinth.addProject(FakeModrinth::project("abc", "abc", "Pack abc", "modpack"));
        fixture.modrinth.addVersion(FakeModrinth::version("v1", "abc", "1.0", {"1.20.1"}, {"fabric"}, address));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        fixture.select(0);
        // A version with an unusable address is still listed. What is refused is the offer, and
        // the message appears in exactly those cases.
        QTRY_COMPARE(fixture.page->versionSelectionBox()->count(), 1);
        QCOMPARE(fixture.offered(), offered);
        QCOMPARE(fixture.page->messageLabel()->isVisibleTo(fixture.page), !offered);
    }

    void modrinthLinkOpensThePageWithTheProject()
    {
        ModrinthBench fixture;
        // The dialog opens the page, and so searches, as it is built: the fake comes first.
        QVERIFY(fixture.bench.setUp());
        TestServices &services = fixture.bench.profile.meta().services();
        fixture.modrinth.install(services.platforms);
        fixture.bench.profile.meta().cache().registerBase(QStringLiteral("ModrinthModpacks"),
                                                          fixture.bench.path(QStringLiteral("cache/ModrinthModpacks")));
        fixture.addPack(QStringLiteral("abc"));
        fixture.dialog = std::make_unique<NewInstanceDialog>(fixture.bench.services(), QString(),
                                                             QStringLiteral("modrinth://modpack/abc"),
                                                             QMap<QString, QString>{{"pack_id", "abc"}});
        // Asks for the selected page, not for the one named "modrinth": the cast gives null if the
        // link opened another page.
        fixture.page = dynamic_cast<ModrinthPage *>(fixture.dialog->container()->selectedPage());
        QVERIFY(fixture.page);
        // The link becomes a hash term, so the project is found by the same lookup as a term typed
        // by the user.
        QCOMPARE(fixture.page->searchTerm(), QStringLiteral("#abc"));
        QTRY_VERIFY(fixture.offered());
        QCOMPARE(fixture.page->packView()->currentIndex().row(), 0);
        QCOMPARE(fixture.dialog->suggestedVersion(), QStringLiteral("Version 2.0"));
        // The lookup takes the place of the usual opening search, so nothing is logged as a search
        // at all.
        QCOMPARE(fixture.searches(), QStringList{});
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT classes are declared in this source and not in a header.
QTEST_MAIN(ModrinthPageTest)
#include "ModrinthPageTest.moc"
