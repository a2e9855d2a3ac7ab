/*
 * Checks how an assets index is read and what follows from it: which objects get downloaded, which
 * folder the game takes its assets from and how that folder is rebuilt from the object store.
 * Except for the presence test, the tests start from an AssetWorld, a temporary data folder that
 * is also the working directory, because the code under test uses paths relative to it. An index
 * is written there as JSON, then loaded by id and path or used by id alone. No server takes part:
 * the download test reads the wanted URLs from the failures of its job.
 */
#include "minecraft/update/AssetFolders.h"
#include "minecraft/update/AssetIndex.h"

#include "core/BuildInfo.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/common/WorkingFolderScope.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QFile>

namespace {

// SHA-1 digests in lower-case hex, 40 digits each. An object is stored under its digest, in a
// folder named by the first two digits: "hello" lies in assets/objects/aa and "world" in
// assets/objects/7c.
const QByteArray helloHash = "aaf4c61ddcc5e8a2dabede0f3b482cd9aea9434d"; // "hello"
const QByteArray worldHash = "7c211433f02071597741e6ff5a8ea34789abbf43"; // "world"

QByteArray objectJson(const QByteArray &hash, qint64 size)
{
    // Hash and size are pasted in as they are, so a row can also build a record the loader must
    // refuse, such as one with a size of -3.
    return "{\"hash\":\"" + hash + "\",\"size\":" + QByteArray::number(size) + '}';
}

QByteArray indexJson(const QByteArray &flags)
{
    // The flags are placed right before the "objects" key, so a non-empty value has to end with a
    // comma, or the result is no longer JSON.
    return "{" + flags + "\"objects\":{\"minecraft/sounds/a.ogg\":" + objectJson(helloHash, 5) +
           ",\"lang/b.json\":" + objectJson(worldHash, 5) + "}}";
}

// A data folder as the working directory, with the store holding "hello" and "world".
class AssetWorld {
public:
    // m_scope is built from the path of m_dir, so m_dir must stay declared before it; destruction
    // runs the other way round, which ends the scope before the folder is deleted. A QVERIFY here
    // would only leave the constructor and let the test go on, so the outcome is kept for ready().
    AssetWorld() : m_scope(m_dir.path())
    {
        // Stops at the first failure: if the folder was not entered, no object is written.
        m_ready = m_scope.entered() && storeObject(helloHash, "hello") && storeObject(worldHash, "world");
    }

    // To be checked right after construction, or a failed setup would look like a failure of the
    // code under test.
    bool ready() const { return m_ready; }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    bool writeIndex(const QString &id, const QByteArray &json) const
    {
        // The id becomes the file name: "1.7" gives assets/indexes/1.7.json.
        return TestFiles::write(path("assets/indexes/" + id + ".json"), json);
    }
    bool storeObject(const QByteArray &hash, const QByteArray &content) const
    {
        // The hash is not computed from the content, so the caller has to pass a matching pair.
        return TestFiles::write(path("assets/objects/" + hash.left(2) + '/' + hash), content);
    }

private:
    QTemporaryDir m_dir;
    WorkingFolderScope m_scope;
    bool m_ready = false;
};

} // namespace

// QTest runs the private slots as tests. A slot named like a test with _data appended fills its
// table first, and the test then runs once for each row. Locals such as AssetWorld are built anew
// each time, so no row sees files written by another.
class AssetIndexTest : public QObject {
    Q_OBJECT

private slots:
    void loadsIndex_data();
    void loadsIndex();
    void refusesUnsafeIndex_data();
    void refusesUnsafeIndex();
    void decidesPresenceBySize_data();
    void decidesPresenceBySize();
    void jobFetchesMissingObjects_data();
    void jobFetchesMissingObjects();
    void choosesGameAssetsFolder_data();
    void choosesGameAssetsFolder();
    void reconstructsFolderOnce_data();
    void reconstructsFolderOnce();
    void reportsLeftoversWithoutRemoving();
    void reconstructionFailsWithoutIndex();
};

