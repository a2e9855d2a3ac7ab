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

#include <QtTest>

using Meta::BaseEntity;
using Meta::NetworkMode;
using State = Meta::BaseEntity::State;

namespace {

const QString listFile = QStringLiteral("net.minecraft/index.json");
const QString versionFile = QStringLiteral("net.minecraft/1.20.1.json");

// A list document unlike the one of the standard tree.
QByteArray otherList()
{
    using namespace MetaDocuments;
    return bytes(versionList("net.minecraft", "Minecraft", {versionEntry("1.19", 500)}));
}

} // namespace

class BaseEntityLoadTaskTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sourceUrlFollowsOverride_data();
    void sourceUrlFollowsOverride();
    void onlineLoadDownloadsIntoMirror();
    void offlineUsesMirrorWhateverItsChecksum_data();
    void offlineUsesMirrorWhateverItsChecksum();
    void onlineUsesCurrentMirror();
    void onlineReplacesMismatchedMirror();
    void corruptMirrorIsDownloadedAgain_data();
    void corruptMirrorIsDownloadedAgain();
    void matchingButUnparsableMirrorIsNoSuccess();
    void downloadedListIsCheckedBeforeMerge_data();
    void downloadedListIsCheckedBeforeMerge();
    void unchangedDocumentIsNotParsedAgain();
    void forceUpdateFetchesWholeDocument();
    void runningTaskIsHandedOut();
    void abortEndsLoadOnce();
    void unsafeNamesAreRefused_data();
    void unsafeNamesAreRefused();

private:
    // The index of this run, loaded from the mirror or the server.
    std::shared_ptr<Meta::Index> loadedIndex(NetworkMode mode);

    std::unique_ptr<MetaTestEnvironment> m_env;
    QMap<QString, QByteArray> m_tree;
};

void BaseEntityLoadTaskTest::init()
{
    m_env = std::make_unique<MetaTestEnvironment>();
    QVERIFY2(m_env->error().isEmpty(), qPrintable(m_env->error()));
    m_tree = MetaDocuments::standardTree();
}

void BaseEntityLoadTaskTest::cleanup()
{
    m_env.reset();
}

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
    QTest::newRow("built-in base") << QString() << builtIn;
    QTest::newRow("override with slash") << "http://127.0.0.1:9/meta/v1/" << "http://127.0.0.1:9/meta/v1/";
    QTest::newRow("override without slash loses its last segment") << "http://127.0.0.1:9/meta/v1"
                                                                   << "http://127.0.0.1:9/meta/";
}

void BaseEntityLoadTaskTest::sourceUrlFollowsOverride()
{
    QFETCH(QString, override);
    QFETCH(QString, base);
    QVERIFY(BuildInfo::current().metaUrl.startsWith("https://"));
    QVERIFY(BuildInfo::current().metaUrl.endsWith("/v1/"));
    m_env->settings().setValue("MetaURLOverride", override);

    Meta::Index index;
    Meta::VersionList list("net.minecraft");
    Meta::Version version("net.minecraft", "1.20.1");
    QCOMPARE(index.sourceUrl().toString(), base + "index.json");
    QCOMPARE(list.sourceUrl().toString(), base + "net.minecraft/index.json");
    QCOMPARE(version.sourceUrl().toString(), base + "net.minecraft/1.20.1.json");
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
    QCOMPARE(list->localFileSha256(), list->expectedSha256());
    QVERIFY(list->isReady());
    QCOMPARE(list->versionCount(), 2);
    QCOMPARE(m_env->readMirror(listFile), m_tree.value(listFile));

    // Loaded and current: no second transfer in this run.
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Online), &reason), qPrintable(reason));
    QCOMPARE(m_env->hits(listFile), 1);

    const auto version = list->version("1.20.1");
    QVERIFY2(MetaTestEnvironment::run(version->makeLoadTask(NetworkMode::Online), &reason), qPrintable(reason));
    QVERIFY(version->data());
    QCOMPARE(version->displayName(), QStringLiteral("net.minecraft 1.20.1"));
    QCOMPARE(m_env->readMirror(versionFile), m_tree.value(versionFile));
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
    QVERIFY(m_env->writeMirror(mirror));
    m_env->serve(m_tree);

    const auto index = loadedIndex(NetworkMode::Offline);
    QCOMPARE(index->state(), State::FromDisk);
    const auto list = index->versionList("net.minecraft");
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Offline), &reason), qPrintable(reason));
    QCOMPARE(list->state(), State::FromDisk);
    QCOMPARE(list->versionCount(), mismatched ? 1 : 2);
    QCOMPARE(list->isReady(), !mismatched);
    QCOMPARE(m_env->server().requests().size(), 0);
}

