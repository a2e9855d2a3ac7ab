/*
 * Starts ModrinthAPI tasks against fake services and checks the requests those services logged:
 * path, query items in order, JSON body and headers. A fixture connects a network manager, a token
 * and the fakes, and its run() starts a job and waits for its end, so the log can be read straight
 * afterwards. Ids that do not fit into a path must fail without any request being sent. The last
 * tests call the category and link readers directly, with no network at all.
 */
#include "modplatform/modrinth/ModrinthAPI.h"

#include "modplatform/flame/FlameAPI.h"
#include "net/ApiHeaderProxy.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestServices.h"
#include "tests/modplatform/fakes/PlatformFakes.h"
#include "tests/modplatform/fakes/ResultRecorder.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>
#include <QUrlQuery>

using namespace ModPlatform;

// Test data columns store values by meta type, so these argument structs must be declared before
// addColumn and QFETCH use them.
Q_DECLARE_METATYPE(ResourceAPI::SearchArgs)
Q_DECLARE_METATYPE(ResourceAPI::VersionSearchArgs)
Q_DECLARE_METATYPE(ResourceAPI::DependencySearchArgs)

namespace {

// The query of a logged request as decoded "name=value" items, in the order sent.
QStringList queryItems(const TestHttpRequest &request)
{
    QStringList items;
    // The logged target has only a path and a query; the placeholder host makes it a full URL that
    // can be parsed.
    const QUrlQuery query(QUrl(QStringLiteral("http://x") + request.target));
    // Items are split before they are decoded, so an encoded & inside a value stays part of it.
    // That lets rows state values in plain text.
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
        items << name + QLatin1Char('=') + value;
    return items;
}

// Members are destroyed in reverse order, so the network manager, declared first, outlives the
// services that point to it and the API that uses them.
struct ModrinthFixture {
    QNetworkAccessManager network;
    TestServices services;
    PlatformFakes fakes;
    ModrinthAPI api;

    // The manager and the token are set before the fakes are installed, so install() receives
    // services that already hold both.
    ModrinthFixture()
    {
        services.networkManager = &network;
        services.modrinthToken = QStringLiteral("mrp_secret");
        fakes.install(services);
    }

    // The recorder is attached before the start, so a job that ends at once is still noticed. The
    // wait keeps the event loop running, which the network replies need.
    void run(const Task::Ptr &job)
    {
        TaskEndRecorder recorder(job.get());
        job->start();
        QTRY_VERIFY(recorder.ended());
    }
};

} // namespace

// Each test that sends requests builds its own fixture, so the counts and positions it checks in
// the log cover its own requests only.
class ModrinthAPITest : public QObject {
    Q_OBJECT

private slots:
    // In the facets, groups in the outer array must all match, while within a group one match is
    // enough. The project type is expected as the last group in each row.
    void sendsSearches_data()
    {
        QTest::addColumn<ResourceAPI::SearchArgs>("args");
        QTest::addColumn<QStringList>("query");
        // Only the offset is set, so this row also pins the defaults: a limit of 25 and mods as
        // the type.
        ResourceAPI::SearchArgs mods;
        mods.offset = 50;
        QTest::newRow("mods at offset 50")
            << mods << QStringList{"offset=50", "limit=25", R"(facets=[["project_type:mod"]])"};
        // Supporting both sides is asked for as two environments in one group, so a project with
        // either of them matches.
        ResourceAPI::SearchArgs both;
        both.side = SideSupport::Both;
        QTest::newRow("both sides")
            << both
            << QStringList{
                   "offset=0", "limit=25",
                   R"(facets=[["environment:client_and_server","environment:client_or_server_prefers_both"],["project_type:mod"]])"};
        // Cauldron adds no category to the query; the group holds Fabric alone.
        ResourceAPI::SearchArgs cauldron;
        cauldron.loaders = ModLoaderTypes(Fabric | Cauldron);
        QTest::newRow("fabric and cauldron")
            << cauldron
            << QStringList{"offset=0", "limit=25", R"(facets=[["categories:fabric"],["project_type:mod"]])"};
        ResourceAPI::SearchArgs text;
        // The &, = and # would break up the query if sent as they are. Getting the text back as
        // one item shows that they were encoded.
        text.search = QStringLiteral("a&b=c #1");
        // The sort order's name is what is sent, as index; its number does not appear in the
        // query.
        text.sorting = ResourceAPI::SortOrder{2, QStringLiteral("downloads"), {}};
        // Versions are sent in the service's spelling: "1.20 Pre-Release 2" becomes "1.20-pre2".
        // Both share one group, so either may match.
        text.versions = QList<Version>{Version("1.20.1"), Version("1.20 Pre-Release 2")};
        QTest::newRow("text, sort order, versions")
            << text
            << QStringList{"offset=0", "limit=25", "query=a&b=c #1", "index=downloads",
                           R"(facets=[["versions:1.20.1","versions:1.20-pre2"],["project_type:mod"]])"};
        // Each category has a group of its own, so a project must have both. Each excluded
        // disclosure also gets its own group, because in a shared one lacking either would be
        // enough. The shader pack type is spelled "shader".
        ResourceAPI::SearchArgs filters;
        filters.type = ResourceType::ShaderPack;
        filters.categoryIds = QStringList{"adventure", "magic"};
        filters.excludedDisclosures = {DisclosureType::AiContent, DisclosureType::Archived};
        filters.openSource = true;
        QTest::newRow("categories, disclosures, open source")
            << filters
            << QStringList{
                   "offset=0", "limit=25",
                   R"(facets=[["categories:adventure"],["categories:magic"],["disclosure_types!=ai_content"],)"
                   R"(["disclosure_types!=archived"],["open_source:true"],["project_type:shader"]])"};
    }
    void sendsSearches()
    {
        QFETCH(ResourceAPI::SearchArgs, args);
        QFETCH(QStringList, query);
        ModrinthFixture fixture;
        ResultRecorder<QList<IndexedPack::Ptr>> recorder;
        // The handlers record the outcome, and the job comes back unstarted, so run() can attach
        // its recorder first.
        const NetJob::Ptr job = fixture.api.searchTask(args, recorder.handlers());
        QVERIFY(job);
        fixture.run(job);
        QCOMPARE(recorder.succeeded, 1);
        const auto requests = fixture.fakes.modrinth.api.requests(QStringLiteral("/v2/search"));
        // One search must cost one request, so a repeated or additional one fails here.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(queryItems(requests.first()), query);
    }

