/*
 * Uploads a log through four kinds of paste service played by a local HTTP server, and checks what
 * is sent and which link is read from the answer. Kinds are the integers 0 to 3; they index the
 * endpoints list and the service table and select a checker in checkRequest(). serve() installs a
 * handler that answers with the scripted reply if the request is right, and otherwise notes the
 * problem in m_problems and answers 400. Tests call serve() first, then build the request with
 * Type::make() and pass it to run(). An empty m_problems afterwards shows that a failure came from
 * the reply, not from the upload.
 */
#include "net/services/PasteUpload.h"

#include "net/sinks/RpcSink.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"
#include "tests/net/MultipartForm.h"
#include "tests/net/SinkTransfer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

using PasteUpload::Type;
using Reply = TestHttpReply;

namespace {

// Characters that a form body must carry unchanged, a user name in a path and a session id.
const QString rawLog = QStringLiteral("[12:00:00] a+b=c & d=e %41 100%\n"
                                      "Loading /home/alice/.minecraft/mods/x.jar\n"
                                      "(Session ID is token:secret123:abc)\n"
                                      "ünïcödé ✓\n");
// Differs from rawLog in two places: the user name in the path and the session id. The rest must
// arrive as it was. The "%41" in it guards against decoding twice, which would turn it into "A".
const QString censoredLog = QStringLiteral("[12:00:00] a+b=c & d=e %41 100%\n"
                                           "Loading /home/********/.minecraft/mods/x.jar\n"
                                           "(Session ID is <SESSION_TOKEN>)\n"
                                           "ünïcödé ✓\n");

// A form body as a receiving service decodes it: "+" is a space, then percent escapes.
QList<QPair<QString, QString>> decodeForm(const QByteArray &body)
{
    QList<QPair<QString, QString>> fields;
    const auto decode = [](QByteArray text) {
        // Plus signs are replaced before the percent escapes are decoded. "a%2Bb+c" so becomes
        // "a+b c"; in the other order the escaped plus would end as a space too.
        return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
    };
    for (const QByteArray &pair : body.split('&')) {
        // The first equals sign splits the pair, so later ones stay in the value: "a=b=c" gives
        // the name "a" and the value "b=c".
        const qsizetype equals = pair.indexOf('=');
        fields.append({decode(pair.left(equals)), equals < 0 ? QString() : decode(pair.mid(equals + 1))});
    }
    return fields;
}

// What each service insists on; empty when the request is what it expects.
QString checkFileHost(const TestHttpRequest &request)
{
    const auto parts = MultipartForm::parse(request.header("Content-Type"), request.body);
    if (!parts)
        return QStringLiteral("not a multipart form: %1")
            .arg(QString::fromLatin1(request.header("Content-Type")));
    if (parts->size() != 1)
        return QStringLiteral("expected one part, got %1").arg(parts->size());
    const auto &part = parts->first();
    // The whole header is compared, with its quotes and the order of its parameters, so a change
    // in how the part is built shows up here even if the meaning stays the same.
    if (part.header("Content-Disposition") != R"(form-data; name="file"; filename="log.txt")")
        return QStringLiteral("disposition ") + QString::fromLatin1(part.header("Content-Disposition"));
    if (part.header("Content-Type") != "text/plain")
        return QStringLiteral("part type ") + QString::fromLatin1(part.header("Content-Type"));
    // A multipart body carries its parts without escaping, so the bytes can be compared directly
    // with the UTF-8 form of the log.
    if (part.body != censoredLog.toUtf8())
        return QStringLiteral("part body ") + QString::fromUtf8(part.body);
    return {};
}

QString checkHastebin(const TestHttpRequest &request)
{
    if (request.header("Content-Type") != "text/plain")
        return QStringLiteral("content type ") + QString::fromLatin1(request.header("Content-Type"));
    // This service takes the log itself as the body, with no field or wrapper around it.
    if (request.body != censoredLog.toUtf8())
        return QStringLiteral("body ") + QString::fromUtf8(request.body);
    return {};
}

QString checkJsonPaste(const TestHttpRequest &request)
{
    if (request.header("Content-Type") != "application/json")
        return QStringLiteral("content type ") + QString::fromLatin1(request.header("Content-Type"));
    // A body that is no JSON object parses to an empty object. Its "expires" is then an empty
    // string, which is no valid date, so the next check reports it.
    const QJsonObject root = QJsonDocument::fromJson(request.body).object();
    const QDateTime expires = QDateTime::fromString(root.value("expires").toString(), Qt::ISODate);
    const qint64 days = QDateTime::currentDateTimeUtc().daysTo(expires);
    // daysTo() counts calendar days, so an expiry 100 days ahead that was set just before midnight
    // UTC and is checked just after it reads as 99. Both values pass; a date without a UTC mark
    // doesn't.
    if (!expires.isValid() || expires.timeSpec() != Qt::UTC || days < 99 || days > 100)
        return QStringLiteral("expires ") + root.value("expires").toString();
    const QJsonArray files = root.value("files").toArray();
    // For an empty array first() gives an undefined value and so an empty object; the size check
    // below then reports it instead of the code reading past the end.
    const QJsonObject file = files.first().toObject();
    const QJsonObject content = file.value("content").toObject();
    if (files.size() != 1 || file.value("name") != "log.txt" || content.value("format") != "text")
        return QStringLiteral("files ") + QString::fromUtf8(request.body);
    if (content.value("value").toString() != censoredLog)
        return QStringLiteral("value ") + content.value("value").toString();
    return {};
}

QString checkLogHost(const TestHttpRequest &request)
{
    if (request.header("Content-Type") != "application/x-www-form-urlencoded")
        return QStringLiteral("content type ") + QString::fromLatin1(request.header("Content-Type"));
    // The form is decoded before it is compared, so the encoder may choose which characters to
    // escape as long as the log comes back unchanged.
    const auto fields = decodeForm(request.body);
    if (fields.size() != 1 || fields.first().first != QLatin1String("content"))
        return QStringLiteral("fields of ") + QString::fromLatin1(request.body);
    if (fields.first().second != censoredLog)
        return QStringLiteral("content ") + fields.first().second;
    return {};
}

QString checkRequest(int kind, const TestHttpRequest &request)
{
    if (request.method != "POST")
        return QStringLiteral("method ") + QString::fromLatin1(request.method);
    // Both words consist of letters and digits, which none of the four body formats escapes, so a
    // search of the raw body finds a leak in whichever format was used.
    if (request.body.contains("alice") || request.body.contains("secret123"))
        return QStringLiteral("uncensored log");
    switch (kind) {
    case 0:
        return checkFileHost(request);
    case 1:
        return checkHastebin(request);
    case 2:
        return checkJsonPaste(request);
    // Kind 3. A larger number doesn't get here, because serve() has already used the kind as an
    // index into endpoints.
    default:
        return checkLogHost(request);
    }
}

// Indexed by kind, in the same order as the cases of checkRequest().
const QStringList endpoints = {QStringLiteral("/"), QStringLiteral("/documents"),
                               QStringLiteral("/api/v1/pastes"), QStringLiteral("/1/log")};

} // namespace

class PasteUploadTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typeFromInteger_data();
    void typeFromInteger();
    void uploadsAndReadsLink_data();
    void uploadsAndReadsLink();
    void unexpectedReplyFails_data();
    void unexpectedReplyFails();
    void emptyBaseUsesServiceDefault_data();
    void emptyBaseUsesServiceDefault();
    void jsonPasteDefaultLinksToWebSite();
    void unknownTypeSendsNothing();

private:
    // Has no slash at its end: a link column such as "%1/abcdef" supplies its own.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }
    // Serves the stand-in of that kind of service, which answers `reply` when the request is
    // right and 400 with what is wrong otherwise.
    void serve(int kind, const QByteArray &reply);
    void run(const Net::Request::Ptr &request, TaskEndRecorder &recorder);

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    // Filled by the server's handler while a request runs and read by the test after its end.
    // Texts are collected because the handler has to return a reply in either case.
    QStringList m_problems;
};

void PasteUploadTest::init()
{
    m_network = std::make_unique<QNetworkAccessManager>();
    m_services = std::make_unique<TestServices>();
    m_services->networkManager = m_network.get();
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY2(m_server->isListening(), qPrintable(m_server->errorString()));
    m_problems.clear();
}

void PasteUploadTest::cleanup()
{
    m_server.reset();
    m_services.reset();
    m_network.reset();
}

void PasteUploadTest::serve(int kind, const QByteArray &reply)
{
    // The kind and the reply are captured by value because the handler runs long after serve() has
    // returned, when a reference to its arguments would dangle. The fixture outlives the server it
    // owns, so capturing this is enough for m_problems.
    m_server->on(endpoints[kind], [this, kind, reply](const TestHttpRequest &request) {
        const QString problem = checkRequest(kind, request);
        if (problem.isEmpty())
            return Reply::ok(reply);
        m_problems.append(problem);
        return Reply::withStatus(400, problem.toUtf8());
    });
}

