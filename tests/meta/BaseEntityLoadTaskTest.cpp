/*
 * Runs the load tasks of the metadata index, version lists and versions against a local HTTP
 * server and a mirror folder, both made anew for each test. Where a document came from is read off
 * the entity's state, the requests the server counted and the bytes in the mirror. The index is
 * usually loaded first, because it tells a list which checksum to expect. A second entity object
 * of the same name plays the next run of the launcher: it starts unloaded while the mirror stays.
 * For loads that fail, the tests also check what must stay as it was, in memory and on disk.
 */
#include "meta/BaseEntityLoadTask.h"

#include "core/BuildInfo.h"
#include "core/settings/SettingsObject.h"
#include "meta/Index.h"
#include "meta/Version.h"
#include "meta/VersionList.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/meta/MetaTestEnvironment.h"

#include <QDir>
#include <QThread>
#include <QTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

using Meta::BaseEntity;
using Meta::NetworkMode;
using State = Meta::BaseEntity::State;

namespace {

// Names like this one are relative: the same string finds the document in the tree, in the mirror
// folder and below the service's base address.
const QString listFile = QStringLiteral("net.minecraft/index.json");
const QString versionFile = QStringLiteral("net.minecraft/1.20.1.json");

// A list document unlike the one of the standard tree.
QByteArray otherList()
{
    using namespace MetaDocuments;
    // Holds one version where the standard list has two, so the version count shows which of them
    // was parsed. Its checksum also differs from the one the standard index announces.
    return bytes(versionList("net.minecraft", "Minecraft", {versionEntry("1.19", 500)}));
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data adds, and calls
// init and cleanup around each row. Rows therefore share neither files nor requests.
class BaseEntityLoadTaskTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sourceUrlFollowsOverride_data();
    void sourceUrlFollowsOverride();
    void namesStayOnePathSegment_data();
    void namesStayOnePathSegment();
    void onlineLoadDownloadsIntoMirror();
    void mirrorIsReadOffTheCallingThread();
    void offlineUsesMirrorWhateverItsChecksum_data();
    void offlineUsesMirrorWhateverItsChecksum();
    void onlineUsesCurrentMirror();
    void outdatedMirrorStaysUntilReplaced_data();
    void outdatedMirrorStaysUntilReplaced();
    void corruptMirrorIsDownloadedAgain_data();
    void corruptMirrorIsDownloadedAgain();
    void matchingButUnparsableMirrorIsNoSuccess();
    void downloadedListIsCheckedBeforeMerge_data();
    void downloadedListIsCheckedBeforeMerge();
    void unchangedDocumentIsNotParsedAgain();
    void nameCleanedForTheDiskLoadsAgain_data();
    void nameCleanedForTheDiskLoadsAgain();
    void confirmationOfNoCopyIsNoSuccess_data();
    void confirmationOfNoCopyIsNoSuccess();
    void forceUpdateFetchesWholeDocument();
    void failedCommitLeavesEntityUnchanged();
    void runningTaskIsHandedOut();
    void abortEndsLoadOnce();
    void destroyedEntityEndsItsLoad_data();
    void destroyedEntityEndsItsLoad();
    void unsafeNamesAreRefused_data();
    void unsafeNamesAreRefused();

private:
    // The index of this run, loaded from the mirror or the server.
    std::shared_ptr<Meta::Index> loadedIndex(NetworkMode mode);

    std::unique_ptr<MetaTestEnvironment> m_env;
    // Maps relative document names to their bytes. It is filled again before each test, so a test
    // may change it in place.
    QMap<QString, QByteArray> m_tree;
};

void BaseEntityLoadTaskTest::init()
{
    m_env = std::make_unique<MetaTestEnvironment>();
    // When a check fails in init, Qt Test skips the test itself, so no test runs with an
    // environment that could not be set up.
    QVERIFY2(m_env->error().isEmpty(), qPrintable(m_env->error()));
    m_tree = MetaDocuments::standardTree();
}

void BaseEntityLoadTaskTest::cleanup()
{
    m_env.reset();
}

// A failed load only prints a warning, because QVERIFY ends its function with a bare return and
// cannot be used where a value is returned. The caller gets the index in any case and notices the
// failure by its own checks.
std::shared_ptr<Meta::Index> BaseEntityLoadTaskTest::loadedIndex(NetworkMode mode)
{
    auto index = std::make_shared<Meta::Index>();
    QString reason;
    if (!MetaTestEnvironment::run(index->makeLoadTask(mode), &reason))
        qWarning() << "The index did not load:" << reason;
    return index;
}

void BaseEntityLoadTaskTest::sourceUrlFollowsOverride_data()
{
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("base"); // what the mirror names are appended to
    const QString builtIn = BuildInfo::current().metaUrl;
    // An empty override counts as none, so the built-in address applies.
    QTest::newRow("built-in base") << QString() << builtIn;
    QTest::newRow("override with slash") << "http://127.0.0.1:9/meta/v1/" << "http://127.0.0.1:9/meta/v1/";
    // Names are resolved like relative links: whatever follows the last slash of the base is
    // replaced. With the base ".../meta/v1" the name "index.json" gives ".../meta/index.json",
    // without "v1".
    QTest::newRow("override without slash loses its last segment") << "http://127.0.0.1:9/meta/v1"
                                                                   << "http://127.0.0.1:9/meta/";
}

void BaseEntityLoadTaskTest::sourceUrlFollowsOverride()
{
    QFETCH(QString, override);
    QFETCH(QString, base);
    // The rows append to the built-in base, which therefore ends with a "/".
    QVERIFY(BuildInfo::current().metaUrl.endsWith("/"));
    // Only addresses are computed in this test, no load is started, so nothing has to listen at
    // the override's port.
    m_env->settings().setValue("MetaURLOverride", override);

    Meta::Index index;
    Meta::VersionList list("net.minecraft");
    Meta::Version version("net.minecraft", "1.20.1");
    QCOMPARE(index.sourceUrl().toString(), base + "index.json");
    QCOMPARE(list.sourceUrl().toString(), base + "net.minecraft/index.json");
    QCOMPARE(version.sourceUrl().toString(), base + "net.minecraft/1.20.1.json");
}

void BaseEntityLoadTaskTest::namesStayOnePathSegment_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("segment"); // else no address at all
    QTest::newRow("plain") << "net.minecraft" << true;
    // Resolved as a relative link, this name would be taken for an address with the scheme "http".
    QTest::newRow("looks like a scheme") << "http:x" << true;
    QTest::newRow("looks like a drive") << "C:x" << true;
    // The percent sign must itself be encoded, giving "a%252Fb". Decoding once then returns
    // "a%2Fb"; left as it is, the name would come back as "a/b".
    QTest::newRow("encoded slash") << "a%2Fb" << true;
    QTest::newRow("slash") << "a/b" << true;
    // As a relative link, a name starting with two slashes would replace the host of the base.
    QTest::newRow("network path") << "//evil.example" << true;
    QTest::newRow("query") << "a?b=c" << true;
    QTest::newRow("fragment") << "a#b" << true;
    QTest::newRow("blank and non-ASCII") << "a b\u00e9" << true;
    // Dots are special only when they are the whole name, so this one is an ordinary segment.
    QTest::newRow("dots inside") << "..a.." << true;
    // A path drops "." and climbs at "..", even when the dots are encoded, so neither can be sent
    // as a segment of its own.
    QTest::newRow("two dots") << ".." << false;
    QTest::newRow("one dot") << "." << false;
    QTest::newRow("empty") << "" << false;
}