void BaseEntityLoadTaskTest::onlineUsesCurrentMirror()
{
    QVERIFY(m_env->writeMirror(m_tree));
    m_env->serve(m_tree);
    const auto index = loadedIndex(NetworkMode::Offline);
    const auto list = index->versionList("net.minecraft");
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Online), &reason), qPrintable(reason));
    QCOMPARE(list->state(), State::FromDisk);
    QVERIFY(list->isReady());
    QCOMPARE(m_env->hits(listFile), 0);
}

void BaseEntityLoadTaskTest::onlineReplacesMismatchedMirror()
{
    QMap<QString, QByteArray> mirror = m_tree;
    mirror.insert(listFile, otherList());
    QVERIFY(m_env->writeMirror(mirror));
    m_env->serve(m_tree);
    const auto index = loadedIndex(NetworkMode::Offline);
    const auto list = index->versionList("net.minecraft");

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Unable to parse file .*net\\.minecraft/index\\.json: "
                                                           "Checksum mismatch, expected sha256: [0-9a-f]{64}, got: "));
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Online), &reason), qPrintable(reason));
    QCOMPARE(list->state(), State::FromNetwork);
    QCOMPARE(list->versionCount(), 2);
    QCOMPARE(m_env->readMirror(listFile), m_tree.value(listFile));
    QCOMPARE(m_env->hits(listFile), 1);
}

void BaseEntityLoadTaskTest::corruptMirrorIsDownloadedAgain_data()
{
    QTest::addColumn<QByteArray>("mirror");
    QTest::addColumn<int>("mode");
    QTest::newRow("truncated, online") << QByteArray(R"({"formatVersion": 1, "packa)") << int(NetworkMode::Online);
    QTest::newRow("truncated, offline") << QByteArray(R"({"formatVersion": 1, "packa)") << int(NetworkMode::Offline);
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

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Unable to parse file .*/meta/index\\.json: "));
    auto index = std::make_shared<Meta::Index>();
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(index->makeLoadTask(NetworkMode(mode)), &reason), qPrintable(reason));
    QCOMPARE(index->state(), State::FromNetwork);
    QCOMPARE(index->rowCount(), 3);
    QCOMPARE(m_env->readMirror("index.json"), m_tree.value("index.json"));
}

void BaseEntityLoadTaskTest::matchingButUnparsableMirrorIsNoSuccess()
{
    // The index vouches for bytes that are no document; the service has the same bytes.
    const QByteArray broken("{ this is not json");
    m_tree.insert(listFile, broken);
    using namespace MetaDocuments;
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
    QVERIFY(!m_env->mirrorHas(listFile));
    QVERIFY(m_env->hits(listFile) > 0);
}

void BaseEntityLoadTaskTest::downloadedListIsCheckedBeforeMerge_data()
{
    using namespace MetaDocuments;
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<bool>("announced"); // the index announces the served bytes' checksum
    QTest::addColumn<QString>("error"); // empty: the list loads
    const QByteArray good = bytes(versionList("net.minecraft", "Minecraft", {versionEntry("1.21", 9000)}));
    QTest::newRow("format 1") << good << true << QString();
    QTest::newRow("format 0")
        << bytes(versionList("net.minecraft", "Minecraft", {versionEntry("1.21", 9000)}, 0)) << true << QString();
    QTest::newRow("format 1.5 reads as 0")
        << bytes(versionList("net.minecraft", "Minecraft", {versionEntry("1.21", 9000)}, 1.5)) << true << QString();
    QTest::newRow("wrong sha256") << good << false << "net.minecraft/index.json: Checksum mismatch: expected ";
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
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Offline), &reason), qPrintable(reason));
    const auto kept = list->version("1.20.1");

    // A refreshed index announces a new list, which the service then spoils.
    m_env->serve(listFile, served);
    list->setExpectedSha256(announced ? MetaDocuments::sha256(served) : MetaDocuments::sha256("something else"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Unable to parse file .*Checksum mismatch"));
    const bool loaded = MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Online), &reason);
    if (error.isEmpty()) {
        QVERIFY2(loaded, qPrintable(reason));
        QCOMPARE(list->versionCount(), 3); // merged: the new version is appended
        QCOMPARE(list->version("1.20.1"), kept);
        QCOMPARE(m_env->readMirror(listFile), served);
        return;
    }
    QVERIFY(!loaded);
    QVERIFY2(reason.startsWith(error), qPrintable(reason));

    QCOMPARE(list->versionCount(), 2);
    QCOMPARE(list->version("1.20.1"), kept);
    QCOMPARE(list->name(), QStringLiteral("Minecraft"));
    QVERIFY(!list->isReady());
    // Neither the refused document nor a temporary file is left in the mirror.
    const QStringList files = m_env->filesInDataFolder();
    QVERIFY2(!files.contains("meta/" + listFile), qPrintable(files.join(", ")));
    QCOMPARE(files.filter("meta/net.minecraft/").size(), 2);
}