// Starts the request and waits until the recorder has seen its end. The recorder must already be
// attached. A check that fails in here leaves this helper alone, and the calling test goes on to
// its own checks.
void PasteUploadTest::run(const Net::Request::Ptr &request, TaskEndRecorder &recorder)
{
    request->setNetwork(m_network.get());
    request->start();
    QTRY_VERIFY(recorder.ended());
    // One event for the outcome and one for "finished"; a request that ended twice would have
    // more.
    QCOMPARE(recorder.events.size(), 2);
}

void PasteUploadTest::typeFromInteger_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("kind");
    QTest::newRow("file host") << 0 << 0;
    QTest::newRow("log host") << 3 << 3;
    // Valid kinds are 0 to 3. Numbers outside them, below or above, map to the one invalid kind 4
    // instead of being used as an index.
    QTest::newRow("just past the table") << 4 << 4;
    QTest::newRow("negative") << -1 << 4;
    QTest::newRow("large") << 300 << 4;
}

void PasteUploadTest::typeFromInteger()
{
    QFETCH(int, value);
    QFETCH(int, kind);
    const Type type(value);
    QCOMPARE(int(type.kind()), kind);
    QCOMPARE(type.isValid(), kind != 4);
}

void PasteUploadTest::uploadsAndReadsLink_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("link"); // "%1": the base address

    QTest::newRow("file host, link trimmed")
        << 0 << QByteArray("  https://files.example/Ab3.txt\n") << "https://files.example/Ab3.txt";
    QTest::newRow("hastebin") << 1 << QByteArray(R"({"key":"abcdef"})") << "%1/abcdef";
    QTest::newRow("json paste, custom base")
        << 2 << QByteArray(R"({"status":"success","result":{"id":"x9"}})") << "%1/p/anonymous/x9";
    QTest::newRow("log host") << 3
                              << QByteArray(R"({"success":true,"id":"q","url":"https://logs.example/q"})")
                              << "https://logs.example/q";
    // Success without an address is accepted and gives an empty link, whereas an address that
    // isn't a web link makes the upload fail, as the rows of unexpectedReplyFails show.
    QTest::newRow("log host without url") << 3 << QByteArray(R"({"success":true})") << "";
}

void PasteUploadTest::uploadsAndReadsLink()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(QString, link);
    serve(kind, reply);

    // make() returns the request together with a shared result string, which holds the link once
    // the request has succeeded.
    auto [request, result] = Type(kind).make(rawLog, base());
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join('\n')));
    QVERIFY2(recorder.events.first() == QLatin1String("succeeded"), qPrintable(request->failReason()));
    // arg() warns about a string without a marker, so it is applied just to the links that are
    // built from the base address, such as "%1/abcdef".
    QCOMPARE(*result, link.contains(QLatin1String("%1")) ? link.arg(base()) : link);
    QCOMPARE(m_server->hits(endpoints[kind]), 1);
}

void PasteUploadTest::unexpectedReplyFails_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error"); // "%1": the upload address

    // Keeps its marker here because the upload address contains the server's port; the test fills
    // it in from the request.
    const QString malformed = QStringLiteral("Error: %1 returned a malformed response body");
    QTest::newRow("file host answers an error page")
        << 0 << QByteArray("<html>Quota exceeded</html>") << malformed;
    QTest::newRow("hastebin key is a number") << 1 << QByteArray(R"({"key":5})") << malformed;
    // What follows "Error: " is the JSON parser's own text, so the expectation stops there and the
    // test compares the start of the reason.
    QTest::newRow("hastebin answers no JSON") << 1 << QByteArray("<html>")
                                              << "Failed to parse response from hastebin server: expected "
                                                 "JSON but got an invalid response. Error: ";
    QTest::newRow("json paste error without message")
        << 2 << QByteArray(R"({"status":"error","error":"bad_request"})")
        << "Error: %1 returned an error code: bad_request\nError message: none";
    QTest::newRow("json paste error with message")
        << 2 << QByteArray(R"({"status":"error","error":"too_big","message":"The paste is too big"})")
        << "Error: %1 returned an error code: too_big\nError message: The paste is too big";
    QTest::newRow("json paste without status") << 2 << QByteArray(R"({"result":{"id":"x"}})") << malformed;
    QTest::newRow("json paste success without id") << 2 << QByteArray(R"({"status":"success"})") << malformed;
    QTest::newRow("json paste answers no JSON")
        << 2 << QByteArray("nope")
        << "Failed to parse response from Quendal server: expected JSON but got an invalid response. Error: ";
    QTest::newRow("log host refuses") << 3 << QByteArray(R"({"success":false,"error":"Log too long"})")
                                      << "Error: %1 returned an error: Log too long";
    QTest::newRow("file host answers a local link") << 0 << QByteArray("file:///etc/passwd\n") << malformed;
    // The raw string needs its own delimiter: the script address contains a closing bracket
    // followed by a quote, which would end a plain raw literal too early.
    QTest::newRow("log host answers a script link")
        << 3 << QByteArray(R"json({"success":true,"url":"javascript:alert(1)"})json") << malformed;
    QTest::newRow("log host without success")
        << 3 << QByteArray(R"({"url":"https://logs.example/q"})") << malformed;
    QTest::newRow("log host answers no JSON")
        << 3 << QByteArray("")
        << "Failed to parse response from vostrel server: expected JSON but got an invalid response. Error: ";
    // A link fits many times over; the rest of such a reply is never held.
    QTest::newRow("file host answers past the cap")
        << 0 << QByteArray("https://files.example/Ab3.txt") + QByteArray(PasteUpload::replySizeCap, ' ')
        << "Stopped the download of %1 at ";
}