void BaseEntityLoadTaskTest::namesStayOnePathSegment()
{
    QFETCH(QString, uid);
    QFETCH(bool, segment);
    const QUrl base = m_env->server().url("/v1/");
    Meta::VersionList list(uid);
    Meta::Version version(uid, "1.0");
    // Pairs each address with the names its path must decode to. The version's own name is
    // harmless in every row, so the uid alone decides the outcome.
    const QList<QPair<QUrl, QStringList>> cases{{list.sourceUrl(), {uid, "index.json"}},
                                                {version.sourceUrl(), {uid, "1.0.json"}}};
    for (const auto &[url, names] : cases) {
        if (!segment) {
            // A name that cannot be a segment yields an empty address, for the version as well as
            // for the list, since both contain the uid.
            QVERIFY2(url.isEmpty(), qPrintable(url.toString()));
            continue;
        }
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        QCOMPARE(url.scheme(), base.scheme());
        QCOMPARE(url.authority(), base.authority());
        QVERIFY(!url.hasQuery());
        QVERIFY(!url.hasFragment());
        // Each name comes back whole from its own segment below the base's path.
        const QString encodedPath = url.path(QUrl::FullyEncoded);
        QVERIFY2(encodedPath.startsWith(base.path()), qPrintable(encodedPath));
        // The split works on the encoded path, where a slash inside a name is still "%2F". For the
        // uid "a/b" the path ends in "a%2Fb/index.json" and gives two segments; split after
        // decoding, it would give three.
        const QStringList segments = encodedPath.mid(base.path().size()).split('/');
        QStringList decoded;
        for (const QString &segment : segments)
            decoded.append(QUrl::fromPercentEncoding(segment.toUtf8()));
        QCOMPARE(decoded, names);
    }
}

void BaseEntityLoadTaskTest::onlineLoadDownloadsIntoMirror()
{
    m_env->serve(m_tree);
    const auto index = loadedIndex(NetworkMode::Online);
    QCOMPARE(index->state(), State::FromNetwork);
    QCOMPARE(index->rowCount(), 3);
    QCOMPARE(m_env->readMirror("index.json"), m_tree.value("index.json"));

    const auto list = index->versionList("net.minecraft");
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Online), &reason), qPrintable(reason));
    QCOMPARE(list->state(), State::FromNetwork);
    // The expected checksum comes from the index and the local one from the downloaded bytes. The
    // list counts as ready because the two agree.
    QCOMPARE(list->localFileSha256(), list->expectedSha256());
    QVERIFY(list->isReady());
    QCOMPARE(list->versionCount(), 2);
    QCOMPARE(m_env->readMirror(listFile), m_tree.value(listFile));

    // Loaded and current: no second transfer in this run.
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Online), &reason), qPrintable(reason));
    QCOMPARE(m_env->hits(listFile), 1);

    const auto version = list->version("1.20.1");
    QVERIFY2(MetaTestEnvironment::run(version->makeLoadTask(NetworkMode::Online), &reason), qPrintable(reason));
    // data() is null until a version's document has been loaded, so this tells a loaded version
    // from one that is merely listed.
    QVERIFY(version->data());
    QCOMPARE(version->displayName(), QStringLiteral("net.minecraft 1.20.1"));
    QCOMPARE(m_env->readMirror(versionFile), m_tree.value(versionFile));
}

