/*
 * Exercises the on-disk download cache: the cache tests build a CacheFixture on a temporary
 * folder, seed it through storeFile or a transfer, and then check entries, files and the JSON
 * index. Transfers go through a MetaCacheSink, with the body chunks, status and headers supplied
 * by the test. The cache needs a fixed order: bases are registered first, then the index is
 * loaded, then entries are looked up or stored, then saved. The fixture also holds a BusyDisk,
 * which stalls the overridden syncfs and sync, so a save that leans on them runs past its
 * deadline. HttpDate is tested on its own at the end.
 */
#include "net/cache/HttpDate.h"
#include "net/cache/HttpMetaCache.h"
#include "net/sinks/MetaCacheSink.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/net/SinkTransfer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTest>
#include <QByteArrayList>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimeZone>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Gives lower-case hex, the form in which the tests compare it with an entry's md5sum().
QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

bool setFileTime(const QString &path, const QDateTime &time)
{
    // Setting a time needs an open file. ReadWrite opens it without truncating, so the content
    // survives, but it would create a missing file, so callers put the file in place first.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// Sets the time the file or folder (behind a link: its target) was last written to so many
// seconds from now.
bool setAge(const QString &path, int secondsFromNow)
{
    // A folder cannot be opened through QFile, so the time is set by path here. The error_code
    // overload turns a failure into a false return instead of an exception. Negative seconds lie
    // in the past.
    std::error_code error;
    std::filesystem::last_write_time(QFileInfo(path).filesystemFilePath(),
                                     std::filesystem::file_time_type::clock::now()
                                         + std::chrono::seconds(secondsFromNow),
                                     error);
    return !error;
}

// Milliseconds since the epoch, the unit of an entry's localChangedTimestamp. A new QFileInfo is
// made for each call, so no earlier file state is reused.
qint64 fileTimeMs(const QString &path)
{
    return QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

// A machine whose other programs have much unwritten data, as right after a build: a sync of a
// whole file system waits for all of it. Here such a sync waits while a BusyDisk lives (at most
// twice as long as a save is given), so a save that syncs more than the files it stored misses
// its deadline as it does on such a machine.
class BusyDisk {
public:
    BusyDisk()
    {
        // The cache's worker reads the count from another thread, so it changes only under the
        // lock. It is a count and not a flag so that overlapping BusyDisks work.
        const std::lock_guard lock(s_mutex);
        ++s_count;
    }
    ~BusyDisk()
    {
        {
            // The inner block releases the mutex before the notify, so a woken waiter can take it
            // at once.
            const std::lock_guard lock(s_mutex);
            --s_count;
        }
        s_gone.notify_all();
    }
    // A copy would lower the count when it dies without ever having raised it.
    BusyDisk(const BusyDisk &) = delete;
    BusyDisk &operator=(const BusyDisk &) = delete;

    static void waitUntilWritten()
    {
        std::unique_lock lock(s_mutex);
        // Returns at once when no BusyDisk lives, and the predicate also covers spurious wake-ups.
        // After ten seconds the wait gives up and the sync goes ahead, so a stalled worker cannot
        // hang the tests.
        s_gone.wait_for(lock, std::chrono::seconds(10), [] { return s_count == 0; });
    }

private:
    static inline std::mutex s_mutex;
    static inline std::condition_variable s_gone;
    static inline int s_count = 0;
};

// A cache in a temporary folder with the bases "general" and "meta", installed as the
// application's cache while it lives. Set up like at start-up, with the (missing) index loaded,
// unless the test has an index to write first.
class CacheFixture {
public:
    // The initialiser calls indexPath(), which reads dir, so dir has to be declared before cache.
    explicit CacheFixture(bool load = true) : cache(std::make_unique<HttpMetaCache>(indexPath()))
    {
        // Bases come before the index, because loading drops entries whose base is not registered.
        registerBases(*cache);
        if (load)
            cache->loadFile();
        // The services get a plain pointer; the fixture keeps the ownership.
        services.cache = cache.get();
    }

    QString indexPath() const { return dir.filePath(QStringLiteral("metacache")); }
    // Writes the index and waits until it is on disk.
    bool save()
    {
        // The spy exists before the save starts, so the signal cannot slip by. wait() runs the
        // event loop and counts just what arrives while it runs. Its five seconds are half the
        // time BusyDisk can hold a sync, so a save that waits for a whole-file-system sync returns
        // false here.
        QSignalSpy saved(cache.get(), &HttpMetaCache::indexSaved);
        cache->SaveNow();
        return saved.wait(5000);
    }
    // The base is named "general" but its folder is "cache", so a mix-up of base name and folder
    // name shows.
    QString generalFolder() const { return dir.filePath(QStringLiteral("cache")); }
    QString filePath(const QString &relative) const { return generalFolder() + QLatin1Char('/') + relative; }

    // Takes the cache as a parameter so that a second one, as in indexRoundTrip, can be set up
    // over the same folders.
    void registerBases(HttpMetaCache &target) const
    {
        target.registerBase(QStringLiteral("general"), generalFolder());
        target.registerBase(QStringLiteral("meta"), dir.filePath(QStringLiteral("meta")));
    }

    // A fresh entry of "general" for a file with this content, as a download would leave it.
    MetaEntry::Ptr storeFile(const QString &relative, const QByteArray &content, qint64 maxAge = 3600)
    {
        // Returns null both when the file cannot be written and when the cache refuses the entry,
        // so a test can check the result in one step.
        if (!TestFiles::write(filePath(relative), content))
            return nullptr;
        auto entry = cache->newStaleEntry(QStringLiteral("general"), relative);
        entry->setMd5sum(md5Hex(content));
        entry->setETag(QStringLiteral("\"v1\""));
        // The recorded time must equal the file's own. If they differ, the next lookup takes the
        // file for changed and hands the entry back stale.
        entry->setLocalChangedTimestamp(fileTimeMs(filePath(relative)));
        entry->setMaximumAge(maxAge);
        // A new entry starts stale and storeEntry refuses stale ones, so this comes before the
        // store.
        entry->setStale(false);
        return cache->storeEntry(entry) ? entry : nullptr;
    }

    // The "base:path" of every entry in the index file.
    QStringList savedKeys() const
    {
        // Reads the file and not the cache, so it also works after the cache is gone. Content that
        // does not parse gives the same empty list as an index without entries, so tests that
        // expect an empty list check save() first.
        QStringList keys;
        const auto document = QJsonDocument::fromJson(TestFiles::read(indexPath()));
        for (const QJsonValue &value : document.object().value(QStringLiteral("entries")).toArray()) {
            const QJsonObject object = value.toObject();
            keys.append(object.value(QStringLiteral("base")).toString() + QLatin1Char(':') +
                        object.value(QStringLiteral("path")).toString());
        }
        return keys;
    }

    // Declared first, so destroyed last: the cache's final save still finds its folder.
    QTemporaryDir dir;
    TestServices services;
    std::unique_ptr<HttpMetaCache> cache;
    // Declared last, so gone before the cache, whose end waits for its last save.
    BusyDisk busyDisk;
};

// Runs one cached download through the sink the way a request does.
Expected<void> download(const MetaEntry::Ptr &entry, const QByteArrayList &chunks, int status,
                        const StatusReply::Headers &headers = {}, bool eternal = false,
                        std::shared_ptr<Net::Validator> extraValidator = nullptr,
                        QNetworkRequest *sentRequest = nullptr)
{
    // The sink lives for one transfer, so nothing but the entry carries over to the next call. The
    // entry is updated in place, and sentRequest shows the caller which conditional headers the
    // sink had set.
    Net::MetaCacheSink sink(entry, std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Md5), eternal);
    sink.attachValidator(std::move(extraValidator));
    return transferThroughSink(sink, chunks, status, headers, sentRequest);
}

} // namespace

