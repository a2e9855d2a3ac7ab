/*
 * Drives single network requests against local HTTP and HTTPS servers and checks how they end,
 * what reaches the server and what is left on disk. A test scripts replies with on(), makes a
 * request through a factory or from a spec and a sink, and usually passes it to run(), which
 * returns the ending signals in order. Tests that interfere in the middle of a transfer start the
 * request themselves, with a TaskEndRecorder attached beforehand. File tests often put earlier
 * content at target() first, so that a failed run can be seen to leave it, and nothing beside it,
 * in place. useFastClock() shrinks the request's seconds to milliseconds for waits and time-outs.
 */
#include "net/Request.h"

#include "core/settings/INISettingsObject.h"
#include "core/text/Time.h"
#include "net/ChecksumValidator.h"
#include "net/sinks/DummySink.h"
#include "net/sinks/FileSink.h"
#include "net/cache/HttpMetaCache.h"
#include "net/RawHeaderProxy.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"
#include "tests/net/BlockingValidator.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QTest>
#include <QRegularExpression>
#include <QLoggingCategory>
#include <QFileInfo>
#include <QFile>
#include <QDir>
#include <QSignalSpy>
#include <QCryptographicHash>
#include <QIODevice>
#include <QLocale>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

using Net::Request;
using Reply = TestHttpReply;

// Lets the operation and the body travel through the columns of the data tables, which store their
// values as QVariant. The declarations have to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(Net::Request::Operation)
Q_DECLARE_METATYPE(Net::Request::Body)

namespace {

// Placed in the target before a run that should not touch it. It differs from each scripted reply,
// so finding it afterwards shows that nothing was committed over it.
const QByteArray previousContent("previous good content");
// The outcome comes before "finished". Comparing whole lists also catches a missing, repeated or
// swapped signal.
const QStringList success{"succeeded", "finished"};
const QStringList failure{"failed", "finished"};
// It is 66 bytes long. The cuts used with it, from 5 to 20 bytes, and the false length of 10 must
// stay below that; the false length of 1000 must stay above it.
const QByteArray payload("the body the server means to send, long enough to be cut somewhere");

QString sha1Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

// The C locale gives English day and month names whatever the system's language, as an HTTP date
// requires. A negative number of seconds gives a date in the past.
QString httpDate(qint64 secondsFromNow)
{
    return QLocale::c().toString(QDateTime::currentDateTimeUtc().addSecs(secondsFromNow),
                                 QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
}

// Remembers every URL it was asked about and adds one header.
class RecordingProxy : public Net::HeaderProxy {
public:
    // Borrows the list, which therefore has to be declared before the request that owns this proxy
    // and so outlives it.
    explicit RecordingProxy(QStringList *asked) : m_asked(asked) {}
    QList<Net::HeaderPair> headers(const QNetworkRequest &request) const override
    {
        // headers() is const, yet it can append because the list lies behind a pointer. One line
        // is added per call, so repeated or missing questions show in the list.
        m_asked->append(request.url().toString());
        return {{"X-Proxy-Host", request.url().host().toUtf8()}};
    }
    // With true the proxy is asked again when a redirect leads to another server. The fixed
    // headers of RawHeaderProxy, in contrast, stay with the first host; asksProxiesForEachHost()
    // checks both.
    bool choosesByHost() const override { return true; }

private:
    QStringList *m_asked;
};

Expected<QIODevice *> deviceBody()
{
    auto *buffer = new QBuffer;
    // The data goes in before open(), because setData() has no effect on a buffer that is already
    // open. Each call makes a new buffer, which starts at its first byte.
    buffer->setData("from a device");
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

Expected<QHttpMultiPart *> multiPartBody()
{
    // The form-data type makes the header begin with "multipart/form-data", followed by a
    // generated boundary. The test therefore compares the start of the header and looks for the
    // part inside the body.
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"field\"");
    part.setBody("part-body");
    multiPart->append(part);
    return multiPart;
}

// Takes the first chunks, then refuses like a full disk.
class FillingSink : public Net::DummySink {
public:
    Expected<void> write(const QByteArray &chunk) override
    {
        // The chunk is counted before the decision, so the one that crosses 102,400 bytes is
        // itself refused. With chunks of 64 KiB the first passes and the second, at 131,072 bytes,
        // doesn't.
        m_taken += chunk.size();
        if (m_taken > 100 * 1024)
            return Unexpected(QStringLiteral("No space left on device"));
        return {};
    }

private:
    qint64 m_taken = 0;
};

} // namespace

class RequestTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void downloadsIntoFile_data();
    void downloadsIntoFile();
    void lyingServerFailsAndKeepsTarget_data();
    void lyingServerFailsAndKeepsTarget();
    void bodylessReplyFailsOnlyCheckedBytes_data();
    void bodylessReplyFailsOnlyCheckedBytes();
    void stopsUndeclaredBodyAtItsCap_data();
    void stopsUndeclaredBodyAtItsCap();
    void cachedDownloadRevalidates();
    void cachedDownloadKeepsGoodCopy();
    void collectsBytesAndUploads();
    void sinkRefusalEndsWithItsReason();
    void sendsVerbAndBody_data();
    void sendsVerbAndBody();
    void producerErrorSendsNothing();
    void followsRedirects_data();
    void followsRedirects();
    void followsOnlyRedirectStatuses_data();
    void followsOnlyRedirectStatuses();
    void redirectKeepsOrDropsTheBody_data();
    void redirectKeepsOrDropsTheBody();
    void refusesAddressesOutsideTheWeb_data();
    void refusesAddressesOutsideTheWeb();
    void perFileLinesFollowTheirCategory();
    void abortWhileFileIsWrittenKeepsTarget();
    void slowDiskHoldsBackThenResumes();
    void downloadStaysOnHttp11WhereHttp2IsOffered();
    void failureEndsAfterTheTemporaryFileIsGone();
    void fullDiskEndsTheDownloadAtOnce_data();
    void fullDiskEndsTheDownloadAtOnce();
    void stopsBodyPastItsKnownSize_data();
    void stopsBodyPastItsKnownSize();
    void errorBodyIsCutForTheLog_data();
    void errorBodyIsCutForTheLog();
    void asksProxiesForEachHost();
    void rateLimitWait_data();
    void rateLimitWait();
    void rateLimitGivesUp_data();
    void rateLimitGivesUp();
    void rateLimitWithoutAutoRetryFailsAtOnce();
    void timeoutFailsEvenWithLocalData();
    void deadlineEndsAReplyThatNeverEnds_data();
    void deadlineEndsAReplyThatNeverEnds();
    void otherErrorsAcceptLocalData();
    void abortWhileRetryPendingEndsAtOnce();
    void abortMidTransferEndsOnce();
    void abortDuringRedirectReplyEndsAborted_data();
    void abortDuringRedirectReplyEndsAborted();
    void restartBeginsAnew_data();
    void restartBeginsAnew();
    void progressDetails_data();
    void progressDetails();

private:
    // Starts the request and waits for its end; the ending signals in order.
    QStringList run(const Request::Ptr &request);
    // A download cache with the base "general", installed as the application's.
    HttpMetaCache &useCache();
    // Seconds of waits and time-outs last a millisecond; the time-out stays generous.
    void useFastClock(const Request::Ptr &request, int timeoutSeconds = 5000);
    // Tests list "target.bin*" in this directory to find temporary files, so helpers shouldn't put
    // other files with that prefix here.
    QString target() const { return m_dir->filePath(QStringLiteral("target.bin")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<INISettingsObject> m_settings;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    // Stays null unless a test calls useCache(); cleanup() resets it in both cases.
    std::unique_ptr<HttpMetaCache> m_cache;
};

void RequestTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_network = std::make_unique<QNetworkAccessManager>();
    m_settings = std::make_unique<INISettingsObject>(m_dir->filePath(QStringLiteral("settings.cfg")));
    // The key has to be registered before useFastClock() can set a value for it. Tests that don't
    // call that helper run with 60.
    m_settings->registerSettingKey(QStringLiteral("RequestTimeout"), 60);
    m_services = std::make_unique<TestServices>();
    m_services->networkManager = m_network.get();
    m_services->settings = m_settings.get();
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY2(m_server->isListening(), qPrintable(m_server->errorString()));
}

void RequestTest::cleanup()
{
    // The services go before the cache, settings and network manager they point to, and the
    // directory goes last since the others keep their files in it.
    m_server.reset();
    m_services.reset();
    m_cache.reset();
    m_settings.reset();
    m_network.reset();
    m_dir.reset();
}

QStringList RequestTest::run(const Request::Ptr &request)
{
    // Attached before start(), so a request that ends within that very call, as a refused address
    // may, is still recorded.
    TaskEndRecorder recorder(request.get());
    request->start();
    // A time-out just warns and returns what was recorded so far. The caller's comparison with the
    // expected list then fails, with the warning above it as the explanation.
    if (!QTest::qWaitFor([&recorder] { return recorder.ended(); }, 10000))
        qWarning("The request did not end in time");
    QCoreApplication::processEvents(); // nothing may follow the end
    return recorder.events;
}

HttpMetaCache &RequestTest::useCache()
{
    // The cache is built, given its base and loaded before the services see it. The index file and
    // the files both lie in the test's directory, so each test begins with an empty cache. The
    // returned reference is good until cleanup().
    m_cache = std::make_unique<HttpMetaCache>(m_dir->filePath(QStringLiteral("metacache")));
    m_cache->registerBase(QStringLiteral("general"), m_dir->filePath(QStringLiteral("cache")));
    m_cache->loadFile();
    m_services->cache = m_cache.get();
    return *m_cache;
}

// With a second of one millisecond, the default of 5000 leaves five real seconds, a value of 50
// leaves 50 milliseconds, and a rate-limit wait of 30 seconds takes 30 milliseconds. Call it
// before the request is started.
void RequestTest::useFastClock(const Request::Ptr &request, int timeoutSeconds)
{
    request->setSecondLength(std::chrono::milliseconds(1));
    m_settings->setValue(QStringLiteral("RequestTimeout"), timeoutSeconds);
}

void RequestTest::downloadsIntoFile_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("checked"); // with a SHA-1 to match
    const QByteArray big(300 * 1024, 'x');
    // Past what is kept in memory: streamed to the disk in parts while it arrives.
    QByteArray streamed(3 * 1024 * 1024 + 17, 's');
    // Writes the block's number, modulo 256, at the start of each 4096-byte block, so a lost or
    // misplaced block changes the content. The 17 extra bytes make the last block a partial one.
    for (qsizetype i = 0; i < streamed.size(); i += 4096)
        streamed[i] = char(i / 4096);
    QTest::newRow("plain") << Reply::ok(payload) << false << true;
    QTest::newRow("chunked") << Reply::ok(payload).chunked() << false << true;
    QTest::newRow("large") << Reply::ok(big) << false << true;
    QTest::newRow("tls") << Reply::ok(payload) << true << true;
    QTest::newRow("non-authoritative") << Reply::withStatus(203, payload) << false << true;
    QTest::newRow("streamed") << Reply::ok(streamed) << false << true;
    QTest::newRow("streamed chunked") << Reply::ok(streamed).chunked() << false << true;
    QTest::newRow("streamed unchecked") << Reply::ok(streamed) << false << false;
    QTest::newRow("unchecked") << Reply::ok(payload) << false << false;
}