void BaseEntityLoadTaskTest::mirrorIsReadOffTheCallingThread()
{
    QVERIFY(m_env->writeMirror(m_tree));
    Meta::Index index;
    const Task::Ptr task = index.makeLoadTask(NetworkMode::Offline);
    // The recorder must be connected before the start, or it could miss an early end.
    TaskEndRecorder recorder(task.get());
    task->start();
    // Reading, hashing and parsing go to a worker: the start returns before the file is read.
    QVERIFY(!recorder.ended());
    QTRY_VERIFY(recorder.ended());
    // Comparing the whole sequence also rules out a second end signal or one in the wrong order.
    QCOMPARE(recorder.events, (QStringList{"succeeded", "finished"}));
    QCOMPARE(index.state(), State::FromDisk);
    QCOMPARE(index.rowCount(), 3);

    const auto list = index.versionList("net.minecraft");
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Offline), &reason), qPrintable(reason));
    QCOMPARE(list->versionCount(), 2);
    // What the worker made lives on this thread now, as the live objects do.
    QCOMPARE(list->thread(), QThread::currentThread());
}

void BaseEntityLoadTaskTest::offlineUsesMirrorWhateverItsChecksum_data()
{
    QTest::addColumn<bool>("mismatched");
    QTest::newRow("current mirror") << false;
    QTest::newRow("mismatched mirror") << true;
}

void BaseEntityLoadTaskTest::offlineUsesMirrorWhateverItsChecksum()
{
    QFETCH(bool, mismatched);
    QMap<QString, QByteArray> mirror = m_tree;
    if (mismatched)
        mirror.insert(listFile, otherList());
    // The index in the mirror is the standard one in both rows, so in the second row it announces
    // a checksum that the other list does not have.
    QVERIFY(m_env->writeMirror(mirror));
    m_env->serve(m_tree);

    const auto index = loadedIndex(NetworkMode::Offline);
    QCOMPARE(index->state(), State::FromDisk);
    const auto list = index->versionList("net.minecraft");
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Offline), &reason), qPrintable(reason));
    QCOMPARE(list->state(), State::FromDisk);
    // otherList has one version and the standard list two, so the count proves that the mirror's
    // copy was parsed in either row.
    QCOMPARE(list->versionCount(), mismatched ? 1 : 2);
    // Offline, a mismatch does not fail the load, but it still keeps the list from being ready.
    QCOMPARE(list->isReady(), !mismatched);
    // The server holds the right list the whole time. Zero requests show that offline mode does
    // not turn to it, even for a mismatched copy.
    QCOMPARE(m_env->server().requests().size(), 0);
}

void BaseEntityLoadTaskTest::onlineUsesCurrentMirror()
{
    QVERIFY(m_env->writeMirror(m_tree));
    m_env->serve(m_tree);
    const auto index = loadedIndex(NetworkMode::Offline);
    const auto list = index->versionList("net.minecraft");
    QString reason;
    // The index loaded from the mirror has given the list its checksum. The mirror's copy matches
    // it, so even an online load needs no request.
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Online), &reason), qPrintable(reason));
    QCOMPARE(list->state(), State::FromDisk);
    QVERIFY(list->isReady());
    QCOMPARE(m_env->hits(listFile), 0);
}

void BaseEntityLoadTaskTest::outdatedMirrorStaysUntilReplaced_data()
{
    // 0 is not an HTTP status but marks the row in which the reply is a 200 with altered bytes.
    QTest::addColumn<int>("answer"); // what the service answers for the new list
    QTest::addColumn<bool>("replaced");
    QTest::newRow("new list") << 200 << true;
    QTest::newRow("service fails") << 500 << false;
    QTest::newRow("list refused by its checksum") << 0 << false;
}

