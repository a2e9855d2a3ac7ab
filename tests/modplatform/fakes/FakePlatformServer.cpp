/*
 * Decides the reply to each request in answer(): first the required header, then the route table,
 * then the faults a test has set. A route's handler makes the right answer, and applyFault()
 * replaces, holds back or cuts that answer if a fault covers the path. Routes, faults and the
 * header are read anew for each request, so a test can change them between two requests.
 */
#include "tests/modplatform/fakes/FakePlatformServer.h"

#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>

QString FakePlatformServer::Call::query(const QString &name) const
{
    // The target has only a path and a query, so a made-up scheme and host complete it for QUrl.
    // An absent name gives an empty string.
    const QUrl url(QStringLiteral("http://x") + request.target);
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}

QJsonDocument FakePlatformServer::Call::jsonBody() const
{
    return QJsonDocument::fromJson(request.body);
}

FakePlatformServer::FakePlatformServer(QObject *parent)
    : QObject(parent), m_server(TestHttpServer::Scheme::Https)
{
    TestHttpServer::trustCertificate();
    m_server.otherwise([this](const TestHttpRequest &request) { return answer(request); });
}

void FakePlatformServer::requireHeader(const QByteArray &name, const QByteArray &value)
{
    // Only one header is kept: a second call replaces the first, and an empty name turns the check
    // off.
    m_requiredHeader = name;
    m_requiredValue = value;
}

void FakePlatformServer::route(const QByteArray &method, const QString &pattern, Route handler)
{
    // Split just as answer() splits the path: "/v2/tag" gives "", "v2" and "tag", the leading
    // empty part included.
    m_routes.append({method, pattern.split(QLatin1Char('/')), std::move(handler)});
}

void FakePlatformServer::serve(const QByteArray &method, const QString &path, const QByteArray &body,
                               int status)
{
    route(method, path, [body, status](const Call &) { return TestHttpReply::withStatus(status, body); });
}

void FakePlatformServer::fail(Failure failure, const QString &pathPrefix)
{
    // Removing the old faults of this exact prefix lets None clear them, one-time ones included.
    // Faults of a longer or shorter prefix stay.
    m_faults.removeIf([&pathPrefix](const Fault &fault) { return fault.prefix == pathPrefix; });
    if (failure != Failure::None)
        m_faults.append({failure, pathPrefix, false});
}

void FakePlatformServer::failOnce(Failure failure, const QString &pathPrefix)
{
    // Goes in front, since the first fault that fits is used. With None it lets one request past a
    // lasting fault of a shorter prefix.
    m_faults.prepend({failure, pathPrefix, true});
}

QStringList FakePlatformServer::requestLines() const
{
    QStringList lines;
    for (const TestHttpRequest &request : m_server.requests())
        lines << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.target;
    return lines;
}

TestHttpReply FakePlatformServer::json(const QJsonObject &object, int status)
{
    return TestHttpReply::withStatus(status, QJsonDocument(object).toJson(QJsonDocument::Compact))
        .header("Content-Type", "application/json");
}

TestHttpReply FakePlatformServer::json(const QJsonArray &array, int status)
{
    return TestHttpReply::withStatus(status, QJsonDocument(array).toJson(QJsonDocument::Compact))
        .header("Content-Type", "application/json");
}

TestHttpReply FakePlatformServer::answer(const TestHttpRequest &request)
{
    // Comes before the faults, so a refused request does not use up a one-time fault.
    if (!m_requiredHeader.isEmpty() && request.header(m_requiredHeader) != m_requiredValue)
        return TestHttpReply::withStatus(403, "{\"error\":\"forbidden\"}");
    TestHttpReply right = TestHttpReply::withStatus(404, "{\"error\":\"not_found\"}");
    const QStringList path = request.path.split(QLatin1Char('/'));
    for (const Entry &entry : std::as_const(m_routes)) {
        if (entry.method != request.method || entry.pattern.size() != path.size())
            continue;
        QHash<QString, QString> parts;
        bool matches = true;
        for (qsizetype i = 0; matches && i < path.size(); ++i) {
            const QString &want = entry.pattern.at(i);
            // Decoded only after the split, so an encoded slash in an id does not make another
            // segment.
            if (want.startsWith(QLatin1Char('{')) && want.endsWith(QLatin1Char('}')))
                parts.insert(want.mid(1, want.size() - 2), QUrl::fromPercentEncoding(path.at(i).toUtf8()));
            else
                matches = want == path.at(i);
        }
        if (matches) {
            // The handler runs even when a fault follows, because several faults are built from
            // the right answer.
            right = entry.handler(Call{request, parts});
            break;
        }
    }
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        // A copy, since removeAt() below would leave a reference into the list dangling.
        const Fault fault = m_faults.at(i);
        if (!request.path.startsWith(fault.prefix))
            continue;
        if (fault.once)
            m_faults.removeAt(i);
        return applyFault(fault.failure, right);
    }
    return right;
}

TestHttpReply FakePlatformServer::applyFault(Failure failure, const TestHttpReply &right)
{
    switch (failure) {
    case Failure::None:
        return right;
    case Failure::NotFound:
        return TestHttpReply::withStatus(404, "{\"error\":\"not_found\"}");
    case Failure::Conflict:
        return TestHttpReply::withStatus(409, "{\"error\":\"conflict\"}");
    case Failure::RateLimited:
        return TestHttpReply::rateLimited(QByteArray::number(retryAfterSeconds));
    case Failure::ServerError:
        return TestHttpReply::withStatus(500, "Internal Server Error");
    case Failure::Delay:
        // With this as its context, the timer does not fire once the server object is gone.
        QTimer::singleShot(delayMs, this, [this] { m_server.releaseStalled(); });
        return right.stalled();
    case Failure::Hang:
        return right.stalled();
    case Failure::Trickle: {
        TestHttpReply slow = right;
        slow.body = QByteArray(100, ' ');
        return slow.trickled(trickleMs);
    }
    case Failure::CutOff:
        // Rounds down: of a body of 101 bytes, 50 are sent.
        return right.cutAfter(right.body.size() / 2);
    case Failure::NotJson:
        return TestHttpReply::ok("<html><body>Service unavailable</body></html>")
            .header("Content-Type", "text/html");
    case Failure::WrongShape: {
        // An array becomes an object and anything else an array, so the JSON parses but its top
        // level is of the wrong kind.
        const QJsonDocument document = QJsonDocument::fromJson(right.body);
        return document.isArray() ? json(QJsonObject{{QStringLiteral("unexpected"), true}})
                                  : json(QJsonArray{42, QStringLiteral("unexpected")});
    }
    }
    return right;
}