// Whole-file-system syncs of this program, the cache's own worker included, go through the
// disk above; they override the C library's.
extern "C" int syncfs(int fd) noexcept
{
    // fsync is not overridden, so a save that syncs just its own files is not held up.
    BusyDisk::waitUntilWritten();
    // Calling syncfs by name would land in this function again, so the kernel is asked directly.
    return int(::syscall(SYS_syncfs, fd));
}

// Stalls in the same way as syncfs above, for code that syncs all file systems at once.
extern "C" void sync() noexcept
{
    BusyDisk::waitUntilWritten();
    ::syscall(SYS_sync);
}

// Qt Test runs the private slots in this order, and a slot that has a _data partner once per row.
// The fixtures are local to the slots, so a row starts with an empty folder and no state from the
// row before.
class HttpMetaCacheTest : public QObject {
    Q_OBJECT

private slots:
    void lookupChecksTheFile_data();
    void lookupChecksTheFile();
    void changedFileIsCheckedWhenConfirmed_data();
    void changedFileIsCheckedWhenConfirmed();
    void touchedFileTimeIsSavedAfterTheDelay();
    void lookupCleansThePath();
    void downloadSetsFreshness_data();
    void downloadSetsFreshness();
    void freshEntryNeedsNoTransfer();
    void notModifiedKeepsFileAndChecksum();
    void notModifiedWithoutFileFails();
    void failedValidationKeepsFileAndEntry();
    void hostileKeysStayInsideTheBase_data();
    void hostileKeysStayInsideTheBase();
    void entryOfUnknownBaseWritesNothing();
    void storeRefusesStaleAndUnknownEntries();
    void registerBaseKeepsTheFirstFolder();
    void indexRoundTrip();
    void loadIndex_data();
    void loadIndex();
    void unloadedCacheKeepsTheIndex();
    void destructorSaves();
    void dropEntriesClearsEverything();
    void startRemovesLeftoverDownloads_data();
    void startRemovesLeftoverDownloads();
    void httpDate_data();
    void httpDate();
};

// The two flags differ in the rows where the file's time changed: the stored entry comes back, but
// stale. In the other rows an entry that is not valid is replaced by a new one.
void HttpMetaCacheTest::lookupChecksTheFile_data()
{
    QTest::addColumn<QString>("change"); // what happens to the file after the download
    QTest::addColumn<QString>("expectedETag");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("kept"); // the stored entry comes back, fresh or to be checked

    // A null expected ETag sets no condition: this row is valid although the stored entry has the
    // ETag "v1".
    QTest::newRow("untouched file") << "none" << QString() << true << true;
    QTest::newRow("deleted file") << "delete" << QString() << false << false;
    // A changed time is not hashed on the spot: the download that follows checks the file.
    QTest::newRow("edited file") << "edit" << QString() << false << true;
    QTest::newRow("touched file") << "touch" << QString() << false << true;
    QTest::newRow("expected ETag differs") << "none" << "\"v2\"" << false << false;
    QTest::newRow("expected ETag matches") << "none" << "\"v1\"" << true << true;
    // max-age 3600 and age 600: fresh for 3000 seconds after the file was written.
    QTest::newRow("written 2990 seconds ago") << "age 2990" << QString() << true << true;
    // The age sent by the server counts too: 600 + 3010 = 3610 seconds, past the 3600 allowed.
    QTest::newRow("written 3010 seconds ago") << "age 3010" << QString() << false << false;
    // Here max-age is 0 and the file is three years old, so nothing but the eternal flag keeps the
    // entry valid.
    QTest::newRow("eternal entry written long ago") << "eternal" << QString() << true << true;
}