// In each row the upload itself is right and the reply is the problem. For the reply past the cap,
// a valid link of 29 bytes is padded with as many spaces as the cap allows, so it is 29 bytes too
// long; trimming it would have given a usable link.
void PasteUploadTest::unexpectedReplyFails()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    serve(kind, reply);

    auto [request, result] = Type(kind).make(rawLog, base());
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    // If the upload had been wrong, the server's 400 would have failed the request as well. This
    // check keeps that case apart from the reply under test.
    QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join('\n')));
    QCOMPARE(recorder.events.first(), QStringLiteral("failed"));
    const QString expected =
        error.contains(QLatin1String("%1")) ? error.arg(request->url().toString()) : error;
    QVERIFY2(request->failReason().startsWith(expected), qPrintable(request->failReason()));
    QVERIFY(result->isEmpty());
}

void PasteUploadTest::emptyBaseUsesServiceDefault_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("address");
    for (int kind = 0; kind < 4; ++kind) {
        const auto &row = PasteUpload::serviceTable.at(kind);
        // The JSON paste service takes uploads on its API host.
        const QString address =
            kind == 2 ? QStringLiteral("https://api.paste.gg/v1/pastes") : row.defaultBase + row.endpointPath;
        // Kind 2 differs from the rest: its default base is the web site where pastes are read, so
        // the upload address can't be formed from the table's base and path.
        QTest::newRow(qPrintable(row.name)) << kind << address;
    }
}

void PasteUploadTest::emptyBaseUsesServiceDefault()
{
    QFETCH(int, kind);
    QFETCH(QString, address);
    // The request is made but not started, so no traffic goes to the real services.
    const auto made = Type(kind).make(rawLog, QString());
    QCOMPARE(made.first->url(), QUrl(address));
    QCOMPARE(made.first->operation(), Net::Request::Operation::Post);
}

void PasteUploadTest::jsonPasteDefaultLinksToWebSite()
{
    auto [request, link] = Type(2).make(rawLog, QString());
    // The default address is a public host, so the sink is driven by hand through the steps of a
    // transfer: init, write, then finalize with a reply of status 200.
    Net::Sink *sink = request->sink();
    QNetworkRequest prepared;
    QVERIFY(sink->init(prepared));
    QVERIFY(sink->write(R"({"status":"success","result":{"id":"abc"}})"));
    StatusReply reply(200);
    const auto finalized = finalizeSink(*sink, reply);

    QVERIFY2(finalized, qPrintable(finalized.error()));
    // The link points to the web site from the table although the upload goes to the API host.
    QCOMPARE(*link, PasteUpload::serviceTable.at(2).defaultBase + QStringLiteral("/p/anonymous/abc"));
}

void PasteUploadTest::unknownTypeSendsNothing()
{
    // Even an unknown kind yields a request. It fails when started, so callers learn of the
    // problem the same way as of a failed upload.
    auto [request, link] = Type(9).make(rawLog, base());
    TaskEndRecorder recorder(request.get());
    run(request, recorder);

    QCOMPARE(recorder.events, (QStringList{"failed", "finished"}));
    QCOMPARE(request->failReason(), QStringLiteral("Unknown paste type"));
    QVERIFY(m_server->requests().isEmpty());
}

QTEST_GUILESS_MAIN(PasteUploadTest)
#include "PasteUploadTest.moc"
