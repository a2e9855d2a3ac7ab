#pragma once

#include "tests/common/TestHttpServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// A loopback stand-in for one web service of the mod platforms, served over TLS on its own
// port of 127.0.0.1 (so the per-host rules for keys and tokens apply to it as to the real
// host). Answers from a route table; every request is kept in the log; any route can be made to
// fail in the ways real services do.
class FakePlatformServer : public QObject {
    Q_OBJECT

public:
    // The ways an answer can go wrong.
    enum class Failure {
        None,
        NotFound,    // 404
        Conflict,    // 409
        RateLimited, // 429 with Retry-After: retryAfterSeconds
        ServerError, // 500
        Delay,       // the right answer, delayMs late (releasing every held answer)
        Hang,        // no answer until releaseHeld()
        Trickle,     // the right answer's head, then 100 bytes every trickleMs, never ending
        CutOff,      // the right answer's head, then half its body, then the connection closes
        NotJson,     // 200 with an HTML page
        WrongShape,  // 200 with JSON of another shape than the route's
    };

    // What a route gets: the request and the values of its "{name}" path parts.
    struct Call {
        const TestHttpRequest &request;
        QHash<QString, QString> parts;
        QString query(const QString &name) const; // decoded query value
        QJsonDocument jsonBody() const;
    };
    using Route = std::function<TestHttpReply(const Call &)>;

    explicit FakePlatformServer(QObject *parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    QString errorString() const { return m_server.errorString(); }
    // "https://127.0.0.1:<port><path>"
    QUrl url(const QString &path = QString()) const
    {
        return m_server.url(path.isEmpty() ? QStringLiteral("/") : path);
    }
    QString base(const QString &path) const { return url(path).toString(); }
    // Every request without this header value is answered 403, whatever its route (an API key).
    void requireHeader(const QByteArray &name, const QByteArray &value);

    // Pattern parts like "{id}" match one path segment; the first route that matches answers.
    void route(const QByteArray &method, const QString &pattern, Route handler);
    // A fixed answer on that path.
    void serve(const QByteArray &method, const QString &path, const QByteArray &body, int status = 200);

    // Every later request whose path starts with pathPrefix (empty: all) fails that way,
    // until cleared with Failure::None.
    void fail(Failure failure, const QString &pathPrefix = QString());
    // Only the next such request fails; the ones after it are answered normally.
    void failOnce(Failure failure, const QString &pathPrefix = QString());
    int retryAfterSeconds = 1;
    int delayMs = 200;
    int trickleMs = 2000;
    void releaseHeld() { m_server.releaseStalled(); }

    QList<TestHttpRequest> requests() const { return m_server.requests(); }
    // Requests to that path (without query).
    QList<TestHttpRequest> requests(const QString &path) const { return m_server.requests(path); }
    // "GET /v2/search?..." lines, in the order received: the exact request texts.
    QStringList requestLines() const;

    static TestHttpReply json(const QJsonObject &object, int status = 200);
    static TestHttpReply json(const QJsonArray &array, int status = 200);

private:
    struct Entry {
        QByteArray method;
        QStringList pattern;
        Route handler;
    };
    struct Fault {
        Failure failure;
        QString prefix;
        bool once;
    };
    TestHttpReply answer(const TestHttpRequest &request);
    TestHttpReply applyFault(Failure failure, const TestHttpReply &right);

    QByteArray m_requiredHeader;
    QByteArray m_requiredValue;
    TestHttpServer m_server;
    QList<Entry> m_routes;
    QList<Fault> m_faults;
};

// Failures travel in QtTest data tables.
Q_DECLARE_METATYPE(FakePlatformServer::Failure)