void RequestTest::downloadsIntoFile()
{
    QFETCH(Reply, reply);
    QFETCH(bool, tls);
    QFETCH(bool, checked);
    // Made for the plain rows too, which simply don't use it. Its certificate has to be trusted
    // before the request, or the TLS row would fail in the handshake.
    TestHttpServer secure(TestHttpServer::Scheme::Https);
    TestHttpServer::trustCertificate();
    TestHttpServer &server = tls ? secure : *m_server;
    server.on(QStringLiteral("/file"), reply);

    auto request = Request::makeFileDownload(server.url(QStringLiteral("/file")), target());
    // The sum is taken over the body as scripted, without chunk framing. The unchecked rows show
    // that a file is also written whole with no validator attached.
    if (checked)
        request->sink()->attachValidator(
            std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, sha1Hex(reply.body)));
    QCOMPARE(run(request), success);
    QCOMPARE(TestFiles::read(target()), reply.body);
    // Exactly one request: success by way of a hidden second attempt would fail here.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().header("User-Agent"), QByteArray("VeltraneClient/test"));
    QCOMPARE(request->httpStatus(), reply.status);
    // Holds for the chunked rows as well, where no length was announced: the progress counts the
    // bytes that arrived.
    QCOMPARE(request->progressCurrent(), qint64(reply.body.size()));
}

void RequestTest::lyingServerFailsAndKeepsTarget_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("reason"); // a part of the failure reason
    QTest::newRow("not found") << Reply::withStatus(404, "<html>gone</html>") << "Not Found";
    QTest::newRow("server error") << Reply::withStatus(500) << "Internal Server Error";
    QTest::newRow("body cut short") << Reply::ok(payload).cutAfter(10) << "closed";
    // The reply announces 1000 bytes, sends the 66 it has and closes the connection. The missing
    // rest is noticed by the transfer itself, before the checksum matters.
    QTest::newRow("longer length claimed") << Reply::ok(payload).lengthClaim(1000).cutAfter(payload.size())
                                           << "closed";
    QTest::newRow("chunked body cut short") << Reply::ok(payload).chunked().cutAfter(20) << "closed";
    // An empty reason is contained in any text, so this row asks just for a failure with some
    // reason and an untouched target.
    QTest::newRow("garbage head") << Reply::raw("GARBAGE\r\n\r\n") << "";
    QTest::newRow("html error page as 200") << Reply::ok("<html>Service down</html>") << "Checksum mismatch";
    // With 10 bytes announced, the network layer takes the first 10 of the 66 as a complete body.
    // The transfer looks fine, and the checksum is what finds the cut.
    QTest::newRow("shorter length claimed") << Reply::ok(payload).lengthClaim(10) << "Checksum mismatch";
    // Long enough to be streamed to the disk, so the temporary file already holds 3 MiB when the
    // checksum fails and it has to be removed again.
    QTest::newRow("streamed body not matching") << Reply::ok(QByteArray(3 * 1024 * 1024, 'z')) << "Checksum mismatch";
    QTest::newRow("redirect nowhere") << Reply::redirect("http://[bad") << "invalid redirect";
    // Whatever a reply without a body or an unfollowed redirect carries is not the file.
    QTest::newRow("no content") << Reply::withStatus(204) << "no content";
    // 304 makes sense as the answer to a conditional request. A plain download asked no condition,
    // so there is no copy the reply could confirm.
    QTest::newRow("not modified, never asked") << Reply::withStatus(304) << "no content";
    QTest::newRow("multiple choices") << Reply::withStatus(300, payload) << "HTTP 300";
    QTest::newRow("moved without a location") << Reply::withStatus(301, payload) << "HTTP 301";
}

void RequestTest::lyingServerFailsAndKeepsTarget()
{
    QFETCH(Reply, reply);
    QFETCH(QString, reason);
    QVERIFY(TestFiles::write(target(), previousContent));
    m_server->on(QStringLiteral("/file"), reply);

    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/file")), target());
    // The expected sum is that of payload in all rows, whatever the server sends, so a body with
    // other content can't pass.
    request->sink()->attachValidator(
        std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, sha1Hex(payload)));
    QCOMPARE(run(request), failure);
    QVERIFY(!request->failReason().isEmpty());
    QVERIFY2(request->failReason().contains(reason, Qt::CaseInsensitive), qPrintable(request->failReason()));
    QCOMPARE(TestFiles::read(target()), previousContent);
    // Hidden files are included, so a temporary file can't escape the check by a leading dot; the
    // target itself is the one match allowed.
    QCOMPARE(QDir(m_dir->path()).entryList({"target.bin*"}, QDir::Files | QDir::Hidden),
                 QStringList({"target.bin"})); // no temporary file left
}

void RequestTest::bodylessReplyFailsOnlyCheckedBytes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("204 with a checksum") << 204 << true << false;
    QTest::newRow("205 with a checksum") << 205 << true << false;
    QTest::newRow("204 without one") << 204 << false << true;
    // Differs from the first row in its status alone. An empty body under 200 is a body and may
    // match the checksum of nothing; under 204 or 205 there is no body to check.
    QTest::newRow("empty 200 with a matching checksum") << 200 << true << true;
}

// A reply to an API call may rightly say nothing; a body that has a checksum to pass must come.
void RequestTest::bodylessReplyFailsOnlyCheckedBytes()
{
    QFETCH(int, status);
    QFETCH(bool, checked);
    QFETCH(bool, succeeds);
    m_server->on(QStringLiteral("/x"), Reply::withStatus(status));

    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/x")));
    // The checksum is that of zero bytes and would match if it were just compared. The 204 and 205
    // rows so show that the missing body itself is the reason for failing.
    if (checked)
        request->sink()->attachValidator(
            std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, sha1Hex(QByteArray())));
    QCOMPARE(run(request), succeeds ? success : failure);
}

void RequestTest::stopsUndeclaredBodyAtItsCap_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("succeeds");
    const Reply endless = Reply::ok(QByteArray(4096, 'x')).endless();
    QTest::newRow("endless body into a file") << true << endless << false;
    QTest::newRow("endless body into memory") << false << endless << false;
    QTest::newRow("endless chunked body") << true << Reply::ok(QByteArray(4096, 'x')).chunked().endless() << false;
    // 102,400 bytes are well below the cap of 262,144 set by the test, so a cap must not disturb
    // an ordinary body.
    QTest::newRow("body within the cap") << true << Reply::ok(QByteArray(100 * 1024, 'x')) << true;
}

