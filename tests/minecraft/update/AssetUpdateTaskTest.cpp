/*
 * Runs the whole asset update against a loopback HTTP server: the index is fetched and checked,
 * then the objects it names that the store lacks. Each test puts replies on the server of a
 * GameFilesFixture, opens a game whose version file points at the index there, and runs the task
 * to its end. The results are read from the files in the data folder, the reason of a failure and
 * the requests the server counted. Hashes and sizes are computed from the contents, so an index
 * and the objects served agree unless a test breaks one of them.
 */
#include "minecraft/update/AssetUpdateTask.h"

#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/update/GameFilesFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QJsonObject>

namespace {

// The name an index gives an object, and its bytes. Hash, size and store path are all derived from
// the content.
struct Object {
    QString name;
    QByteArray content;
};

// Builds a well-formed index for any names, even ones the task must refuse. As the hash is
// computed here, an index with a bad hash has to be written by hand.
QByteArray indexFor(const QList<Object> &objects)
{
    QJsonObject records;
    for (const Object &object : objects)
        records.insert(object.name, QJsonObject{{"hash", GameFilesFixture::sha1(object.content)},
                                                {"size", object.content.size()}});
    return QJsonDocument(QJsonObject{{"objects", records}}).toJson();
}

QString objectPath(const QByteArray &content)
{
    // The layout shared by the store and the server: "hello" gives "aa/" followed by its 40
    // digits.
    const QString hash = GameFilesFixture::sha1(content);
    return hash.left(2) + '/' + hash;
}

// The game's version file naming the index "test" served at "/indexes/test.json".
QJsonObject gameWithIndex(GameFilesFixture &env, const QByteArray &index, const QString &sha1 = {})
{
    // Only a null sha1 stands for the true digest of the index; a test passes another one to make
    // the downloaded index fail its check.
    return {{"assetIndex", QJsonObject{{"id", "test"},
                                       {"url", env.serverUrl("/indexes/test.json")},
                                       {"sha1", sha1.isNull() ? GameFilesFixture::sha1(index) : sha1},
                                       {"size", index.size()},
                                       {"totalSize", 10}}}};
}

// Serves the index with an ETag, answering 304 to a request that carries it.
void serveIndex(GameFilesFixture &env, const QByteArray &index)
{
    // The index is captured by value: the handler stays with the server after this call, while the
    // caller's index is a local that is destroyed before the fixture.
    env.server().on("/indexes/test.json", [index](const TestHttpRequest &request) {
        // A first request carries no ETag and gets the body; a later one that sends "v1" back gets
        // a 304 without a body.
        if (request.header("If-None-Match") == "\"v1\"")
            return TestHttpReply::withStatus(304).header("ETag", "\"v1\"");
        return TestHttpReply::ok(index).header("ETag", "\"v1\"");
    });
}

void serveObjects(GameFilesFixture &env, const QList<Object> &objects)
{
    for (const Object &object : objects)
        env.serve("/objects/" + objectPath(object.content), object.content);
}

// The contents have 5, 5 and 7 bytes. The first and the last are put in the store beforehand by
// the test below.
const QList<Object> threeObjects{{"minecraft/sounds/a.ogg", "hello"},
                                 {"minecraft/lang/b.json", "world"},
                                 {"icons/c.png", "picture"}};

} // namespace

class AssetUpdateTaskTest : public QObject {
    Q_OBJECT

private slots:
    void downloadsMissingObjectsThenOnlyAsksForIndex();
    void failsWithReason_data();
    void failsWithReason();
    void refusesHostileIndex_data();
    void refusesHostileIndex();
};

void AssetUpdateTaskTest::downloadsMissingObjectsThenOnlyAsksForIndex()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QByteArray index = indexFor(threeObjects);
    serveIndex(env, index);
    serveObjects(env, threeObjects);
    auto instance = env.openGame(gameWithIndex(env, index));
    QVERIFY2(instance, qPrintable(env.error()));
    // Present with the right size; and one of the wrong size, which is fetched again.
    QVERIFY(TestFiles::write(env.dataPath("assets/objects/" + objectPath("hello")), "hello"));
    // 3 bytes where the index says 7, so this file has to be replaced.
    QVERIFY(TestFiles::write(env.dataPath("assets/objects/" + objectPath("picture")), "pic"));

    auto task = makeShared<AssetUpdateTask>(instance.get());
    // Attached before the run, as a spy records only what is emitted after it was made.
    QSignalSpy status(task.get(), &Task::status);
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(task, &reason), qPrintable(reason));

    QCOMPARE(TestFiles::read(env.dataPath("assets/indexes/test.json")), index);
    for (const Object &object : threeObjects)
        QCOMPARE(TestFiles::read(env.dataPath("assets/objects/" + objectPath(object.content))), object.content);
    // The server's counts show what the files cannot: "hello" was kept and not fetched again.
    QCOMPARE(env.server().hits("/objects/" + objectPath("hello")), 0);
    QCOMPARE(env.server().hits("/objects/" + objectPath("world")), 1);
    QCOMPARE(env.server().hits("/objects/" + objectPath("picture")), 1);
    // The override names another host than the game's own.
    QCOMPARE(status.last().first().toString(), QStringLiteral("Getting the asset files from 127.0.0.1..."));

    // The second run asks for the index with its ETag, is told "not modified", keeps the file
    // and needs no object.
    const int requests = env.server().requests().size();
    QVERIFY2(MetaTestEnvironment::run(makeShared<AssetUpdateTask>(instance.get()), &reason), qPrintable(reason));
    const auto indexRequests = env.server().requests("/indexes/test.json");
    QCOMPARE(indexRequests.size(), 2);
    QCOMPARE(indexRequests.last().header("If-None-Match"), QByteArray("\"v1\""));
    // The first run asked for the index and two objects, 3 requests; the second may add only the
    // one for the index, which makes 4.
    QCOMPARE(env.server().requests().size(), requests + 1);
    // The 304 brought no body, so the file must be the one the first run wrote.
    QCOMPARE(TestFiles::read(env.dataPath("assets/indexes/test.json")), index);
}