void HttpMetaCacheTest::lookupChecksTheFile()
{
    QFETCH(QString, change);
    QFETCH(QString, expectedETag);
    QFETCH(bool, valid);
    QFETCH(bool, kept);

    CacheFixture fixture;
    const QString relative = QStringLiteral("lists/index.json");
    const QString path = fixture.filePath(relative);
    auto stored = fixture.storeFile(relative, "content");
    QVERIFY(stored);
    // The cache holds this same object, so what is set after storing still counts at the lookup.
    stored->setCurrentAge(600);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("edit")) {
        // Seven bytes, as many as "content", so the size gives no hint of the edit.
        QVERIFY(TestFiles::write(path, "edited!"));
        // Moves the time well away from the recorded one. A quick rewrite alone might leave the
        // same time stamp.
        QVERIFY(setFileTime(path, now.addSecs(-5)));
    } else if (change == QLatin1String("touch")) {
        QVERIFY(setFileTime(path, now.addSecs(-5)));
    } else if (change.startsWith(QLatin1String("age "))) {
        // Downloaded that long ago.
        QVERIFY(setFileTime(path, now.addSecs(-change.mid(4).toInt())));
        // The record follows the new file time, so the file does not count as changed and its age
        // alone decides.
        stored->setLocalChangedTimestamp(fileTimeMs(path));
    } else if (change == QLatin1String("eternal")) {
        stored->setEternal(true);
        stored->setMaximumAge(0);
        QVERIFY(setFileTime(path, now.addYears(-3)));
        stored->setLocalChangedTimestamp(fileTimeMs(path));
    }

    const auto entry = fixture.cache->lookupEntry(QStringLiteral("general"), relative, expectedETag);
    QVERIFY(entry);
    // Compares pointers: kept means the very object that was stored, not an equal one.
    QCOMPARE(entry == stored, kept);
    QCOMPARE(entry->isStale(), !valid);
    QCOMPARE(entry->relativePath(), relative);
    QCOMPARE(entry->baseFolder(), fixture.generalFolder());

    // An entry that is not valid is left out of the index.
    QVERIFY(fixture.save());
    // One entry was stored, so the index is empty exactly when that entry did not count as valid.
    QCOMPARE(fixture.savedKeys().isEmpty(), !valid);
}

void HttpMetaCacheTest::changedFileIsCheckedWhenConfirmed_data()
{
    QTest::addColumn<bool>("edited"); // else only touched
    // Both rows move the file's time; the content tells them apart.
    QTest::newRow("touched file is kept") << false;
    QTest::newRow("edited file is fetched again") << true;
}

// A file whose time changed since its download comes back stale from the lookup; when the
// server then confirms its copy (304), the file counts only if its checksum still matches.
void HttpMetaCacheTest::changedFileIsCheckedWhenConfirmed()
{
    QFETCH(bool, edited);
    CacheFixture fixture;
    const QString path = fixture.filePath(QStringLiteral("a.bin"));
    QVERIFY(fixture.storeFile(QStringLiteral("a.bin"), "content"));
    if (edited)
        QVERIFY(TestFiles::write(path, "edited!"));
    // Either way the time no longer matches the entry, which is what makes the lookup below return
    // it stale.
    QVERIFY(setFileTime(path, QDateTime::currentDateTimeUtc().addSecs(-10)));

    const auto entry = fixture.cache->lookupEntry(QStringLiteral("general"), QStringLiteral("a.bin"));
    QVERIFY(entry->isStale());
    QNetworkRequest sent;
    const auto confirmed = download(entry, {}, 304, {{"ETag", "\"v1\""}}, false, nullptr, &sent);
    // The entry is stale but still has its file and ETag, so the server is asked whether its copy
    // is the same.
    QCOMPARE(sent.rawHeader("If-None-Match"), QByteArray("\"v1\""));
    if (!edited) {
        QVERIFY2(confirmed, qPrintable(confirmed.error()));
        QVERIFY(!entry->isStale());
        // Confirming also records the new file time. Without that the next lookup would find the
        // entry changed again and need another request.
        QCOMPARE(entry->localChangedTimestamp(), fileTimeMs(path));
        QCOMPARE(fixture.cache->lookupEntry(QStringLiteral("general"), QStringLiteral("a.bin")), entry);
        return;
    }
    QVERIFY(!confirmed);
    // The 304 speaks for the server's copy and not for the edited file, so the transfer has to
    // fail even though the server answered as asked.
    QVERIFY2(confirmed.error().contains(QStringLiteral("changed on disk")), qPrintable(confirmed.error()));
    QVERIFY(entry->isStale());
    // The next attempt asks for the whole file.
    const auto fetched = download(entry, {"content"}, 200, {}, false, nullptr, &sent);
    QVERIFY2(fetched, qPrintable(fetched.error()));
    // With the old ETag the server could answer 304 again and the edited file would never be
    // replaced. The failed confirmation must therefore stop the entry from sending it.
    QVERIFY(!sent.hasRawHeader("If-None-Match"));
    QCOMPARE(TestFiles::read(path), QByteArray("content"));
    QVERIFY(!entry->isStale());
}

void HttpMetaCacheTest::touchedFileTimeIsSavedAfterTheDelay()
{
    CacheFixture fixture;
    // The normal delay is thirty seconds, longer than the five seconds for which the QTRY macros
    // keep trying.
    fixture.cache->setSaveDelay(std::chrono::milliseconds(50));
    const QString path = fixture.filePath(QStringLiteral("a.bin"));
    QVERIFY(fixture.storeFile(QStringLiteral("a.bin"), "content"));
    // Waits until the first save is on disk, so the new time checked at the end must come from a
    // second save.
    QTRY_VERIFY(QFileInfo::exists(fixture.indexPath()));

    QVERIFY(setFileTime(path, QDateTime::currentDateTimeUtc().addSecs(-10)));
    const auto entry = fixture.cache->lookupEntry(QStringLiteral("general"), QStringLiteral("a.bin"));
    // The test does not store the entry again, so the confirmed transfer itself has to lead to
    // that second save.
    QVERIFY(download(entry, {}, 304, {{"ETag", "\"v1\""}}));
    QVERIFY(!entry->isStale());
    // Reads the file anew on each call, because QTRY_COMPARE repeats it until the value fits. An
    // index without entries gives 0, which just means another try.
    const auto savedTime = [&fixture] {
        const auto document = QJsonDocument::fromJson(TestFiles::read(fixture.indexPath()));
        const QJsonValue entry = document.object().value(QStringLiteral("entries")).toArray().at(0);
        return qint64(entry.toObject().value(QStringLiteral("last_changed_timestamp")).toInteger());
    };
    QTRY_COMPARE(savedTime(), fileTimeMs(path));
}