// A body nobody declared the size of ends at the ceiling set for what it is.
void RequestTest::stopsUndeclaredBodyAtItsCap()
{
    QFETCH(bool, toFile);
    QFETCH(Reply, reply);
    QFETCH(bool, succeeds);
    QVERIFY(TestFiles::write(target(), previousContent));
    m_server->on(QStringLiteral("/index.json"), reply);
    const QUrl url = m_server->url(QStringLiteral("/index.json"));

    Request::Ptr request;
    // Stays null in the rows that download into a file; the size check further down depends on
    // that.
    std::shared_ptr<QByteArray> bytes;
    if (toFile)
        request = Request::makeFileDownload(url, target());
    else
        std::tie(request, bytes) = Request::makeByteArrayDownload(url);
    // 256 * 1024 is the 262144 quoted in the failure text. The cap has to be set before the run.
    request->setSizeCap(256 * 1024);
    QCOMPARE(run(request), succeeds ? success : failure);
    if (succeeds)
        return;
    QVERIFY2(request->failReason().contains(QStringLiteral("more than the 262144 bytes allowed")),
             qPrintable(request->failReason()));
    // What had arrived before the stop may still be in the buffer, so up to 1 MiB beyond the cap
    // is tolerated: 1,310,720 bytes in all. An unbounded buffer would go past that.
    if (bytes)
        QVERIFY(bytes->size() <= 256 * 1024 + 1024 * 1024);
    QCOMPARE(TestFiles::read(target()), previousContent);
    QCOMPARE(QDir(m_dir->path()).entryList({"target.bin*"}, QDir::Files | QDir::Hidden),
                 QStringList({"target.bin"}));
}

// Takes one cache entry through its three states: absent, so the body is fetched; fresh, so no
// request is sent; and invalidated, so the server is asked with the stored ETag and its 304 makes
// the existing file current again.
void RequestTest::cachedDownloadRevalidates()
{
    HttpMetaCache &cache = useCache();
    // Sends the body unless the request carries the right tag. A client that forgot the condition
    // would get a second 200, and the check of the If-None-Match header would show it.
    m_server->on(QStringLiteral("/doc"), [](const TestHttpRequest &request) {
        if (request.header("If-None-Match") == "\"v1\"")
            return Reply::withStatus(304).header("ETag", "\"v1\"");
        return Reply::ok(payload).header("ETag", "\"v1\"");
    });
    const auto fetch = [&](const MetaEntry::Ptr &entry) {
        return run(Request::makeCachedDownload(m_server->url(QStringLiteral("/doc")), entry));
    };
    // Asks the cache anew each time instead of keeping the entry, so the second fetch works with
    // what the first one stored.
    const auto lookup = [&] { return cache.lookupEntry(QStringLiteral("general"), QStringLiteral("doc.json")); };

    QCOMPARE(fetch(lookup()), success);
    // A current entry answers without any traffic.
    QCOMPARE(fetch(lookup()), success);
    QCOMPARE(m_server->hits(QStringLiteral("/doc")), 1);
    // An invalidated one asks whether the copy is still good.
    const MetaEntry::Ptr entry = lookup();
    cache.invalidateEntry(entry);
    QCOMPARE(fetch(entry), success);
    QCOMPARE(m_server->hits(QStringLiteral("/doc")), 2);
    QCOMPARE(m_server->requests(QStringLiteral("/doc")).last().header("If-None-Match"), QByteArray("\"v1\""));
    QCOMPARE(TestFiles::read(m_dir->filePath(QStringLiteral("cache/doc.json"))), payload);
    // The 304 brought no body, yet the entry must count as fresh again; otherwise the next use
    // would ask the server once more.
    QVERIFY(!entry->isStale());
}

void RequestTest::cachedDownloadKeepsGoodCopy()
{
    HttpMetaCache &cache = useCache();
    // The max-age=0 makes the first copy stale at once, so the second run really asks the server
    // and gets 12 of the 66 bytes.
    m_server->on(QStringLiteral("/doc"), {Reply::ok(payload).header("Cache-Control", "max-age=0"),
                                          Reply::ok(payload).cutAfter(12)});
    const QUrl url = m_server->url(QStringLiteral("/doc"));

    auto first = Request::makeCachedDownload(url, cache.lookupEntry(QStringLiteral("general"), QStringLiteral("d")));
    QCOMPARE(run(first), success);

    const MetaEntry::Ptr entry = cache.lookupEntry(QStringLiteral("general"), QStringLiteral("d"));
    // Read before the second run, because that run works on the same entry object and might change
    // it.
    const QString md5 = entry->md5sum();
    auto second = Request::makeCachedDownload(url, entry);
    QCOMPARE(run(second), failure);
    QCOMPARE(TestFiles::read(m_dir->filePath(QStringLiteral("cache/d"))), payload);
    // The stored checksum has to go on describing the file on disk. If the failed run had replaced
    // it, the good copy would no longer match its own entry.
    QCOMPARE(entry->md5sum(), md5);
}

void RequestTest::collectsBytesAndUploads()
{
    m_server->on(QStringLiteral("/get"), Reply::ok(payload).chunked());
    m_server->on(QStringLiteral("/post"), [](const TestHttpRequest &request) {
        // The prefix shows that the answer was made by the server from the body it received, not
        // copied from the request on the client's side.
        return Reply::ok("echo:" + request.body);
    });

    auto [download, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/get")));
    QCOMPARE(run(download), success);
    QCOMPARE(*bytes, payload);
    QCOMPARE(download->objectName(), "BYTES:" + m_server->url(QStringLiteral("/get")).toString());

    // Like the download, an upload comes with a shared byte array, here for the server's answer.
    auto [upload, answer] = Request::makeUpload(m_server->url(QStringLiteral("/post")), "{\"a\":1}");
    QCOMPARE(run(upload), success);
    QCOMPARE(*answer, QByteArray("echo:{\"a\":1}"));
    QCOMPARE(m_server->requests(QStringLiteral("/post")).first().method, QByteArray("POST"));
}

void RequestTest::sinkRefusalEndsWithItsReason()
{
    // Far more than the network layer reads ahead: the rest of the body must still drain.
    m_server->on(QStringLiteral("/big"), Reply::ok(QByteArray(8 * 1024 * 1024, 'b')));
    // Built directly rather than by a factory, since the factories used elsewhere choose the sink
    // themselves. FillingSink refuses after 100 KiB of the 8 MiB body.
    auto request = makeShared<Request>(m_server->url(QStringLiteral("/big")), Request::NoOptions, QString());
    request->setSink(std::make_unique<FillingSink>());
    QCOMPARE(run(request), failure);
    // The reason must be the sink's own text. The network error that results from stopping the
    // transfer must not replace it.
    QCOMPARE(request->failReason(), QStringLiteral("No space left on device"));
}

void RequestTest::sendsVerbAndBody_data()
{
    QTest::addColumn<Request::Operation>("operation");
    QTest::addColumn<Request::Body>("body");
    QTest::addColumn<QByteArray>("givenType"); // Content-Type set by the caller
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("sentType");
    using Op = Request::Operation;
    const Request::Body none;
    const Request::Body json(QByteArray("{}"));
    const QByteArray untyped;
    const QByteArray jsonType("application/json");
    QTest::newRow("get") << Op::Get << none << untyped << QByteArray("GET") << QByteArray() << untyped;
    QTest::newRow("head") << Op::Head << none << untyped << QByteArray("HEAD") << QByteArray() << untyped;
    QTest::newRow("delete") << Op::Delete << none << untyped << QByteArray("DELETE") << QByteArray() << untyped;
    QTest::newRow("options") << Op::Options << none << untyped << QByteArray("OPTIONS") << QByteArray() << untyped;
    // A POST with a body and no given type is labelled as JSON. The PUT and PATCH rows below show
    // that other verbs get no such default.
    QTest::newRow("post without type") << Op::Post << json << untyped << QByteArray("POST") << QByteArray("{}")
                                       << jsonType;
    QTest::newRow("post with type") << Op::Post << json << QByteArray("text/plain") << QByteArray("POST")
                                    << QByteArray("{}") << QByteArray("text/plain");
    QTest::newRow("put without type") << Op::Put << json << untyped << QByteArray("PUT") << QByteArray("{}")
                                      << untyped;
    QTest::newRow("patch from bytes producer")
        << Op::Patch << Request::Body(Request::BytesProducer([] { return Expected<QByteArray>(QByteArray("made")); }))
        << untyped << QByteArray("PATCH") << QByteArray("made") << untyped;
    QTest::newRow("post from device producer") << Op::Post << Request::Body(Request::DeviceProducer(deviceBody))
                                               << QByteArray("text/plain") << QByteArray("POST")
                                               << QByteArray("from a device") << QByteArray("text/plain");
    // Just the part's content is listed as sent, because the boundary lines around it are
    // generated anew for each request.
    QTest::newRow("post multipart") << Op::Post << Request::Body(Request::MultiPartProducer(multiPartBody)) << untyped
                                    << QByteArray("POST") << QByteArray("part-body") << QByteArray("multipart/form-data");
}

void RequestTest::sendsVerbAndBody()
{
    QFETCH(Request::Operation, operation);
    QFETCH(Request::Body, body);
    QFETCH(QByteArray, givenType);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, sentType);
    m_server->on(QStringLiteral("/x"), Reply::ok("fine"));

    // The last two fields are the options and the name. With an empty name the request names
    // itself after its address, as the check of objectName() shows.
    auto request = makeShared<Request>(Request::Spec{operation, m_server->url(QStringLiteral("/x")), body, {}, {}});
    request->setSink(std::make_unique<Net::DummySink>());
    if (!givenType.isEmpty())
        request->attachHeaderProxy(
            std::make_unique<Net::RawHeaderProxy>(QList<Net::HeaderPair>{{"Content-Type", givenType}}));
    QCOMPARE(run(request), success);
    const TestHttpRequest received = m_server->requests().first();
    QCOMPARE(Request::verb(operation), method);
    QCOMPARE(received.method, method);
    QVERIFY2(received.body.contains(sent), received.body.constData());
    QVERIFY2(received.header("Content-Type").startsWith(sentType), received.header("Content-Type").constData());
    // The comparison of the type's start accepts everything when an empty type is expected. This
    // line closes that gap: in those rows the header must be missing altogether.
    QCOMPARE(received.hasHeader("Content-Type"), !sentType.isEmpty());
    QCOMPARE(request->objectName(), "BYTES:" + m_server->url(QStringLiteral("/x")).toString());
}