void BaseEntityLoadTaskTest::unchangedDocumentIsNotParsedAgain()
{
    m_env->serve(m_tree);
    loadedIndex(NetworkMode::Online);
    QCOMPARE(m_env->hits("index.json"), 1);

    // The next run: the mirror is parsed, the service says it is unchanged.
    const auto index = loadedIndex(NetworkMode::Online);
    QCOMPARE(index->state(), State::FromNetwork);
    QCOMPARE(index->rowCount(), 3);
    const auto requests = m_env->requests("index.json");
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests.at(1).hasHeader("If-None-Match"));
    QCOMPARE(m_env->readMirror("index.json"), m_tree.value("index.json"));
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
    QVERIFY2(MetaTestEnvironment::run(list->makeLoadTask(NetworkMode::Online, true), &reason), qPrintable(reason));
    QCOMPARE(list->state(), State::FromNetwork);
    const auto requests = m_env->requests(listFile);
    QCOMPARE(requests.size(), 2);
    QVERIFY(!requests.at(1).hasHeader("If-None-Match"));
    QVERIFY(!requests.at(1).hasHeader("If-Modified-Since"));
}

void BaseEntityLoadTaskTest::runningTaskIsHandedOut()
{
    m_env->serve(m_tree);
    Meta::Index index;
    const Task::Ptr first = index.makeLoadTask(NetworkMode::Online);
    TaskEndRecorder recorder(first.get());
    first->start();
    QVERIFY(first->isRunning());
    QCOMPARE(index.makeLoadTask(NetworkMode::Offline, true), first);
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, (QStringList{"succeeded", "finished"}));
    QVERIFY(index.makeLoadTask(NetworkMode::Online) != first);
}

void BaseEntityLoadTaskTest::abortEndsLoadOnce()
{
    m_env->server().on(MetaTestEnvironment::servicePath("index.json"), TestHttpReply::ok("{}").stalled());
    Meta::Index index;
    const Task::Ptr task = index.makeLoadTask(NetworkMode::Online);
    QVERIFY(!task->isAbortable());
    TaskEndRecorder recorder(task.get());
    task->start();
    QTRY_COMPARE(m_env->hits("index.json"), 1);
    QVERIFY(task->isAbortable());
    QVERIFY(task->abort());
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, (QStringList{"aborted", "finished"}));
    QCOMPARE(index.state(), State::Unloaded);
    QVERIFY(!m_env->mirrorHas("index.json"));
}

void BaseEntityLoadTaskTest::unsafeNamesAreRefused_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("version"); // empty: the list is loaded
    QTest::newRow("uid leaving the mirror") << "../escape" << QString();
    QTest::newRow("uid with a separator") << "escape/inner" << QString();
    QTest::newRow("uid with a backslash") << "..\\escape" << QString();
    QTest::newRow("uid of two dots") << ".." << QString();
    QTest::newRow("uid of one dot") << "." << QString();
    QTest::newRow("absolute uid") << "/tmp" << QString();
    QTest::newRow("empty uid") << "" << QString();
    QTest::newRow("version leaving the mirror") << "net.minecraft" << "../../escape";
    QTest::newRow("version with a separator") << "net.minecraft" << "a/b";
    QTest::newRow("version of two dots") << "net.minecraft" << "..";
    QTest::newRow("version named like its list's own file") << "net.minecraft" << "index";
}

void BaseEntityLoadTaskTest::unsafeNamesAreRefused()
{
    QFETCH(QString, uid);
    QFETCH(QString, version);
    // Files the refused names point at must survive: an unparsable mirror file is removed.
    QVERIFY(TestFiles::write(m_env->dataFolder() + "/escape/index.json", "bait"));
    QVERIFY(TestFiles::write(m_env->dataFolder() + "/escape.json", "bait"));
    QVERIFY(TestFiles::write(m_env->mirrorFile("escape/inner/index.json"), "bait"));
    QVERIFY(TestFiles::write(m_env->mirrorFile(listFile), "bait"));
    const QStringList before = m_env->filesInDataFolder();

    Meta::VersionList list(uid);
    Meta::Version entry(uid, version);
    BaseEntity &entity = version.isEmpty() ? static_cast<BaseEntity &>(list) : entry;
    QString reason;
    QVERIFY(!MetaTestEnvironment::run(entity.makeLoadTask(NetworkMode::Online), &reason));
    QVERIFY2(reason.contains(entity.mirrorFileName()), qPrintable(reason));
    QVERIFY2(reason.contains("cannot name a metadata file"), qPrintable(reason));
    QCOMPARE(m_env->server().requests().size(), 0);
    QCOMPARE(m_env->filesInDataFolder(), before);
    QCOMPARE(m_env->readMirror(listFile), QByteArray("bait"));
}

QTEST_GUILESS_MAIN(BaseEntityLoadTaskTest)
#include "BaseEntityLoadTaskTest.moc"
