/*
 * Answers a whole sign-in from one local HTTP server, from the authorization request to the skin
 * image, and acts as the browser that makes that request. The constructor ties each path either to
 * a reply fixed at that moment or to a handler that reads the object's state on each request, so
 * the setters also work later. An authorization-code exchange needs its steps in order:
 * authorize() keeps the query with the PKCE challenge, and token() checks the verifier against it.
 * Device polling instead walks a list of replies set by the test.
 */
#include "tests/minecraft/auth/FakeLoginServices.h"

#include "tests/common/TestServices.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TestHttpReply jsonReply(int status, const QJsonObject &object)
{
    return TestHttpReply::withStatus(status, json(object)).header("Content-Type", "application/json");
}

TestHttpReply oauthError(const QString &error, const QString &description)
{
    return jsonReply(400, {{"error", error}, {"error_description", description}});
}

// The S256 form of PKCE: SHA-256 of the verifier in URL-safe base64 without padding. The 32-byte
// digest gives 43 characters, as the one "=" is dropped.
QString challengeOf(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Encoded once and kept in m_skin, so the bytes served and those from skinBytes() are identical.
QByteArray makeSkin()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    image.setPixel(8, 8, qRgba(200, 0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

FakeLoginServices::FakeLoginServices() : m_skin(makeSkin())
{
    m_server.on("/consumers/oauth2/v2.0/authorize",
                [this](const TestHttpRequest &request) { return authorize(request); });
    m_server.on("/consumers/oauth2/v2.0/token", [this](const TestHttpRequest &request) { return token(request); });
    m_server.on("/consumers/oauth2/v2.0/devicecode", [this](const TestHttpRequest &request) {
        const QUrlQuery fields = form(request);
        if (fields.queryItemValue("client_id") != clientId)
            return oauthError("unauthorized_client", "AADSTS700016: Application not found.");
        // Codes are numbered, so the first ends in 1 and the second in 2, and a test can tell a
        // renewed code from the old one.
        ++m_deviceCodesIssued;
        return jsonReply(200, {{"device_code", deviceCode + QString::number(m_deviceCodesIssued)},
                               {"user_code", userCode},
                               {"verification_uri", "https://www.microsoft.com/link"},
                               {"expires_in", m_deviceExpiresIn},
                               {"interval", m_deviceInterval},
                               {"message", "To sign in, use a web browser."}});
    });
    m_server.on("/user/authenticate", jsonReply(200, QJsonDocument::fromJson(xboxTokenReply(userToken, userHash)).object()));
    m_server.on("/xsts/authorize", jsonReply(200, QJsonDocument::fromJson(xboxTokenReply(xstsToken, userHash)).object()));
    m_server.on("/launcher/login", jsonReply(200, {{"username", "c0ffee-uuid"},
                                                   {"roles", QJsonArray()},
                                                   {"access_token", gameToken},
                                                   {"token_type", "Bearer"},
                                                   {"expires_in", 86400}}));
    // profileReply() builds the skin address from m_server, which is constructed before this body
    // runs; the reply is then fixed.
    m_server.on("/minecraft/profile", TestHttpReply::ok(profileReply()).header("Content-Type", "application/json"));
    m_server.on(skinPath, TestHttpReply::ok(m_skin).header("Content-Type", "image/png"));
}

LoginServices FakeLoginServices::addresses() const
{
    // The address of "/" ends in a slash; dropping it lets callers append paths that start with
    // one, so "/launcher/login" does not get a double slash.
    const QString base = m_server.url("/").toString().chopped(1);
    LoginServices services;
    services.msaAuthorityBase = base;
    services.xboxUserAuthBase = base;
    services.xboxUserAuthSiteName = QStringLiteral("user.auth.example");
    services.xboxXstsBase = base;
    services.xboxRelyingParty = QStringLiteral("http://auth.example");
    services.minecraftServicesBase = base;
    services.minecraftServicesRelyingParty = QStringLiteral("rp://services.example/");
    services.sessionServerBase = base;
    services.textureHttpBase = QStringLiteral("http://textures.example");
    services.textureHttpsBase = QStringLiteral("https://textures.example");
    services.familySettingsUrl = QStringLiteral("https://family.example/settings");
    services.javaEditionStoreUrl = QStringLiteral("https://store.example/java");
    services.accountSignInUrl = QStringLiteral("https://signin.example/");
    services.childAccountHelpUrl = QStringLiteral("https://help.example/child");
    return services;
}

void FakeLoginServices::install(TestServices &services) const
{
    services.login = addresses();
    services.msaClient = clientId;
}

QByteArray FakeLoginServices::profileReply() const
{
    const QJsonObject skin{{"id", "skin-1"},
                           {"state", "ACTIVE"},
                           {"url", m_server.url(skinPath).toString()},
                           {"variant", "SLIM"}};
    const QJsonObject cape{{"id", "cape-1"}, {"state", "ACTIVE"}, {"url", "https://textures.example/c"}, {"alias", "Migrator"}};
    return json({{"id", profileId}, {"name", playerName}, {"skins", QJsonArray{skin}}, {"capes", QJsonArray{cape}}});
}

// Hands out msaRefresh, the one refresh token that token() accepts, so a device sign-in can be
// followed by a refresh.
TestHttpReply FakeLoginServices::deviceGranted()
{
    const QJsonObject body{{"token_type", "Bearer"},
                           {"scope", "XboxLive.signin"},
                           {"expires_in", 3600},
                           {"access_token", msaAccess},
                           {"refresh_token", msaRefresh}};
    return TestHttpReply::ok(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QByteArray FakeLoginServices::xboxTokenReply(const QString &token, const QString &uhs)
{
    const QJsonObject claims{{"xui", QJsonArray{QJsonObject{{"uhs", uhs}}}}};
    // The times have seven fractional digits, finer than the milliseconds QDateTime holds, so a
    // reader must cope with the excess.
    return json({{"IssueInstant", "2024-05-01T10:00:00.1234567Z"},
                 {"NotAfter", "2024-05-15T10:00:00.1234567Z"},
                 {"Token", token},
                 {"DisplayClaims", claims}});
}

void FakeLoginServices::setDevicePolls(const QList<TestHttpReply> &replies)
{
    m_devicePolls = replies;
    // Without the reset, a new list would start at the old position.
    m_devicePollsServed = 0;
}

void FakeLoginServices::setDeviceCodeTimes(int expiresIn, int interval)
{
    m_deviceExpiresIn = expiresIn;
    m_deviceInterval = interval;
}

QUrlQuery FakeLoginServices::form(const TestHttpRequest &request)
{
    // Form bodies encode a space as "+" or "%20"; either reads as a space.
    QByteArray body = request.body;
    // QUrlQuery leaves a plus sign alone, so it must be replaced before parsing. A literal plus
    // arrives as "%2B" and is not touched: "code%2Bwith" still decodes to "code+with".
    body.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(body));
}

TestHttpReply FakeLoginServices::authorize(const TestHttpRequest &request)
{
    // The request target has only a path and query; the dummy host makes it a full URL to parse.
    m_authorizationQuery = QUrlQuery(QUrl(QStringLiteral("http://x") + request.target));
    const QUrl redirect(m_authorizationQuery.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    QUrlQuery answer;
    const QString state = m_authorizationQuery.queryItemValue("state", QUrl::FullyDecoded);
    switch (m_redirect) {
    case Redirect::Code:
        // addQueryItem() expects encoded text and would leave a plus as it is, so the code is
        // encoded first: "code+with/odd=chars" travels as "code%2Bwith%2Fodd%3Dchars".
        answer.addQueryItem("code", QString::fromLatin1(QUrl::toPercentEncoding(authorizationCode)));
        answer.addQueryItem("state", QString::fromLatin1(QUrl::toPercentEncoding(state)));
        break;
    case Redirect::Error:
        answer.addQueryItem("error", "access_denied");
        answer.addQueryItem("error_description", "The%20user%20has%20denied%20access.");
        answer.addQueryItem("state", QString::fromLatin1(QUrl::toPercentEncoding(state)));
        break;
    case Redirect::WrongState:
        // The request's state is not echoed here, so a client that compares it can tell this
        // answer does not belong to its own request.
        answer.addQueryItem("error", "access_denied");
        answer.addQueryItem("error_description", "forged");
        answer.addQueryItem("state", "not-the-state");
        break;
    }
    QUrl target = redirect;
    // Replaces any query in redirect_uri; its host, port and path stay.
    target.setQuery(answer);
    return TestHttpReply::redirect(target.toEncoded());
}

TestHttpReply FakeLoginServices::token(const TestHttpRequest &request)
{
    const QUrlQuery fields = form(request);
    const QString grant = fields.queryItemValue("grant_type", QUrl::FullyDecoded);
    if (fields.queryItemValue("client_id", QUrl::FullyDecoded) != clientId)
        return oauthError("invalid_client", "AADSTS700016: Application not found.");
    // Shared by the code and refresh grants below. It carries the rotated refresh token, which
    // this endpoint does not accept itself: only msaRefresh passes the check further down.
    const QJsonObject granted{{"token_type", "bearer"},
                              {"scope", "XboxLive.signin XboxLive.offline_access"},
                              {"expires_in", 3600},
                              {"access_token", msaAccess},
                              {"refresh_token", msaRefreshRotated},
                              {"foci", "1"}};
    if (grant == "authorization_code") {
        const QString verifier = fields.queryItemValue("code_verifier", QUrl::FullyDecoded);
        // Comes from the last authorize() call. Without one it is empty, and the 43-character hash
        // of a verifier cannot match it, so the exchange is refused.
        const QString challenge = m_authorizationQuery.queryItemValue("code_challenge", QUrl::FullyDecoded);
        if (fields.queryItemValue("code", QUrl::FullyDecoded) != authorizationCode)
            return oauthError("invalid_grant", "AADSTS70000: The provided code is not valid.");
        if (verifier.isEmpty() || challengeOf(verifier) != challenge)
            return oauthError("invalid_grant", "AADSTS501481: The Code_Verifier does not match the code_challenge.");
        return jsonReply(200, granted);
    }
    if (grant == "refresh_token") {
        if (fields.queryItemValue("refresh_token", QUrl::FullyDecoded) != msaRefresh)
            return oauthError("invalid_grant", "AADSTS70000: The refresh token has expired.");
        return jsonReply(200, granted);
    }
    if (grant == "urn:ietf:params:oauth:grant-type:device_code")
        return deviceCodeGrant(request);
    return oauthError("unsupported_grant_type", "AADSTS70003: The grant type is not supported.");
}

TestHttpReply FakeLoginServices::deviceCodeGrant(const TestHttpRequest &request)
{
    const QUrlQuery fields = form(request);
    // A prefix test, because each issued code has its number appended.
    if (!fields.queryItemValue("device_code", QUrl::FullyDecoded).startsWith(deviceCode))
        return oauthError("invalid_grant", "AADSTS70000: The device code is not valid.");
    // With no list set, the user never finishes and each poll is told to keep waiting.
    if (m_devicePolls.isEmpty())
        return oauthError("authorization_pending", "AADSTS70016: Pending end-user authorization.");
    // Stops at the last entry: with three replies, five polls get entries 0, 1, 2, 2, 2.
    const int index = int(qMin<qsizetype>(m_devicePollsServed, m_devicePolls.size() - 1));
    ++m_devicePollsServed;
    return m_devicePolls.at(index);
}

void FakeLoginServices::browse(const QUrl &url)
{
    // Counted at once, while m_pagesShown rises only when the final page has loaded without error;
    // browse() itself returns before that.
    ++m_browserVisits;
    QNetworkRequest request(url);
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_browser.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply->error() == QNetworkReply::NoError) {
            ++m_pagesShown;
            m_lastPage = reply->readAll();
        }
        // Deferred because the reply is still emitting the signal this runs from.
        reply->deleteLater();
    });
}