void HttpMetaCacheTest::lookupCleansThePath()
{
    CacheFixture fixture;
    QVERIFY(fixture.storeFile(QStringLiteral("news-feed-2024-.xml"), "feed"));
    // The colon, question mark and asterisk each become a dash, which gives the name of the file
    // stored above. A fresh result proves that the lookup uses the cleaned path as its key.
    const auto entry = fixture.cache->lookupEntry(QStringLiteral("general"), QStringLiteral("news:feed?2024*.xml"));
    QCOMPARE(entry->relativePath(), QStringLiteral("news-feed-2024-.xml"));
    QVERIFY(!entry->isStale());
}

void HttpMetaCacheTest::downloadSetsFreshness_data()
{
    QTest::addColumn<StatusReply::Headers>("headers");
    QTest::addColumn<bool>("eternal");
    QTest::addColumn<qint64>("maxAge"); // compared within a few seconds
    QTest::addColumn<qint64>("currentAge");
    QTest::addColumn<bool>("freshAtNextLookup");

    // Builds an HTTP date relative to now. The C locale keeps day and month names English on any
    // machine, and the quotes make GMT literal text.
    const auto in = [](qint64 seconds) {
        return QLocale::c()
            .toString(QDateTime::currentDateTimeUtc().addSecs(seconds), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
            .toLatin1();
    };
    using H = StatusReply::Headers;
    // Fresh at the next lookup because 3600 - 600 leaves 3000 seconds.
    QTest::newRow("max-age and Age") << H {{"Cache-Control", "public, max-age=3600"}, {"Age", "600"}} << false
                                     << qint64(3600) << qint64(600) << true;
    QTest::newRow("no-cache gives no freshness") << H {{"Cache-Control", "no-cache"}} << false << qint64(0) << qint64(0)
                                                 << false;
    // A week is 7 * 86400 = 604800 seconds.
    QTest::newRow("no freshness headers keep a week") << H {} << false << qint64(604800) << qint64(0) << true;
    QTest::newRow("Cache-Control wins over Expires")
        << H {{"Cache-Control", "max-age=60"}, {"Expires", in(7200)}} << false << qint64(60) << qint64(0) << true;
    QTest::newRow("Expires in an hour") << H {{"Expires", in(3600)}} << false << qint64(3600) << qint64(0) << true;
    // The lifetime may be negative: an Expires one hour ago gives about -3600, and the entry is
    // expired from the start.
    QTest::newRow("Expires in the past") << H {{"Expires", in(-3600)}} << false << qint64(-3600) << qint64(0) << false;
    // "0" is no readable date. It must count as expired and not as a missing header, which would
    // give the entry a week.
    QTest::newRow("Expires 0 is already expired") << H {{"Expires", "0"}} << false << qint64(0) << qint64(0) << false;
    QTest::newRow("garbage Expires is already expired")
        << H {{"Expires", "next tuesday"}} << false << qint64(0) << qint64(0) << false;
    // An unreadable Age counts as 0 and leaves the lifetime alone.
    QTest::newRow("Age that is no number") << H {{"Age", "old"}} << false << qint64(604800) << qint64(0) << true;
    QTest::newRow("eternal ignores the headers") << H {{"Cache-Control", "no-cache"}} << true << qint64(0) << qint64(0)
                                                 << true;
}

void HttpMetaCacheTest::downloadSetsFreshness()
{
    QFETCH(StatusReply::Headers, headers);
    QFETCH(bool, eternal);
    QFETCH(qint64, maxAge);
    QFETCH(qint64, currentAge);
    QFETCH(bool, freshAtNextLookup);

    CacheFixture fixture;
    // Nothing is stored yet, so the lookup hands out a new stale entry for the download to fill.
    auto entry = fixture.cache->lookupEntry(QStringLiteral("general"), QStringLiteral("file.json"));
    QVERIFY(entry->isStale());
    headers.append(qMakePair(QByteArray("ETag"), QByteArray("\"abc\"")));
    headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("Sun, 06 Nov 1994 08:49:37 GMT")));
    // The body arrives in two chunks, so the checksum compared below must cover both, in order.
    const auto result = download(entry, {"{\"a\":", "1}"}, 200, headers, eternal);
    QVERIFY2(result, qPrintable(result.error()));

    // A finished download is never stale at this point, not even in the no-cache row. Whether it
    // has expired is decided by the next lookup.
    QVERIFY(!entry->isStale());
    QCOMPARE(entry->md5sum(), md5Hex("{\"a\":1}"));
    QCOMPARE(entry->etag(), QStringLiteral("\"abc\""));
    QCOMPARE(entry->remoteChangedTimestamp(), QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT"));
    QCOMPARE(entry->localChangedTimestamp(), fileTimeMs(fixture.filePath(QStringLiteral("file.json"))));
    QCOMPARE(entry->isEternal(), eternal);
    // The Expires rows were computed when the data slot ran, so by now a little of the lifetime
    // may have passed.
    QVERIFY2(qAbs(entry->maximumAge() - maxAge) <= 3, qPrintable(QString::number(entry->maximumAge())));
    QCOMPARE(entry->currentAge(), currentAge);

    const auto next = fixture.cache->lookupEntry(QStringLiteral("general"), QStringLiteral("file.json"));
    // An expired entry is replaced by a new object, so comparing pointers tells the two cases
    // apart.
    QCOMPARE(next == entry, freshAtNextLookup);
}

