/*
 * Tests the CurseForge client from both sides: the URLs and request bodies it builds, and what it
 * makes of the replies. Tests that need traffic run its jobs against a local HTTP server or
 * against the fake held by Fixture; the others call the URL builders, the readers and the version
 * choice directly and send nothing. Where a job runs, the services are given a network manager
 * first and a TaskEndRecorder is attached before the start, so the whole list of endings can be
 * compared. Tests with several cases take their rows from the slot of the same name ending in
 * _data.
 */
#include "modplatform/flame/FlameAPI.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"
#include "tests/modplatform/fakes/FakeCurseForge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>
#include <QThread>

using ModPlatform::IndexedVersion;
using ModPlatform::IndexedVersionType;

namespace {

// Used only where a URL is built or bytes are parsed; no test starts a request with it, so nothing
// has to listen there.
const QString base = QStringLiteral("https://api.example/v1");

// A candidate for getLatestVersion with just the fields the rows vary. Left at their defaults, the
// last two make it a release that names no loader.
IndexedVersion dated(int fileId, const QString &date, ModPlatform::ModLoaderTypes loaders = {},
                     IndexedVersionType type = IndexedVersionType::Release)
{
    IndexedVersion version;
    version.fileId = fileId;
    version.date = date;
    version.loaders = loaders;
    version.releaseType = type;
    return version;
}

// The API against the fake, with the key the fake wants.
struct Fixture {
    // Declared before services, which keeps a pointer to it: members are destroyed in reverse
    // order, so the manager outlives its user.
    QNetworkAccessManager network;
    TestServices services;
    FakeCurseForge curseForge;
    // Has to stay below curseForge, because its initializer calls apiBase() on that member and
    // members are initialized in declaration order.
    FlameAPI api{curseForge.apiBase()};

    Fixture()
    {
        services.networkManager = &network;
        services.capabilityFlags = AppServices::SupportsFlame;
        // Taken from the fake itself, so the key sent and the key expected cannot drift apart.
        services.flameKey = QString::fromLatin1(curseForge.apiKey);
        curseForge.install(services.platforms);
    }

    // Runs the job to its end; its one ending signal.
    static QStringList run(const NetJob::Ptr &job)
    {
        // Attached before start(), so an ending signalled at once is still recorded.
        TaskEndRecorder recorder(job.get());
        job->start();
        // The wait processes events for at most 5000 ms. A job that never ends gives the list
        // "timeout", which differs from the expected ending, so the caller's comparison fails with
        // a readable value instead of hanging.
        if (!QTest::qWaitFor([&] { return recorder.ended(); }, 5000))
            return {QStringLiteral("timeout")};
        return recorder.events;
    }
};

} // namespace