void AssetIndexTest::loadsIndex_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<bool>("isVirtual");
    QTest::addColumn<bool>("mapToResources");
    QTest::newRow("plain") << QByteArray() << false << false;
    QTest::newRow("virtual") << QByteArray("\"virtual\":true,") << true << false;
    QTest::newRow("resources") << QByteArray("\"map_to_resources\":true,") << false << true;
    QTest::newRow("both") << QByteArray("\"virtual\":true,\"map_to_resources\":true,") << true << true;
    // A string where a boolean belongs counts as false and the index still loads, unlike a bad
    // hash or size, which refuses the whole index.
    QTest::newRow("flag not boolean") << QByteArray("\"virtual\":\"yes\",") << false << false;
}

void AssetIndexTest::loadsIndex()
{
    QFETCH(QByteArray, flags);
    QFETCH(bool, isVirtual);
    QFETCH(bool, mapToResources);
    AssetWorld world;
    QVERIFY(world.ready());
    QVERIFY(world.writeIndex("1.7", indexJson(flags)));
    // The relative path resolves inside the temporary folder. The id is passed apart from it, as
    // the JSON holds none.
    const auto index = Assets::loadAssetIndex("1.7", "assets/indexes/1.7.json");
    QVERIFY2(index, qPrintable(index.error()));
    QCOMPARE(index->id, QStringLiteral("1.7"));
    QCOMPARE(index->isVirtual, isVirtual);
    QCOMPARE(index->mapToResources, mapToResources);
    // The names are expected in sorted order, although indexJson writes the sound before the
    // language file.
    QCOMPARE(index->objects.keys(), (QStringList{"lang/b.json", "minecraft/sounds/a.ogg"}));
    QCOMPARE(index->objects.value("lang/b.json").hash, QString::fromLatin1(worldHash));
    QCOMPARE(index->objects.value("lang/b.json").size, 5);
}

void AssetIndexTest::refusesUnsafeIndex_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    // This text is cut off after the colon, while the next row is valid JSON with an array at the
    // top; both have to give the same general error.
    QTest::newRow("not JSON") << QByteArray("{\"objects\":") << "assets index file";
    QTest::newRow("not an object") << QByteArray("[]") << "assets index file";
    QTest::newRow("short hash") << QByteArray("{\"objects\":{\"a\":{\"hash\":\"abc\",\"size\":1}}}") << "abc";
    // The hash becomes part of a path below assets/objects, so one holding ../ could point outside
    // the store.
    QTest::newRow("hash climbing out")
        << QByteArray("{\"objects\":{\"a\":{\"hash\":\"../../../../../../../../../../../../etc/x\",\"size\":1}}}")
        << "40 hexadecimal digits";
    // A missing hash is answered with the same text as a malformed one.
    QTest::newRow("no hash") << QByteArray("{\"objects\":{\"a\":{\"size\":1}}}") << "40 hexadecimal digits";
    // Names become paths below the rebuilt folder: from assets/virtual/1.7, this one would lead to
    // assets/evil.
    QTest::newRow("name climbing out") << "{\"objects\":{\"../../evil\":" + objectJson(helloHash, 5) + "}}"
                                       << "../../evil";
    QTest::newRow("absolute name") << "{\"objects\":{\"/etc/evil\":" + objectJson(helloHash, 5) + "}}"
                                   << "/etc/evil";
    // An AssetObject uses -1 for "no size given", but a negative number in the JSON is an error
    // and is not taken for that case.
    QTest::newRow("negative size") << "{\"objects\":{\"a\":" + objectJson(helloHash, -3) + "}}" << "size";
    // A download may reach the size declared: no sound or texture is gigabytes long.
    QTest::newRow("size past any asset")
        << "{\"objects\":{\"a\":" + objectJson(helloHash, 64LL * 1024 * 1024 * 1024) + "}}" << "68719476736 bytes";
}

