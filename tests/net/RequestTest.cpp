#include "net/Request.h"

#include "core/INISettingsObject.h"
#include "core/Time.h"
#include "net/ChecksumValidator.h"
#include "net/DummySink.h"
#include "net/FileSink.h"
#include "net/HttpMetaCache.h"
#include "net/RawHeaderProxy.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"

#include <QBuffer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QtTest>

using Net::Request;
using Reply = TestHttpReply;

Q_DECLARE_METATYPE(TestHttpReply)
Q_DECLARE_METATYPE(Net::Request::Operation)
Q_DECLARE_METATYPE(Net::Request::Body)

namespace {

const QByteArray previous("previous good content");
const QByteArray payload("the body the server means to send, long enough to be cut somewhere");

QString sha1Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

QString httpDate(qint64 secondsFromNow)
{
    return QLocale::c().toString(QDateTime::currentDateTimeUtc().addSecs(secondsFromNow),
                                 QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
}

// Remembers every URL it was asked about and adds one header.
class RecordingProxy : public Net::HeaderProxy {
public:
    explicit RecordingProxy(QStringList *asked) : m_asked(asked) {}
    QList<Net::HeaderPair> headers(const QNetworkRequest &request) const override
    {
        m_asked->append(request.url().toString());
        return {{"X-Proxy-Host", request.url().host().toUtf8()}};
    }

private:
    QStringList *m_asked;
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
    void cachedDownloadRevalidates();
    void cachedDownloadKeepsGoodCopy();
    void collectsBytesAndUploads();
    void sendsVerbAndBody_data();
    void sendsVerbAndBody();
    void producerErrorSendsNothing();
    void postDefaultsToJson_data();
    void postDefaultsToJson();
    void followsRedirects_data();
    void followsRedirects();
    void asksProxiesForEachHost();
    void rateLimitWait_data();
    void rateLimitWait();
    void rateLimitGivesUp_data();
    void rateLimitGivesUp();
    void rateLimitWithoutAutoRetryFailsAtOnce();
    void timeoutFailsEvenWithLocalData();
    void otherErrorsAcceptLocalData();
    void abortWhileRetryPendingEndsAtOnce();
    void abortMidTransferEndsOnce();
    void progressDetails_data();
    void progressDetails();

private:
    // Starts the request and waits for its end; the recorder tells how it ended.
    void run(const Request::Ptr &request, TaskEndRecorder &recorder);
    QString target() const { return m_dir->filePath(QStringLiteral("target.bin")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<INISettingsObject> m_settings;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
};

void RequestTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_network = std::make_unique<QNetworkAccessManager>();
    m_settings = std::make_unique<INISettingsObject>(m_dir->filePath(QStringLiteral("settings.cfg")));
    m_settings->registerSettingKey(QStringLiteral("RequestTimeout"), 60);
    m_services = std::make_unique<TestServices>();
    m_services->networkManager = m_network.get();
    m_services->settings = m_settings.get();
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY2(m_server->isListening(), qPrintable(m_server->errorString()));
}

void RequestTest::cleanup()
{
    m_server.reset();
    m_services.reset();
    m_settings.reset();
    m_network.reset();
    m_dir.reset();
}

void RequestTest::run(const Request::Ptr &request, TaskEndRecorder &recorder)
{
    request->setSecondLength(std::chrono::milliseconds(1));
    request->start();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), 10000);
    QCoreApplication::processEvents(); // nothing may follow the end
}

void RequestTest::downloadsIntoFile_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("tls");
    const QByteArray big(300 * 1024, 'x');
    QTest::newRow("plain") << Reply::ok(payload) << false;
    QTest::newRow("chunked") << Reply::ok(payload).chunked() << false;
    QTest::newRow("large") << Reply::ok(big) << false;
    QTest::newRow("tls") << Reply::ok(payload) << true;
    QTest::newRow("non-authoritative") << Reply::withStatus(203, payload) << false;
}

void RequestTest::downloadsIntoFile()
{
    QFETCH(Reply, reply);
    QFETCH(bool, tls);
    TestHttpServer secure(TestHttpServer::Scheme::Https);
    TestHttpServer::trustCertificate();
    TestHttpServer &server = tls ? secure : *m_server;
    server.on(QStringLiteral("/file"), reply);

    auto request = Request::makeFileDownload(server.url(QStringLiteral("/file")), target());
    request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1,
                                                                              sha1Hex(reply.body)));
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events, QStringList({"succeeded", "finished"}));
    QCOMPARE(TestFiles::read(target()), reply.body);
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().header("User-Agent"), QByteArray("VeltraneClient/test"));
    QCOMPARE(request->httpStatus(), reply.status);
    QCOMPARE(request->progressCurrent(), qint64(reply.body.size()));
}