void BaseEntityLoadTaskTest::outdatedMirrorStaysUntilReplaced()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    // The first run mirrors the tree; the cache entries keep the service's ETags.
    m_env->serve(m_tree);
    QString reason;
    const auto first = loadedIndex(NetworkMode::Online);
    // This load leaves the old list in the mirror along with its cache entry, which is what could
    // make a later request conditional.
    QVERIFY2(MetaTestEnvironment::run(first->versionList("net.minecraft")->makeLoadTask(NetworkMode::Online), &reason),
             qPrintable(reason));

    // The service publishes a list with one more version.
    using namespace MetaDocuments;
    QMap<QString, QByteArray> tree = m_tree;
    QJsonObject listDocument = QJsonDocument::fromJson(tree.value(listFile)).object();
    QJsonArray entries = listDocument.value("versions").toArray();
    entries.append(versionEntry("1.21", 9000));
    listDocument.insert("versions", entries);
    tree.insert(listFile, bytes(listDocument));
    // Must follow the change to the list and precede serving the index, which has to announce the
    // checksum of the new bytes.
    reseal(tree);
    m_env->serve("index.json", tree.value("index.json"));
    const QByteArray newList = tree.value(listFile);
    // A service that calls any copy it once sent current: only an unconditional request gets
    // the new list.
    m_env->server().on(MetaTestEnvironment::servicePath(listFile), [answer, newList](const TestHttpRequest &request) {
        // Answering 304 here would leave a conditional request with the outdated copy, so the "new
        // list" row can succeed only if the validators are left out.
        if (request.hasHeader("If-None-Match") || request.hasHeader("If-Modified-Since"))
            return TestHttpReply::withStatus(304);
        // The added space keeps the document valid JSON but changes its checksum, so nothing but
        // the checksum can be the reason for refusing it.
        if (answer == 0)
            return TestHttpReply::ok(newList + ' ');
        return TestHttpReply::withStatus(answer, answer == 200 ? newList : QByteArray());
    });

    const auto index = loadedIndex(NetworkMode::Online);
    const auto list = index->versionList("net.minecraft");
    const bool loaded = MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Online), &reason);
    QCOMPARE(loaded, replaced);
    const auto requests = m_env->requests(listFile);
    // The first request belongs to the first run, so more than one shows that this run asked the
    // service as well.
    QVERIFY(requests.size() > 1);
    // The index has already ruled the copy out. Sending its ETag would invite a 304 that confirms
    // bytes known to be outdated.
    QVERIFY(!requests.last().hasHeader("If-None-Match"));
    QVERIFY(!requests.last().hasHeader("If-Modified-Since"));
    if (replaced) {
        QCOMPARE(list->state(), State::FromNetwork);
        QVERIFY(list->isReady());
        // The two versions of the standard list and the added 1.21.
        QCOMPARE(list->versionCount(), 3);
        QCOMPARE(m_env->readMirror(listFile), newList);
        return;
    }
    QVERIFY2(reason.contains(listFile), qPrintable(reason));
    // The outdated copy is still the mirror file, and it was parsed.
    QCOMPARE(m_env->readMirror(listFile), m_tree.value(listFile));
    // A failed load may still leave data behind: the old copy is shown with its two versions,
    // while isReady says that it is not the announced one.
    QCOMPARE(list->state(), State::FromDisk);
    QVERIFY(!list->isReady());
    QCOMPARE(list->versionCount(), 2);

    // Without the service the next run works from that copy.
    const auto offline = loadedIndex(NetworkMode::Offline);
    const auto offlineList = offline->versionList("net.minecraft");
    QVERIFY2(MetaTestEnvironment::run(offlineList->makeLoadTask(NetworkMode::Offline), &reason), qPrintable(reason));
    // The mirrored index is already the new one and announces the new checksum. Offline mode
    // accepts the older list all the same.
    QCOMPARE(offlineList->versionCount(), 2);
}

void BaseEntityLoadTaskTest::corruptMirrorIsDownloadedAgain_data()
{
    QTest::addColumn<QByteArray>("mirror");
    // The mode travels as an int and is cast back to NetworkMode in the test.
    QTest::addColumn<int>("mode");
    QTest::newRow("truncated, online") << QByteArray(R"({"formatVersion": 1, "packa)") << int(NetworkMode::Online);
    // The offline rows expect a download too: offline mode prefers the mirror, but a copy that
    // cannot be parsed leaves nothing to work from.
    QTest::newRow("truncated, offline") << QByteArray(R"({"formatVersion": 1, "packa)") << int(NetworkMode::Offline);
    // This one is well-formed JSON. It is the format number that makes it unusable.
    QTest::newRow("format 2, offline") << QByteArray(R"({"formatVersion": 2, "packages": []})")
                                       << int(NetworkMode::Offline);
    QTest::newRow("not an object, online") << QByteArray("[1, 2]") << int(NetworkMode::Online);
}

void BaseEntityLoadTaskTest::corruptMirrorIsDownloadedAgain()
{
    QFETCH(QByteArray, mirror);
    QFETCH(int, mode);
    QVERIFY(m_env->writeMirror("index.json", mirror));
    m_env->serve(m_tree);

    // Has to be set up before the load. It also acts as a check, since Qt Test fails the test if
    // the expected message never appears.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Unable to parse file .*/meta/index\\.json: "));
    auto index = std::make_shared<Meta::Index>();
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(index->makeLoadTask(NetworkMode(mode)), &reason), qPrintable(reason));
    QCOMPARE(index->state(), State::FromNetwork);
    QCOMPARE(index->rowCount(), 3);
    // The download has replaced the broken file, so the next run finds a copy it can read.
    QCOMPARE(m_env->readMirror("index.json"), m_tree.value("index.json"));
}