// The producer runs when the request starts, not when it is made. Its error ends the run with the
// producer's own text, before a connection is opened and without harm to the file the sink would
// replace.
void RequestTest::producerErrorSendsNothing()
{
    QVERIFY(TestFiles::write(target(), previousContent));
    Request::Spec spec{Request::Operation::Post, m_server->url(QStringLiteral("/x")),
                       Request::BytesProducer([] { return Expected<QByteArray>(Unexpected("no form today")); }),
                       {}, QStringLiteral("upload")};
    auto request = makeShared<Request>(spec);
    request->setSink(std::make_unique<Net::FileSink>(target()));
    QCOMPARE(run(request), failure);
    QCOMPARE(request->failReason(), QStringLiteral("no form today"));
    QCOMPARE(m_server->requests().size(), 0);
    QCOMPARE(TestFiles::read(target()), previousContent);
}

void RequestTest::followsRedirects_data()
{
    QTest::addColumn<int>("hops");
    QTest::addColumn<QByteArray>("location"); // of the last hop; "@" stands for host and port
    QTest::addColumn<QString>("reason");      // empty: succeeds with the final body
    QTest::newRow("one hop") << 1 << QByteArray("/final") << QString();
    QTest::newRow("ten hops") << 10 << QByteArray("/final") << QString();
    // Ten redirects are followed and the eleventh is refused, so this row and the one before it
    // mark the limit from both sides.
    QTest::newRow("eleven hops") << 11 << QByteArray("/final") << QStringLiteral("Too many redirects");
    QTest::newRow("protocol-relative") << 1 << QByteArray("//@/final") << QString();
    QTest::newRow("absolute") << 1 << QByteArray("http://@/final") << QString();
    // With one hop it is resolved against /hop and so gives /final.
    QTest::newRow("relative path") << 1 << QByteArray("final") << QString();
    QTest::newRow("to another scheme") << 1 << QByteArray("file:///etc/passwd") << QStringLiteral("Refusing");
}

void RequestTest::followsRedirects()
{
    QFETCH(int, hops);
    QFETCH(QByteArray, location);
    QFETCH(QString, reason);
    const QByteArray hostPort = "127.0.0.1:" + QByteArray::number(m_server->port());
    location.replace("@", hostPort);
    // For ten hops, nine redirects lead from /hop to /hop/last and the tenth, set on the next
    // line, leads from there to the tested location. With one hop /hop itself carries that
    // location.
    m_server->redirectChain(QStringLiteral("/hop"), hops - 1, QStringLiteral("/hop/last"));
    m_server->on(hops == 1 ? QStringLiteral("/hop") : QStringLiteral("/hop/last"), Reply::redirect(location));
    m_server->on(QStringLiteral("/final"), Reply::ok(payload));
    m_server->on(QStringLiteral("/hop/final"), Reply::ok(payload)); // "final" relative to "/hop/last"

    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/hop")));
    QCOMPARE(run(request), reason.isEmpty() ? success : failure);
    if (reason.isEmpty()) {
        QCOMPARE(*bytes, payload);
        QCOMPARE(request->redirectCount(), hops);
    } else {
        QVERIFY2(request->failReason().contains(reason), qPrintable(request->failReason()));
        // For the refused rows the final page must not be requested at all; an error raised after
        // fetching it would be too late.
        QCOMPARE(m_server->hits(QStringLiteral("/final")), 0);
    }
}

void RequestTest::followsOnlyRedirectStatuses_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("followed");
    for (const int status : {301, 302, 303, 307, 308})
        QTest::newRow(qPrintable(QString::number(status))) << status << true;
    // Any other reply that carries a Location is the answer itself.
    for (const int status : {200, 201, 300, 404})
        QTest::newRow(qPrintable(QString::number(status))) << status << false;
}

void RequestTest::followsOnlyRedirectStatuses()
{
    QFETCH(int, status);
    QFETCH(bool, followed);
    // The Location header is present in each row, so the status alone decides whether it is
    // followed.
    m_server->on(QStringLiteral("/x"), Reply::withStatus(status, "own body").header("Location", "/final"));
    m_server->on(QStringLiteral("/final"), Reply::ok(payload));

    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/x")));
    // The events are kept and compared last, so a redirect that was wrongly followed is reported
    // by the hit count first, which says more than a wrong outcome.
    const QStringList events = run(request);
    QCOMPARE(m_server->hits(QStringLiteral("/final")), followed ? 1 : 0);
    QCOMPARE(request->redirectCount(), followed ? 1 : 0);
    if (followed)
        QCOMPARE(*bytes, payload);
    else if (status < 300)
        QCOMPARE(*bytes, QByteArray("own body"));
    // A 3xx that is not followed is no answer.
    QCOMPARE(events, followed || status < 300 ? success : failure);
}

void RequestTest::redirectKeepsOrDropsTheBody_data()
{
    QTest::addColumn<Request::Operation>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("method"); // of the request that follows
    using Op = Request::Operation;
    // As browsers do: a 303 continues as GET, and so does a 301 or 302 answering a POST.
    QTest::newRow("POST, 301") << Op::Post << 301 << QByteArray("GET");
    QTest::newRow("POST, 302") << Op::Post << 302 << QByteArray("GET");
    QTest::newRow("POST, 303") << Op::Post << 303 << QByteArray("GET");
    QTest::newRow("POST, 307") << Op::Post << 307 << QByteArray("POST");
    QTest::newRow("POST, 308") << Op::Post << 308 << QByteArray("POST");
    // A PUT keeps its method and body on 302, unlike a POST; 303 turns both into a GET.
    QTest::newRow("PUT, 302") << Op::Put << 302 << QByteArray("PUT");
    QTest::newRow("PUT, 303") << Op::Put << 303 << QByteArray("GET");
    QTest::newRow("HEAD, 303") << Op::Head << 303 << QByteArray("HEAD");
}

void RequestTest::redirectKeepsOrDropsTheBody()
{
    QFETCH(Request::Operation, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, method);
    m_server->on(QStringLiteral("/form"), Reply::redirect("/result", status));
    m_server->on(QStringLiteral("/result"), Reply::ok());
    const Request::Body body = operation == Request::Operation::Head ? Request::Body() : Request::Body(QByteArray("a=1"));
    auto request = makeShared<Request>(Request::Spec{operation, m_server->url(QStringLiteral("/form")), body, {}, {}});
    request->setSink(std::make_unique<Net::DummySink>());
    request->attachHeaderProxy(std::make_unique<Net::RawHeaderProxy>(
        QList<Net::HeaderPair>{{"Content-Type", "application/x-www-form-urlencoded"}}));
    QCOMPARE(run(request), success);

    // value(0) gives an empty request if nothing arrived at /result, so the comparison of the
    // method fails in the ordinary way instead of reading from an empty list.
    const TestHttpRequest followed = m_server->requests(QStringLiteral("/result")).value(0);
    QCOMPARE(followed.method, method);
    // Taken from the method of the follow-up request: POST and PUT carry "a=1" again, while GET
    // and HEAD carry nothing.
    const bool keepsBody = method != "GET" && method != "HEAD";
    QCOMPARE(followed.body, keepsBody ? QByteArray("a=1") : QByteArray());
    // The headers that described a dropped body go with it.
    QCOMPARE(followed.hasHeader("Content-Type"), method != "GET");
}

void RequestTest::refusesAddressesOutsideTheWeb_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("local file") << QUrl(QStringLiteral("file:///etc/passwd"));
    QTest::newRow("file transfer") << QUrl(QStringLiteral("ftp://127.0.0.1/file"));
    QTest::newRow("data") << QUrl(QStringLiteral("data:text/plain,hello"));
    // Without a scheme this parses as a relative path rather than as a host and a file, so it is
    // refused like the other schemes.
    QTest::newRow("relative") << QUrl(QStringLiteral("127.0.0.1/file"));
    QTest::newRow("empty") << QUrl();
}

