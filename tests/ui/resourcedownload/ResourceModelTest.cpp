/*
 * Tests the search model through ModModel: paging, lookup by id, aborted and restarted searches,
 * loading of versions and project details, installed marks, logos, tool tips and picks. Each test
 * builds its own ResourceModelBench, scripts the fake server and then starts a search, in that
 * order, because the model may ask for a page at once. Answers arrive through the event loop, so
 * the tests wait for a state, a signal or a request before they compare. Where nothing should
 * happen, they wait a short fixed time first, so that an unwanted request or signal has the chance
 * to show up.
 */
#include "ui/resourcedownload/kinds/ModModel.h"

#include "minecraft/modindex/Packwiz.h"
#include "tests/common/ImageChecks.h"
#include "tests/common/ToolTipText.h"
#include "tests/ui/resourcedownload/ResourceModelBench.h"

#include <QIcon>
#include <QPixmapCache>
#include <QSignalSpy>

using ResourceDownload::ModModel;
using ResourceDownload::ResourceModel;
using State = ResourceModel::SearchState;

namespace {

// An API that cannot build any search address: every search fails inside its own call.
class UnaddressableModrinth : public ModrinthAPI {
public:
    // Just the search address is missing; the lookup of a project by id is inherited and still
    // reaches the fake.
    std::optional<QString> searchUrl(const SearchArgs &) const override { return std::nullopt; }
};

} // namespace

// Qt Test runs the private slots one by one; a slot whose name ends in _data supplies the rows for
// the slot of the same name without that ending.
class ResourceModelTest : public QObject {
    Q_OBJECT

private slots:
    // The view (here the model tester) fetches the next page as soon as one may follow.
    void pagesOfResults_data()
    {
        // Per row: how many hits the server has, how it fails searches, the distinct requests
        // expected, the rows shown and the start of the one error message, empty when none may
        // appear.
        QTest::addColumn<int>("hits");
        QTest::addColumn<FakePlatformServer::Failure>("failure");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("error");
        const QStringList first{"0|sodium"};
        const QStringList both{"0|sodium", "25|sodium"};
        // A page holds 25 results, so 25 hits fill it exactly and the model cannot tell that it
        // was the last. It asks again at offset 25, gets nothing and ends with 25 rows.
        QTest::newRow("25 results: the next page is asked for")
            << 25 << FakePlatformServer::Failure::None << both << 25 << QString();
        // The second page brings 30 - 25 = 5 results, which is less than a full page, so no third
        // request follows.
        QTest::newRow("30 results: two pages")
            << 30 << FakePlatformServer::Failure::None << both << 30 << QString();
        // One short of a full page is enough to end the search after a single request.
        QTest::newRow("24 results: the last page")
            << 24 << FakePlatformServer::Failure::None << first << 24 << QString();
        QTest::newRow("failed page") << 25 << FakePlatformServer::Failure::ServerError << first << 0
                                     << "A network error occurred. Could not load mods.";
        QTest::newRow("409: too old") << 25 << FakePlatformServer::Failure::Conflict << first << 0
                                      << "API version too old!\nPlease update";
        // Unlike the two failures above, this one ends the search without a message.
        QTest::newRow("404 shows nothing")
            << 25 << FakePlatformServer::Failure::NotFound << first << 0 << QString();
    }

    void pagesOfResults()
    {
        QFETCH(int, hits);
        QFETCH(FakePlatformServer::Failure, failure);
        QFETCH(QStringList, searches);
        QFETCH(int, rows);
        QFETCH(QString, error);
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        bench.setHits(hits);
        // Failure::None leaves the searches answered normally, so one call serves both the good
        // and the failing rows.
        bench.modrinth.api.fail(failure, QStringLiteral("/v2/search"));
        ModModel &model = bench.make();

        model.searchWithTerm(QStringLiteral("sodium"), 0);
        QTRY_COMPARE(model.searchState(), State::Finished);
        QVERIFY(bench.settle());
        QStringList sent = bench.searches();
        sent.removeDuplicates(); // a failed request is tried again by its job
        QCOMPARE(sent, searches);
        QCOMPARE(model.rowCount(), rows);
        QVERIFY(!model.canFetchMore({}));
        QCOMPARE(bench.errors.size(), error.isEmpty() ? 0 : 1);
        // The table holds just the beginning of the message, so any detail that follows it does
        // not matter here.
        if (!error.isEmpty())
            QVERIFY2(bench.errors.first().startsWith(error), qPrintable(bench.errors.first()));
        // Finished: nothing more is fetched.
        const qsizetype asked = bench.searches().size();
        model.fetchMore({});
        // Without this pause the comparison below would run before a wrongly started request could
        // reach the server.
        QTest::qWait(50);
        QCOMPARE(bench.searches().size(), asked);
    }