void HttpMetaCacheTest::freshEntryNeedsNoTransfer()
{
    CacheFixture fixture;
    const auto entry = fixture.storeFile(QStringLiteral("a.bin"), "content");
    QVERIFY(entry);
    // Uses the sink directly instead of download(), because the answer of init(), given before any
    // data flows, is what matters here.
    Net::MetaCacheSink sink(entry, std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Md5));
    QNetworkRequest request;
    const auto outcome = sink.init(request);
    QVERIFY2(outcome, qPrintable(outcome.error()));
    // Satisfied tells the caller that the file on disk will do and no request has to be sent.
    QCOMPARE(*outcome, Net::Sink::InitOutcome::Satisfied);
}

void HttpMetaCacheTest::notModifiedKeepsFileAndChecksum()
{
    CacheFixture fixture;
    const QString path = fixture.filePath(QStringLiteral("a.bin"));
    auto entry = fixture.storeFile(QStringLiteral("a.bin"), "content");
    QVERIFY(entry);
    entry->setRemoteChangedTimestamp(QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT"));
    // Makes the entry stale but leaves its file, ETag and dates, which the conditional request
    // below is built from.
    QVERIFY(fixture.cache->invalidateEntry(entry));

    // A stale entry with a file makes the transfer conditional.
    QNetworkRequest sent;
    const auto result = download(entry, {}, 304, {}, false, nullptr, &sent);
    QVERIFY2(result, qPrintable(result.error()));
    QCOMPARE(sent.rawHeader("If-None-Match"), QByteArray("\"v1\""));
    QCOMPARE(sent.rawHeader("If-Modified-Since"), QByteArray("Sun, 06 Nov 1994 08:49:37 GMT"));

    QCOMPARE(TestFiles::read(path), QByteArray("content"));
    // No body came with the 304, so the checksum has to stay that of the file on disk.
    QCOMPARE(entry->md5sum(), md5Hex("content"));
    QCOMPARE(entry->etag(), QString()); // the 304 carried none
    QVERIFY(!entry->isStale());
    QCOMPARE(fixture.cache->lookupEntry(QStringLiteral("general"), QStringLiteral("a.bin")), entry);
}

// A server (or a proxy) that answers "not modified" to a request for a file the cache does not
// have: nothing was downloaded, which is no success.
void HttpMetaCacheTest::notModifiedWithoutFileFails()
{
    CacheFixture fixture;
    const QString path = fixture.filePath(QStringLiteral("a.bin"));
    QVERIFY(fixture.storeFile(QStringLiteral("a.bin"), "content"));
    QVERIFY(QFile::remove(path));
    // The stored entry had an ETag, but with its file gone the lookup returns a new entry without
    // one.
    const auto entry = fixture.cache->lookupEntry(QStringLiteral("general"), QStringLiteral("a.bin"));
    QVERIFY(entry->isStale());

    QNetworkRequest sent;
    const auto result = download(entry, {}, 304, {{"ETag", "\"v1\""}}, false, nullptr, &sent);
    // A condition would invite a 304, which is useless without a file to fall back on.
    QVERIFY(!sent.hasRawHeader("If-None-Match"));
    QVERIFY(!result);
    QVERIFY2(result.error().contains(path), qPrintable(result.error()));
    QVERIFY(entry->isStale());
    QCOMPARE(entry->etag(), QString());
    // The failed transfer must not leave an empty file behind, which a later lookup could take for
    // a download.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(fixture.save());
    QVERIFY(fixture.savedKeys().isEmpty());
}

void HttpMetaCacheTest::failedValidationKeepsFileAndEntry()
{
    CacheFixture fixture;
    const QString path = fixture.filePath(QStringLiteral("a.bin"));
    auto entry = fixture.storeFile(QStringLiteral("a.bin"), "good content");
    QVERIFY(entry);
    QVERIFY(fixture.cache->invalidateEntry(entry));

    // Twenty bytes is the length of a SHA-1 digest, so the value is well formed but does not fit
    // the page sent below.
    auto wrongSha1 = std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, QByteArray(20, '\1'));
    const auto result = download(entry, {"<html>error page</html>"}, 200, {{"ETag", "\"v2\""}}, false, wrongSha1);
    QVERIFY(!result);
    QVERIFY2(result.error().startsWith(path + QStringLiteral(": Checksum mismatch")), qPrintable(result.error()));
    // The new body must not touch the old file before it has passed its checks.
    QCOMPARE(TestFiles::read(path), QByteArray("good content"));
    QCOMPARE(entry->md5sum(), md5Hex("good content"));
    // The "v2" of the rejected answer is not taken over. Paired with the old file it would let a
    // later 304 confirm the wrong content.
    QCOMPARE(entry->etag(), QStringLiteral("\"v1\""));
    QVERIFY(entry->isStale());
}

void HttpMetaCacheTest::hostileKeysStayInsideTheBase_data()
{
    QTest::addColumn<QString>("relative");

    QTest::newRow("parent folder") << "../escape.txt";
    // "libs/.." cancels out and the second ".." then leaves the base, so looking at the start of
    // the path is not enough.
    QTest::newRow("parent folder inside the path") << "libs/../../escape.txt";
    // Refused on systems where a backslash is an ordinary character too.
    QTest::newRow("backslash parent folder") << "..\\escape.txt";
    QTest::newRow("absolute path") << "/tmp/escape.txt";
    QTest::newRow("empty path") << "";
}