void RequestTest::lyingServerFailsAndKeepsTarget_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("reason"); // a part of the failure reason
    QTest::newRow("not found") << Reply::withStatus(404, "<html>gone</html>") << "Not Found";
    QTest::newRow("server error") << Reply::withStatus(500) << "Internal Server Error";
    QTest::newRow("body cut short") << Reply::ok(payload).cutAfter(10) << "closed";
    QTest::newRow("longer length claimed") << Reply::ok(payload).lengthClaim(1000).cutAfter(payload.size())
                                           << "closed";
    QTest::newRow("chunked body cut short") << Reply::ok(payload).chunked().cutAfter(20) << "closed";
    QTest::newRow("garbage head") << Reply::raw("GARBAGE\r\n\r\n") << "";
    QTest::newRow("html error page as 200") << Reply::ok("<html>Service down</html>") << "Checksum mismatch";
    QTest::newRow("shorter length claimed") << Reply::ok(payload).lengthClaim(10) << "Checksum mismatch";
    QTest::newRow("redirect nowhere") << Reply::redirect("http://[bad") << "invalid redirect";
}

void RequestTest::lyingServerFailsAndKeepsTarget()
{
    QFETCH(Reply, reply);
    QFETCH(QString, reason);
    QVERIFY(TestFiles::write(target(), previous));
    m_server->on(QStringLiteral("/file"), reply);

    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/file")), target());
    request->sink()->attachValidator(
        std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, sha1Hex(payload)));
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    QVERIFY(!request->failReason().isEmpty());
    QVERIFY2(request->failReason().contains(reason, Qt::CaseInsensitive), qPrintable(request->failReason()));
    QCOMPARE(TestFiles::read(target()), previous);
    QCOMPARE(QDir(m_dir->path()).entryList({"target.bin*"}, QDir::Files | QDir::Hidden),
             QStringList({"target.bin"})); // no temporary file left
}

void RequestTest::cachedDownloadRevalidates()
{
    HttpMetaCache cache(m_dir->filePath(QStringLiteral("metacache")));
    cache.registerBase(QStringLiteral("general"), m_dir->filePath(QStringLiteral("cache")));
    cache.loadFile();
    m_services->cache = &cache;
    m_server->on(QStringLiteral("/doc"), [](const TestHttpRequest &request) {
        if (request.header("If-None-Match") == "\"v1\"")
            return Reply::withStatus(304).header("ETag", "\"v1\"");
        return Reply::ok(payload).header("ETag", "\"v1\"");
    });
    const auto fetch = [&](const MetaEntry::Ptr &entry) {
        auto request = Request::makeCachedDownload(m_server->url(QStringLiteral("/doc")), entry);
        TaskEndRecorder recorder(request.get());
        run(request, recorder);
        return recorder.events;
    };
    const auto lookup = [&] { return cache.lookupEntry(QStringLiteral("general"), QStringLiteral("doc.json")); };

    QCOMPARE(fetch(lookup()), QStringList({"succeeded", "finished"}));
    // A current entry answers without any traffic.
    QCOMPARE(fetch(lookup()), QStringList({"succeeded", "finished"}));
    QCOMPARE(m_server->hits(QStringLiteral("/doc")), 1);
    // An invalidated one asks whether the copy is still good.
    const MetaEntry::Ptr entry = lookup();
    cache.invalidateEntry(entry);
    QCOMPARE(fetch(entry), QStringList({"succeeded", "finished"}));
    QCOMPARE(m_server->hits(QStringLiteral("/doc")), 2);
    QCOMPARE(m_server->requests(QStringLiteral("/doc")).last().header("If-None-Match"), QByteArray("\"v1\""));
    QCOMPARE(TestFiles::read(m_dir->filePath(QStringLiteral("cache/doc.json"))), payload);
    QVERIFY(!entry->isStale());
    m_services->cache = nullptr;
}

