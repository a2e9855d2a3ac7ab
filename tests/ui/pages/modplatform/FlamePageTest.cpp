/*
 * Runs the CurseForge page of the new-instance dialog, and in some cases its list model alone,
 * against a local fake server, and checks what is requested, listed, described and offered. The
 * fixture joins fake, services and dialog; a test adds packs, opens the page, selects a row, then
 * compares the widgets with the requests the fake has recorded. To repeat a race, a test makes the
 * fake hold one path, acts while the reply is out, lifts the failure and then releases what was
 * held. Short fixed waits come before checks that something did not happen, since there is no
 * event to wait for.
 */
#include "core/BuildInfo.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/HostileTexts.h"
#include "tests/common/LogCapture.h"
#include "tests/common/StallMeter.h"
#include "tests/modplatform/fakes/FakeCurseForge.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/modplatform/flame/FlameModel.h"
#include "ui/pages/modplatform/flame/FlamePage.h"
#include "ui/widgets/projects/ModFilterWidget.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace {

// The new-instance dialog with a CurseForge key, over the loopback CurseForge fake.
struct FlameBench {
    // The dialog is declared after the bench and the fake, so it is destroyed before the services
    // and the server it works with. The page pointer is borrowed from the dialog.
    NewInstanceBench bench;
    FakeCurseForge curseforge;
    std::unique_ptr<NewInstanceDialog> dialog;
    FlamePage *page = nullptr;

    // The fake, the key and the cache base all have to be in place before the dialog is built from
    // the services. Without a key the result is true even though no page was found, and the page
    // pointer stays null, so the page helpers must not be used then.
    bool setUp(bool withKey = true)
    {
        if (!bench.setUp() || !curseforge.isListening())
            return false;
        // Taken by reference, so that the changes below reach the bench's own services and not a
        // copy.
        TestServices &services = bench.profile.meta().services();
        curseforge.install(services.platforms);
        // Capability flag and key are set together. With neither, the dialog has no such page,
        // which hiddenWithoutKey() checks.
        if (withKey) {
            services.capabilityFlags |= AppServices::SupportsFlame;
            services.flameKey = QString::fromLatin1(curseforge.apiKey);
        }
        bench.profile.meta().cache().registerBase(QStringLiteral("FlamePacks"),
                                                  bench.path(QStringLiteral("cache/FlamePacks")));
        dialog = std::make_unique<NewInstanceDialog>(bench.services(), QString(), QString());
        page = dynamic_cast<FlamePage *>(dialog->container()->getPage(QStringLiteral("flame")));
        return page != nullptr || !withKey;
    }
    bool open() { return dialog->container()->selectPage(QStringLiteral("flame")); }

    // A modpack with one file per given address (the newest first); an empty address is a file
    // its author keeps from other programs.
    void addPack(qint64 id, const QStringList &downloads)
    {
        curseforge.addMod(FakeCurseForge::mod(id, QStringLiteral("pack%1").arg(id),
                                              QStringLiteral("Pack %1").arg(id), 4471));
        curseforge.descriptions.insert(id, QStringLiteral("<p>About pack %1</p>").arg(id));
        // File ids derive from the pack's id: pack 12 with two downloads gets files 1200 and 1201.
        // Packs with neighbouring ids stay apart as long as none has more than 100 files. An empty
        // list adds a pack without files.
        qint64 fileId = id * 100;
        for (const QString &download : downloads) {
            curseforge.addFile(FakeCurseForge::file(fileId, id, QStringLiteral("pack-%1.zip").arg(fileId),
                                                    download, quint32(fileId)));
            ++fileId;
        }
    }
    // "offset|searchFilter|sortField" of every search, in order.
    QStringList searches() const
    {
        QStringList lines;
        for (const TestHttpRequest &request : curseforge.api.requests(QStringLiteral("/v1/mods/search"))) {
            // A request target holds only path and query, so a made-up host is put in front to
            // make it a URL that can be parsed.
            const QUrlQuery query(QUrl(QStringLiteral("http://x") + request.target));
            // An index of 25, no term and sort field 5 give "25||5"; the tests pick the parts out
            // with section(). The term is fully decoded so that it compares as it was typed.
            lines << query.queryItemValue(QStringLiteral("index")) + QLatin1Char('|') +
                         query.queryItemValue(QStringLiteral("searchFilter"), QUrl::FullyDecoded) +
                         QLatin1Char('|') + query.queryItemValue(QStringLiteral("sortField"));
        }
        return lines;
    }
    // Without an argument this asks the page's own model; tests that build a model of their own
    // pass it in. A search counts as running for as long as the model holds a job.
    bool searchIdle(const Flame::ListModel *model = nullptr) const
    {
        return !(model ? model : page->model())->activeSearchJob();
    }
    // Opens the page and waits for its list, after the categories (whose arrival searches again).
    bool openAndList(int rows)
    {
        if (!open())
            return false;
        if (!QTest::qWaitFor(
                [this] { return !curseforge.api.requests(QStringLiteral("/v1/categories")).isEmpty(); }))
            return false;
        // The wait above ends when the categories are requested, not when they arrive. This pause
        // leaves time for the reply and the second search it starts; otherwise the next wait could
        // end on the first search's rows, and the list could be filled anew under a test's
        // selection.
        QTest::qWait(100);
        // Both conditions are needed: the row count alone could match while another search is
        // still running.
        return QTest::qWaitFor([this, rows] { return searchIdle() && page->model()->rowCount() == rows; });
    }
    bool offered() const { return NewInstanceBench::okButton(*dialog)->isEnabled(); }
    // Sets the current row as a click would. A row outside the list gives an invalid index, which
    // leaves no pack current.
    void select(int row) { page->packView()->setCurrentIndex(page->model()->index(row)); }
};

} // namespace