void BaseEntityLoadTaskTest::matchingButUnparsableMirrorIsNoSuccess()
{
    // The index vouches for bytes that are no document; the service has the same bytes.
    const QByteArray broken("{ this is not json");
    m_tree.insert(listFile, broken);
    using namespace MetaDocuments;
    // The checksum is taken from the broken bytes themselves. The checksum test therefore passes
    // for the mirror and for the download, and only parsing can refuse them.
    m_tree.insert("index.json", bytes(index({package("net.minecraft", "Minecraft", sha256(broken))})));
    QVERIFY(m_env->writeMirror(m_tree));
    m_env->serve(m_tree);
    const auto metaIndex = loadedIndex(NetworkMode::Offline);
    const auto list = metaIndex->versionList("net.minecraft");

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Unable to parse file .*net\\.minecraft/index\\.json"));
    QString reason;
    QVERIFY(!MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Online), &reason));
    QVERIFY2(reason.startsWith("net.minecraft/index.json: Error parsing JSON at: "), qPrintable(reason));
    QCOMPARE(list->state(), State::Unloaded);
    QVERIFY(!list->isReady());
    // The unparsable copy is gone, although its checksum matched. Otherwise each later run would
    // trip over it again.
    QVERIFY(!m_env->mirrorHas(listFile));
    // The matching checksum did not end the matter: after parsing failed, the service was asked
    // for another copy.
    QVERIFY(m_env->hits(listFile) > 0);
}

void BaseEntityLoadTaskTest::downloadedListIsCheckedBeforeMerge_data()
{
    using namespace MetaDocuments;
    QTest::addColumn<QByteArray>("served");
    // When true, the checksum check passes and the error must come from a later step.
    QTest::addColumn<bool>("announced"); // the index announces the served bytes' checksum
    QTest::addColumn<QString>("error"); // empty: the list loads
    const QByteArray good = bytes(versionList("net.minecraft", "Minecraft", {versionEntry("1.21", 9000)}));
    QTest::newRow("format 1") << good << true << QString();
    QTest::newRow("format 0")
        << bytes(versionList("net.minecraft", "Minecraft", {versionEntry("1.21", 9000)}, 0)) << true << QString();
    // A fractional format number is not refused; the list loads just like the format 0 row above.
    QTest::newRow("format 1.5 reads as 0")
        << bytes(versionList("net.minecraft", "Minecraft", {versionEntry("1.21", 9000)}, 1.5)) << true << QString();
    // The document itself is the one that loads in the first row, so the checksum is the sole
    // reason for the refusal.
    QTest::newRow("wrong sha256") << good << false << "net.minecraft/index.json: Checksum mismatch: expected ";
    // The checksum is computed from the half document, so the error has to come from the parser.
    QTest::newRow("truncated") << good.left(good.size() / 2) << true
                               << "net.minecraft/index.json: Error parsing JSON at: ";
    QTest::newRow("not an object") << QByteArray("[]") << true << "net.minecraft/index.json is not an object";
    QTest::newRow("format 2")
        << bytes(versionList("net.minecraft", "Minecraft", {versionEntry("1.21", 9000)}, 2)) << true
        << "net.minecraft/index.json: format version is not supported";
    QTest::newRow("format as text")
        << bytes(versionList("net.minecraft", "Minecraft", {versionEntry("1.21", 9000)}, "1")) << true
        << "net.minecraft/index.json: format version is not a number";
    QTest::newRow("format missing") << QByteArray(R"({"uid": "net.minecraft", "versions": []})") << true
                                    << "net.minecraft/index.json: format version is missing";
    // A single incomplete entry makes the whole list fail; it is not skipped in favour of the
    // others.
    QTest::newRow("entry without release time")
        << QByteArray(R"({"formatVersion": 1, "uid": "net.minecraft", "versions": [{"version": "2"}]})") << true
        << "net.minecraft/index.json: 'releaseTime' is missing from its parent object";
}

void BaseEntityLoadTaskTest::downloadedListIsCheckedBeforeMerge()
{
    QFETCH(QByteArray, served);
    QFETCH(bool, announced);
    QFETCH(QString, error);
    QVERIFY(m_env->writeMirror(m_tree));
    const auto index = loadedIndex(NetworkMode::Offline);
    const auto list = index->versionList("net.minecraft");
    QString reason;
    // The list is loaded before the download so that there is something to merge into: two
    // versions that must survive both outcomes.
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Offline), &reason), qPrintable(reason));
    // Kept to compare identity later. Other code may hold this object, so a merge must go on using
    // it and not put an equal one in its place.
    const auto kept = list->version("1.20.1");

    // A refreshed index announces a new list, which the service then spoils.
    m_env->serve(listFile, served);
    // Either way the new checksum differs from that of the mirror's copy, which forces the online
    // load to download. In the "wrong sha256" row it does not fit the served bytes either.
    list->setExpectedSha256(announced ? MetaDocuments::sha256(served) : MetaDocuments::sha256("something else"));
    const bool loaded = MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Online), &reason);
    if (error.isEmpty()) {
        QVERIFY2(loaded, qPrintable(reason));
        // The served list holds nothing but 1.21, yet the count is 3: the two known versions stay
        // though the new document does not mention them.
        QCOMPARE(list->versionCount(), 3); // merged: the new version is appended
        QCOMPARE(list->version("1.20.1"), kept);
        QCOMPARE(m_env->readMirror(listFile), served);
        return;
    }
    QVERIFY(!loaded);
    // A wrong checksum names the file by its whole path, which holds the document's name.
    QVERIFY2(reason.contains(error), qPrintable(reason));

    QCOMPARE(list->versionCount(), 2);
    QCOMPARE(list->version("1.20.1"), kept);
    QCOMPARE(list->name(), QStringLiteral("Minecraft"));
    // The old copy is still in use, but it no longer has the checksum the list now expects.
    QVERIFY(!list->isReady());
    // The refused document replaced nothing and left no temporary file: the mirror still
    // holds the previous list beside the versions.
    QCOMPARE(m_env->readMirror(listFile), m_tree.value(listFile));
    const QStringList files = m_env->filesInDataFolder();
    // The list and two version documents make three. A temporary file left in the folder would
    // make it four.
    QCOMPARE(files.filter("meta/net.minecraft/").size(), 3);
}