void RequestTest::cachedDownloadKeepsGoodCopy()
{
    HttpMetaCache cache(m_dir->filePath(QStringLiteral("metacache")));
    cache.registerBase(QStringLiteral("general"), m_dir->filePath(QStringLiteral("cache")));
    cache.loadFile();
    m_services->cache = &cache;
    m_server->on(QStringLiteral("/doc"), {Reply::ok(payload).header("Cache-Control", "max-age=0"),
                                          Reply::ok(payload).cutAfter(12)});
    const QUrl url = m_server->url(QStringLiteral("/doc"));

    auto first = Request::makeCachedDownload(url, cache.lookupEntry(QStringLiteral("general"), QStringLiteral("d")));
    TaskEndRecorder firstRecorder(first.get());
    run(first, firstRecorder);
    QCOMPARE(firstRecorder.events, QStringList({"succeeded", "finished"}));

    const MetaEntry::Ptr entry = cache.lookupEntry(QStringLiteral("general"), QStringLiteral("d"));
    const QString md5 = entry->md5sum();
    auto second = Request::makeCachedDownload(url, entry);
    TaskEndRecorder secondRecorder(second.get());
    run(second, secondRecorder);
    QCOMPARE(secondRecorder.events, QStringList({"failed", "finished"}));
    QCOMPARE(TestFiles::read(m_dir->filePath(QStringLiteral("cache/d"))), payload);
    QCOMPARE(entry->md5sum(), md5);
    m_services->cache = nullptr;
}

void RequestTest::collectsBytesAndUploads()
{
    m_server->on(QStringLiteral("/get"), Reply::ok(payload).chunked());
    m_server->on(QStringLiteral("/post"), [](const TestHttpRequest &request) {
        return Reply::ok("echo:" + request.body);
    });

    auto [download, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/get")));
    TaskEndRecorder downloaded(download.get());
    run(download, downloaded);
    QCOMPARE(downloaded.events, QStringList({"succeeded", "finished"}));
    QCOMPARE(*bytes, payload);
    QCOMPARE(download->objectName(), "BYTES:" + m_server->url(QStringLiteral("/get")).toString());

    auto [upload, answer] = Request::makeUpload(m_server->url(QStringLiteral("/post")), "{\"a\":1}");
    TaskEndRecorder uploaded(upload.get());
    run(upload, uploaded);
    QCOMPARE(uploaded.events, QStringList({"succeeded", "finished"}));
    QCOMPARE(*answer, QByteArray("echo:{\"a\":1}"));
    QCOMPARE(m_server->requests(QStringLiteral("/post")).first().method, QByteArray("POST"));
}

void RequestTest::sendsVerbAndBody_data()
{
    QTest::addColumn<Request::Operation>("operation");
    QTest::addColumn<Request::Body>("body");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("sent");
    const Request::Body nothing;
    QTest::newRow("get") << Request::Operation::Get << nothing << QByteArray("GET") << QByteArray();
    QTest::newRow("head") << Request::Operation::Head << nothing << QByteArray("HEAD") << QByteArray();
    QTest::newRow("delete") << Request::Operation::Delete << nothing << QByteArray("DELETE") << QByteArray();
    QTest::newRow("options") << Request::Operation::Options << nothing << QByteArray("OPTIONS") << QByteArray();
    QTest::newRow("put bytes") << Request::Operation::Put << Request::Body(QByteArray("abc")) << QByteArray("PUT")
                               << QByteArray("abc");
    QTest::newRow("patch from bytes producer")
        << Request::Operation::Patch
        << Request::Body(Request::BytesProducer([] { return Expected<QByteArray>(QByteArray("made")); }))
        << QByteArray("PATCH") << QByteArray("made");
    QTest::newRow("post from device producer")
        << Request::Operation::Post << Request::Body(Request::DeviceProducer([]() -> Expected<QIODevice *> {
               auto *buffer = new QBuffer;
               buffer->setData("from a device");
               buffer->open(QIODevice::ReadOnly);
               return buffer;
           }))
        << QByteArray("POST") << QByteArray("from a device");
    QTest::newRow("post multipart") << Request::Operation::Post
                                    << Request::Body(Request::MultiPartProducer([]() -> Expected<QHttpMultiPart *> {
                                           auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
                                           QHttpPart part;
                                           part.setHeader(QNetworkRequest::ContentDispositionHeader,
                                                          "form-data; name=\"field\"");
                                           part.setBody("part-body");
                                           multi->append(part);
                                           return multi;
                                       }))
                                    << QByteArray("POST") << QByteArray("part-body");
}

void RequestTest::sendsVerbAndBody()
{
    QFETCH(Request::Operation, operation);
    QFETCH(Request::Body, body);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, sent);
    m_server->on(QStringLiteral("/x"), Reply::ok("fine"));

    auto request = makeShared<Request>(Request::Spec{operation, m_server->url(QStringLiteral("/x")), body, {}, {}});
    request->setSink(std::make_unique<Net::DummySink>());
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events, QStringList({"succeeded", "finished"}));
    QCOMPARE(Request::verb(operation), method);
    QCOMPARE(m_server->requests().first().method, method);
    QVERIFY2(m_server->requests().first().body.contains(sent), m_server->requests().first().body.constData());
    QCOMPARE(request->objectName(), "BYTES:" + m_server->url(QStringLiteral("/x")).toString());
}