// Addresses come from documents and replies: a request fetches nothing but the web, and
// refuses before its sink makes anything.
void RequestTest::refusesAddressesOutsideTheWeb()
{
    QFETCH(QUrl, url);
    auto request = Request::makeFileDownload(url, target());
    QCOMPARE(run(request), failure);
    QVERIFY2(request->failReason().startsWith(QStringLiteral("Refusing to fetch")), qPrintable(request->failReason()));
    // No reply object means that nothing was handed to the network manager, so the refusal comes
    // before any traffic.
    QVERIFY(!request->hasReply());
    QVERIFY(!QFileInfo::exists(target()));
}

// A job of a thousand files must not write thousands of lines: the per-file lines of a
// download are there only when the logging rules enable its category.
void RequestTest::perFileLinesFollowTheirCategory()
{
    LogCapture log;
    // Filter rules hold for the whole process. The guard restores them even when a failed check
    // returns early, so later tests don't inherit the extra logging.
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    m_server->on(QStringLiteral("/file"), Reply::ok(payload));
    // Counts the lines that carry this request's id, so messages of other requests or of the
    // services don't matter.
    const auto linesOf = [&log](const Request::Ptr &request) {
        return log.messages().filter(request->uuid().toString(QUuid::WithoutBraces)).size();
    };

    auto quiet = Request::makeFileDownload(m_server->url(QStringLiteral("/file")), target());
    QCOMPARE(run(quiet), success);
    QCOMPARE(linesOf(quiet), 0);

    // Set after the quiet run and before the second one; the same download then has to leave lines
    // under its own id.
    QLoggingCategory::setFilterRules(QStringLiteral("launcher.task.net.download.debug=true"));
    auto told = Request::makeFileDownload(m_server->url(QStringLiteral("/file")), target());
    QCOMPARE(run(told), success);
    QVERIFY(linesOf(told) >= 2); // at least its start and its end
}

// The reply is in, and the body is still on its way to the disk when the abort comes: the
// target keeps its content and nothing is left beside it.
void RequestTest::abortWhileFileIsWrittenKeepsTarget()
{
    QVERIFY(TestFiles::write(target(), previousContent));
    m_server->on(QStringLiteral("/file"), Reply::ok(payload));
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/file")), target());
    // Holds up the work on the file until open() is called, which gives the test a steady moment
    // between the end of the transfer and the end of the file.
    auto disk = std::make_shared<BlockingValidator>();
    request->sink()->attachValidator(disk);
    // Opens the validator on an early return as well; otherwise a failed check would leave the
    // work blocked for good. It is declared after the request and the validator, so it runs before
    // they are released.
    const auto openOnExit = qScopeGuard([&disk] { disk->open(); });
    TaskEndRecorder recorder(request.get());
    request->start();
    // First the file work must be seen waiting, then the reply must be gone. Together they prove
    // that the abort hits the gap between the two.
    QTRY_VERIFY(disk->blocked() > 0);
    QTRY_VERIFY(!request->reply()); // the transfer has finished; the file has not

    QVERIFY(request->abort());
    // The held work now runs to its end. It must notice the abort and drop the file instead of
    // moving it over the target.
    disk->open();
    QTRY_VERIFY(recorder.ended());
    QCoreApplication::processEvents();
    QCOMPARE(recorder.events, QStringList({"aborted", "finished"}));
    QCOMPARE(TestFiles::read(target()), previousContent);
    // This check is retried, which allows the temporary file to disappear a moment after the
    // request has ended.
    QTRY_COMPARE(QDir(m_dir->path()).entryList({"target.bin*"}, QDir::Files | QDir::Hidden),
                 QStringList({"target.bin"}));
}

// The disk falls behind the network in the middle of a large body: reading stops, and once the
// disk has caught up the rest arrives and the file is whole.
void RequestTest::slowDiskHoldsBackThenResumes()
{
    QByteArray body(24 * 1024 * 1024, 'd');
    // Marks each 1000th byte with a running number, so a part that was lost, repeated or moved
    // while reading was paused changes the content and its checksum.
    for (qsizetype i = 0; i < body.size(); i += 1000)
        body[i] = char(i / 1000);
    m_server->on(QStringLiteral("/file"), Reply::ok(body));
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/file")), target());
    auto disk = std::make_shared<BlockingValidator>();
    // Two validators hang on one sink: the first makes the disk look slow, the second proves that
    // the bytes still pass through complete and in order.
    request->sink()->attachValidator(disk);
    request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, sha1Hex(body)));
    const auto openOnExit = qScopeGuard([&disk] { disk->open(); });
    TaskEndRecorder recorder(request.get());
    request->start();
    // Turns true once enough of the body is waiting for the held-up disk. The 24 MiB are there so
    // that this happens before the body is over.
    QTRY_VERIFY(request->sink()->isBehind());
    QVERIFY(!recorder.ended());

    disk->open();
    QTRY_VERIFY(recorder.ended());
    QVERIFY2(request->wasSuccessful(), qPrintable(request->failReason()));
    QCOMPARE(TestFiles::read(target()), body);
}

// Only over HTTP/1.1 does an unread reply stop the server: over HTTP/2 the network layer lets
// the server send on while the disk is behind. A server that offers both gets HTTP/1.1.
void RequestTest::downloadStaysOnHttp11WhereHttp2IsOffered()
{
    TestHttpServer secure(TestHttpServer::Scheme::Https);
    TestHttpServer::trustCertificate();
    // The server must offer HTTP/2 before the request connects, since the protocol is agreed
    // during the TLS handshake.
    secure.offerHttp2();
    const QByteArray body(256 * 1024, 'h');
    secure.on(QStringLiteral("/file"), Reply::ok(body));
    auto request = Request::makeFileDownload(secure.url(QStringLiteral("/file")), target());
    QCOMPARE(run(request), success);
    // The request was answered once and with the whole body, although the server also had HTTP/2
    // on offer.
    QCOMPARE(secure.hits(QStringLiteral("/file")), 1);
    QCOMPARE(TestFiles::read(target()), body);
}

// The disk is busy with the body when the request fails: whoever learns of the end finds no
// temporary file beside the target.
void RequestTest::failureEndsAfterTheTemporaryFileIsGone()
{
    QVERIFY(TestFiles::write(target(), previousContent));
    // Part of the body (declared longer than a small body kept in memory, so it streams to the
    // disk; less than the disk may fall behind by, so the transfer reads on to the hang-up),
    // then silence until the disk is seen busy with it: only then does the server go away, so
    // the failure always finds the disk at work, however the bytes travel.
    m_server->on(QStringLiteral("/file"),
                 Reply::ok(QByteArray(3 * 1024 * 1024, 'f')).cutAfter(512 * 1024).stalled());
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/file")), target());
    auto disk = std::make_shared<BlockingValidator>();
    request->sink()->attachValidator(disk);
    const auto openOnExit = qScopeGuard([&disk] { disk->open(); });
    QStringList filesAtEnd;
    // The directory is listed inside the handler of finished, at the moment a listener learns of
    // the end. A listing made later in the test would also pass if the file were removed too late.
    connect(request.get(), &Task::finished, this, [this, &filesAtEnd] {
        filesAtEnd = QDir(m_dir->path()).entryList({"target.bin*"}, QDir::Files | QDir::Hidden);
    });
    TaskEndRecorder recorder(request.get());
    request->start();
    // The order matters: the server hangs up once the disk is busy with the first part, and the
    // validator is opened after the failed transfer has let go of its reply.
    QTRY_VERIFY(disk->blocked() > 0);
    m_server->hangUp();
    QTRY_VERIFY(!request->reply()); // the transfer is over, cut short of its length

    disk->open();
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, failure);
    QCOMPARE(filesAtEnd, QStringList({"target.bin"}));
    QCOMPARE(TestFiles::read(target()), previousContent);
}

void RequestTest::fullDiskEndsTheDownloadAtOnce_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<qint64>("room"); // the largest file the disk takes
    QTest::addColumn<qint64>("size"); // declared by a manifest; 0: unknown
    // The limit of 2 MiB is passed while the body is still streaming. As the body has no end, a
    // run that ignored the write error would not finish in time.
    QTest::newRow("endless body") << Reply::ok(QByteArray(64 * 1024, 'x')).endless() << qint64(2 * 1024 * 1024)
                                  << qint64(0);
    QTest::newRow("endless chunked body") << Reply::ok(QByteArray(64 * 1024, 'x')).chunked().endless()
                                          << qint64(2 * 1024 * 1024) << qint64(0);
    // 16 MiB are declared and 2 MiB fit. The download has to end at the failed write although the
    // size matches what was expected.
    QTest::newRow("large body of known size") << Reply::ok(QByteArray(16 * 1024 * 1024, 'k'))
                                              << qint64(2 * 1024 * 1024) << qint64(16 * 1024 * 1024);
    // 600 KiB are kept in memory and written in one go at the end, so here the failure comes in
    // the last step and not during the transfer.
    QTest::newRow("small body written whole at its end") << Reply::ok(QByteArray(600 * 1024, 's'))
                                                         << qint64(256 * 1024) << qint64(0);
}