void AssetIndexTest::refusesUnsafeIndex()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    AssetWorld world;
    QVERIFY(world.ready());
    QVERIFY(world.writeIndex("bad", json));
    const auto index = Assets::loadAssetIndex("bad", "assets/indexes/bad.json");
    QVERIFY(!index);
    // The message has to hold both the path as it was passed in and the reason of the row.
    QVERIFY2(index.error().contains("assets/indexes/bad.json"), qPrintable(index.error()));
    QVERIFY2(index.error().contains(reason), qPrintable(index.error()));
}

void AssetIndexTest::decidesPresenceBySize_data()
{
    QTest::addColumn<QByteArray>("stored"); // empty: no file
    QTest::addColumn<qint64>("size");       // -1: the index gives none
    QTest::addColumn<bool>("downloads");
    QTest::newRow("missing") << QByteArray() << qint64(5) << true;
    QTest::newRow("right size") << QByteArray("hello") << qint64(5) << false;
    // Presence is told by size alone: a launch reads no object content.
    QTest::newRow("right size, other content") << QByteArray("HELLO") << qint64(5) << false;
    // Four bytes are stored where the index says five, so the object is fetched again.
    QTest::newRow("wrong size") << QByteArray("hell") << qint64(5) << true;
    // Without a size the content itself has to decide: "hello" matches the digest it is stored
    // under, while "HELLO" in the next row does not and is fetched.
    QTest::newRow("no size, right content") << QByteArray("hello") << qint64(-1) << false;
    QTest::newRow("no size, other content") << QByteArray("HELLO") << qint64(-1) << true;
}

void AssetIndexTest::decidesPresenceBySize()
{
    QFETCH(QByteArray, stored);
    QFETCH(qint64, size);
    QFETCH(bool, downloads);
    // A bare folder and not an AssetWorld, which would already hold "hello" under this very hash
    // and so spoil the "missing" row.
    QTemporaryDir dir;
    WorkingFolderScope scope(dir.path());
    QVERIFY(scope.entered());
    TestServices services;
    if (!stored.isEmpty())
        QVERIFY(TestFiles::write(dir.filePath("assets/objects/aa/" + helloHash), stored));
    const AssetObject object{QString::fromLatin1(helloHash), size};
    const auto request = object.downloadRequest();
    // An empty result means there is nothing to download.
    QCOMPARE(bool(request), downloads);
    if (!request)
        return;
    QCOMPARE(request->url().toString(),
             BuildInfo::current().resourceBase + QStringLiteral("aa/") + QString::fromLatin1(helloHash));
    // With a size of -1 there is no total to compare.
    if (size >= 0)
        QCOMPARE(request->progressTotal(), size);
}

// A job fetches every object the store lacks, whether its folder is missing or holds others
// already, and nothing the store has.
void AssetIndexTest::jobFetchesMissingObjects_data()
{
    QTest::addColumn<QByteArray>("objects"); // the index's objects, beside a store of "hello" and "world"
    QTest::addColumn<QByteArrayList>("fetched");

    // Made-up digests of 2 + 38 = 40 digits, the length the loader demands. The first shares the
    // folder aa with "hello", which exists in the store; the folder ff of the second does not.
    const QByteArray inHelloFolder = "aa" + QByteArray(38, '1');
    const QByteArray inMissingFolder = "ff" + QByteArray(38, '2');
    QTest::newRow("all present") << "\"a\":" + objectJson(helloHash, 5) + ",\"b\":" + objectJson(worldHash, 5)
                                 << QByteArrayList{};
    QTest::newRow("missing beside a present one")
        << "\"a\":" + objectJson(helloHash, 5) + ",\"c\":" + objectJson(inHelloFolder, 3)
        << QByteArrayList{inHelloFolder};
    QTest::newRow("missing in a missing folder")
        << "\"a\":" + objectJson(helloHash, 5) + ",\"d\":" + objectJson(inMissingFolder, 3)
        << QByteArrayList{inMissingFolder};
    // The store holds the 5 bytes of "world" while this index says 6, so the stored file does not
    // count as present.
    QTest::newRow("present with the wrong size")
        << "\"b\":" + objectJson(worldHash, 6) + ",\"c\":" + objectJson(inHelloFolder, 3) + ",\"d\":"
               + objectJson(inMissingFolder, 3)
        << QByteArrayList{worldHash, inHelloFolder, inMissingFolder};
    // Five names share two digests. Each object is to be requested once, so two URLs are expected
    // and not five.
    QTest::newRow("names sharing objects")
        << "\"c\":" + objectJson(inHelloFolder, 3) + ",\"c2\":" + objectJson(inHelloFolder, 3) + ",\"d\":"
               + objectJson(inMissingFolder, 3) + ",\"d2\":" + objectJson(inMissingFolder, 3) + ",\"d3\":"
               + objectJson(inMissingFolder, 3)
        << QByteArrayList{inHelloFolder, inMissingFolder};
}