class FlamePageTest : public QObject {
    Q_OBJECT

private slots:
    void hiddenWithoutKey()
    {
        FlameBench fixture;
        QVERIFY(fixture.setUp(false));
        QVERIFY(!fixture.dialog->container()->getPage(QStringLiteral("flame")));
    }

    void noteNamesThisProgram()
    {
        FlameBench fixture;
        QVERIFY(fixture.setUp());
        // The name is taken from the build information, so the check also holds for a build under
        // another name.
        const QString named = "third-party tools like " + BuildInfo::current().displayName + ".";
        const QList<QLabel *> labels = fixture.page->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](const QLabel *label) { return label->text().contains(named); }));
    }

    void oneFetchMoreAtATime()
    {
        FlameBench fixture;
        QVERIFY(fixture.setUp());
        for (int i = 1; i <= 25; ++i)
            fixture.curseforge.addMod(
                FakeCurseForge::mod(i, QStringLiteral("p%1").arg(i), QStringLiteral("P%1").arg(i), 4471));
        Flame::ListModel model(nullptr);
        // The second argument is the position in the sort list, while the server gets its own
        // number: position 4 is sent as sort field 5, as checked below.
        model.searchWithTerm(QString(), 4, nullptr, false);
        QTRY_COMPARE(model.rowCount(), 25);
        QTRY_VERIFY(fixture.searchIdle(&model));
        QVERIFY(model.canFetchMore({}));
        QCOMPARE(fixture.searches().last().section(QLatin1Char('|'), 2),
                 QStringLiteral("5")); // "Sort by Author"

        // The view asks again while the next page loads: the page is still fetched only once.
        fixture.curseforge.api.fail(FakePlatformServer::Failure::Hang, QStringLiteral("/v1/mods/search"));
        model.fetchMore({});
        // Two searches are the first page and the one now held. Only with the second one under way
        // does the next fetchMore() test anything.
        QTRY_COMPARE(fixture.searches().size(), 2);
        model.fetchMore({});
        // Leaves time for a wrongly started third search to reach the fake.
        QTest::qWait(100);
        QCOMPARE(fixture.searches().size(), 2);
        fixture.curseforge.api.fail(FakePlatformServer::Failure::None, QStringLiteral("/v1/mods/search"));
        fixture.curseforge.api.releaseHeld();
        // Only 25 packs exist, so 50 rows mean that the second page brought the same packs again
        // and that the model appended them without dropping duplicates.
        QTRY_COMPARE(model.rowCount(), 50);
        QTRY_VERIFY(fixture.searchIdle(&model));
        QTest::qWait(100);
        QCOMPARE(model.rowCount(), 50);
        // The offset of the second page is the number of rows already loaded.
        QCOMPARE(fixture.searches().at(1).section(QLatin1Char('|'), 0, 0), QStringLiteral("25"));
    }

    void staleReplyIsDropped()
    {
        FlameBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(12, {QStringLiteral("https://127.0.0.1:9/12.zip")});
        Flame::ListModel model(nullptr);
        fixture.curseforge.api.fail(FakePlatformServer::Failure::Hang, QStringLiteral("/v1/mods/search"));
        model.searchWithTerm(QStringLiteral("old"), 0, nullptr, false);
        // The old search must have reached the fake before it is replaced, or there would be no
        // late answer to drop.
        QTRY_COMPARE(fixture.searches().size(), 1);
        fixture.curseforge.api.fail(FakePlatformServer::Failure::None, QStringLiteral("/v1/mods/search"));
        // The new term aborts the held search; its late answer must not land in the new list.
        model.searchWithTerm(QStringLiteral("new"), 0, nullptr, false);
        fixture.curseforge.api.releaseHeld();
        QTRY_COMPARE(fixture.searches().size(), 2);
        QTRY_VERIFY(fixture.searchIdle(&model));
        QTest::qWait(100);
        // The fake has a single pack, so a second row would mean that the old answer was added as
        // well.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(fixture.searches().last().section(QLatin1Char('|'), 1, 1), QStringLiteral("new"));
    }

    void hashTerm_data()
    {
        QTest::addColumn<QString>("term");
        // "lookups" counts requests for a single pack by id, "textSearches" the ordinary searches.
        // A term is taken as an id only if the hash is followed by nothing but digits.
        QTest::addColumn<int>("lookups");
        QTest::addColumn<int>("textSearches");
        QTest::newRow("known id") << "#12" << 1 << 0;
        // Id 99 does not exist: one lookup fails and one text search follows. The fake then lists
        // pack 12, so this row too ends with one result.
        QTest::newRow("unknown id: searched as text") << "#99" << 1 << 1;
        QTest::newRow("letters") << "#12a" << 0 << 1;
        QTest::newRow("blank before digits") << "# 12" << 0 << 1;
    }
    void hashTerm()
    {
        QFETCH(QString, term);
        QFETCH(int, lookups);
        QFETCH(int, textSearches);
        FlameBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(12, {QStringLiteral("https://127.0.0.1:9/12.zip")});
        Flame::ListModel model(nullptr);
        model.searchWithTerm(term, 0, nullptr, false);
        QTRY_COMPARE(model.rowCount(), 1);
        QTRY_VERIFY(fixture.searchIdle(&model));
        // Both ids are counted so that one sum serves all rows: "#12" asks for the first, "#99"
        // for the second, and the other terms for neither.
        const int asked = int(fixture.curseforge.api.requests(QStringLiteral("/v1/mods/12")).size() +
                              fixture.curseforge.api.requests(QStringLiteral("/v1/mods/99")).size());
        QCOMPARE(asked, lookups);
        QTRY_COMPARE(int(fixture.searches().size()), textSearches);
        QCOMPARE(model.rowCount(), 1);
    }

    void selectingAPackOffersItsFirstVersion()
    {
        FlameBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(12, {QStringLiteral("https://127.0.0.1:9/new.zip"),
                             QStringLiteral("https://127.0.0.1:9/old.zip")});
        fixture.addPack(13, {QStringLiteral("https://127.0.0.1:9/13.zip")});
        QVERIFY(fixture.openAndList(2));
        fixture.select(0);
        QTRY_VERIFY(fixture.offered());
        QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("Pack 12"));
        // The pack's name is suggested but no version text, even though a version is already
        // selected in the box.
        QCOMPARE(fixture.dialog->suggestedVersion(), QString());
        QCOMPARE(fixture.page->versionSelectionBox()->count(), 2);

        // Both jobs of a newly selected pack run, and its versions arrive.
        fixture.select(1);
        QTRY_COMPARE(fixture.dialog->suggestedName(), QStringLiteral("Pack 13"));
        // A plain check suffices here, because the name is offered only once the versions have
        // arrived. The description is loaded by a separate job that may finish later, so the next
        // two checks retry.
        QVERIFY(!fixture.curseforge.api.requests(QStringLiteral("/v1/mods/13/files")).isEmpty());
        QTRY_VERIFY(!fixture.curseforge.api.requests(QStringLiteral("/v1/mods/13")).isEmpty());
        QTRY_VERIFY(fixture.page->packDescription()->toPlainText().contains(QStringLiteral("Pack 13")));

        // Every request went to CurseForge with the key; without it the fake answers nothing.
        for (const TestHttpRequest &request : fixture.curseforge.api.requests())
            QCOMPARE(request.header("x-api-key"), fixture.curseforge.apiKey);
    }

    // The user leaves a pack whose versions are still on their way, by a search: when they
    // come, they fill nothing and offer nothing.
    void lateVersionsOfAPackLeftOfferNothing_data()
    {
        // The two ways to leave the pack: typing X changes the search term, while Return submits
        // the same empty term again.
        QTest::addColumn<int>("key");
        QTest::newRow("search edited") << int(Qt::Key_X);
        QTest::newRow("Return") << int(Qt::Key_Return);
    }
    void lateVersionsOfAPackLeftOfferNothing()
    {
        QFETCH(int, key);
        FlameBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(12, {QStringLiteral("https://127.0.0.1:9/12.zip")});
        fixture.dialog->show();
        QVERIFY(fixture.openAndList(1));
        const QString versions = QStringLiteral("/v1/mods/12/files");
        fixture.curseforge.api.fail(FakePlatformServer::Failure::Hang, versions);
        fixture.select(0);
        // The request has to be out before the key is pressed, or the versions would not be late.
        QTRY_COMPARE(fixture.curseforge.api.requests(versions).size(), 1);

        QTest::keyClick(fixture.page->searchEdit(), Qt::Key(key));
        // Not retried: the key press itself must drop the choice, before any reply comes in.
        QVERIFY(!fixture.page->choice().hasPack());
        fixture.curseforge.api.fail(FakePlatformServer::Failure::None, versions);
        fixture.curseforge.api.releaseHeld();
        // An edit searches after the pause; Return asks nothing new for the same term.
        QTRY_VERIFY(key == Qt::Key_Return || fixture.searches().last().contains(QStringLiteral("|x|")));
        QTRY_VERIFY(fixture.searchIdle());
        // Gives the released versions time to do harm before the checks that nothing was filled or
        // offered.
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
        FlameBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(12, {QStringLiteral("https://127.0.0.1:9/12.zip")});
        fixture.addPack(13, {QStringLiteral("https://127.0.0.1:9/13.zip")});
        QVERIFY(fixture.openAndList(2));
        fixture.select(0);
        QTRY_VERIFY(fixture.offered());
        QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("Pack 12"));
        const QString versions = QStringLiteral("/v1/mods/13/files");
        fixture.curseforge.api.fail(failure, versions);

        fixture.select(1);
        // Not retried either: the first pack must be gone by the time the selection call returns,
        // whatever the server does next.
        QVERIFY(!fixture.offered());
        QVERIFY(fixture.dialog->suggestedName().isEmpty());
        QTRY_VERIFY(!fixture.curseforge.api.requests(versions).isEmpty());
        // Only a failed request shows a message; a held one has no result to report yet.
        // isVisibleTo() is used because the dialog is never shown in this case, so isVisible()
        // would be false for every widget.
        if (failure != FakePlatformServer::Failure::Hang)
            QTRY_VERIFY(fixture.page->messageLabel()->isVisibleTo(fixture.page));
        QVERIFY(!fixture.offered());
        // The new pack stays selected although it cannot be offered yet, or at all when its
        // versions fail.
        QCOMPARE(fixture.page->packView()->currentIndex().row(), 1);

        // Once they come, the new pack's versions offer it.
        if (failure == FakePlatformServer::Failure::Hang) {
            fixture.curseforge.api.fail(FakePlatformServer::Failure::None, versions);
            fixture.curseforge.api.releaseHeld();
            QTRY_VERIFY(fixture.offered());
            QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("Pack 13"));
        }
    }

    void descriptionListsLinksAndKeepsOnlySafeHtml()
    {
        FlameBench fixture;
        QVERIFY(fixture.setUp());
        // Built by hand rather than with addPack(), because this pack needs markup in its name and
        // extra links.
        QJsonObject mod =
            FakeCurseForge::mod(12, QStringLiteral("pack12"), QStringLiteral("Pack <b>12</b>"), 4471);
        QJsonObject links = mod.value(QLatin1String("links")).toObject();
        links.insert(QStringLiteral("sourceUrl"), QStringLiteral("https://127.0.0.1:9/source"));
        links.insert(QStringLiteral("wikiUrl"), QStringLiteral("https://127.0.0.1:9/wiki"));
        // toObject() returned a copy, so the changed links have to be put back into the pack.
        mod.insert(QStringLiteral("links"), links);
        fixture.curseforge.addMod(mod);
        fixture.curseforge.addFile(FakeCurseForge::file(1200, 12, QStringLiteral("p.zip"),
                                                        QStringLiteral("https://127.0.0.1:9/p.zip"), 1200));
        // The script's content must vanish along with its tag: a bare "alert(1)" left in the text
        // would fail the last check.
        fixture.curseforge.descriptions.insert(12, QStringLiteral("<p>Body</p><script>alert(1)</script>"));
        QVERIFY(fixture.openAndList(1));
        fixture.select(0);
        QTRY_VERIFY(fixture.page->packDescription()->toPlainText().contains(QStringLiteral("Body")));
        const QString text = fixture.page->packDescription()->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Pack <b>12</b>")), qPrintable(text)); // the name is text
        // indexOf() gives -1 for a missing text, so the order check alone would pass without a
        // wiki link; the next line rules that out. A missing source link fails here, as no
        // position is below -1.
        QVERIFY(text.indexOf(QStringLiteral("Wiki: ")) < text.indexOf(QStringLiteral("Source code: ")));
        QVERIFY(text.indexOf(QStringLiteral("Wiki: ")) >= 0);
        QVERIFY(!text.contains(QStringLiteral("alert")));
    }

    // A description of nested tables (forty nests of ten tables) kept the window still for
    // seconds when shown and again when widened: nesting past the bound loses its structure.
    void nestedTablesDoNotStopTheWindow()
    {
        FlameBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(12, {QStringLiteral("https://127.0.0.1:9/p.zip")});
        // The text is picked by position, so the name is compared next: if the list is ever
        // reordered, the test fails instead of measuring another text.
        const HostileTexts::Text nested = HostileTexts::all(52 * 1024, QString()).at(3);
        QCOMPARE(nested.name, QStringLiteral("nested tables"));
        fixture.curseforge.descriptions.insert(12, nested.text);
        fixture.dialog->resize(900, 700);
        fixture.dialog->show();
        QVERIFY(fixture.openAndList(1));
        ProjectDescriptionPage *view = fixture.page->packDescription();
        // Created before the selection, so that the measurement covers loading the description,
        // showing it and widening it.
        StallMeter meter;
        fixture.select(0);
        QTRY_VERIFY(view->toPlainText().contains(HostileTexts::firstLine));
        fixture.dialog->grab();
        // A new width makes the text lay itself out again, and grab() forces layout and painting
        // now rather than at some later event.
        fixture.dialog->resize(1020, 700);
        fixture.dialog->grab();
        // More than 20 further ticks must pass before the result is read, so that the event loop
        // has run again and a stall during the last grab() is counted.
        const qint64 ticks = meter.ticks();
        QTRY_VERIFY(meter.ticks() > ticks + 20);
        const qint64 longest = meter.longestMs();
        QVERIFY2(longest < 500, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longest)));
    }

    // The categories are read on a worker: a list with a category that does not read is logged
    // there and shows none of them.
    void categoriesAreReadOffTheInterfaceThread()
    {
        FlameBench fixture;
        QVERIFY(fixture.setUp());
        // The second category has no id. That one entry must spoil the whole list, so that not
        // even "Magic" gets a check box.
        fixture.curseforge.categories = {QJsonObject{{"name", "Magic"}, {"id", 419}},
                                         QJsonObject{{"name", "Tech"}}};
        // Has to exist before the page is opened, since opening is what requests the categories.
        LogCapture log;
        QVERIFY(fixture.open());
        const QString logged = QStringLiteral("Failed to parse response from categories");
        QTRY_COMPARE(log.threadsLogging(logged).size(), 1);
        // The test itself runs on the interface thread, so the message must come from a different
        // one.
        QVERIFY(log.threadsLogging(logged).first() != QThread::currentThread());
        QTest::qWait(100);
        QVERIFY(fixture.page->filterWidget()->form().categoryGroup->findChildren<QCheckBox *>().isEmpty());
    }

    void versionsWithoutADownload_data()
    {
        QTest::addColumn<QStringList>("downloads");
        // An empty address stands for a file that exists but has no download, which is different
        // from the empty list in the next row.
        QTest::newRow("only a file its author keeps from other programs") << QStringList{QString()};
        QTest::newRow("no files") << QStringList{};
    }
    void versionsWithoutADownload()
    {
        QFETCH(QStringList, downloads);
        FlameBench fixture;
        QVERIFY(fixture.setUp());
        fixture.addPack(12, downloads);
        QVERIFY(fixture.openAndList(1));
        fixture.select(0);
        // One entry does not mean one version: the box holds a placeholder in both cases, and only
        // its text tells it from a real version.
        QTRY_COMPARE(fixture.page->versionSelectionBox()->count(), 1);
        QCOMPARE(fixture.page->versionSelectionBox()->itemText(0),
                 QStringLiteral("No version is available!"));
        // Time for a late offer to appear, since the placeholder must never be taken for a version
        // that can be installed.
        QTest::qWait(100);
        QVERIFY(!fixture.offered());
    }
};

QTEST_MAIN(FlamePageTest)
#include "FlamePageTest.moc"