// A disk that takes no more ends the download at once with the file, the reason and the disk,
// and the end comes after the temporary file is gone.
void RequestTest::fullDiskEndsTheDownloadAtOnce()
{
    QFETCH(Reply, reply);
    QFETCH(qint64, room);
    QFETCH(qint64, size);
    QVERIFY(TestFiles::write(target(), previousContent));
    m_server->on(QStringLiteral("/file"), reply);
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/file")), target());
    request->setExpectedSize(size);
    QStringList events;
    {
        // Applies to what the process writes, so it covers the run alone and is lifted at the
        // closing brace, before the checks read or write files.
        const FileSizeLimit limit{rlim_t(room)};
        events = run(request);
    }
    QCOMPARE(events, failure);
    const QString reason = request->failReason();
    QVERIFY2(reason.contains(target()), qPrintable(reason));
    // The disk is not really full: a write past the size limit fails with EFBIG, so the text for
    // that code is expected in the reason.
    QVERIFY2(reason.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(reason));
    // Beside the file and the system's reason, the message names the root of the volume the target
    // lies on, which tells the user where to make room.
    QVERIFY2(reason.contains(QStorageInfo(m_dir->path()).rootPath()), qPrintable(reason));
    QCOMPARE(QDir(m_dir->path()).entryList({"target.bin*"}, QDir::Files | QDir::Hidden), QStringList({"target.bin"}));
    QCOMPARE(TestFiles::read(target()), previousContent);
}

void RequestTest::stopsBodyPastItsKnownSize_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("reason");     // a part of the failure reason; empty: succeeds
    QTest::addColumn<QByteArray>("content"); // of the target once it succeeded

    const QByteArray file(10000, 'f');
    const QByteArray small(100, 's');
    const QString stopped = QStringLiteral("the file is 10000 bytes long");
    QTest::newRow("endless body") << Reply::ok(QByteArray(4096, 'x')).endless() << qint64(10000) << stopped
                                  << QByteArray();
    // 10,001 bytes against a known size of 10,000: the limit is exact, and the row "exactly its
    // size" shows the other side of it.
    QTest::newRow("one byte too many") << Reply::ok(file + 'x') << qint64(10000) << stopped << QByteArray();
    QTest::newRow("chunked body too long") << Reply::ok(file + file).chunked() << qint64(10000) << stopped
                                           << QByteArray();
    // The known size also bounds an error page that doesn't end, and the reason then speaks of the
    // size, not of the 404.
    QTest::newRow("endless error page") << Reply::withStatus(404, QByteArray(4096, 'e')).endless() << qint64(10000)
                                        << stopped << QByteArray();
    QTest::newRow("exactly its size") << Reply::ok(file) << qint64(10000) << QString() << file;
    // Nothing else checks it: a cut body would pass for the file.
    QTest::newRow("shorter than its size") << Reply::ok(small) << qint64(10000)
                                           << QStringLiteral("ended at 100 bytes: the file is 10000 bytes long")
                                           << QByteArray();
    // A size of 0 means unknown, so 20,000 bytes pass without complaint.
    QTest::newRow("size unknown") << Reply::ok(file + file) << qint64(0) << QString() << file + file;
    // A small file's error page or redirect note may well be longer than the file.
    QTest::newRow("error page longer than a small file")
        << Reply::withStatus(404, QByteArray(3000, 'e')) << qint64(100) << QStringLiteral("Not Found") << QByteArray();
    // The 3000 bytes that come with the 302 belong to the redirect and not to the file, so they
    // must not count against its 100 bytes. The file itself then comes from /small.
    QTest::newRow("redirect note longer than a small file")
        << Reply::withStatus(302, QByteArray(3000, 'r')).header("Location", "/small") << qint64(100) << QString()
        << small;
}

void RequestTest::stopsBodyPastItsKnownSize()
{
    QFETCH(Reply, reply);
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    QFETCH(QByteArray, content);
    QVERIFY(TestFiles::write(target(), previousContent));
    m_server->on(QStringLiteral("/file"), reply);
    // Used by the redirect row alone. Its 100 bytes match both the size declared there and the
    // expected content.
    m_server->on(QStringLiteral("/small"), Reply::ok(QByteArray(100, 's')));

    const QUrl url = m_server->url(QStringLiteral("/file"));
    auto request = Request::makeFileDownload(url, target());
    request->setExpectedSize(size);
    if (reason.isEmpty()) {
        QCOMPARE(run(request), success);
        QCOMPARE(TestFiles::read(target()), content);
        return;
    }
    QCOMPARE(run(request), failure);
    QVERIFY2(request->failReason().contains(reason), qPrintable(request->failReason()));
    // The messages about the size also name the address, so the bad file can be found in a large
    // job. The "Not Found" row doesn't have such a message and is skipped.
    if (reason.contains(QStringLiteral("the file is")))
        QVERIFY2(request->failReason().contains(url.toString()), qPrintable(request->failReason()));
    QCOMPARE(TestFiles::read(target()), previousContent);
    QCOMPARE(QDir(m_dir->path()).entryList({"target.bin*"}, QDir::Files | QDir::Hidden),
                 QStringList({"target.bin"})); // nothing of the body is left on the disk
}

void RequestTest::errorBodyIsCutForTheLog_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QByteArray>("kept");

    // The page is 268,144 bytes long. Its first 4096 bytes lie within the repeated tags, 682 whole
    // ones and the first four characters of the next, so the expected text is known exactly.
    const QByteArray page = QByteArray("<html>").repeated(1000) + QByteArray(256 * 1024, 'e');
    const QByteArray cut = page.left(4096) + "\n[cut: only the first 4 KiB are kept]";
    QTest::newRow("short page kept whole") << Reply::withStatus(500, "<html>down</html>") << QByteArray("<html>down</html>");
    QTest::newRow("long page") << Reply::withStatus(500, page) << cut;
    QTest::newRow("long page in chunks") << Reply::withStatus(500, page).chunked() << cut;
    // A body that just fits is kept without the note about the cut; the note appears from the
    // first byte beyond it.
    QTest::newRow("page of exactly the kept size") << Reply::withStatus(500, page.left(4096)) << page.left(4096);
}

void RequestTest::errorBodyIsCutForTheLog()
{
    QFETCH(Reply, reply);
    QFETCH(QByteArray, kept);
    m_server->on(QStringLiteral("/down"), reply);
    LogCapture log;
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/down")), target());
    QCOMPARE(run(request), failure);
    QCOMPARE(request->errorBody(), kept);
    // The body must be logged once. Log lines about other things may exist and are not counted.
    const QStringList lines = log.linesWith(QStringLiteral("Response from server"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QString::fromUtf8(kept)), qPrintable(lines.first().left(300)));
    // 6144 characters leave room for the 4096 kept ones, the note and the start of the line, while
    // the full page would be far above.
    QVERIFY(lines.first().size() < 6 * 1024);
}