    void asksForVersions_data()
    {
        QTest::addColumn<ResourceAPI::VersionSearchArgs>("args");
        QTest::addColumn<QStringList>("query");
        auto pack = std::make_shared<IndexedPack>();
        pack->projectId = QStringLiteral("AANobbMI");
        // With no game versions given, the query has no game_versions item at all.
        ResourceAPI::VersionSearchArgs loaders{pack, std::nullopt, ModLoaderTypes(Fabric | Quilt)};
        QTest::newRow("fabric and quilt, no changelog")
            << loaders << QStringList{R"(loaders=["fabric","quilt"])", "include_changelog=false"};
        // A loader set that is given but empty differs from one left out: it is still sent, as a
        // list holding one empty string.
        ResourceAPI::VersionSearchArgs everything{pack, QList<Version>{Version("1.20.1")}, ModLoaderTypes(),
                                                  ResourceType::Mod, true};
        QTest::newRow("game version, empty loader set, changelog")
            << everything
            << QStringList{R"(game_versions=["1.20.1"])", R"(loaders=[""])", "include_changelog=true"};
    }
    void asksForVersions()
    {
        QFETCH(ResourceAPI::VersionSearchArgs, args);
        QFETCH(QStringList, query);
        ModrinthFixture fixture;
        // The fake must know the project before its versions are asked for, as this test expects a
        // success.
        fixture.fakes.modrinth.addProject(FakeModrinth::project("AANobbMI", "sodium", "Sodium"));
        ResultRecorder<QList<IndexedVersion>> recorder;
        fixture.run(fixture.api.getProjectVersions(args, recorder.handlers()));
        QCOMPARE(recorder.succeeded, 1);
        const auto requests =
            fixture.fakes.modrinth.api.requests(QStringLiteral("/v2/project/AANobbMI/version"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(queryItems(requests.first()), query);
    }

    void asksForDependencies_data()
    {
        QTest::addColumn<ResourceAPI::DependencySearchArgs>("args");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("query");
        // A dependency that names its version is fetched by that version id. The game version and
        // the loader are then left out, so the query is empty.
        QTest::newRow("fixed version")
            << ResourceAPI::DependencySearchArgs{{QStringLiteral("P7dR8mSH"), DependencyKind::REQUIRED,
                                                  QStringLiteral("v42")},
                                                 Version("1.20.1"),
                                                 ModLoaderTypes(Fabric)}
            << "/v2/version/v42" << QStringList();
        // Without a version id the project's version list is asked for, filtered. Flags keep no
        // order, so NeoForge comes before Fabric although the row writes Fabric first.
        QTest::newRow("any version")
            << ResourceAPI::DependencySearchArgs{{QStringLiteral("P7dR8mSH"), DependencyKind::REQUIRED, {}},
                                                 Version("1.20 Pre-Release 1"),
                                                 ModLoaderTypes(Fabric | NeoForge),
                                                 true}
            << "/v2/project/P7dR8mSH/version"
            << QStringList{R"(game_versions=["1.20-pre1"])", R"(loaders=["neoforge","fabric"])",
                           "include_changelog=true"};
    }
    void asksForDependencies()
    {
        QFETCH(ResourceAPI::DependencySearchArgs, args);
        QFETCH(QString, path);
        QFETCH(QStringList, query);
        ModrinthFixture fixture;
        ResultRecorder<IndexedVersion> recorder;
        fixture.run(fixture.api.getDependencyVersions(args, recorder.handlers()));
        // The handlers must be called once, whichever way the request ends. The fake is given no
        // project here, and the request itself is what counts.
        QCOMPARE(recorder.calls(), 1);
        const auto requests = fixture.fakes.modrinth.api.requests(path);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(queryItems(requests.first()), query);
    }

    // Ids become part of the request path, where a slash, a dot step or a question mark would lead
    // to another address. An empty id would leave a gap in it.
    void refusesIdsThatAreNotPlain_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("path step") << "../user";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("query") << "x?y=1";
        QTest::newRow("empty") << "";
        QTest::newRow("dot dot") << "..";
    }
    void refusesIdsThatAreNotPlain()
    {
        QFETCH(QString, id);
        ModrinthFixture fixture;
        auto pack = std::make_shared<IndexedPack>();
        pack->projectId = id;
        ResultRecorder<QList<IndexedVersion>> versions;
        // No job is returned, and the failure handler has already run by the next line, without a
        // turn of the event loop.
        QVERIFY(!fixture.api.getProjectVersions({pack}, versions.handlers()));
        QCOMPARE(versions.failed, 1);
        // The bad id is used both as project and as version, so neither form of the dependency
        // request may go out.
        ResultRecorder<IndexedVersion> dependency;
        QVERIFY(!fixture.api.getDependencyVersions(
            {{id, DependencyKind::REQUIRED, id}, Version("1.20.1"), Fabric}, dependency.handlers()));
        QCOMPARE(dependency.failed, 1);
        // Unlike the two calls above, this one still returns a job. The refusal shows only after
        // the start, as a job that ends as failed.
        const auto info = fixture.api.projectInfoTask(id);
        QVERIFY(!info.pack);
        TaskEndRecorder ends(info.job.get());
        info.job->start();
        QTRY_VERIFY(ends.ended());
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("failed"));
        // A single bad id among good ones stops the whole request, which the empty log below
        // confirms.
        fixture.run(fixture.api.projectsTask({QStringLiteral("AANobbMI"), id}).job);
        QVERIFY(fixture.fakes.modrinth.api.requests().isEmpty());
    }

