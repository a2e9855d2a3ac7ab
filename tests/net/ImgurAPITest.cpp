/*
 * Sends ImgurAPI's upload and album requests to a local HTTP server and checks both directions:
 * the headers and form that go out, and what a reply does to the screenshot or album. init()
 * builds a fresh folder, image file, network manager and server. A test registers a handler with
 * serveUpload() or serveAlbum(), makes the request, attaches a recorder and hands both to run(),
 * which starts the request and waits for its end. Handlers put their complaints into m_problems,
 * which run() reads afterwards. cleanup() searches the captured log for the client id.
 */
#include "net/services/ImgurAPI.h"

#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"
#include "tests/net/MultipartForm.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using Reply = TestHttpReply;

namespace {

const QByteArray clientId("client-7f3a");
// The length is given by hand because the data holds a zero byte, at which a length worked out
// from the C string would end. The comparison in checkUpload() thus also shows that the file
// travels as raw bytes.
const QByteArray png("\x89PNG\r\n\x1a\n not really an image, but bytes to carry \x00\xff", 50);

QString checkHeaders(const TestHttpRequest &request, const QByteArray &expectedId)
{
    if (request.method != "POST")
        return QStringLiteral("method ") + QString::fromLatin1(request.method);
    // The server trims header values, so an empty id arrives as the bare scheme word.
    if (!request.hasHeader("Authorization") ||
        request.header("Authorization") != ("Client-ID " + expectedId).trimmed())
        return QStringLiteral("authorization ") + QString::fromLatin1(request.header("Authorization"));
    if (request.header("Accept") != "application/json")
        return QStringLiteral("accept ") + QString::fromLatin1(request.header("Accept"));
    return {};
}

QString checkUpload(const TestHttpRequest &request, const QByteArray &expectedId)
{
    if (const QString problem = checkHeaders(request, expectedId); !problem.isEmpty())
        return problem;
    const auto parts = MultipartForm::parse(request.header("Content-Type"), request.body);
    // parse() gives nullopt for a body that is not a proper form, so the size is looked at after
    // that test. The three parts are then taken by position: image, type and title, which makes
    // their order part of what is checked.
    if (!parts || parts->size() != 3)
        return QStringLiteral("form of ") + QString::fromLatin1(request.header("Content-Type"));
    const auto &image = parts->at(0);
    if (image.header("Content-Disposition") !=
        R"(form-data; name="image"; filename="2024-01-01_12.00.00.png")")
        return QStringLiteral("image disposition ") + QString::fromUtf8(image.header("Content-Disposition"));
    if (image.header("Content-Type") != "image/png" || image.body != png)
        return QStringLiteral("image part");
    if (parts->at(1).header("Content-Disposition") != R"(form-data; name="type")" ||
        parts->at(1).body != "file")
        return QStringLiteral("type part");
    // The title is the file name up to its first dot: "2024-01-01_12.00.00.png" gives
    // "2024-01-01_12", not the name with just the extension removed.
    if (parts->at(2).header("Content-Disposition") != R"(form-data; name="title")" ||
        parts->at(2).body != "2024-01-01_12")
        return QStringLiteral("title part ") + QString::fromUtf8(parts->at(2).body);
    return {};
}

QString checkAlbum(const TestHttpRequest &request, const QByteArray &expectedId)
{
    if (const QString problem = checkHeaders(request, expectedId); !problem.isEmpty())
        return problem;
    if (request.header("Content-Type") != "application/x-www-form-urlencoded")
        return QStringLiteral("content type ") + QString::fromLatin1(request.header("Content-Type"));
    // The body is compared as exact text, which fixes more than the values: the key is repeated
    // for each hash, the hashes keep the order dhA, dhB, dhC of the list given to makeAlbum(), and
    // the space in the title is sent as %20 rather than as a plus sign.
    if (request.body !=
        "deletehashes=dhA&deletehashes=dhB&deletehashes=dhC&title=Minecraft%20Screenshots&privacy=hidden")
        return QStringLiteral("body ") + QString::fromUtf8(request.body);
    return {};
}

} // namespace

class ImgurAPITest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void uploadFillsScreenshot_data();
    void uploadFillsScreenshot();
    void failedUploadLeavesScreenshot_data();
    void failedUploadLeavesScreenshot();
    void missingFileFailsAndSendsNothing();
    void albumSendsDeleteHashes();
    void failedAlbum_data();
    void failedAlbum();