void HttpMetaCacheTest::hostileKeysStayInsideTheBase()
{
    QFETCH(QString, relative);

    CacheFixture fixture;
    // With the base folder in place, "../escape.txt" would resolve to a file that can really be
    // written, so the checks below do not pass just for lack of a folder.
    QVERIFY(QDir().mkpath(fixture.generalFolder()));
    const auto entry = fixture.cache->lookupEntry(QStringLiteral("general"), relative);
    QVERIFY(entry->isStale());
    // An entry whose key leaves the base has no full path, so there is nowhere to write.
    QVERIFY(!entry->fullPath());

    const auto result = download(entry, {"payload"}, 200);
    QVERIFY(!result);
    // The base is the "cache" folder inside dir, so one step up from it is dir itself.
    QVERIFY(!QFileInfo::exists(fixture.dir.filePath(QStringLiteral("escape.txt"))));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/escape.txt")));

    // Clears the flag so that storeEntry has to refuse the path and not the staleness.
    entry->setStale(false);
    QVERIFY(!fixture.cache->storeEntry(entry));
}

void HttpMetaCacheTest::entryOfUnknownBaseWritesNothing()
{
    CacheFixture fixture;
    const auto entry = fixture.cache->lookupEntry(QStringLiteral("nowhere"), QStringLiteral("file.bin"));
    QVERIFY(entry->isStale());
    QCOMPARE(entry->baseFolder(), QString());
    const auto result = download(entry, {"payload"}, 200);
    QVERIFY(!result);
    QVERIFY2(result.error().contains(QStringLiteral("file.bin")), qPrintable(result.error()));
    // A relative name: if the empty base folder were simply put in front, the file would land in
    // the working directory.
    QVERIFY(!QFileInfo::exists(QStringLiteral("file.bin")));
}

void HttpMetaCacheTest::storeRefusesStaleAndUnknownEntries()
{
    CacheFixture fixture;
    const auto stale = fixture.cache->newStaleEntry(QStringLiteral("general"), QStringLiteral("a.bin"));
    // An expected message that never arrives fails the test, so this also checks that the refusal
    // is logged.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Cannot add stale entry:")));
    QVERIFY(!fixture.cache->storeEntry(stale));

    const auto unknown = fixture.cache->newStaleEntry(QStringLiteral("nowhere"), QStringLiteral("a.bin"));
    // Stale entries are refused as well, so the flag is cleared to reach the check of the base.
    unknown->setStale(false);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Cannot add entry with unknown base:")));
    QVERIFY(!fixture.cache->storeEntry(unknown));
    QVERIFY(!fixture.cache->storeEntry(nullptr));
    QVERIFY(!fixture.cache->invalidateEntry(nullptr));

    QVERIFY(fixture.save());
    // None of the refused entries may show up in the index.
    QCOMPARE(fixture.savedKeys(), QStringList());
}

void HttpMetaCacheTest::registerBaseKeepsTheFirstFolder()
{
    CacheFixture fixture;
    fixture.cache->registerBase(QStringLiteral("general"), QStringLiteral("/elsewhere"));
    // The second registration changes nothing, so entries already tied to the base keep their
    // folder.
    QCOMPARE(fixture.cache->baseFolder(QStringLiteral("general")), fixture.generalFolder());
    QCOMPARE(fixture.cache->baseFolder(QStringLiteral("nowhere")), QString());
}