void AssetUpdateTaskTest::failsWithReason_data()
{
    // A keyword the test turns into one fault on the server or in the version file, with the rest
    // left intact.
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("message");
    QTest::newRow("object with other content") << "object content" << "Failed to download assets:\n";
    QTest::newRow("object missing on server") << "object missing" << "Failed to download assets:\n";
    QTest::newRow("index missing on server") << "index missing" << "Failed to download the assets index:\n";
    QTest::newRow("index with other checksum") << "index checksum" << "Failed to download the assets index:\n";
}

void AssetUpdateTaskTest::failsWithReason()
{
    QFETCH(QString, breakage);
    QFETCH(QString, message);
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QList<Object> objects{{"a", "hello"}};
    const QByteArray index = indexFor(objects);
    if (breakage != "index missing")
        serveIndex(env, index);
    // "HELLO" has the 5 bytes the index promises, so only the digest can tell it from "hello".
    if (breakage == "object content")
        env.serve("/objects/" + objectPath("hello"), "HELLO");
    else if (breakage != "object missing")
        serveObjects(env, objects);
    // The index is served unchanged, but the version file announces the digest of other content.
    const QString sha1 = breakage == "index checksum" ? GameFilesFixture::sha1("other") : QString();
    auto instance = env.openGame(gameWithIndex(env, index, sha1));
    QVERIFY2(instance, qPrintable(env.error()));

    auto task = makeShared<AssetUpdateTask>(instance.get());
    TaskEndRecorder recorder(task.get());
    QString reason;
    QVERIFY(!MetaTestEnvironment::run(task, &reason));
    // Compares all recorded events, so the task must end as failed and in no other way.
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
    // Only the start of the reason is fixed; what follows the line break is left open.
    QVERIFY2(reason.startsWith(message), qPrintable(reason));
    // Nothing unverified is left in the store.
    QVERIFY(!QFileInfo::exists(env.dataPath("assets/objects/" + objectPath("hello"))));
}

void AssetUpdateTaskTest::refusesHostileIndex_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::newRow("name climbing out") << indexFor({{"../../../escaped.txt", "hello"}});
    QTest::newRow("absolute name") << indexFor({{"/tmp/escaped.txt", "hello"}});
    // Written out by hand, because indexFor would compute a proper digest.
    QTest::newRow("hash climbing out")
        << QByteArray(R"({"objects":{"a":{"hash":"../../../../escaped.txt","size":5}}})");
    QTest::newRow("not JSON") << QByteArray("{\"objects\": [");
}

void AssetUpdateTaskTest::refusesHostileIndex()
{
    QFETCH(QByteArray, index);
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    serveIndex(env, index);
    // The object is on offer, so its absence from the requests below is the task's choice and not
    // the server's.
    env.serve("/objects/" + objectPath("hello"), "hello");
    // The version file carries the true digest of the bad index, which therefore passes the
    // download check and has to be refused when it is read.
    auto instance = env.openGame(gameWithIndex(env, index));
    QVERIFY2(instance, qPrintable(env.error()));
    // Taken after openGame, which writes the patches and the pack into the data folder.
    const QStringList before = env.meta().filesInDataFolder();

    QString reason;
    QVERIFY(!MetaTestEnvironment::run(makeShared<AssetUpdateTask>(instance.get()), &reason));
    QVERIFY2(reason.startsWith("Failed to read the assets index!\n"), qPrintable(reason));
    QVERIFY2(reason.contains("assets/indexes/test.json"), qPrintable(reason));
    // The single request is the one for the index: it is refused before any object is asked for.
    QCOMPARE(env.server().requests().size(), 1);
    QStringList after = env.meta().filesInDataFolder();
    // The downloaded index may stay on disk; apart from it, the run must leave the same files as
    // before.
    after.removeAll("assets/indexes/test.json");
    QCOMPARE(after, before);
}

QTEST_GUILESS_MAIN(AssetUpdateTaskTest)
#include "AssetUpdateTaskTest.moc"