private:
    // The address ends in "/3/", and the handlers listen on "/3/image" and "/3/album": the API is
    // expected to append the last part itself. It needs m_server, so call it after init().
    ImgurAPI::Endpoint endpoint(const QByteArray &id = clientId) const
    {
        return {m_server->url(QStringLiteral("/3/")).toString(), QString::fromUtf8(id)};
    }
    // Stand-ins of the host: they answer `reply` when the request is right, else 400.
    void serveUpload(const QByteArray &reply, const QByteArray &expectedId = clientId);
    void serveAlbum(const QByteArray &reply);
    void run(const Net::Request::Ptr &request, TaskEndRecorder &recorder);

    std::unique_ptr<QTemporaryDir> m_dir;
    // The order of destruction matters here: m_services keeps a plain pointer to the network
    // manager, so it is declared after m_network and goes first. cleanup() resets them in the same
    // order.
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    ScreenShot::Ptr m_screenshot;
    QStringList m_problems;
    // Every message logged while a test runs, to prove that the client id never reaches the log.
    std::unique_ptr<LogCapture> m_log;
};

void ImgurAPITest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    // The folder names the user, as a real screenshot's path does.
    const QString path = m_dir->filePath(QStringLiteral("home/alice/screenshots/2024-01-01_12.00.00.png"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(TestFiles::write(path, png));
    m_screenshot = std::make_shared<ScreenShot>(QFileInfo(path));
    m_network = std::make_unique<QNetworkAccessManager>();
    m_services = std::make_unique<TestServices>();
    m_services->networkManager = m_network.get();
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY2(m_server->isListening(), qPrintable(m_server->errorString()));
    m_problems.clear();
    m_log = std::make_unique<LogCapture>();
}

void ImgurAPITest::cleanup()
{
    // The messages are copied out first because the capture goes away in the next step, before a
    // check that may return from here. m_log can be null if init() returned at one of its own
    // checks.
    const QStringList logged = m_log ? m_log->messages() : QStringList();
    m_log.reset();
    QVERIFY(!logged.join('\n').contains(QString::fromUtf8(clientId)));
    m_server.reset();
    m_services.reset();
    m_network.reset();
    m_dir.reset();
}

void ImgurAPITest::serveUpload(const QByteArray &reply, const QByteArray &expectedId)
{
    // The reply and the id are copied into the handler, which is called long after this function
    // has returned. A request that fails the check gets a 400 with the complaint as its body, so a
    // success reply cannot hide a wrong request.
    m_server->on(QStringLiteral("/3/image"), [this, reply, expectedId](const TestHttpRequest &request) {
        const QString problem = checkUpload(request, expectedId);
        if (problem.isEmpty())
            return Reply::ok(reply);
        m_problems.append(problem);
        return Reply::withStatus(400, problem.toUtf8());
    });
}

void ImgurAPITest::serveAlbum(const QByteArray &reply)
{
    m_server->on(QStringLiteral("/3/album"), [this, reply](const TestHttpRequest &request) {
        const QString problem = checkAlbum(request, clientId);
        if (problem.isEmpty())
            return Reply::ok(reply);
        m_problems.append(problem);
        return Reply::withStatus(400, problem.toUtf8());
    });
}

// Starts the request and waits for its end. The recorder must have been attached before this call,
// or an end reported early would be missed. Exactly two events are expected, the outcome and the
// closing one. m_problems is looked at last and turns a complaint of the server into a failure
// with its text.
void ImgurAPITest::run(const Net::Request::Ptr &request, TaskEndRecorder &recorder)
{
    request->setNetwork(m_network.get());
    request->start();
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events.size(), 2);
    QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join('\n')));
}

void ImgurAPITest::uploadFillsScreenshot_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::newRow("client id") << clientId;
    // An empty id gives "Client-ID " with nothing behind it, which the check expects trimmed to
    // "Client-ID". Dropping the header for lack of an id would fail this row.
    QTest::newRow("empty client id still sends the header") << QByteArray();
}

void ImgurAPITest::uploadFillsScreenshot()
{
    QFETCH(QByteArray, id);
    serveUpload(R"({"success":true,"status":200,"data":{"id":"img1","link":"https://i.example/img1.png",)"
                R"("deletehash":"dh1"}})",
                id);

    auto [request, link] = ImgurAPI::makeUpload(m_screenshot, endpoint(id));
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QVERIFY2(recorder.events.first() == QLatin1String("succeeded"), qPrintable(request->failReason()));
    QCOMPARE(*link, QStringLiteral("https://i.example/img1.png"));
    QCOMPARE(m_screenshot->link, QStringLiteral("https://i.example/img1.png"));
    QCOMPARE(m_screenshot->imageId, QStringLiteral("img1"));
    QCOMPARE(m_screenshot->deleteHash, QStringLiteral("dh1"));
}