void RequestTest::asksProxiesForEachHost()
{
    TestHttpServer secure(TestHttpServer::Scheme::Https);
    TestHttpServer::trustCertificate();
    // The addresses contain ports chosen at run time, so these routes can be set up only after
    // both servers exist.
    secure.on(QStringLiteral("/down"), Reply::redirect(m_server->url(QStringLiteral("/plain")).toEncoded()));
    secure.on(QStringLiteral("/across"), Reply::redirect(secure.url(QStringLiteral("/end")).toEncoded()));
    secure.on(QStringLiteral("/end"), Reply::ok("secure"));
    m_server->on(QStringLiteral("/up"), Reply::redirect(secure.url(QStringLiteral("/end")).toEncoded()));
    m_server->on(QStringLiteral("/empty"), Reply::redirect(""));

    // Declared before the request, which owns the proxy that writes into it.
    QStringList asked;
    auto [up, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/up")));
    up->attachHeaderProxy(std::make_unique<RecordingProxy>(&asked));
    QCOMPARE(run(up), success);
    QCOMPARE(*bytes, QByteArray("secure"));
    // The proxy was asked once per host, in the order of the visits: first for the plain server,
    // then for the secure one that the redirect leads to.
    QCOMPARE(asked, QStringList({m_server->url(QStringLiteral("/up")).toString(),
                                 secure.url(QStringLiteral("/end")).toString()}));

    // Fixed headers (a bearer token) go to the host the request was made for, never along a
    // redirect to another server.
    auto [fixed, fixedBytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/up")));
    fixed->attachHeaderProxy(std::make_unique<Net::RawHeaderProxy>(
        QList<Net::HeaderPair>{{"Authorization", "Bearer secret"}}));
    QCOMPARE(run(fixed), success);
    // The first host must get the header, or its absence on the second would prove nothing.
    QCOMPARE(m_server->requests(QStringLiteral("/up")).last().header("Authorization"), QByteArray("Bearer secret"));
    QVERIFY(secure.requests(QStringLiteral("/end")).last().header("Authorization").isEmpty());

    // Down from https to http is never followed.
    auto [down, unused] = Request::makeByteArrayDownload(secure.url(QStringLiteral("/down")));
    QCOMPARE(run(down), failure);
    QVERIFY2(down->failReason().contains(QStringLiteral("unencrypted")), qPrintable(down->failReason()));
    // The refusal must come before the unencrypted address is contacted, not after its answer.
    QCOMPARE(m_server->hits(QStringLiteral("/plain")), 0);

    // An empty Location is no redirect to follow, and its reply is no answer either.
    auto [empty, emptyBytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/empty")));
    QCOMPARE(run(empty), failure);
    QCOMPARE(empty->redirectCount(), 0);
}

void RequestTest::rateLimitWait_data()
{
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<QString>("status"); // the waiting text
    // A usable number of seconds is taken as it is. The rows below have no such number, or one
    // that is zero or less, or a date that is past or unreadable; they fall back to the same 10
    // seconds.
    QTest::newRow("seconds") << QByteArray("30") << QStringLiteral("Rate Limited: Waiting 30 second(s)");
    QTest::newRow("none") << QByteArray() << QStringLiteral("Rate Limited: Waiting 10 second(s)");
    QTest::newRow("zero") << QByteArray("0") << QStringLiteral("Rate Limited: Waiting 10 second(s)");
    QTest::newRow("negative") << QByteArray("-5") << QStringLiteral("Rate Limited: Waiting 10 second(s)");
    QTest::newRow("no number") << QByteArray("soon") << QStringLiteral("Rate Limited: Waiting 10 second(s)");
    QTest::newRow("date in the past") << httpDate(-100).toLatin1()
                                      << QStringLiteral("Rate Limited: Waiting 10 second(s)");
    QTest::newRow("garbled date") << QByteArray("Someday, 99 Foo 2024 GMT")
                                  << QStringLiteral("Rate Limited: Waiting 10 second(s)");
}

void RequestTest::rateLimitWait()
{
    QFETCH(QByteArray, retryAfter);
    QFETCH(QString, status);
    // The first request is turned away and the second is answered, so one retry is exactly what
    // success needs.
    m_server->on(QStringLiteral("/x"), {Reply::rateLimited(retryAfter), Reply::ok(payload)});
    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/x")), Request::AutoRetry);
    useFastClock(request);
    // Connected before the run because the waiting text is sent in the middle of it. Other status
    // texts are sent too, so the check looks for the expected one among them.
    QSignalSpy statuses(request.get(), &Task::status);
    QCOMPARE(run(request), success);
    QCOMPARE(*bytes, payload);
    QCOMPARE(request->retryCount(), 1);
    QCOMPARE(m_server->hits(QStringLiteral("/x")), 2);
    QVERIFY(std::any_of(statuses.cbegin(), statuses.cend(),
                        [&](const QList<QVariant> &args) { return args.first().toString() == status; }));
}

void RequestTest::rateLimitGivesUp_data()
{
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<int>("hits");
    QTest::addColumn<QStringList>("waits");
    // Four requests with three waits between them. The next doubled wait would be 80 seconds, and
    // the last row shows that already 61 are too many.
    QTest::newRow("doubling waits") << QByteArray() << 4 << QStringList({"10", "20", "40"});
    // A short wait given by the server is not doubled. Here the number of attempts sets the end:
    // four waits, then the fifth refusal is final.
    QTest::newRow("five seconds each") << QByteArray("5") << 5 << QStringList({"5", "5", "5", "5"});
    // A date is turned into a wait from now, about 120 seconds here, which is past a minute, so
    // the request gives up without trying again.
    QTest::newRow("date beyond a minute") << httpDate(120).toLatin1() << 1 << QStringList();
    QTest::newRow("more than a minute") << QByteArray("61") << 1 << QStringList();
}

void RequestTest::rateLimitGivesUp()
{
    QFETCH(QByteArray, retryAfter);
    QFETCH(int, hits);
    QFETCH(QStringList, waits);
    // A single reply is repeated for each hit, so the server never relents and the request has to
    // stop by its own rule.
    m_server->on(QStringLiteral("/x"), Reply::rateLimited(retryAfter));
    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/x")), Request::AutoRetry);
    useFastClock(request);
    QStringList seen;
    connect(request.get(), &Task::status, this, [&seen](const QString &text) {
        // Takes the number out of the text, so "Rate Limited: Waiting 20 second(s)" adds "20" to
        // the list; other status texts don't match and are ignored.
        static const QRegularExpression waiting(QStringLiteral("^Rate Limited: Waiting (\\d+) second"));
        if (const auto match = waiting.match(text); match.hasMatch())
            seen.append(match.captured(1));
    });
    QCOMPARE(run(request), failure);
    QVERIFY2(request->failReason().startsWith(QStringLiteral("Request Rate Limited for")),
             qPrintable(request->failReason()));
    QCOMPARE(m_server->hits(QStringLiteral("/x")), hits);
    QCOMPARE(seen, waits);
}

void RequestTest::rateLimitWithoutAutoRetryFailsAtOnce()
{
    // The second reply would make a retry succeed, so the failure and the single hit show that no
    // retry took place.
    m_server->on(QStringLiteral("/x"), {Reply::rateLimited("1"), Reply::ok()});
    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/x")));
    QCOMPARE(run(request), failure);
    // Without the retry option the 429 is an ordinary HTTP error and is reported with the reply's
    // own error text.
    QCOMPARE(request->failReason(), request->replyErrorText());
    QVERIFY(request->failReason().contains(QStringLiteral("Too Many Requests")));
    QCOMPARE(request->httpStatus(), 429);
    QVERIFY(request->replyError() != QNetworkReply::NoError);
    // The reply object is gone by the end of the run. The status, error, text and body checked
    // here are copies kept by the request, which callers can read afterwards.
    QVERIFY(!request->reply()); // released; its facts stay
    QCOMPARE(request->errorBody(), QByteArray("slow down"));
    QCOMPARE(m_server->hits(QStringLiteral("/x")), 1);
}

void RequestTest::timeoutFailsEvenWithLocalData()
{
    QVERIFY(TestFiles::write(target(), previousContent));
    // Five bytes arrive and then nothing more, so neither an error nor an end comes from the
    // server and the time-out has to act.
    m_server->on(QStringLiteral("/stall"), Reply::ok(payload).cutAfter(5).stalled());
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/stall")), target(),
                                             Request::AcceptLocalFiles);
    // 50 shortened seconds are 50 real milliseconds. The option to accept a local file doesn't
    // turn a time-out into success, although the file exists; otherErrorsAcceptLocalData() shows
    // the opposite for a 503.
    useFastClock(request, 50);
    QCOMPARE(run(request), failure);
    QVERIFY2(request->failReason().contains(QStringLiteral("timed out")), qPrintable(request->failReason()));
    QCOMPARE(TestFiles::read(target()), previousContent);
}

void RequestTest::deadlineEndsAReplyThatNeverEnds_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("answered in time") << Reply::ok(payload) << true;
    // Each part comes long before the time-out of silence; the whole never does.
    QTest::newRow("never finished") << Reply::ok(payload).cutAfter(5).stalled() << false;
}

void RequestTest::deadlineEndsAReplyThatNeverEnds()
{
    QFETCH(Reply, reply);
    QFETCH(bool, succeeds);
    m_server->on(QStringLiteral("/slow"), reply);
    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/slow")));
    // 600,000 shortened seconds are ten real minutes, far beyond the wait in run(). The deadline
    // of 200 on the next line lasts 200 milliseconds and is thus the one that can end the request.
    useFastClock(request, 600000); // silence alone would end it after ten minutes
    request->setDeadline(std::chrono::seconds(200));
    if (succeeds) {
        QCOMPARE(run(request), success);
        QCOMPARE(*bytes, payload);
        return;
    }
    QCOMPARE(run(request), failure);
    // The message gives the deadline as it was set, in seconds, whatever length a second has on
    // this clock.
    QVERIFY2(request->failReason().contains(QStringLiteral("longer than the 200 seconds allowed")),
             qPrintable(request->failReason()));
}

void RequestTest::otherErrorsAcceptLocalData()
{
    QVERIFY(TestFiles::write(target(), previousContent));
    m_server->on(QStringLiteral("/broken"), Reply::withStatus(503, "<html>busy</html>"));
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/broken")), target(),
                                             Request::AcceptLocalFiles);
    // The 503 counts as success because the target exists, and the "busy" page must not have
    // replaced it.
    QCOMPARE(run(request), success);
    QCOMPARE(TestFiles::read(target()), previousContent);

    // Without local data the same error fails.
    auto fresh = Request::makeFileDownload(m_server->url(QStringLiteral("/broken")),
                                           m_dir->filePath(QStringLiteral("absent.bin")), Request::AcceptLocalFiles);
    QCOMPARE(run(fresh), failure);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("absent.bin"))));
}