void BaseEntityLoadTaskTest::unchangedDocumentIsNotParsedAgain()
{
    m_env->serve(m_tree);
    // The returned index is dropped; what matters is the mirror file and the cache entry that this
    // run leaves.
    loadedIndex(NetworkMode::Online);
    QCOMPARE(m_env->hits("index.json"), 1);

    // The next run: the mirror is parsed, the service says it is unchanged.
    const auto index = loadedIndex(NetworkMode::Online);
    // The state is FromNetwork although the rows were read from disk, because the service has
    // confirmed that copy.
    QCOMPARE(index->state(), State::FromNetwork);
    QCOMPARE(index->rowCount(), 3);
    const auto requests = m_env->requests("index.json");
    // One request for each run. Unlike a list with a matching checksum, the index is asked for
    // again even when its mirror file is good.
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests.at(1).hasHeader("If-None-Match"));
    QCOMPARE(m_env->readMirror("index.json"), m_tree.value("index.json"));
}

void BaseEntityLoadTaskTest::nameCleanedForTheDiskLoadsAgain_data()
{
    QTest::addColumn<bool>("online"); // the second load
    QTest::newRow("online") << true;
    QTest::newRow("offline") << false;
}

// A version id may hold a character that file names cannot: the download cache stores the
// document under a cleaned name, and the next load must find it there.
void BaseEntityLoadTaskTest::nameCleanedForTheDiskLoadsAgain()
{
    QFETCH(bool, online);
    const NetworkMode mode = online ? NetworkMode::Online : NetworkMode::Offline;
    // The service is asked under the real name with "!", while the file is stored with "-" in its
    // place.
    const QString fileName = QStringLiteral("net.minecraft/1.0!x.json");
    m_env->serve(fileName, MetaDocuments::bytes(MetaDocuments::versionDocument("net.minecraft", "1.0!x", "Bang", 100)));
    QString reason;
    {
        // The inner scope destroys this version before the next one is made, so the second load
        // cannot profit from data in memory.
        Meta::Version first("net.minecraft", "1.0!x");
        QVERIFY2(MetaTestEnvironment::run(first.makeLoadTask(NetworkMode::Online), &reason), qPrintable(reason));
        QVERIFY(first.data());
    }
    QVERIFY(m_env->mirrorHas("net.minecraft/1.0-x.json"));

    // The next run of the launcher.
    Meta::Version again("net.minecraft", "1.0!x");
    QVERIFY2(MetaTestEnvironment::run(again.makeLoadTask(mode), &reason), qPrintable(reason));
    QVERIFY(again.data());
    // The id keeps its "!": cleaning applies to the file name and does not reach the data.
    QCOMPARE(again.data()->version, QStringLiteral("1.0!x"));
    const auto requests = m_env->requests(fileName);
    if (mode == NetworkMode::Offline) {
        QCOMPARE(again.state(), State::FromDisk);
        // This is the request of the first load. The offline load found the file under its cleaned
        // name and needed no other.
        QCOMPARE(requests.size(), 1);
    } else {
        // The copy that was found is what the service confirms.
        QCOMPARE(again.state(), State::FromNetwork);
        QCOMPARE(requests.size(), 2);
        QVERIFY(requests.at(1).hasHeader("If-None-Match"));
    }
}

void BaseEntityLoadTaskTest::confirmationOfNoCopyIsNoSuccess_data()
{
    QTest::addColumn<bool>("sendsDocumentWhenAskedAgain");
    QTest::newRow("always unchanged") << false;
    QTest::newRow("whole document when asked again") << true;
}

// "Unchanged" to a request for a document the mirror does not have is no success: the load
// fails unless an attempt brings the whole document.
void BaseEntityLoadTaskTest::confirmationOfNoCopyIsNoSuccess()
{
    QFETCH(bool, sendsDocumentWhenAskedAgain);
    const QByteArray document = m_tree.value(versionFile);
    // The replies are given out in order. In the second row the first request gets the 304 and the
    // next one the whole document.
    QList<TestHttpReply> replies{TestHttpReply::withStatus(304)};
    if (sendsDocumentWhenAskedAgain)
        replies.append(TestHttpReply::ok(document));
    m_env->server().on(MetaTestEnvironment::servicePath(versionFile), replies);

    Meta::Version version("net.minecraft", "1.20.1");
    QString reason;
    const bool loaded = MetaTestEnvironment::run(version.makeLoadTask(NetworkMode::Online), &reason);
    // With no copy in the mirror there is no validator to send, so the 304 does not answer any
    // condition of the request.
    for (const auto &request : m_env->requests(versionFile))
        QVERIFY(!request.hasHeader("If-None-Match"));
    if (sendsDocumentWhenAskedAgain) {
        QVERIFY2(loaded, qPrintable(reason));
        // The refused 304 and the reply with the document.
        QCOMPARE(m_env->hits(versionFile), 2);
        QVERIFY(version.data());
        QCOMPARE(version.state(), State::FromNetwork);
        QCOMPARE(m_env->readMirror(versionFile), document);
    } else {
        QVERIFY(!loaded);
        // The reason names the full path of the mirror file and not just the document, so the
        // reader can see which copy was expected.
        QVERIFY2(reason.contains(m_env->mirrorFile(versionFile)), qPrintable(reason));
        QVERIFY2(reason.contains("no cached copy"), qPrintable(reason));
        QVERIFY(!version.data());
        QCOMPARE(version.state(), State::Unloaded);
        QVERIFY(!m_env->mirrorHas(versionFile));
    }
}