void ImgurAPITest::failedUploadLeavesScreenshot_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");
    const QString notUploaded = QStringLiteral("Screenshot was not uploaded successfully");
    QTest::newRow("success false") << QByteArray(R"({"success":false,"data":{}})") << notUploaded;
    QTest::newRow("success missing") << QByteArray(R"({"data":{"link":"https://i.example/x.png"}})")
                                     << notUploaded;
    QTest::newRow("success without link")
        << QByteArray(R"({"success":true,"data":{"id":"x"}})") << notUploaded;
    // Success and a link are both there, but the link's scheme is neither http nor https, so it
    // must not be stored as the screenshot's address.
    QTest::newRow("link that is no web address")
        << QByteArray(R"({"success":true,"data":{"id":"x","link":"file:///home/alice/.ssh/id_rsa"}})")
        << notUploaded;
    QTest::newRow("host explains")
        << QByteArray(R"({"success":false,"data":{"error":"File is over the size limit"}})")
        << notUploaded + QStringLiteral(": File is over the size limit");
    QTest::newRow("no JSON") << QByteArray("<html>busy</html>") << "Invalid json reply";
}

void ImgurAPITest::failedUploadLeavesScreenshot()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    serveUpload(reply);
    // The screenshot starts with values of an earlier upload. Were they empty, a failed upload
    // that cleared them would look the same as one that left them alone.
    m_screenshot->link = QStringLiteral("https://i.example/old.png");
    m_screenshot->imageId = QStringLiteral("old");
    m_screenshot->deleteHash = QStringLiteral("oldhash");

    auto [request, link] = ImgurAPI::makeUpload(m_screenshot, endpoint());
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events.first(), QStringLiteral("failed"));
    QCOMPARE(request->failReason(), error);
    QVERIFY(link->isEmpty());
    QCOMPARE(m_screenshot->link, QStringLiteral("https://i.example/old.png"));
    QCOMPARE(m_screenshot->imageId, QStringLiteral("old"));
    QCOMPARE(m_screenshot->deleteHash, QStringLiteral("oldhash"));
}

void ImgurAPITest::missingFileFailsAndSendsNothing()
{
    // The server is ready to answer with success, so the failure below comes from the missing file
    // and not from an address nobody serves.
    serveUpload(R"({"success":true,"data":{"link":"https://i.example/x.png"}})");
    auto [request, link] = ImgurAPI::makeUpload(m_screenshot, endpoint());
    // Gone between building the request and sending it.
    QVERIFY(QFile::remove(m_screenshot->file.absoluteFilePath()));
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events.first(), QStringLiteral("failed"));
    const QString prefix =
        QStringLiteral("Could not open file %1 for reading: ").arg(m_screenshot->file.absoluteFilePath());
    QVERIFY2(request->failReason().startsWith(prefix), qPrintable(request->failReason()));
    QVERIFY(request->failReason().size() > prefix.size());
    QVERIFY(m_server->requests().isEmpty());
}

void ImgurAPITest::albumSendsDeleteHashes()
{
    serveAlbum(R"({"success":true,"data":{"id":"alb1","deletehash":"albdh"}})");
    QList<ScreenShot::Ptr> screenshots;
    for (const QString &hash : {QStringLiteral("dhA"), QStringLiteral("dhB"), QStringLiteral("dhC")}) {
        // The three entries share one file and differ in their delete hashes, since the album
        // request carries nothing else of a screenshot.
        screenshots.append(std::make_shared<ScreenShot>(m_screenshot->file));
        screenshots.last()->deleteHash = hash;
    }

    auto [request, album] = ImgurAPI::makeAlbum(screenshots, endpoint());
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QVERIFY2(recorder.events.first() == QLatin1String("succeeded"), qPrintable(request->failReason()));
    QCOMPARE(album->id, QStringLiteral("alb1"));
    QCOMPARE(album->deleteHash, QStringLiteral("albdh"));
}

void ImgurAPITest::failedAlbum_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");
    QTest::newRow("success false") << QByteArray(R"({"success":false,"data":{}})")
                                   << "Failed to create album";
    QTest::newRow("success without id")
        << QByteArray(R"({"success":true,"data":{"deletehash":"d"}})") << "Failed to create album";
    QTest::newRow("no JSON") << QByteArray("[1,") << "Invalid json reply";
}

void ImgurAPITest::failedAlbum()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    serveAlbum(reply);
    QList<ScreenShot::Ptr> screenshots;
    for (const QString &hash : {QStringLiteral("dhA"), QStringLiteral("dhB"), QStringLiteral("dhC")}) {
        screenshots.append(std::make_shared<ScreenShot>(m_screenshot->file));
        screenshots.last()->deleteHash = hash;
    }

    auto [request, album] = ImgurAPI::makeAlbum(screenshots, endpoint());
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events.first(), QStringLiteral("failed"));
    QCOMPARE(request->failReason(), error);
    // The result object exists after a failure too, so it can be read here, and its empty id is
    // what shows that there is no album.
    QVERIFY(album->id.isEmpty());
}

QTEST_GUILESS_MAIN(ImgurAPITest)
#include "ImgurAPITest.moc"