void AssetIndexTest::jobFetchesMissingObjects()
{
    QFETCH(QByteArray, objects);
    QFETCH(QByteArrayList, fetched);
    AssetWorld world;
    QVERIFY(world.ready());
    // No network: every request the job holds fails at once, and the failures name them all.
    TestServices services;
    QVERIFY(world.writeIndex("1.7", "{\"objects\":{" + objects + "}}"));
    const auto index = Assets::loadAssetIndex("1.7", world.path("assets/indexes/1.7.json"));
    QVERIFY2(index, qPrintable(index.error()));
    const auto job = index->downloadJob();
    // With nothing missing there is no job at all, rather than an empty one.
    QCOMPARE(bool(job), !fetched.isEmpty());
    if (!job)
        return;
    // The test has nobody to answer a question, so the job has to end by itself after the
    // failures.
    job->setAskRetry(false);
    QSignalSpy finished(job.get(), &Task::finished);
    job->start();
    // wait() only notices a signal that arrives after it was called, so this relies on the job
    // ending through the event loop and not inside start().
    QVERIFY(finished.wait());
    QStringList expected;
    for (const QByteArray &hash : std::as_const(fetched))
        expected.append(BuildInfo::current().resourceBase + QString::fromLatin1(hash.left(2) + '/' + hash));
    // Both lists are sorted because the order of the failures does not matter here. A URL
    // requested twice would still show, as the lists would differ in length.
    QStringList urls = job->failedUrls();
    urls.sort();
    expected.sort();
    QCOMPARE(urls, expected);
}

void AssetIndexTest::choosesGameAssetsFolder_data()
{
    QTest::addColumn<QByteArray>("json"); // empty: no index file
    QTest::addColumn<QString>("folder");
    // An index without flags names the virtual folder too, though reconstructsFolderOnce shows
    // that nothing is built there for it.
    QTest::newRow("plain") << indexJson({}) << "assets/virtual/1.7";
    QTest::newRow("virtual") << indexJson("\"virtual\":true,") << "assets/virtual/1.7";
    // "RESOURCES" is only a marker: the second argument of the call, expected back unchanged.
    QTest::newRow("resources") << indexJson("\"map_to_resources\":true,") << "RESOURCES";
    // With both flags set, virtual wins; reconstructsFolderOnce expects the same, so the folder
    // named is the folder filled.
    QTest::newRow("both") << indexJson("\"virtual\":true,\"map_to_resources\":true,") << "assets/virtual/1.7";
    // A missing or broken index is no error for this call, which falls back to the virtual folder.
    QTest::newRow("no index") << QByteArray() << "assets/virtual/1.7";
    QTest::newRow("broken index") << QByteArray("{") << "assets/virtual/1.7";
}

void AssetIndexTest::choosesGameAssetsFolder()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, folder);
    AssetWorld world;
    QVERIFY(world.ready());
    if (!json.isEmpty())
        QVERIFY(world.writeIndex("1.7", json));
    QCOMPARE(Assets::gameAssetsDirForIndex("1.7", "RESOURCES"), folder);
}