    // Results the kind rules out still count toward a full page.
    void filteredResultsCountTowardThePage()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        bench.setHits(25);
        QJsonArray serverOnly;
        for (const QJsonValue &hit : std::as_const(bench.modrinth.searchHits)) {
            QJsonObject project = hit.toObject();
            // Turns each of the 25 hits into a server-only project, which the client-side filter
            // below rules out.
            project.insert(QStringLiteral("client_side"), QStringLiteral("unsupported"));
            project.insert(QStringLiteral("server_side"), QStringLiteral("required"));
            serverOnly.append(project);
        }
        bench.modrinth.searchHits = serverOnly;
        ModModel &model = bench.make();
        auto filter = std::make_shared<ModFilterWidget::Filter>();
        filter->side = ModPlatform::SideSupport::ClientSide;
        model.setFilter(filter);
        model.searchWithTerm(QStringLiteral("x"), 0);
        // No row is shown, yet the 25 results received make a full page, so more may follow. If
        // the model counted shown rows instead, it would see 0 of 25 and stop here.
        QTRY_COMPARE(model.searchState(), State::CanFetchMore);
        QVERIFY(bench.settle());
        QCOMPARE(model.rowCount(), 0);
        // With the list still empty, the test asks for the next page itself.
        model.fetchMore({});
        QTRY_COMPARE(model.searchState(), State::Finished);
        // The second offset is 25 and not 0: it advances by the results received, not by the rows
        // that passed the filter.
        QCOMPARE(bench.searches(), (QStringList{"0|x", "25|x"}));
    }

    void searchesById_data()
    {
        // Per row: the term typed, how the id lookup fails, the text searches expected, the titles
        // shown and the number of error messages.
        QTest::addColumn<QString>("term");
        QTest::addColumn<FakePlatformServer::Failure>("lookupFailure");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("errors");
        // With nothing after the "#" there is no id to look up, so the term goes out as an
        // ordinary text search.
        QTest::newRow("\"#\" alone is text") << "#" << FakePlatformServer::Failure::None << QStringList{"0|#"}
                                             << QStringList{"Mod s1", "Mod s2"} << 0;
        // The lookup answers the term by itself: no text search is sent, and the two scripted hits
        // do not appear.
        QTest::newRow("\"#id\" finds the one project")
            << "#AAAA" << FakePlatformServer::Failure::None << QStringList{} << QStringList{"Alpha"} << 0;
        // Finding nothing is no error. The fallback search keeps the "#", so the server sees
        // "#ZZZZ" and not "ZZZZ".
        QTest::newRow("unknown id: the whole term as text")
            << "#ZZZZ" << FakePlatformServer::Failure::None << QStringList{"0|#ZZZZ"}
            << QStringList{"Mod s1", "Mod s2"} << 0;
        // A refused lookup is not the same as an unknown id: it is reported once and no text
        // search follows.
        QTest::newRow("lookup refused: 409")
            << "#AAAA" << FakePlatformServer::Failure::Conflict << QStringList{} << QStringList{} << 1;
    }

    void searchesById()
    {
        QFETCH(QString, term);
        QFETCH(FakePlatformServer::Failure, lookupFailure);
        QFETCH(QStringList, searches);
        QFETCH(QStringList, titles);
        QFETCH(int, errors);
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        bench.modrinth.addProject(
            FakeModrinth::project(QStringLiteral("AAAA"), QStringLiteral("alpha"), QStringLiteral("Alpha")));
        bench.modrinth.searchHits =
            QJsonArray{bench.hit(QStringLiteral("s1")), bench.hit(QStringLiteral("s2"))};
        // The path limits the failure to project requests; a text search would still be answered,
        // so a wrong fallback would show up as rows.
        bench.modrinth.api.fail(lookupFailure, QStringLiteral("/v2/project/"));
        ModModel &model = bench.make();

        model.searchWithTerm(term, 0);
        // One term can take two requests, the lookup and then the text search. Both conditions are
        // tested together so that the comparisons start after the last of them.
        QTRY_VERIFY(!model.runningSearchJob() && model.searchState() == State::Finished);
        QCOMPARE(bench.searches(), searches);
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.data(model.index(row), ResourceModel::TitleRole).toString();
        QCOMPARE(shown, titles);
        QCOMPARE(bench.errors.size(), errors);
    }

    // A search that cannot even be sent, after a lookup that found nothing: one message, and the
    // search ends instead of starting over again and again.
    void failureInsideTheCallEndsTheRestart()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        // Declared before the model so that it outlives it. The model is built by hand because
        // make() passes the bench's own API; its errors still reach the bench, as the reporter is
        // shared by the class.
        UnaddressableModrinth api;
        ModModel model(bench.folder.get(), api, QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The lookup goes out and finds nothing; the text search that should follow then fails
        // before any request is sent.
        model.searchWithTerm(QStringLiteral("#ZZZZ"), 0);
        QTRY_COMPARE(model.searchState(), State::Finished);
        // Leaves time for a repeated restart, which would add a second message or a second lookup
        // to the counts below.
        QTest::qWait(50);
        QCOMPARE(bench.errors, QStringList{"A network error occurred. Could not load mods."});
        QCOMPARE(bench.modrinth.api.requests(QStringLiteral("/v2/project/ZZZZ")).size(), 1);
    }

    void newTermAbortsTheRunningSearch()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        bench.setHits(3);
        // Just the first search hangs; the second one gets its answer.
        bench.modrinth.api.failOnce(FakePlatformServer::Failure::Hang, QStringLiteral("/v2/search"));
        ModModel &model = bench.make();
        model.searchWithTerm(QStringLiteral("first"), 0);
        // Waits until the request has reached the server, so that there really is a running search
        // to abort.
        QTRY_COMPARE(bench.searches().size(), 1);
        QVERIFY(model.runningSearchJob());

        model.searchWithTerm(QStringLiteral("second"), 0);
        QVERIFY(bench.settle());
        QCOMPARE(bench.searches(), (QStringList{"0|first", "0|second"}));
        // The rows come from the second search alone. Three hits are less than a page, so it also
        // finishes without another request.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.searchState(), State::Finished);
        // Aborting a search for a newer term is not reported as a failure.
        QVERIFY(bench.errors.isEmpty());
        // The same term and sort again: nothing new is asked.
        model.searchWithTerm(QStringLiteral("second"), 0);
        QTest::qWait(50);
        QCOMPARE(bench.searches().size(), 2);
    }

    // Answers that arrive after the page (and its model) went find nothing to change.
    void modelGoneBeforeTheAnswers()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        // With no searchHits set, the fake's search lists the projects added here, so the search
        // below yields one row for AAAA.
        bench.modrinth.addProject(
            FakeModrinth::project(QStringLiteral("AAAA"), QStringLiteral("alpha"), QStringLiteral("Alpha")));
        ModModel &model = bench.make();
        model.searchWithTerm(QStringLiteral("a"), 0);
        QVERIFY(bench.settle());
        // Given without a path, the failure covers the version request and the next search alike,
        // so both are still open when the model goes.
        bench.modrinth.api.fail(FakePlatformServer::Failure::Hang);
        model.loadEntry(model.index(0));
        QTRY_COMPARE(bench.modrinth.api.requests(QStringLiteral("/v2/project/AAAA/version")).size(), 1);
        model.searchWithTerm(QStringLiteral("b"), 0);
        QTRY_COMPARE(bench.searches().size(), 2);
        // Holding the task keeps it alive past the model, so its state can still be asked
        // afterwards.
        Task::Ptr search = model.runningSearchJob();
        QVERIFY(search);
        // The tester watches the model and has to go before it.
        bench.tester.reset();
        bench.model.reset();
        // From here on the reference names a destroyed model; nothing but its address may be used.
        QVERIFY(!ResourceModel::isAlive(&model));
        QVERIFY(!search->isRunning()); // stopped with its model
        bench.modrinth.api.fail(FakePlatformServer::Failure::None);
        // The failure is lifted first, so that the held answers are let go into a server that
        // works again; the wait then gives them time to arrive.
        bench.modrinth.api.releaseHeld();
        QTest::qWait(200);
        QVERIFY(bench.errors.isEmpty());
    }

    // A new search while a row's versions load: the loading stops, the search starts at once.
    void refreshDuringVersionLoading()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        bench.modrinth.addProject(
            FakeModrinth::project(QStringLiteral("AAAA"), QStringLiteral("alpha"), QStringLiteral("Alpha")));
        ModModel &model = bench.make();
        model.searchWithTerm(QStringLiteral("a"), 0);
        QVERIFY(bench.settle());
        // Just the version list hangs. Searches are still answered, which lets the new search
        // finish while the version request is held.
        bench.modrinth.api.fail(FakePlatformServer::Failure::Hang,
                                QStringLiteral("/v2/project/AAAA/version"));
        QSignalSpy updated(&model, &ResourceModel::versionListUpdated);
        model.loadEntry(model.index(0));
        QTRY_COMPARE(bench.modrinth.api.requests(QStringLiteral("/v2/project/AAAA/version")).size(), 1);
        model.searchWithTerm(QStringLiteral("b"), 0);
        // Passes although the version request is still unanswered: the new search does not queue
        // behind it.
        QVERIFY(bench.settle());
        QCOMPARE(bench.searches(), (QStringList{"0|a", "0|b"}));
        QCOMPARE(model.rowCount(), 1);
        bench.modrinth.api.fail(FakePlatformServer::Failure::None,
                                QStringLiteral("/v2/project/AAAA/version"));
        bench.modrinth.api.releaseHeld();
        QTest::qWait(200);
        // The late answer belongs to a loading that was stopped, so no update may be announced for
        // the new row.
        QCOMPARE(updated.size(), 0);
        QVERIFY(bench.errors.isEmpty());
    }

    void loadsVersionsOfTheRow()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        bench.modrinth.addProject(
            FakeModrinth::project(QStringLiteral("AAAA"), QStringLiteral("alpha"), QStringLiteral("Alpha")));
        bench.modrinth.addVersion(FakeModrinth::version(
            QStringLiteral("v1"), QStringLiteral("AAAA"), QStringLiteral("1.0"), {QStringLiteral("1.20.1")},
            {QStringLiteral("fabric")}, QStringLiteral("https://127.0.0.1:9/a.jar")));
        ModModel &model = bench.make();
        model.searchWithTerm(QStringLiteral("a"), 0);
        QVERIFY(bench.settle());
        QCOMPARE(model.rowCount(), 1);
        // The spy is set up before loadEntry() so that the signal cannot be missed.
        QSignalSpy updated(&model, &ResourceModel::versionListUpdated);
        model.loadEntry(model.index(0));
        QVERIFY(updated.wait(5000));
        // The record is read from the row again, which shows that the versions ended up in the
        // model's own record.
        QCOMPARE(bench.packAt(0)->versionsLoaded, true);
        QCOMPARE(bench.packAt(0)->versions.size(), 1);
        QCOMPARE(bench.packAt(0)->versions.first().fileId.toString(), QStringLiteral("v1"));
    }

    void loadsProjectInformationOfTheRow()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        bench.modrinth.addProject(
            FakeModrinth::project(QStringLiteral("AAAA"), QStringLiteral("alpha"), QStringLiteral("Alpha")));
        QJsonObject hit = bench.hit(QStringLiteral("AAAA"), QStringLiteral("Alpha"));
        // Without a body the hit is incomplete, so the record starts with extraDataLoaded false
        // and loadEntry() has something to fetch.
        hit.remove(QStringLiteral("body"));
        bench.modrinth.searchHits = QJsonArray{hit};
        ModModel &model = bench.make();
        model.searchWithTerm(QStringLiteral("a"), 0);
        QVERIFY(bench.settle());
        // Keeps the shared pointer from before the loading; the later comparison is by pointer, so
        // a record swapped for an equal copy would fail it.
        const auto pack = bench.packAt(0);
        QVERIFY(!pack->extraDataLoaded);
        QSignalSpy updated(&model, &ResourceModel::projectInfoUpdated);
        model.loadEntry(model.index(0));
        QVERIFY(updated.wait(5000));
        QCOMPARE(bench.packAt(0), pack); // completed in place: the page and the picks share it
        QVERIFY(pack->extraDataLoaded);
        QCOMPARE(pack->extraData.body, QStringLiteral("# Alpha"));
    }

    void versionFailureIsShownAndTriedAgainLater()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        bench.modrinth.addProject(
            FakeModrinth::project(QStringLiteral("AAAA"), QStringLiteral("alpha"), QStringLiteral("Alpha")));
        ModModel &model = bench.make();
        model.searchWithTerm(QStringLiteral("a"), 0);
        QVERIFY(bench.settle());
        // The same status that a search passes over in silence is reported here, because the user
        // asked for this one project's versions.
        bench.modrinth.api.fail(FakePlatformServer::Failure::NotFound,
                                QStringLiteral("/v2/project/AAAA/version"));
        model.loadEntry(model.index(0));
        QTRY_COMPARE(bench.errors.size(), 1);
        QVERIFY2(
            bench.errors.first().startsWith(QLatin1String("A network error occurred. Could not load project "
                                                          "versions: ")),
            qPrintable(bench.errors.first()));
        // A failure must leave the flag unset, or the row would pass for a project that has no
        // versions.
        QVERIFY(!bench.packAt(0)->versionsLoaded);
        bench.modrinth.api.fail(FakePlatformServer::Failure::None,
                                QStringLiteral("/v2/project/AAAA/version"));
        QSignalSpy updated(&model, &ResourceModel::versionListUpdated);
        // The same row is asked again without a new search in between, so the earlier failure must
        // not block a second try.
        model.loadEntry(model.index(0));
        QVERIFY(updated.wait(5000));
        QVERIFY(bench.packAt(0)->versionsLoaded);
    }

    // Installed is what the folder's metadata records name: the same project on the same platform.
    void installedMarksFollowTheFolder()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        ModPlatform::IndexedPack installed;
        installed.projectId = QStringLiteral("AAAA");
        installed.slug = QStringLiteral("alpha");
        installed.name = QStringLiteral("Alpha");
        ModPlatform::IndexedVersion file;
        file.fileId = QStringLiteral("v1");
        file.fileName = QStringLiteral("alpha.jar");
        QVERIFY(bench.env.writeFile(QStringLiteral("mods/alpha.jar"), "jar"));
        QVERIFY(Packwiz::V1::storeMetadata(bench.folder->indexDir(),
                                           Packwiz::V1::buildMetadata(installed, file)));
        // The folder is read before the search, so the record for AAAA is known when the rows
        // appear. The spy comes before update() so that the signal is not missed.
        QSignalSpy loaded(bench.folder.get(), &ResourceFolderModel::updateFinished);
        bench.folder->update();
        QVERIFY(loaded.wait(5000));
        bench.modrinth.searchHits =
            QJsonArray{bench.hit(QStringLiteral("AAAA")), bench.hit(QStringLiteral("BBBB"))};
        ModModel &model = bench.make();
        model.searchWithTerm(QStringLiteral("a"), 0);
        QVERIFY(bench.settle());

        QCOMPARE(model.data(model.index(0), ResourceModel::InstalledRole).toBool(), true);
        QCOMPARE(model.data(model.index(1), ResourceModel::InstalledRole).toBool(), false);
        QCOMPARE(model.installedVersionOf(bench.packAt(0)).toString(), QStringLiteral("v1"));
        // A project that is not installed gives an invalid value, not an empty id.
        QVERIFY(!model.installedVersionOf(bench.packAt(1)).isValid());
        // A copy, because the row shares its record and changing that would change the row. Just
        // the platform differs, so the id alone would wrongly match.
        auto elsewhere = std::make_shared<ModPlatform::IndexedPack>(*bench.packAt(0));
        elsewhere->provider = ModPlatform::ResourceProvider::FLAME;
        QVERIFY(!model.isInstalled(elsewhere));

        auto filter = std::make_shared<ModFilterWidget::Filter>();
        filter->hideInstalled = true;
        model.setFilter(filter);
        // Runs the same term again under the new filter. AAAA is dropped, so BBBB moves from row 1
        // to row 0.
        model.refresh();
        QVERIFY(bench.settle());
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(bench.packAt(0)->projectId.toString(), QStringLiteral("BBBB"));
    }

    // The view moved on: the answer for the project that left the row changes nothing.
    void rowReplacedBeforeItsVersionsArrive()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        bench.modrinth.addProject(
            FakeModrinth::project(QStringLiteral("AAAA"), QStringLiteral("alpha"), QStringLiteral("Alpha")));
        ModModel &model = bench.make();
        model.searchWithTerm(QStringLiteral("a"), 0);
        QVERIFY(bench.settle());
        // The answer is delayed, not lost: it does arrive, but after the row has been given
        // another record.
        bench.modrinth.api.failOnce(FakePlatformServer::Failure::Delay,
                                    QStringLiteral("/v2/project/AAAA/version"));
        QSignalSpy updated(&model, &ResourceModel::versionListUpdated);
        model.loadEntry(model.index(0));

        auto other = std::make_shared<ModPlatform::IndexedPack>();
        other->projectId = QStringLiteral("BBBB");
        other->name = QStringLiteral("Beta");
        // Swaps the record in place, without a search, so row 0 is still valid but stands for
        // another project.
        QVERIFY(model.setData(model.index(0), QVariant::fromValue(other), ResourceModel::PackRole));
        QTRY_COMPARE(bench.modrinth.api.requests(QStringLiteral("/v2/project/AAAA/version")).size(), 1);
        // Waits out the server's delay plus a margin; a shorter wait would compare before the old
        // answer had come.
        QTest::qWait(bench.modrinth.api.delayMs + 200);
        QCOMPARE(updated.size(), 0);
        QCOMPARE(bench.packAt(0), other);
        // The versions of AAAA must not be written into the record that now sits in its row.
        QVERIFY(!other->versionsLoaded);
    }

    void failedLogoIsNeverAskedAgain()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        QJsonObject good = bench.hit(QStringLiteral("good"));
        good.insert(
            QStringLiteral("icon_url"),
            bench.modrinth.addFile(QStringLiteral("/icons/good.png"), ImageChecks::filledPng(8, 8, Qt::red)));
        QJsonObject bad = bench.hit(QStringLiteral("bad"));
        // No file is added under this path, so the server has nothing to send for it.
        bad.insert(QStringLiteral("icon_url"),
                   bench.modrinth.files.base(QStringLiteral("/icons/missing.png")));
        bench.modrinth.searchHits = QJsonArray{good, bad};
        // The pixmap cache is shared by the whole application; an entry left by an earlier test
        // could stand in for a download and spoil the request counts.
        QPixmapCache::clear();
        ModModel &model = bench.make();
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.searchWithTerm(QStringLiteral("logos"), 0);
        QVERIFY(bench.settle());
        QCOMPARE(model.rowCount(), 2);

        // Asking for the decoration is what starts the download. The first results are thrown
        // away, since the logo is announced later through dataChanged.
        model.data(model.index(0), Qt::DecorationRole);
        model.data(model.index(1), Qt::DecorationRole);
        QTRY_VERIFY(!changed.isEmpty());
        // Argument 2 of dataChanged is the list of roles; just the decoration is named, so views
        // need not read the row's other data again.
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{Qt::DecorationRole});
        const QIcon logo = model.data(model.index(0), Qt::DecorationRole).value<QIcon>();
        // Samples a pixel in the middle of the 8 by 8 image, away from any edge effects of
        // scaling.
        QCOMPARE(logo.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::red));

        QTRY_VERIFY(!bench.modrinth.files.requests(QStringLiteral("/icons/missing.png")).isEmpty());
        // The job may try a failed download more than once, so the count is taken after it has had
        // time to give up. What matters is that it no longer grows.
        QTest::qWait(300);
        const qsizetype asked = bench.modrinth.files.requests(QStringLiteral("/icons/missing.png")).size();
        for (int i = 0; i < 3; ++i)
            model.data(model.index(1), Qt::DecorationRole);
        QTest::qWait(200);
        QCOMPARE(bench.modrinth.files.requests(QStringLiteral("/icons/missing.png")).size(), asked);
        const QIcon standIn = model.data(model.index(1), Qt::DecorationRole).value<QIcon>();
        // The row without a logo must not show the picture of its neighbour.
        QVERIFY(standIn.pixmap(8, 8).toImage().pixelColor(4, 4) != QColor(Qt::red));
        // One download serves repeated reads of the same row.
        QCOMPARE(bench.modrinth.files.requests(QStringLiteral("/icons/good.png")).size(), 1);
    }

    void toolTipCutsLongDescriptions_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("toolTip"); // the text shown
        const QString hundred = QString(QLatin1Char('a')).repeated(100);
        // The limit itself is included: 100 characters are shown without a cut.
        QTest::newRow("100 characters whole") << hundred << hundred;
        // The text is 20 * 5 + 1 = 101 characters long. Nineteen words take 94, and the three dots
        // make it 97, within the limit; a twentieth word would give 99 + 3 = 102.
        QTest::newRow("101 characters cut at the last space")
            << QStringLiteral("word ").repeated(20) + QLatin1Char('x')
            << QStringLiteral("word ").repeated(18) + QStringLiteral("word...");
        // A description is text: markup in it is shown, never followed to a local file.
        const QString image = QStringLiteral("<img src=\"file:///nonexistent/dev/zero\">");
        QTest::newRow("markup shows as text") << image << image;
    }

    void toolTipCutsLongDescriptions()
    {
        QFETCH(QString, description);
        QFETCH(QString, toolTip);
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        QJsonObject project = bench.hit(QStringLiteral("t"));
        project.insert(QStringLiteral("description"), description);
        bench.modrinth.searchHits = QJsonArray{project};
        ModModel &model = bench.make();
        model.searchWithTerm(QStringLiteral("t"), 0);
        QVERIFY(bench.settle());
        const QString shown = model.data(model.index(0), Qt::ToolTipRole).toString();
        // Compares the text as a reader would see it, because the raw tool tip may carry markup or
        // escapes. The image check below looks at the raw string instead.
        QCOMPARE(ToolTipText::shown(shown), toolTip);
        QVERIFY(!ToolTipText::hasImage(shown));
        // There is one row, so index(5) gives an invalid index whose row is -1; that is the number
        // in the text, not 5.
        QCOMPARE(model.data(model.index(5), Qt::DisplayRole).toString(), QStringLiteral("INVALID INDEX -1"));
    }

    // Picks are told apart by platform and project id: a namesake is another project, and a
    // picked project found again shows the picked record.
    void picksAreKeyedByProject()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        // Equal titles with different ids: anything that matched by name would mix up the two
        // rows.
        bench.modrinth.searchHits = QJsonArray{bench.hit(QStringLiteral("AAAA"), QStringLiteral("Same")),
                                               bench.hit(QStringLiteral("BBBB"), QStringLiteral("Same"))};
        ModModel &model = bench.make();
        model.searchWithTerm(QStringLiteral("same"), 0);
        QVERIFY(bench.settle());
        QCOMPARE(model.rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            const auto pack = bench.packAt(row);
            ModPlatform::IndexedVersion version;
            version.fileId = pack->projectId.toString() + QStringLiteral("-v");
            // The row shares this record, so filling it in here makes the versions count as loaded
            // without a request. The version ids become "AAAA-v" and "BBBB-v".
            pack->versions = {version};
            pack->versionsLoaded = true;
            model.addPack(pack, pack->versions.first(), bench.folder.get());
        }
        QCOMPARE(model.data(model.index(0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.selectedPacks().size(), 2);

        // Takes out one of the two namesakes; the other must keep its pick and its check mark.
        model.removePack(ModPlatform::ResourceProvider::MODRINTH, QStringLiteral("BBBB"));
        QCOMPARE(model.selectedPacks().size(), 1);
        QCOMPARE(model.selectedPacks().first()->getPack()->projectId.toString(), QStringLiteral("AAAA"));
        QCOMPARE(model.data(model.index(0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.data(model.index(1), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Another platform's project of the same id is not this one.
        model.removePack(ModPlatform::ResourceProvider::FLAME, QStringLiteral("AAAA"));
        QCOMPARE(model.selectedPacks().size(), 1);

        // Kept to compare by pointer after the refresh.
        const auto picked = bench.packAt(0);
        model.refresh();
        QVERIFY(bench.settle());
        QCOMPARE(model.rowCount(), 2);
        // The refresh brings new results from the server, yet the row holds the very record that
        // was picked, with its loaded versions. A fresh record would leave the row and the pick to
        // drift apart. BBBB was removed, so it comes back unchecked.
        QCOMPARE(bench.packAt(0), picked);
        QCOMPARE(model.data(model.index(0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.data(model.index(1), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }
};

// The macro supplies main() with an application object, which the event loop and the pixmaps need.
// The moc output is included after it because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(ResourceModelTest)
#include "ResourceModelTest.moc"
