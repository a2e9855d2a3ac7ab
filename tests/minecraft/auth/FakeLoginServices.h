#pragma once

#include "core/BuildInfo.h"
#include "tests/common/TestHttpServer.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

class TestServices;

// The Microsoft identity platform, Xbox Live user authentication and XSTS, the game services and
// the texture host, all on one loopback TestHttpServer. Out of the box each answers as the real
// service does for one account that signs in fine; a test replaces any path's answer with
// server().on(...). The identity endpoints check what a client must send (PKCE verifier, code,
// refresh token, device code) and refuse like the real one. It also plays the user's browser:
// browse() follows the authorization address to the sign-in reply handler.
class FakeLoginServices : public QObject {
    Q_OBJECT

public:
    // Values the services hand out and expect back.
    static inline const QString clientId = QStringLiteral("client-7d1e");
    static inline const QString authorizationCode = QStringLiteral("code+with/odd=chars");
    static inline const QString msaAccess = QStringLiteral("MSA-ACCESS-SECRET");
    static inline const QString msaRefresh = QStringLiteral("MSA-REFRESH-SECRET");
    static inline const QString msaRefreshRotated = QStringLiteral("MSA-REFRESH-ROTATED");
    static inline const QString userToken = QStringLiteral("XBL-USER-SECRET");
    static inline const QString xstsToken = QStringLiteral("XSTS-SECRET");
    static inline const QString userHash = QStringLiteral("uhs-2535");
    static inline const QString gameToken = QStringLiteral("GAME-ACCESS-SECRET");
    static inline const QString deviceCode = QStringLiteral("DEVICE-CODE-SECRET");
    static inline const QString userCode = QStringLiteral("WDJB-MJHT");
    static inline const QString profileId = QStringLiteral("0123456789abcdef0123456789abcdef");
    static inline const QString playerName = QStringLiteral("Steve_42");
    static inline const QString skinPath = QStringLiteral("/texture/5ab1e7");

    FakeLoginServices();

    bool isListening() const { return m_server.isListening(); }
    TestHttpServer &server() { return m_server; }
    // Every base address on this server.
    LoginServices addresses() const;
    // Points the services' login addresses and client id here.
    void install(TestServices &services) const;

    // The skin image the texture host serves.
    QByteArray skinBytes() const { return m_skin; }
    // The profile reply with the skin at this server's texture path.
    QByteArray profileReply() const;
    static QByteArray xboxTokenReply(const QString &token, const QString &uhs);
    // The device-code token endpoint's answer once the user has entered the code.
    static TestHttpReply deviceGranted();

    // How the authorization endpoint sends the browser back.
    enum class Redirect { Code, Error, WrongState };
    void setRedirect(Redirect redirect) { m_redirect = redirect; }
    // The device-code token endpoint answers with these, the last one repeating.
    void setDevicePolls(const QList<TestHttpReply> &replies);
    // Lifetime and interval of the device codes handed out.
    void setDeviceCodeTimes(int expiresIn, int interval);

    // The browser: fetches the address, following redirects, to the end.
    void browse(const QUrl &url);
    int browserVisits() const { return m_browserVisits; }
    int pagesShown() const { return m_pagesShown; }
    QByteArray lastPage() const { return m_lastPage; }
    // The query of the last authorization request the browser made.
    QUrlQuery authorizationQuery() const { return m_authorizationQuery; }

    // Form fields of a request body.
    static QUrlQuery form(const TestHttpRequest &request);

private:
    TestHttpReply authorize(const TestHttpRequest &request);
    TestHttpReply token(const TestHttpRequest &request);
    TestHttpReply deviceCodeGrant(const TestHttpRequest &request);

    TestHttpServer m_server;
    QNetworkAccessManager m_browser;
    QByteArray m_skin;
    Redirect m_redirect = Redirect::Code;
    QUrlQuery m_authorizationQuery;
    QList<TestHttpReply> m_devicePolls;
    int m_devicePollsServed = 0;
    int m_deviceCodesIssued = 0;
    int m_deviceExpiresIn = 900;
    int m_deviceInterval = 5;
    int m_browserVisits = 0;
    int m_pagesShown = 0;
    QByteArray m_lastPage;
};