void RequestTest::producerErrorSendsNothing()
{
    QVERIFY(TestFiles::write(target(), previous));
    Request::Spec spec{Request::Operation::Post, m_server->url(QStringLiteral("/x")),
                       Request::BytesProducer([] { return Expected<QByteArray>(Unexpected("no form today")); }),
                       {}, QStringLiteral("upload")};
    auto request = makeShared<Request>(spec);
    request->setSink(std::make_unique<Net::FileSink>(target()));
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    QCOMPARE(request->failReason(), QStringLiteral("no form today"));
    QCOMPARE(m_server->requests().size(), 0);
    QCOMPARE(TestFiles::read(target()), previous);
}

void RequestTest::postDefaultsToJson_data()
{
    QTest::addColumn<Request::Operation>("operation");
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("post without type") << Request::Operation::Post << QByteArray() << QByteArray("application/json");
    QTest::newRow("post with type") << Request::Operation::Post << QByteArray("text/plain") << QByteArray("text/plain");
    QTest::newRow("put without type") << Request::Operation::Put << QByteArray() << QByteArray();
}

void RequestTest::postDefaultsToJson()
{
    QFETCH(Request::Operation, operation);
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, sent);
    m_server->on(QStringLiteral("/x"), Reply::ok());
    auto request = makeShared<Request>(
        Request::Spec{operation, m_server->url(QStringLiteral("/x")), QByteArray("{}"), {}, {}});
    request->setSink(std::make_unique<Net::DummySink>());
    if (!given.isEmpty())
        request->attachHeaderProxy(std::make_unique<Net::RawHeaderProxy>(QList<Net::HeaderPair>{{"Content-Type", given}}));
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events, QStringList({"succeeded", "finished"}));
    QCOMPARE(m_server->requests().first().header("Content-Type"), sent);
}

void RequestTest::followsRedirects_data()
{
    QTest::addColumn<int>("hops");
    QTest::addColumn<QByteArray>("location"); // of the last hop; "@" stands for host and port
    QTest::addColumn<QString>("reason");      // empty: succeeds with the final body
    QTest::newRow("one hop") << 1 << QByteArray("/final") << QString();
    QTest::newRow("ten hops") << 10 << QByteArray("/final") << QString();
    QTest::newRow("eleven hops") << 11 << QByteArray("/final") << QStringLiteral("Too many redirects");
    QTest::newRow("protocol-relative") << 1 << QByteArray("//@/final") << QString();
    QTest::newRow("absolute") << 1 << QByteArray("http://@/final") << QString();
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
    m_server->redirectChain(QStringLiteral("/hop"), hops - 1, QStringLiteral("/hop/last"));
    m_server->on(hops == 1 ? QStringLiteral("/hop") : QStringLiteral("/hop/last"), Reply::redirect(location));
    m_server->on(QStringLiteral("/final"), Reply::ok(payload));
    m_server->on(QStringLiteral("/hop/final"), Reply::ok(payload)); // "final" relative to "/hop/last"

    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/hop")));
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    if (reason.isEmpty()) {
        QCOMPARE(recorder.events, QStringList({"succeeded", "finished"}));
        QCOMPARE(*bytes, payload);
        QCOMPARE(request->redirectCount(), hops);
    } else {
        QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
        QVERIFY2(request->failReason().contains(reason), qPrintable(request->failReason()));
        QCOMPARE(m_server->hits(QStringLiteral("/final")), 0);
    }
}