class FlameAPITest : public QObject {
    Q_OBJECT

private slots:
    // Both bad bodies come with a successful status, so those rows fail only if the job itself
    // rejects what it reads; the 404 row covers a failure of the request.
    void projectInfo_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("project")
            << TestHttpReply::ok("{\"data\":{\"id\":238222,\"name\":\"Just Enough Items\",\"slug\":\"jei\"}}")
            << true;
        QTest::newRow("not json") << TestHttpReply::ok("<html>") << false;
        QTest::newRow("no data") << TestHttpReply::ok("{\"error\":\"x\"}") << false;
        QTest::newRow("missing project") << TestHttpReply::withStatus(404) << false;
    }

    void projectInfo()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(bool, succeeds);
        QNetworkAccessManager network;
        TestServices services;
        services.networkManager = &network;
        TestHttpServer server;
        QVERIFY2(server.isListening(), qPrintable(server.errorString()));
        // The client is given the server's address ending in /v1 and has to append /mods/238222 to
        // reach this route.
        server.on(QStringLiteral("/v1/mods/238222"), reply);

        const FlameAPI api(server.url(QStringLiteral("/v1")).toString());
        const auto request = api.projectInfoTask(QStringLiteral("238222"));
        TaskEndRecorder recorder(request.job.get());
        request.job->start();
        QTRY_VERIFY(recorder.ended());
        // Comparing the whole list, not just its last entry, also catches a job that signals a
        // second ending.
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(succeeds ? "succeeded" : "failed"));
        // After a failure the pack holds nothing this test makes a promise about, so its fields
        // are compared only on success.
        if (!succeeds)
            return;
        // Compared as a number, so the check does not depend on whether the id is stored as a
        // number or as text; other tests here assign it both ways.
        QCOMPARE(request.pack->projectId.toLongLong(), 238222);
        QCOMPARE(request.pack->provider, ModPlatform::ResourceProvider::FLAME);
        QCOMPARE(request.pack->name, QStringLiteral("Just Enough Items"));
        QCOMPARE(request.pack->slug, QStringLiteral("jei"));
    }

    // The description (an HTML page inside JSON, of any size) is read on a worker, and is on
    // the pack when the job succeeds.
    void descriptionIsReadOnAWorker()
    {
        QNetworkAccessManager network;
        TestServices services;
        services.networkManager = &network;
        TestHttpServer server;
        QVERIFY2(server.isListening(), qPrintable(server.errorString()));
        server.on(QStringLiteral("/v1/mods/238222"),
                  TestHttpReply::ok("{\"data\":{\"id\":238222,\"name\":\"Just Enough Items\",\"slug\":\"jei\"}}"));
        server.on(QStringLiteral("/v1/mods/238222/description"), TestHttpReply::ok("{\"data\":\"<p>Items</p>\"}"));

        const FlameAPI api(server.url(QStringLiteral("/v1")).toString());
        auto pack = std::make_shared<ModPlatform::IndexedPack>();
        pack->projectId = QStringLiteral("238222");
        auto extra = api.getProjectExtra(pack);
        QVERIFY(extra);
        QThread *readingThread = nullptr;
        // Wraps the parser to note the thread it runs on. The capture copies the original parser
        // before the assignment replaces it; calling extra->parser from inside the wrapper would
        // make it call itself without end. This has to be done before makeExtraRequest is given
        // *extra.
        extra->parser = [read = extra->parser, &readingThread](const QByteArray &bytes) {
            readingThread = QThread::currentThread();
            return read(bytes);
        };
        const Net::Request::Ptr request = ResourceAPI::makeExtraRequest(*extra, pack);
        QVERIFY(request);
        auto job = makeShared<NetJob>(QStringLiteral("description"), &network);
        job->addRequest(request);
        bool filledWhenSucceeded = false;
        // The pack is looked at inside the succeeded signal. A check made only after the run would
        // also pass if the description arrived a little later than the signal, and listeners that
        // read the pack in their slot would find it unfilled.
        QObject::connect(job.get(), &Task::succeeded, job.get(),
                         [&] { filledWhenSucceeded = pack->extraData.body == QStringLiteral("<p>Items</p>"); });
        QCOMPARE(Fixture::run(job), TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
        QVERIFY(filledWhenSucceeded);
        QVERIFY(pack->extraDataLoaded);
        // A null pointer means the wrapped parser was never called. The pointer is only compared,
        // never dereferenced, so it does not matter whether the worker thread still exists.
        QVERIFY(readingThread && readingThread != QThread::currentThread());
    }

    void fileInfo_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("file") << TestHttpReply::ok("{\"data\":{\"id\":456}}") << true;
        QTest::newRow("missing file") << TestHttpReply::withStatus(404) << false;
    }

    void fileInfo()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(bool, succeeds);
        QNetworkAccessManager network;
        TestServices services;
        services.networkManager = &network;
        TestHttpServer server;
        QVERIFY2(server.isListening(), qPrintable(server.errorString()));
        server.on(QStringLiteral("/v1/mods/238222/files/456"), reply);

        const FlameAPI api(server.url(QStringLiteral("/v1")).toString());
        const auto lookup = api.fileInfoTask(QStringLiteral("238222"), QStringLiteral("456"));
        TaskEndRecorder recorder(lookup.job.get());
        lookup.job->start();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(succeeds ? "succeeded" : "failed"));
        // Holds for the 404 row too: a missing file is asked for once and not retried.
        QCOMPARE(server.hits(QStringLiteral("/v1/mods/238222/files/456")), 1);
        // The job hands over the reply's bytes unparsed, so they are compared as bytes, down to
        // the spacing.
        if (succeeds)
            QCOMPARE(*lookup.response, QByteArray("{\"data\":{\"id\":456}}"));
    }

    // Each query column holds what follows the part common to all rows,
    // "/mods/search?gameId=432&". Parameters are compared as one string, so their order counts as
    // well.
    void searchUrl_data()
    {
        using namespace ModPlatform;
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("search"); // null: absent
        QTest::addColumn<int>("loaders");     // -1: absent
        QTest::addColumn<QString>("query");
        const QString tail = QStringLiteral("pageSize=25");
        QTest::newRow("mods") << int(ResourceType::Mod) << QVariant() << -1
                              << "classId=6&index=0&pageSize=25&sortOrder=desc";
        // A type without a class still sends the parameter, as classId=0, rather than leaving it
        // out.
        QTest::newRow("texture packs have no class") << int(ResourceType::TexturePack) << QVariant() << -1
                                                     << "classId=0&index=0&pageSize=25&sortOrder=desc";
        QTest::newRow("empty search text") << int(ResourceType::Mod) << QVariant(QString("")) << -1
                                           << "classId=6&index=0&pageSize=25&searchFilter=&sortOrder=desc";
        // Unencoded, the ampersand would end the value: "a&b c" would be read as the filter "a"
        // and a second parameter. Encoded it becomes a%26b%20c and stays one value.
        QTest::newRow("search text is encoded")
            << int(ResourceType::Mod) << QVariant(QString("a&b c")) << -1
            << "classId=6&index=0&pageSize=25&searchFilter=a%26b%20c&sortOrder=desc";
        // Four loaders give three numbers, so one of them has no entry in the list. The 6 is
        // NeoForge, as in the rows of versionAndDependencyUrls, and it comes first although Quilt
        // is named first here: the order belongs to the client, not to the caller.
        QTest::newRow("loaders in fixed order") << int(ResourceType::Mod) << QVariant()
                                                << int(Quilt | Forge | NeoForge | LiteLoader)
                                                << "classId=6&index=0&pageSize=25&sortOrder=desc&modLoaderTypes=[6,1,5]";
        // A loader that adds no number still leaves the parameter in place with an empty list. The
        // data pack row below differs: there the parameter is missing altogether.
        QTest::newRow("only cauldron") << int(ResourceType::Mod) << QVariant() << int(Cauldron)
                                       << "classId=6&index=0&pageSize=25&sortOrder=desc&modLoaderTypes=[]";
        QTest::newRow("only data pack") << int(ResourceType::Mod) << QVariant() << int(DataPack)
                                        << "classId=6&index=0&pageSize=25&sortOrder=desc";
    }

    void searchUrl()
    {
        QFETCH(int, type);
        QFETCH(QVariant, search);
        QFETCH(int, loaders);
        QFETCH(QString, query);
        ResourceAPI::SearchArgs args;
        args.type = ModPlatform::ResourceType(type);
        // A null variant leaves args.search unset, and the URL then has no searchFilter at all.
        if (!search.isNull())
            args.search = search.toString();
        // Loader flags are never negative, so -1 can mark a row that sets no loaders; 0 could not,
        // since it is a valid empty set of flags.
        if (loaders >= 0)
            args.loaders = ModPlatform::ModLoaderTypes(loaders);
        QCOMPARE(FlameAPI(base).searchUrl(args), std::optional<QString>(base + "/mods/search?gameId=432&" + query));
    }

    void searchUrlWithEveryFilter()
    {
        ResourceAPI::SearchArgs args;
        args.type = ModPlatform::ResourceType::Modpack;
        args.offset = 50;
        // The index counts from zero while the service's sort fields count from one, so entry 5 is
        // expected as sortField=6.
        args.sorting = FlameAPI(base).sortingMethods().at(5);
        args.categoryIds = QStringList{"423", "424"};
        // Two versions are passed, but the URL takes only the first: gameVersion=1.20.1, with no
        // trace of 1.19.2.
        args.versions = QList<Version>{Version("1.20.1"), Version("1.19.2")};
        QCOMPARE(*FlameAPI(base).searchUrl(args),
                 base + "/mods/search?gameId=432&classId=4471&index=50&pageSize=25&sortField=6&sortOrder=desc"
                        "&categoryIds=[423,424]&gameVersion=1.20.1");
    }

    // The two URL builders treat loaders almost alike. A single known loader is sent as its
    // number, and several are left out, since modLoaderType takes one value here; results are then
    // not narrowed by loader.
    void versionAndDependencyUrls_data()
    {
        using namespace ModPlatform;
        QTest::addColumn<int>("loaders");
        QTest::addColumn<QString>("versionsQuery");
        QTest::addColumn<QString>("dependencyQuery");
        QTest::newRow("fabric") << int(Fabric) << "&gameVersion=1.20.1&modLoaderType=4" << "&modLoaderType=4";
        QTest::newRow("neoforge") << int(NeoForge) << "&gameVersion=1.20.1&modLoaderType=6" << "&modLoaderType=6";
        QTest::newRow("several loaders") << int(Forge | Fabric) << "&gameVersion=1.20.1" << "";
        // The one row where the builders part: the list of versions drops the loader, while the
        // dependency URL sends modLoaderType=0.
        QTest::newRow("data pack") << int(DataPack) << "&gameVersion=1.20.1" << "&modLoaderType=0";
    }

    void versionAndDependencyUrls()
    {
        QFETCH(int, loaders);
        QFETCH(QString, versionsQuery);
        QFETCH(QString, dependencyQuery);
        const FlameAPI api(base);
        ResourceAPI::VersionSearchArgs versions;
        versions.pack = std::make_shared<ModPlatform::IndexedPack>();
        versions.pack->projectId = 238222;
        versions.gameVersions = QList<Version>{Version("1.20.1")};
        versions.loaders = ModPlatform::ModLoaderTypes(loaders);
        QCOMPARE(*api.versionsUrl(versions), base + "/mods/238222/files?pageSize=10000" + versionsQuery);

        ResourceAPI::DependencySearchArgs dependency;
        dependency.dependency.projectId = 238222;
        dependency.gameVersion = Version("1.20.1");
        dependency.loaders = ModPlatform::ModLoaderTypes(loaders);
        // The game version is part of the fixed text here, not of the rows, because the dependency
        // URL carries it in each of them.
        QCOMPARE(*api.dependencyUrl(dependency),
                 base + "/mods/238222/files?pageSize=10000&gameVersion=1.20.1" + dependencyQuery);
    }

    void bulkBodies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("values");
        // 4294967295 is the largest quint32. Passed through a signed 32-bit integer it would come
        // out as -1, so this value shows up a wrong conversion that "1" would not.
        QTest::newRow("fingerprints") << "fingerprints" << "/v1/fingerprints" << "fingerprints"
                                      << QStringList{"1", "4294967295"};
        // With nothing to ask for, the request is still sent, with an empty array under its key.
        QTest::newRow("no fingerprints") << "fingerprints" << "/v1/fingerprints" << "fingerprints" << QStringList();
        QTest::newRow("projects") << "projects" << "/v1/mods" << "modIds" << QStringList{"238222", "1"};
        QTest::newRow("no files") << "files" << "/v1/mods/files" << "fileIds" << QStringList();
    }

    void bulkBodies()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QStringList, values);
        Fixture fixture;
        ResourceAPI::BufferedJob job;
        if (kind == QLatin1String("fingerprints")) {
            QList<quint32> fingerprints;
            for (const QString &value : values)
                fingerprints << value.toUInt();
            job = fixture.api.matchFingerprintsTask(fingerprints);
        } else if (kind == QLatin1String("projects")) {
            job = fixture.api.projectsTask(values);
        } else {
            job = fixture.api.filesTask(values);
        }
        // The ending is deliberately of no interest: the test looks at what the fake received,
        // which is recorded whether or not the answer suits the job.
        Fixture::run(job.job);
        const auto requests = fixture.curseForge.api.requests(path);
        // One request carries all values; a client that asked for them one by one would fail here.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("POST"));
        const QJsonObject body = QJsonDocument::fromJson(requests.first().body).object();
        // The key is the only one in the body, so an extra field would fail the test too.
        QCOMPARE(body.keys(), QStringList{key});
        // Every value travels as a string, large fingerprints without a sign.
        QCOMPARE(body.value(key).toArray(), QJsonArray::fromStringList(values));
    }

    void readsCategories_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result"); // "name=id,…" or the error's telling part
        QTest::newRow("categories") << QByteArray(R"({"data": [{"name": "Magic", "id": 419}, {"name": "Tech", "id": 412}]})")
                                    << "Magic=419,Tech=412";
        // One bad element spoils the whole reply: the valid "Magic" before it is not returned as a
        // partial list.
        QTest::newRow("element is a number") << QByteArray(R"({"data": [{"name": "Magic", "id": 419}, 5]})")
                                             << "Value is not an object";
        QTest::newRow("id missing") << QByteArray(R"({"data": [{"name": "Magic"}]})") << "'id'";
        QTest::newRow("no data") << QByteArray(R"({"error": 1})") << "'data'";
    }

    void readsCategories()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        const auto categories = FlameAPI::readCategories(reply);
        // The equals sign tells the two kinds of row apart: "Magic=419" is an expected list, while
        // none of the error texts contains one. A new error row must keep to that.
        if (!result.contains('=')) {
            QVERIFY(!categories);
            QVERIFY2(categories.error().contains(result), qPrintable(categories.error()));
            // The same bytes through parseCategories give an empty list, so callers of that method
            // cannot tell an unreadable reply from one without categories.
            QCOMPARE(FlameAPI(base).parseCategories(reply).size(), 0);
            return;
        }
        QVERIFY2(categories, qPrintable(categories.error()));
        QStringList texts;
        for (const auto &category : *categories)
            texts << category.name + '=' + category.id;
        QCOMPARE(texts.join(','), result);
    }

    // One game version that is old enough keeps a file: 1.7.10 alone is dropped, but 1.7.10
    // together with 1.6.4 is kept. A file that names no version is dropped.
    void texturePackFilesStopAt16_data()
    {
        QTest::addColumn<QStringList>("gameVersions");
        QTest::addColumn<bool>("kept");
        QTest::newRow("1.7.10 only") << QStringList{"1.7.10"} << false;
        QTest::newRow("with 1.6.4") << QStringList{"1.7.10", "1.6.4"} << true;
        QTest::newRow("1.6") << QStringList{"1.6"} << true;
        QTest::newRow("none") << QStringList() << false;
    }

    void texturePackFilesStopAt16()
    {
        QFETCH(QStringList, gameVersions);
        QFETCH(bool, kept);
        const QJsonObject file = FakeCurseForge::file(9, 1, "pack.zip", "https://edge/pack.zip", 1, gameVersions);
        const FlameAPI api(base);
        const auto texturePack = api.readVersion(file, ModPlatform::ResourceType::TexturePack);
        // A dropped file is not an error. The result holds a version whose fileId is invalid, so
        // callers have to check the id as well as the result.
        QVERIFY2(texturePack, qPrintable(texturePack.error()));
        QCOMPARE(texturePack->fileId.isValid(), kept);
        // Other kinds of resource keep every file.
        QVERIFY(api.readVersion(file, ModPlatform::ResourceType::ResourcePack)->fileId.isValid());
    }

    // An empty list of release types means no filter. The file ids start at 1, which leaves 0 free
    // to mean that nothing was chosen.
    void latestVersion_data()
    {
        using namespace ModPlatform;
        QTest::addColumn<QList<IndexedVersion>>("versions");
        QTest::addColumn<bool>("checkLoaders");
        QTest::addColumn<QList<IndexedVersionType>>("releaseTypes");
        QTest::addColumn<int>("expected"); // file id; 0: none
        const QList<ModLoaderType> noTypes;
        QTest::newRow("newest") << QList{dated(1, "2023-01-01"), dated(2, "2024-01-01"), dated(3, "2023-06-01")}
                                << false << QList<IndexedVersionType>() << 2;
        // Only a strictly later date replaces the current choice, so of two equal files the one
        // listed first stays.
        QTest::newRow("equal dates keep the first") << QList{dated(1, "2024-01-01"), dated(2, "2024-01-01")} << false
                                                    << QList<IndexedVersionType>() << 1;
        // The filter comes before the date: file 2 is a year newer, but as a beta it is out, and
        // file 1 is chosen.
        QTest::newRow("release filter")
            << QList{dated(1, "2023-01-01"), dated(2, "2024-01-01", {}, IndexedVersionType::Beta)} << false
            << QList{IndexedVersionType::Release} << 1;
        QTest::newRow("nothing passes") << QList{dated(1, "2023-01-01", {}, IndexedVersionType::Alpha)} << false
                                        << QList{IndexedVersionType::Release} << 0;
        // With only these two entries the file without a loader competes by date, and 2024 beats
        // 2023. The next row adds a Forge file, and the result becomes the Fabric file 1, although
        // both others are newer. The outcome therefore depends on the whole list, not just on the
        // two files compared.
        QTest::newRow("newer loader-less file beside the loader's")
            << QList{dated(1, "2023-01-01", Fabric), dated(2, "2024-01-01")} << true << QList<IndexedVersionType>()
            << 2;
        QTest::newRow("a third entry keeps the loader's file")
            << QList{dated(1, "2023-01-01", Fabric), dated(2, "2024-01-01"), dated(3, "2024-02-01", Forge)} << true
            << QList<IndexedVersionType>() << 1;
        QTest::newRow("preferred loader before newer others")
            << QList{dated(1, "2023-01-01", Fabric), dated(3, "2024-02-01", Forge)} << true
            << QList<IndexedVersionType>() << 1;
        // Quilt is not among the instance's loaders, so this file is accepted only because the mod
        // itself was recorded for Quilt. A Forge file, which matches neither, gives no result in
        // the next row.
        QTest::newRow("mod's own loader next") << QList{dated(4, "2023-01-01", Quilt)} << true
                                               << QList<IndexedVersionType>() << 4;
        QTest::newRow("no loader fits") << QList{dated(3, "2024-02-01", Forge)} << true
                                        << QList<IndexedVersionType>() << 0;
    }

    void latestVersion()
    {
        QFETCH(QList<IndexedVersion>, versions);
        QFETCH(bool, checkLoaders);
        QFETCH(QList<IndexedVersionType>, releaseTypes);
        QFETCH(int, expected);
        // The instance runs Fabric; the mod was recorded for Quilt.
        const auto latest = FlameAPI::getLatestVersion(versions, {ModPlatform::Fabric}, ModPlatform::Quilt,
                                                       checkLoaders, releaseTypes);
        QCOMPARE(latest ? latest->fileId.toInt() : 0, expected);
    }

    void changelog()
    {
        Fixture fixture;
        // Stored under the file's id alone, while the request path names both the project and the
        // file.
        fixture.curseForge.changelogs.insert(456, QStringLiteral("<p>Fixed</p>"));
        const auto changelog = fixture.api.fileChangelog(238222, 456);
        QCOMPARE(Fixture::run(changelog.job), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(*changelog.changelog, QStringLiteral("<p>Fixed</p>"));
        QCOMPARE(fixture.curseForge.api.requests(QStringLiteral("/v1/mods/238222/files/456/changelog")).size(), 1);
    }

    void unreadableChangelogFailsOnce()
    {
        Fixture fixture;
        fixture.curseForge.changelogs.insert(456, QStringLiteral("<p>Fixed</p>"));
        // The changelog exists in the fake, so the failure can only come from the reply's body.
        // The job must end once as failed and leave the text empty.
        fixture.curseForge.api.fail(FakePlatformServer::Failure::NotJson);
        const auto changelog = fixture.api.fileChangelog(238222, 456);
        QCOMPARE(Fixture::run(changelog.job), TaskEndRecorder::endedWith("failed"));
        QCOMPARE(*changelog.changelog, QString());
    }
};

// Runs the tests with a core application and no GUI, which still gives the event loop that the
// network jobs need. The moc output is included below because a class with Q_OBJECT is declared in
// this source file.
QTEST_GUILESS_MAIN(FlameAPITest)
#include "FlameAPITest.moc"