void HttpMetaCacheTest::indexRoundTrip()
{
    CacheFixture fixture;
    // Stored in the opposite order to the one expected in the index, so the sorting is really
    // tested.
    auto plain = fixture.storeFile(QStringLiteral("b/plain.bin"), "plain");
    auto eternal = fixture.storeFile(QStringLiteral("a/eternal.bin"), "eternal");
    QVERIFY(plain && eternal);
    plain->setRemoteChangedTimestamp(QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT"));
    plain->setCurrentAge(7);
    eternal->setEternal(true);
    // An empty ETag must leave its member out of the index.
    eternal->setETag(QString());
    QVERIFY(fixture.save());

    const QJsonObject root = QJsonDocument::fromJson(TestFiles::read(fixture.indexPath())).object();
    // The version is a string. loadIndex_data has a row where the number 1 is refused.
    QCOMPARE(root.value(QStringLiteral("version")), QJsonValue(QStringLiteral("1")));
    const QJsonArray entries = root.value(QStringLiteral("entries")).toArray();
    QCOMPARE(entries.size(), 2);
    // Paths in ascending order; members present only when they say something.
    const QJsonObject first = entries.at(0).toObject();
    // keys() comes sorted by name. max_age is missing although storeFile set 3600, because it
    // means nothing for an eternal entry; etag and current_age are empty or zero.
    QCOMPARE(first.keys(), QStringList({"base", "eternal", "last_changed_timestamp", "md5sum", "path"}));
    QCOMPARE(first.value(QStringLiteral("path")).toString(), QStringLiteral("a/eternal.bin"));
    const QJsonObject second = entries.at(1).toObject();
    QCOMPARE(second.keys(), QStringList({"base", "current_age", "etag", "last_changed_timestamp", "max_age", "md5sum",
                                         "path", "remote_changed_timestamp"}));
    QCOMPARE(second.value(QStringLiteral("current_age")).toInteger(), 7);

    // A second cache starts with no entries in memory, so all it returns below has passed through
    // the file.
    HttpMetaCache reloaded(fixture.indexPath());
    fixture.registerBases(reloaded);
    reloaded.loadFile();
    const auto again = reloaded.lookupEntry(QStringLiteral("general"), QStringLiteral("b/plain.bin"));
    // The lookup compares the file on disk with the loaded time, so the time stamp has to survive
    // the round trip to the millisecond.
    QVERIFY(!again->isStale());
    QCOMPARE(again->md5sum(), plain->md5sum());
    QCOMPARE(again->etag(), plain->etag());
    QCOMPARE(again->remoteChangedTimestamp(), plain->remoteChangedTimestamp());
    QCOMPARE(again->currentAge(), qint64(7));
    QCOMPARE(again->maximumAge(), qint64(3600));
    QVERIFY(reloaded.lookupEntry(QStringLiteral("general"), QStringLiteral("a/eternal.bin"))->isEternal());
}

void HttpMetaCacheTest::loadIndex_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QStringList>("loaded"); // "base:path=etag"

    // Builds one index entry as JSON text. The values go in unescaped, so they must not contain
    // quotes or backslashes.
    const auto entry = [](const char *base, const char *path, const char *etag) {
        return QStringLiteral(R"({"base":"%1","path":"%2","etag":"%3","last_changed_timestamp":1})")
            .arg(QLatin1String(base), QLatin1String(path), QLatin1String(etag))
            .toUtf8();
    };
    const auto index = [](const QByteArrayList &entries) {
        return R"({"version":"1","entries":[)" + entries.join(',') + "]}";
    };

    // "meta" comes first in the input but last in the result, because saving sorts by base.
    QTest::newRow("two bases") << index({entry("meta", "m.json", "m"), entry("general", "g.bin", "g")})
                               << QStringList({"general:g.bin=g", "meta:m.json=m"});
    QTest::newRow("later duplicate wins") << index({entry("general", "g.bin", "old"), entry("general", "g.bin", "new")})
                                          << QStringList({"general:g.bin=new"});
    QTest::newRow("unknown base is dropped") << index({entry("gone", "g.bin", "x"), entry("general", "g.bin", "g")})
                                             << QStringList({"general:g.bin=g"});
    // Covers both ways out of a base: climbing with ".." and an absolute path.
    QTest::newRow("path leaving its base is dropped")
        << index({entry("general", "../../escape", "x"), entry("general", "/etc/passwd", "y")}) << QStringList();
    QTest::newRow("elements that are no objects") << index({"1", "\"text\"", "null", entry("general", "g.bin", "g")})
                                                  << QStringList({"general:g.bin=g"});
    // 1e300 does not fit into 64 bits and 1.5 is no whole number. The entry must still load with
    // its base, path and ETag.
    QTest::newRow("numbers beyond 64 bits")
        << QByteArray(R"({"version":"1","entries":[{"base":"general","path":"g.bin","etag":"g",)"
                      R"("last_changed_timestamp":1e300,"current_age":-1e300,"max_age":1.5}]})")
        << QStringList({"general:g.bin=g"});
    QTest::newRow("version as a number") << QByteArray(R"({"version":1,"entries":[)" + entry("general", "g.bin", "g") + "]}")
                                         << QStringList();
    QTest::newRow("entries not an array") << QByteArray(R"({"version":"1","entries":{}})") << QStringList();
    // Ten bytes less removes the closing brackets, so the text is no longer valid JSON and nothing
    // is loaded from it, not even the part that is complete.
    QTest::newRow("cut off") << index({entry("general", "g.bin", "g")}).chopped(10) << QStringList();
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    QTest::newRow("not JSON") << QByteArray("\x00\xff garbage", 10) << QStringList();
    QTest::newRow("a JSON array") << QByteArray("[]") << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void HttpMetaCacheTest::loadIndex()
{
    QFETCH(QByteArray, index);
    QFETCH(QStringList, loaded);

    // The index has to be on disk before it is read, so the fixture does not load it itself.
    CacheFixture fixture(false);
    QVERIFY(TestFiles::write(fixture.indexPath(), index));
    fixture.cache->loadFile();
    // Saving after the load writes what the cache took in, so reading the file back shows which
    // entries survived, with later duplicates and order settled.
    QVERIFY(fixture.save());

    QStringList saved;
    const auto document = QJsonDocument::fromJson(TestFiles::read(fixture.indexPath()));
    for (const QJsonValue &value : document.object().value(QStringLiteral("entries")).toArray()) {
        const QJsonObject object = value.toObject();
        saved.append(QStringLiteral("%1:%2=%3").arg(object.value(QStringLiteral("base")).toString(),
                                                     object.value(QStringLiteral("path")).toString(),
                                                     object.value(QStringLiteral("etag")).toString()));
    }
    QCOMPARE(saved, loaded);
}

void HttpMetaCacheTest::unloadedCacheKeepsTheIndex()
{
    CacheFixture fixture(false);
    const QByteArray index = R"({"version":"1","entries":[{"base":"general","path":"g.bin"}]})";
    QVERIFY(TestFiles::write(fixture.indexPath(), index));
    // Start-up failed before the index was read: shutting down must not wipe it.
    fixture.cache.reset();
    // Compares bytes, so even a rewrite with the same meaning but other spacing or order would
    // show.
    QCOMPARE(TestFiles::read(fixture.indexPath()), index);
}

void HttpMetaCacheTest::destructorSaves()
{
    CacheFixture fixture;
    QVERIFY(fixture.storeFile(QStringLiteral("a.bin"), "content"));
    QVERIFY(!QFileInfo::exists(fixture.indexPath())); // the thirty seconds have not passed
    // The destructor waits for its last save, so the index can be read right after it.
    fixture.cache.reset();
    QCOMPARE(fixture.savedKeys(), QStringList({"general:a.bin"}));
}

void HttpMetaCacheTest::dropEntriesClearsEverything()
{
    CacheFixture fixture;
    auto entry = fixture.storeFile(QStringLiteral("sub/a.bin"), "content");
    QVERIFY(entry);
    // This file has no entry in the cache, so the bases have to be emptied as folders and not
    // entry by entry.
    QVERIFY(TestFiles::write(fixture.dir.filePath(QStringLiteral("meta/index.json")), "{}"));

    QVERIFY(fixture.cache->dropEntries());
    // The test still holds the entry, so it must be marked stale too, or its holder would trust a
    // file that is gone.
    QVERIFY(entry->isStale());
    // Hidden files count as well, and a leftover empty "sub" would also make this fail.
    QVERIFY(QDir(fixture.generalFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QVERIFY(QDir(fixture.dir.filePath(QStringLiteral("meta"))).isEmpty());
    QVERIFY(fixture.save());
    QCOMPARE(fixture.savedKeys(), QStringList());
}

void HttpMetaCacheTest::startRemovesLeftoverDownloads_data()
{
    QTest::addColumn<QString>("path"); // below the data folder, which holds the bases "cache", "cache/java" and "meta"
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("age"); // seconds from now the file was last written
    QTest::addColumn<bool>("removed");

    const QString file = QStringLiteral("file");
    QTest::newRow("left in a base") << "cache/lib.jar.Ab12Cd.part" << file << -3600 << true;
    QTest::newRow("deep in a base") << "cache/org/lib/1.0/lib-1.0.jar.Qw12Er.part" << file << -3600 << true;
    // This file lies below two bases, since "cache" contains "cache/java". Reaching it twice must
    // do no harm.
    QTest::newRow("in a base inside another") << "cache/java/runtime.zip.Zx98Cv.part" << file << -3600 << true;
    QTest::newRow("in another base") << "meta/index.json.Aa11Bb.part" << file << -3600 << true;
    // Sixty seconds ahead is newer than the start of the cache, so the file could belong to a
    // download that is still running.
    QTest::newRow("written since the start") << "cache/fresh.jar.Ff11Gg.part" << file << 60 << false;
    QTest::newRow("no partial download") << "cache/lib.jar" << file << -3600 << false;
    QTest::newRow("part inside the name") << "cache/notes.part.txt" << file << -3600 << false;
    QTest::newRow("outside every base") << "stray.jar.Ab12Cd.part" << file << -3600 << false;
    // The name fits but it is a folder, and the sweep removes files.
    QTest::newRow("folder named like one") << "cache/folder.part" << "folder" << -3600 << false;
    QTest::newRow("link to a file outside") << "cache/link.part" << "link to outside" << -3600 << false;
    QTest::newRow("behind a linked folder") << "cache/linked/old.part" << "behind linked folder" << -3600 << false;
}

void HttpMetaCacheTest::startRemovesLeftoverDownloads()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QFETCH(int, age);
    QFETCH(bool, removed);

    // The leftovers must exist before loadFile(), so loading is left to the test.
    CacheFixture fixture(false);
    fixture.cache->registerBase(QStringLiteral("java"), fixture.dir.filePath(QStringLiteral("cache/java")));
    // The link rows create their link directly in this folder, and a link cannot be made in a
    // folder that does not exist.
    QVERIFY(QDir().mkpath(fixture.generalFolder()));
    const QString placed = fixture.dir.filePath(path);
    // What the sweep must leave alone whatever it is reached through.
    const QString outside = fixture.dir.filePath(QStringLiteral("outside/old.part"));
    QString aged = placed;
    if (kind == QLatin1String("file")) {
        QVERIFY(TestFiles::write(placed, "partial"));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(placed));
    } else if (kind == QLatin1String("link to outside")) {
        QVERIFY(TestFiles::write(outside, "not ours"));
        QVERIFY(QFile::link(outside, placed));
        // Setting a time follows the link, so it is the target that gets old.
        aged = outside;
    } else {
        QVERIFY(TestFiles::write(outside, "not ours"));
        // Links cache/linked to the outside folder. Both files are called old.part, so the placed
        // path leads to the outside file.
        QVERIFY(QFile::link(QFileInfo(outside).path(), QFileInfo(placed).path()));
        aged = outside;
    }
    QVERIFY(setAge(aged, age));

    fixture.cache->loadFile();
    // The services hold a plain pointer, so it is cleared before the cache goes away.
    fixture.services.cache = nullptr;
    fixture.cache.reset(); // waits for its worker

    // exists() follows links, so a link that lost its target would look removed. The isSymLink()
    // check makes it count as still there.
    QCOMPARE(!QFileInfo(placed).isSymLink() && !QFileInfo::exists(placed), removed);
    // In the link rows this looks at the outside file, which must survive; in the others aged and
    // placed are the same path.
    QVERIFY(QFileInfo::exists(aged) != removed);
}

void HttpMetaCacheTest::httpDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: unreadable

    // The readable rows all name this one moment in different spellings.
    const QDateTime date(QDate(1994, 11, 6), QTime(8, 49, 37), QTimeZone::utc());
    QTest::newRow("preferred form") << "Sun, 06 Nov 1994 08:49:37 GMT" << date;
    QTest::newRow("surrounding space") << "  Sun, 06 Nov 1994 08:49:37 GMT " << date;
    // The year has two digits: 94 has to become 1994.
    QTest::newRow("RFC 850 form") << "Sunday, 06-Nov-94 08:49:37 GMT" << date;
    // This form pads the day with a second space and names no zone, so it is read as UTC.
    QTest::newRow("asctime form") << "Sun Nov  6 08:49:37 1994" << date;
    // 09:49:37 one hour ahead of UTC is 08:49:37 UTC.
    QTest::newRow("numeric zone") << "Sun, 06 Nov 1994 09:49:37 +0100" << date;
    // Servers send "0" and "-1" in Expires. Both must be unreadable, never a moment near the
    // epoch.
    QTest::newRow("zero") << "0" << QDateTime();
    QTest::newRow("minus one") << "-1" << QDateTime();
    QTest::newRow("localised month") << "So, 06 Nov. 1994 08:49:37 GMT" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void HttpMetaCacheTest::httpDate()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);

    const QDateTime parsed = HttpDate::parse(text);
    // Validity is compared first, because an invalid date has no seconds worth comparing.
    QCOMPARE(parsed.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(parsed.toSecsSinceEpoch(), expected.toSecsSinceEpoch());
}

// Runs without a display but still provides an application object, whose event loop the signal
// spies and QTRY macros need. The include below brings in the meta-object code, which a Q_OBJECT
// class declared in a source file requires.
QTEST_GUILESS_MAIN(HttpMetaCacheTest)
#include "HttpMetaCacheTest.moc"