void RequestTest::asksProxiesForEachHost()
{
    TestHttpServer secure(TestHttpServer::Scheme::Https);
    TestHttpServer::trustCertificate();
    secure.on(QStringLiteral("/down"), Reply::redirect(m_server->url(QStringLiteral("/plain")).toEncoded()));
    secure.on(QStringLiteral("/across"), Reply::redirect(secure.url(QStringLiteral("/end")).toEncoded()));
    secure.on(QStringLiteral("/end"), Reply::ok("secure"));
    m_server->on(QStringLiteral("/up"), Reply::redirect(secure.url(QStringLiteral("/end")).toEncoded()));
    m_server->on(QStringLiteral("/empty"), Reply::redirect(""));

    QStringList asked;
    auto [up, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/up")));
    up->attachHeaderProxy(std::make_unique<RecordingProxy>(&asked));
    TaskEndRecorder upRecorder(up.get());
    run(up, upRecorder);
    QCOMPARE(upRecorder.events, QStringList({"succeeded", "finished"}));
    QCOMPARE(*bytes, QByteArray("secure"));
    QCOMPARE(asked, QStringList({m_server->url(QStringLiteral("/up")).toString(),
                                 secure.url(QStringLiteral("/end")).toString()}));

    // Down from https to http is never followed.
    auto [down, unused] = Request::makeByteArrayDownload(secure.url(QStringLiteral("/down")));
    TaskEndRecorder downRecorder(down.get());
    run(down, downRecorder);
    QCOMPARE(downRecorder.events, QStringList({"failed", "finished"}));
    QVERIFY2(down->failReason().contains(QStringLiteral("unencrypted")), qPrintable(down->failReason()));
    QCOMPARE(m_server->hits(QStringLiteral("/plain")), 0);

    // An empty Location is no redirect: the reply itself is the answer.
    auto [empty, emptyBytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/empty")));
    TaskEndRecorder emptyRecorder(empty.get());
    run(empty, emptyRecorder);
    QCOMPARE(emptyRecorder.events, QStringList({"succeeded", "finished"}));
    QCOMPARE(empty->redirectCount(), 0);
}

void RequestTest::rateLimitWait_data()
{
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<QString>("status"); // the waiting text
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
    m_server->on(QStringLiteral("/x"), {Reply::rateLimited(retryAfter), Reply::ok(payload)});
    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/x")), Request::AutoRetry);
    QSignalSpy statuses(request.get(), &Task::status);
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events, QStringList({"succeeded", "finished"}));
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
    QTest::newRow("doubling waits") << QByteArray() << 4 << QStringList({"10", "20", "40"});
    QTest::newRow("five seconds each") << QByteArray("5") << 5 << QStringList({"5", "5", "5", "5"});
    QTest::newRow("date beyond a minute") << httpDate(120).toLatin1() << 1 << QStringList();
    QTest::newRow("more than a minute") << QByteArray("61") << 1 << QStringList();
}

void RequestTest::rateLimitGivesUp()
{
    QFETCH(QByteArray, retryAfter);
    QFETCH(int, hits);
    QFETCH(QStringList, waits);
    m_server->on(QStringLiteral("/x"), Reply::rateLimited(retryAfter));
    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/x")), Request::AutoRetry);
    QStringList seen;
    connect(request.get(), &Task::status, this, [&seen](const QString &text) {
        static const QRegularExpression waiting(QStringLiteral("^Rate Limited: Waiting (\\d+) second"));
        if (const auto match = waiting.match(text); match.hasMatch())
            seen.append(match.captured(1));
    });
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    QVERIFY2(request->failReason().startsWith(QStringLiteral("Request Rate Limited for")),
             qPrintable(request->failReason()));
    QCOMPARE(m_server->hits(QStringLiteral("/x")), hits);
    QCOMPARE(seen, waits);
}

void RequestTest::rateLimitWithoutAutoRetryFailsAtOnce()
{
    m_server->on(QStringLiteral("/x"), {Reply::rateLimited("1"), Reply::ok()});
    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/x")));
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    QCOMPARE(request->failReason(), request->replyErrorText());
    QVERIFY(request->failReason().contains(QStringLiteral("Too Many Requests")));
    QCOMPARE(request->httpStatus(), 429);
    QCOMPARE(request->errorBody(), QByteArray("slow down"));
    QCOMPARE(m_server->hits(QStringLiteral("/x")), 1);
}

void RequestTest::timeoutFailsEvenWithLocalData()
{
    m_settings->setValue(QStringLiteral("RequestTimeout"), 50); // 50 ms with a 1 ms second
    QVERIFY(TestFiles::write(target(), previous));
    m_server->on(QStringLiteral("/stall"), Reply::ok(payload).cutAfter(5).stalled());
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/stall")), target(),
                                             Request::AcceptLocalFiles);
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    QVERIFY2(request->failReason().contains(QStringLiteral("timed out")), qPrintable(request->failReason()));
    QCOMPARE(TestFiles::read(target()), previous);
}