void RequestTest::abortWhileRetryPendingEndsAtOnce()
{
    m_server->on(QStringLiteral("/x"), Reply::rateLimited("30"));
    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/x")), Request::AutoRetry);
    // 30 of these shortened seconds make the 3 seconds, long enough to be sure that the abort
    // comes during the wait.
    request->setSecondLength(std::chrono::milliseconds(100)); // a 3 s wait the abort cuts short
    TaskEndRecorder recorder(request.get());
    request->start();
    // The count goes up when the retry is arranged, so reaching 1 means that the request is now
    // waiting and has no transfer running.
    QTRY_COMPARE(request->retryCount(), 1);
    QVERIFY(request->abort());
    // Compared at once, without waiting: with nothing on its way, abort() itself sends both
    // signals before it returns.
    QCOMPARE(recorder.events, QStringList({"aborted", "finished"}));
    QCoreApplication::processEvents();
    QCOMPARE(m_server->hits(QStringLiteral("/x")), 1);
}

void RequestTest::abortMidTransferEndsOnce()
{
    QVERIFY(TestFiles::write(target(), previousContent));
    m_server->on(QStringLiteral("/stall"), Reply::ok(payload).cutAfter(5).stalled());
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/stall")), target());
    TaskEndRecorder recorder(request.get());
    request->start();
    // The abort has to come after the request has reached the server; the held-back body then
    // keeps the transfer open for it.
    QTRY_COMPARE(m_server->hits(QStringLiteral("/stall")), 1);
    QVERIFY(request->abort());
    // Unlike an abort during a wait, this one may need the event loop before the end is reported,
    // so the test waits for it.
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, QStringList({"aborted", "finished"}));
    QCOMPARE(TestFiles::read(target()), previousContent);

    // Started again, it runs anew.
    m_server->on(QStringLiteral("/stall"), Reply::ok(payload));
    // A second recorder is used because the first already holds the two events of the aborted run.
    TaskEndRecorder again(request.get());
    request->start();
    QTRY_VERIFY(again.ended());
    QCOMPARE(again.events, success);
    QCOMPARE(TestFiles::read(target()), payload);
}

void RequestTest::abortDuringRedirectReplyEndsAborted_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::newRow("location that could be followed") << QByteArray("/final");
    // Left alone, this redirect would end as a failure. With the abort the outcome must still be
    // "aborted", so the address must not be judged first.
    QTest::newRow("location that is refused") << QByteArray("file:///etc/passwd");
}

// The redirect's head has arrived and its body is still coming when the abort comes: the run
// ends as aborted, and the sink drops what it had taken of that body.
void RequestTest::abortDuringRedirectReplyEndsAborted()
{
    QFETCH(QByteArray, location);
    QVERIFY(TestFiles::write(target(), previousContent));
    Reply moved = Reply::redirect(location);
    // redirect() makes a reply whose body the test sets here. Five bytes of it are sent and the
    // rest is held back, which keeps the redirect unfinished.
    moved.body = payload;
    m_server->on(QStringLiteral("/moved"), moved.cutAfter(5).stalled());
    m_server->on(QStringLiteral("/final"), Reply::ok(payload));
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/moved")), target());
    TaskEndRecorder recorder(request.get());
    request->start();
    // The status is known from the head, before the body is complete, so 302 marks the moment at
    // which the redirect is known but not yet followed.
    QTRY_COMPARE(request->httpStatus(), 302);
    QVERIFY(request->abort());
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, QStringList({"aborted", "finished"}));
    QCOMPARE(m_server->hits(QStringLiteral("/final")), 0);
    QCOMPARE(TestFiles::read(target()), previousContent);
    // Nothing half-written is held open beside the target.
    QVERIFY(!m_services->registry.isSavePathBusy(target() + QStringLiteral(".part")));
}

void RequestTest::restartBeginsAnew_data()
{
    QTest::addColumn<Request::Operation>("operation");
    QTest::addColumn<QList<Reply>>("first");  // what "/a" answers, in turn
    QTest::addColumn<QList<Reply>>("second"); // what "/b" answers, in turn
    QTest::addColumn<int>("firstHits");       // of "/a" over both runs
    QTest::addColumn<int>("redirects");       // of the second run
    QTest::addColumn<int>("retries");         // of the second run
    using Op = Request::Operation;
    // Serves as the first answer of "/b", which makes the first run fail after its redirect. The
    // second run is redirected again and gets the good body, so "/a" counts two hits, one from
    // each run.
    const Reply broken = Reply::withStatus(500, "oops");
    // The first run uses up five of these with four waits in between. The second run meets the
    // sixth, waits once and gets the seventh answer, which is the payload: seven hits and one
    // retry.
    const Reply limited = Reply::rateLimited("5");
    // The redirect target may be a signed address that expires: a retry asks "/a" for a new one.
    QTest::newRow("redirected, then the target failed")
        << Op::Get << QList<Reply>{Reply::redirect("/b")} << QList<Reply>{broken, Reply::ok(payload)} << 2 << 1 << 0;
    // The first run gave up after four waits; the second waits again instead of failing at once.
    QTest::newRow("rate limited until it gave up")
        << Op::Get << QList<Reply>{limited, limited, limited, limited, limited, limited, Reply::ok(payload)}
        << QList<Reply>{} << 7 << 0 << 1;
    // The 303 made the first run a GET without its body; the second posts it again.
    QTest::newRow("posted, seen other, then failed")
        << Op::Post << QList<Reply>{Reply::redirect("/b", 303)} << QList<Reply>{broken, Reply::ok(payload)} << 2
        << 1 << 0;
}

// A job retries a failed request by starting it again: each start is a whole new run from the
// address, operation and body the request was made with.
void RequestTest::restartBeginsAnew()
{
    QFETCH(Request::Operation, operation);
    QFETCH(QList<Reply>, first);
    QFETCH(QList<Reply>, second);
    QFETCH(int, firstHits);
    QFETCH(int, redirects);
    QFETCH(int, retries);
    m_server->on(QStringLiteral("/a"), first);
    // The row about rate limits has no "/b", so no route is made for it.
    if (!second.isEmpty())
        m_server->on(QStringLiteral("/b"), second);
    const QUrl url = m_server->url(QStringLiteral("/a"));
    const Request::Body body = operation == Request::Operation::Get ? Request::Body() : Request::Body(QByteArray("a=1"));
    auto request = makeShared<Request>(Request::Spec{operation, url, body, Request::AutoRetry, {}});
    request->setSink(std::make_unique<Net::DummySink>());
    useFastClock(request);

    // The same object is run twice. The first failure is part of the plan, and counters, address,
    // operation and body must then return to what the request was made with.
    QCOMPARE(run(request), failure);
    QCOMPARE(run(request), success);
    QCOMPARE(m_server->hits(QStringLiteral("/a")), firstHits);
    // The last request to "/a" belongs to the second run. Its method and body show what that run
    // started with, whatever the first run had been turned into.
    const TestHttpRequest again = m_server->requests(QStringLiteral("/a")).last();
    QCOMPARE(again.method, Request::verb(operation));
    QCOMPARE(again.body, operation == Request::Operation::Get ? QByteArray() : QByteArray("a=1"));
    QCOMPARE(request->redirectCount(), redirects);
    QCOMPARE(request->retryCount(), retries);
    // After the run the request reports where it ended, not where it began: "/b" if it was
    // redirected.
    QCOMPARE(request->url(), redirects ? m_server->url(QStringLiteral("/b")) : url);
    // The 303 turns the POST into a GET for the second address, and operation() reports the one
    // used last.
    QCOMPARE(request->operation(), redirects && operation == Request::Operation::Post ? Request::Operation::Get
                                                                                       : operation);
}

void RequestTest::progressDetails_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("details");
    // With no time passed there is no speed to work out, so the text has a plain "0 B/s" and no
    // estimate.
    QTest::newRow("just started") << qint64(0) << qint64(2048) << qint64(0) << "0.00 KiB / 2.00 KiB\n0 B/s";
    // Time has passed but no byte has come. The speed is zero, from which no remaining time can be
    // derived, so it is called unknown.
    QTest::newRow("nothing arrived yet") << qint64(0) << qint64(2048) << qint64(500)
                                         << "0.00 KiB / 2.00 KiB\n0.00 KiB /s (unknown)";
    // A total of -1 means that the size was not announced. It is printed like a number, and -1 /
    // 1024 rounds to -0.00; the remaining time is unknown.
    QTest::newRow("no total") << qint64(1024) << qint64(-1) << qint64(1000)
                              << "1.00 KiB / -0.00 KiB\n1.00 KiB /s (unknown)";
    // 1024 bytes in 1000 ms are 1 KiB per second, and the 1024 bytes still missing take one more
    // second. That second goes through the same formatter, so the test doesn't depend on its
    // wording.
    QTest::newRow("half way") << qint64(1024) << qint64(2048) << qint64(1000)
                              << "1.00 KiB / 2.00 KiB\n1.00 KiB /s (" + Time::formatSeconds(1) + ")";
}

void RequestTest::progressDetails()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, details);
    // Called on the class with plain numbers, so the texts can be checked without a transfer and
    // without depending on real time.
    QCOMPARE(Request::progressDetails(bytes, total, elapsedMs), details);
}

QTEST_GUILESS_MAIN(RequestTest)
#include "RequestTest.moc"