void AssetIndexTest::reconstructsFolderOnce_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QString>("target"); // empty: nothing is rebuilt
    QTest::newRow("virtual") << QByteArray("\"virtual\":true,") << "assets/virtual/1.7";
    QTest::newRow("resources") << QByteArray("\"map_to_resources\":true,") << "instance/resources";
    QTest::newRow("both is virtual") << QByteArray("\"virtual\":true,\"map_to_resources\":true,")
                                     << "assets/virtual/1.7";
    QTest::newRow("plain") << QByteArray() << QString();
}

void AssetIndexTest::reconstructsFolderOnce()
{
    QFETCH(QByteArray, flags);
    QFETCH(QString, target);
    AssetWorld world;
    QVERIFY(world.ready());
    QVERIFY(world.writeIndex("1.7", indexJson(flags)));
    QVERIFY(Assets::reconstructAssetsFolder("1.7", world.path("instance/resources")));
    if (target.isEmpty()) {
        // Without a flag the call succeeds but creates neither of the two possible folders.
        QVERIFY(!QFileInfo::exists(world.path("assets/virtual")));
        QVERIFY(!QFileInfo::exists(world.path("instance/resources")));
        return;
    }
    QCOMPARE(TestFiles::read(world.path(target + "/minecraft/sounds/a.ogg")), QByteArray("hello"));
    QCOMPARE(TestFiles::read(world.path(target + "/lang/b.json")), QByteArray("world"));

    // A second run copies nothing: a file the user changed stays as it is.
    QVERIFY(TestFiles::write(world.path(target + "/lang/b.json"), "changed"));
    // The removed file must come back while the changed one stays, so the choice is made file by
    // file. Mere existence decides: "changed" has 7 bytes where the index says 5, and is still not
    // replaced.
    QVERIFY(QFile::remove(world.path(target + "/minecraft/sounds/a.ogg")));
    QVERIFY(Assets::reconstructAssetsFolder("1.7", world.path("instance/resources")));
    QCOMPARE(TestFiles::read(world.path(target + "/lang/b.json")), QByteArray("changed"));
    QCOMPARE(TestFiles::read(world.path(target + "/minecraft/sounds/a.ogg")), QByteArray("hello"));
}

void AssetIndexTest::reportsLeftoversWithoutRemoving()
{
    AssetWorld world;
    QVERIFY(world.ready());
    QVERIFY(world.writeIndex("1.7", indexJson("\"virtual\":true,")));
    // One file the index names and one it does not; the sound is left out, so the run also has
    // something to copy.
    QVERIFY(TestFiles::write(world.path("assets/virtual/1.7/lang/b.json"), "world"));
    QVERIFY(TestFiles::write(world.path("assets/virtual/1.7/extra.txt"), "mine"));
    // Only the file the index does not name is reported, though the others are found as well.
    LogCapture log;
    QVERIFY(Assets::reconstructAssetsFolder("1.7", world.path("resources")));
    const QStringList reported = log.messages().filter(QRegularExpression(QStringLiteral("^Would remove")));
    // The message quotes the absolute path, hence the conversion. Comparing the whole list also
    // fails if lang/b.json is reported.
    QCOMPARE(reported, QStringList{"Would remove \"" + QFileInfo(world.path("assets/virtual/1.7/extra.txt")).absoluteFilePath() + '"'});
    QCOMPARE(TestFiles::read(world.path("assets/virtual/1.7/extra.txt")), QByteArray("mine"));
}

// In turn: no index file, an index that is not JSON, and an id that climbs out of the index
// folder. Unlike gameAssetsDirForIndex, rebuilding has no fallback and must answer false.
void AssetIndexTest::reconstructionFailsWithoutIndex()
{
    AssetWorld world;
    QVERIFY(world.ready());
    QVERIFY(!Assets::reconstructAssetsFolder("1.7", world.path("resources")));
    QVERIFY(world.writeIndex("1.7", "not json"));
    QVERIFY(!Assets::reconstructAssetsFolder("1.7", world.path("resources")));
    QVERIFY(!Assets::reconstructAssetsFolder("../../escape", world.path("resources")));
}

// This main() sets up a QCoreApplication, which gives finished.wait() its event loop without
// needing a display. The moc output is included below because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(AssetIndexTest)
#include "AssetIndexTest.moc"