void BaseEntityLoadTaskTest::forceUpdateFetchesWholeDocument()
{
    m_env->serve(m_tree);
    const auto first = loadedIndex(NetworkMode::Online);
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(first->versionList("net.minecraft")->makeLoadTask(NetworkMode::Online), &reason),
             qPrintable(reason));

    const auto index = loadedIndex(NetworkMode::Offline);
    const auto list = index->versionList("net.minecraft");
    // The second argument forces the update. Without it this load would send no request, as the
    // mirror's copy has the announced checksum.
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Online, true), &reason), qPrintable(reason));
    QCOMPARE(list->state(), State::FromNetwork);
    const auto requests = m_env->requests(listFile);
    // One request from the first run and one from the forced load.
    QCOMPARE(requests.size(), 2);
    // A forced load wants the bytes themselves. With a validator the service could answer 304 and
    // send none.
    QVERIFY(!requests.at(1).hasHeader("If-None-Match"));
    QVERIFY(!requests.at(1).hasHeader("If-Modified-Since"));
}

void BaseEntityLoadTaskTest::failedCommitLeavesEntityUnchanged()
{
    // A stalled reply is held back until releaseStalled, which gives the test time to act between
    // the request and its answer.
    m_env->server().on(MetaTestEnvironment::servicePath("index.json"),
                       TestHttpReply::ok(m_tree.value("index.json")).stalled());
    Meta::Index index;
    const Task::Ptr task = index.makeLoadTask(NetworkMode::Online);
    TaskEndRecorder recorder(task.get());
    task->start();
    // The folder must appear while the transfer is under way. Set up before the start, it would
    // already be met when the mirror is read.
    QTRY_COMPARE(m_env->hits("index.json"), 1);
    // A folder where the file should go: the document arrives and parses, but cannot replace
    // the mirror file.
    QVERIFY(QDir().mkpath(m_env->mirrorFile("index.json/occupied")));
    m_env->server().releaseStalled();
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, (QStringList{"failed", "finished"}));
    QVERIFY2(task->failReason().contains("index.json"), qPrintable(task->failReason()));
    // The document was valid, yet no row appears: the entity takes over the parsed data only after
    // the file is in place, so memory and mirror cannot disagree.
    QCOMPARE(index.rowCount(), 0);
    QCOMPARE(index.state(), State::Unloaded);
}

void BaseEntityLoadTaskTest::runningTaskIsHandedOut()
{
    m_env->serve(m_tree);
    Meta::Index index;
    const Task::Ptr first = index.makeLoadTask(NetworkMode::Online);
    TaskEndRecorder recorder(first.get());
    first->start();
    QVERIFY(first->isRunning());
    // Mode and force differ from the first call but have no effect while a task runs: the caller
    // gets the running task, and so one entity does not have two loads at once.
    QCOMPARE(index.makeLoadTask(NetworkMode::Offline, true), first);
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, (QStringList{"succeeded", "finished"}));
    // Once the task has ended, a new one is made. The old one is still held by first, so equal
    // addresses cannot occur by chance.
    QVERIFY(index.makeLoadTask(NetworkMode::Online) != first);
}

void BaseEntityLoadTaskTest::abortEndsLoadOnce()
{
    // The reply is never released, so the load can end in no other way than by the abort.
    m_env->server().on(MetaTestEnvironment::servicePath("index.json"), TestHttpReply::ok("{}").stalled());
    Meta::Index index;
    const Task::Ptr task = index.makeLoadTask(NetworkMode::Online);
    // Before the start there is nothing to abort. The task becomes abortable while it is running,
    // as checked below.
    QVERIFY(!task->isAbortable());
    TaskEndRecorder recorder(task.get());
    task->start();
    // Waits until the server has the request, so the abort hits a transfer and not the reading of
    // the mirror that precedes it.
    QTRY_COMPARE(m_env->hits("index.json"), 1);
    QVERIFY(task->isAbortable());
    QVERIFY(task->abort());
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, (QStringList{"aborted", "finished"}));
    QCOMPARE(index.state(), State::Unloaded);
    // Nothing of the aborted document may reach the mirror, where the next run would take it for a
    // copy.
    QVERIFY(!m_env->mirrorHas("index.json"));
}