    // Each run waits for its job to end, so the log holds the three requests in the order they
    // were made and can be read by position.
    void sendsHashQueries()
    {
        ModrinthFixture fixture;
        fixture.run(fixture.api.currentVersionsTask({"h1", "h2"}, QStringLiteral("sha1")).job);
        // Cauldron and the Unknown version type have no counterpart in the body. They are dropped,
        // leaving "quilt" and "release".
        fixture.run(fixture.api
                        .latestVersionsTask({"h1"}, QStringLiteral("sha512"),
                                            QList<Version>{Version("1.20.1")},
                                            ModLoaderTypes(Quilt | Cauldron),
                                            QList<IndexedVersionType>{IndexedVersionType::Release,
                                                                      IndexedVersionType::Unknown})
                        .job);
        // Every argument here is empty, absent or dropped, and an empty field is left out of the
        // body altogether. The result is {}, with no empty lists in it.
        fixture.run(fixture.api
                        .latestVersionsTask({}, {}, std::nullopt, std::nullopt,
                                            QList<IndexedVersionType>{IndexedVersionType::Unknown})
                        .job);
        const auto requests = fixture.fakes.modrinth.api.requests();
        QCOMPARE(fixture.fakes.modrinth.api.requestLines(),
                 QStringList({"POST /v2/version_files", "POST /v2/version_files/update",
                              "POST /v2/version_files/update"}));
        // Bodies are compared as parsed objects, so the order of members and the spacing do not
        // matter.
        QCOMPARE(QJsonDocument::fromJson(requests.at(0).body).object(),
                 QJsonObject({{"hashes", QJsonArray{"h1", "h2"}}, {"algorithm", "sha1"}}));
        QCOMPARE(QJsonDocument::fromJson(requests.at(1).body).object(),
                 QJsonObject({{"hashes", QJsonArray{"h1"}},
                              {"algorithm", "sha512"},
                              {"loaders", QJsonArray{"quilt"}},
                              {"game_versions", QJsonArray{"1.20.1"}},
                              {"version_types", QJsonArray{"release"}}}));
        QCOMPARE(QJsonDocument::fromJson(requests.at(2).body).object(), QJsonObject());
    }