void RequestTest::otherErrorsAcceptLocalData()
{
    QVERIFY(TestFiles::write(target(), previous));
    m_server->on(QStringLiteral("/broken"), Reply::withStatus(503, "<html>busy</html>"));
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/broken")), target(),
                                             Request::AcceptLocalFiles);
    TaskEndRecorder recorder(request.get());
    run(request, recorder);
    QCOMPARE(recorder.events, QStringList({"succeeded", "finished"}));
    QCOMPARE(TestFiles::read(target()), previous);

    // Without local data the same error fails.
    auto fresh = Request::makeFileDownload(m_server->url(QStringLiteral("/broken")),
                                           m_dir->filePath(QStringLiteral("absent.bin")), Request::AcceptLocalFiles);
    TaskEndRecorder freshRecorder(fresh.get());
    run(fresh, freshRecorder);
    QCOMPARE(freshRecorder.events, QStringList({"failed", "finished"}));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("absent.bin"))));
}

void RequestTest::abortWhileRetryPendingEndsAtOnce()
{
    m_server->on(QStringLiteral("/x"), Reply::rateLimited("30"));
    auto [request, bytes] = Request::makeByteArrayDownload(m_server->url(QStringLiteral("/x")), Request::AutoRetry);
    request->setSecondLength(std::chrono::milliseconds(100)); // a 3 s wait the abort cuts short
    TaskEndRecorder recorder(request.get());
    request->start();
    QTRY_COMPARE(request->retryCount(), 1);
    QVERIFY(request->abort());
    QCOMPARE(recorder.events, QStringList({"aborted", "finished"}));
    QCoreApplication::processEvents();
    QCOMPARE(m_server->hits(QStringLiteral("/x")), 1);
}

void RequestTest::abortMidTransferEndsOnce()
{
    QVERIFY(TestFiles::write(target(), previous));
    m_server->on(QStringLiteral("/stall"), Reply::ok(payload).cutAfter(5).stalled());
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/stall")), target());
    TaskEndRecorder recorder(request.get());
    request->start();
    QTRY_COMPARE(m_server->hits(QStringLiteral("/stall")), 1);
    QVERIFY(request->abort());
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, QStringList({"aborted", "finished"}));
    QCOMPARE(TestFiles::read(target()), previous);

    // Started again, it runs anew.
    m_server->on(QStringLiteral("/stall"), Reply::ok(payload));
    TaskEndRecorder again(request.get());
    request->start();
    QTRY_VERIFY(again.ended());
    QCOMPARE(again.events, QStringList({"succeeded", "finished"}));
    QCOMPARE(TestFiles::read(target()), payload);
}

void RequestTest::progressDetails_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("details");
    QTest::newRow("just started") << qint64(0) << qint64(2048) << qint64(0) << "0.00 KiB / 2.00 KiB\n0 B/s";
    QTest::newRow("nothing arrived yet") << qint64(0) << qint64(2048) << qint64(500)
                                         << "0.00 KiB / 2.00 KiB\n0.00 KiB /s (unknown)";
    QTest::newRow("no total") << qint64(1024) << qint64(-1) << qint64(1000)
                              << "1.00 KiB / -0.00 KiB\n1.00 KiB /s (unknown)";
    QTest::newRow("half way") << qint64(1024) << qint64(2048) << qint64(1000)
                              << "1.00 KiB / 2.00 KiB\n1.00 KiB /s (" + Time::formatSeconds(1) + ")";
}

void RequestTest::progressDetails()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, details);
    QCOMPARE(Request::progressDetails(bytes, total, elapsedMs), details);
}

QTEST_GUILESS_MAIN(RequestTest)
#include "RequestTest.moc"