void BaseEntityLoadTaskTest::destroyedEntityEndsItsLoad_data()
{
    QTest::addColumn<bool>("downloading"); // else the mirror file is being read
    QTest::newRow("while downloading") << true;
    QTest::newRow("while reading the mirror file") << false;
}

void BaseEntityLoadTaskTest::destroyedEntityEndsItsLoad()
{
    QFETCH(bool, downloading);
    if (downloading)
        m_env->server().on(MetaTestEnvironment::servicePath("index.json"),
                           TestHttpReply::ok(m_tree.value("index.json")).stalled());
    else
        QVERIFY(m_env->writeMirror(m_tree));
    // Held by pointer so that the test can destroy the entity while the task is still referenced.
    auto index = std::make_unique<Meta::Index>();
    // A sequence or a caller may hold the task longer than the entity lives.
    const Task::Ptr task = index->makeLoadTask(downloading ? NetworkMode::Online : NetworkMode::Offline);
    TaskEndRecorder recorder(task.get());
    task->start();
    if (downloading)
        QTRY_COMPARE(m_env->hits("index.json"), 1);
    // In the mirror row the event loop has not run since the start, so the worker's result cannot
    // have been delivered yet and the entity goes away before it arrives.
    index.reset();

    QTRY_VERIFY(recorder.ended());
    // The load ends as failed and not as aborted, and still exactly once, so whoever waits for the
    // task is not left hanging.
    QCOMPARE(recorder.events, (QStringList{"failed", "finished"}));
    QVERIFY2(task->failReason().startsWith("index.json: "), qPrintable(task->failReason()));
    QVERIFY2(task->failReason().contains("no longer exists"), qPrintable(task->failReason()));
    if (!downloading)
        return;
    // The transfer was dropped with the entity: the held answer finds nobody, and the mirror
    // gets neither the file nor a temporary one (the sink removes that on its worker).
    m_env->server().releaseStalled();
    // Looks at the whole data folder and retries, because the temporary file is removed on another
    // thread.
    QTRY_COMPARE(m_env->filesInDataFolder(), QStringList());
}

void BaseEntityLoadTaskTest::unsafeNamesAreRefused_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("version"); // empty: the list is loaded
    QTest::newRow("uid leaving the mirror") << "../escape" << QString();
    QTest::newRow("uid with a separator") << "escape/inner" << QString();
    // A backslash separates folders on Windows, so it is refused as well as the slash.
    QTest::newRow("uid with a backslash") << "..\\escape" << QString();
    QTest::newRow("uid of two dots") << ".." << QString();
    QTest::newRow("uid of one dot") << "." << QString();
    QTest::newRow("absolute uid") << "/tmp" << QString();
    QTest::newRow("empty uid") << "" << QString();
    QTest::newRow("version leaving the mirror") << "net.minecraft" << "../../escape";
    QTest::newRow("version with a separator") << "net.minecraft" << "a/b";
    QTest::newRow("version of two dots") << "net.minecraft" << "..";
    // This version would be stored as "net.minecraft/index.json", which is the list's own file.
    QTest::newRow("version named like its list's own file") << "net.minecraft" << "index";
}

void BaseEntityLoadTaskTest::unsafeNamesAreRefused()
{
    QFETCH(QString, uid);
    QFETCH(QString, version);
    // Files the refused names point at must survive: an unparsable mirror file is removed.
    QVERIFY(TestFiles::write(m_env->dataFolder() + "/escape/index.json", "bait"));
    // The mirror is the "meta" folder inside the data folder. From "meta/net.minecraft" the
    // version "../../escape" climbs two levels and ends at this file.
    QVERIFY(TestFiles::write(m_env->dataFolder() + "/escape.json", "bait"));
    QVERIFY(TestFiles::write(m_env->mirrorFile("escape/inner/index.json"), "bait"));
    // The target of the version named "index".
    QVERIFY(TestFiles::write(m_env->mirrorFile(listFile), "bait"));
    // Taken after the bait files are written, so the comparison below reveals a removed file as
    // well as a new one.
    const QStringList before = m_env->filesInDataFolder();

    Meta::VersionList list(uid);
    Meta::Version entry(uid, version);
    // Both entities are built, but only one is loaded. The cast gives the two branches a common
    // type, so the result refers to the object itself and is not a copy.
    BaseEntity &entity = version.isEmpty() ? static_cast<BaseEntity &>(list) : entry;
    QString reason;
    QVERIFY(!MetaTestEnvironment::run(entity.makeLoadTask(NetworkMode::Online), &reason));
    QVERIFY2(reason.contains(entity.mirrorFileName()), qPrintable(reason));
    QVERIFY2(reason.contains("cannot name a metadata file"), qPrintable(reason));
    // The refusal comes before any transfer: the name is not even sent to the service.
    QCOMPARE(m_env->server().requests().size(), 0);
    QCOMPARE(m_env->filesInDataFolder(), before);
    // The list of files alone would not show a changed content, so the bait of the mirror's list
    // is read back too.
    QCOMPARE(m_env->readMirror(listFile), QByteArray("bait"));
}

// The loads need an event loop but no GUI, which is what this main function provides.
QTEST_GUILESS_MAIN(BaseEntityLoadTaskTest)
#include "BaseEntityLoadTaskTest.moc"