    // Contacts three services in one fixture: the Modrinth API, its file host and the CurseForge
    // API. Each may receive its own credentials and none of the others'.
    void sendsCredentialsOnlyToTheirService()
    {
        ModrinthFixture fixture;
        const QString file = fixture.fakes.modrinth.addFile(QStringLiteral("/data/x/mod.jar"), "jar");
        fixture.run(fixture.api.projectsTask({QStringLiteral("AANobbMI")}).job);
        auto [download, bytes] = Net::Request::makeByteArrayDownload(QUrl(file));
        // The last field of the download data is empty, and the header checked below has only the
        // other three members.
        download->attachHeaderProxy(
            std::make_unique<Net::ApiHeaderProxy>(Net::DownloadMeta{"update", "1.20.1", "fabric", {}}));
        fixture.run(download);
        fixture.fakes.curseForge.addMod(
            FakeCurseForge::mod(238222, QStringLiteral("jei"), QStringLiteral("JEI")));
        const FlameAPI flame;
        const auto info = flame.projectInfoTask(QStringLiteral("238222"));
        fixture.run(info.job);
        QVERIFY(info.pack);
        QCOMPARE(info.pack->name, QStringLiteral("JEI"));

        const TestHttpRequest api = fixture.fakes.modrinth.api.requests().first();
        // The token is sent as it is, with no scheme word such as Bearer before it.
        QCOMPARE(api.header("Authorization"), QByteArray("mrp_secret"));
        QVERIFY(!api.hasHeader("x-api-key"));
        QCOMPARE(queryItems(api), QStringList{R"(ids=["AANobbMI"])"});
        // The file host gets the reason for the download but not the token, although both requests
        // go through the same network manager.
        const TestHttpRequest host = fixture.fakes.modrinth.files.requests().first();
        QVERIFY(!host.hasHeader("Authorization"));
        QCOMPARE(QJsonDocument::fromJson(host.header("modrinth-download-meta")).object(),
                 QJsonObject({{"reason", "update"}, {"game_version", "1.20.1"}, {"loader", "fabric"}}));
        const TestHttpRequest curseForge = fixture.fakes.curseForge.api.requests().first();
        // The expected key is the one the fake itself holds, so the test does not repeat its
        // value.
        QCOMPARE(curseForge.header("x-api-key"), fixture.fakes.curseForge.apiKey);
        QVERIFY(!curseForge.hasHeader("Authorization"));
    }

    void readsCategories_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("names");
        // Only entries of the asked project type are kept, in the order of the reply.
        QTest::newRow("mods only") << QByteArray(R"([{"name":"magic","project_type":"mod"},
            {"name":"realistic","project_type":"resourcepack"},{"name":"storage","project_type":"mod"}])")
                                   << QStringList{"magic", "storage"};
        // Reading stops at the first element that is not an object: "magic" before it is kept,
        // "storage" after it is not read.
        QTest::newRow("second element not an object")
            << QByteArray(
                   R"([{"name":"magic","project_type":"mod"},3,{"name":"storage","project_type":"mod"}])")
            << QStringList{"magic"};
        // A reply that is not JSON gives an empty list, as does the object in the next row,
        // because an array is expected at the top level.
        QTest::newRow("not json") << QByteArray("<html>") << QStringList();
        QTest::newRow("object") << QByteArray(R"({"name":"magic"})") << QStringList();
    }
    void readsCategories()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, names);
        QStringList read;
        for (const Category &category : ModrinthAPI::readCategories(reply, QStringLiteral("mod"))) {
            // Categories have no separate id in the reply, so the name serves as both.
            QCOMPARE(category.id, category.name);
            read << category.name;
        }
        QCOMPARE(read, names);
    }

    // An empty id means the link does not point to a modpack.
    void readsModpackLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("id");
        QTest::newRow("plain") << "modrinth://modpack/1KVo5zza"
                               << "1KVo5zza";
        // Scheme and host are matched without regard to case and the closing slash is ignored, but
        // the id keeps its upper and lower case.
        QTest::newRow("upper case, trailing slash") << "MODRINTH://ModPack/1KVo5zza/"
                                                    << "1KVo5zza";
        // Exactly one path part is allowed. A second one makes the link invalid and is not quietly
        // dropped.
        QTest::newRow("two parts") << "modrinth://modpack/1KVo5zza/v2"
                                   << "";
        QTest::newRow("other host") << "modrinth://mod/1KVo5zza"
                                    << "";
        QTest::newRow("other scheme") << "https://modpack/1KVo5zza"
                                      << "";
    }
    void readsModpackLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, id);
        QCOMPARE(ModrinthAPI::modpackIdFromUrl(QUrl(link)), id);
    }
};

QTEST_GUILESS_MAIN(ModrinthAPITest)
#include "ModrinthAPITest.moc"
