/*
 * Passes recorded and hand-written replies straight to the AuthParsers functions and checks what
 * ends up in the token or profile, or which warning a refused reply causes. No flow is started and
 * no request is sent. Most tests are tables: one slot lists replies with the expected outcome and
 * its partner parses a single row into a fresh object. Expected warnings are announced before the
 * parser is called, and a test fails if its warning does not come, so the wording is part of what
 * is checked. The texture addresses set in init() have to be in place before a textured profile is
 * read.
 */
#include "minecraft/auth/AuthParsers.h"

#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QJsonValue>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Just the paths of the two default skins; defaultSkinFollowsProfileId() puts the https texture
// base in front before comparing.
const QString classicDefault = "/texture/1a4af718455d4aab528e7a61f86fa25e6a369d1768dcb13f7df319a713eb810b";
const QString slimDefault = "/texture/83cee5ca6afcdb171285aa00e8049c297b2dbeba0efb8ff970a5677a1b644032";

// QFINDTESTDATA searches relative to the test's source and build directories, so the recorded
// replies are found whatever directory the test is started from.
QByteArray fixture(const QString &name)
{
    return TestFiles::read(QFINDTESTDATA("data/replies/" + name));
}

// A session-service profile whose texture property carries the payload.
QByteArray texturedProfile(const QString &id, const QByteArray &payload)
{
    // The payload is encoded as it stands, without a check, so the refusal rows can pass in bytes
    // that are not JSON.
    const QJsonObject reply{{"id", id},
                            {"name", "Someone"},
                            {"properties", QJsonArray{QJsonObject{{"name", "textures"},
                                                                  {"value", QString::fromLatin1(payload.toBase64())}}}}};
    return QJsonDocument(reply).toJson();
}

} // namespace

// The _data slots run before init(), so their rows cannot use m_services. That is why the tables
// hold texture paths or full addresses written out by hand.
class AuthParsersTest : public QObject {
    Q_OBJECT

private slots:
    // The two bases differ in their scheme alone, which lets a test see an http skin address come
    // back as https.
    void init()
    {
        m_services = std::make_unique<TestServices>();
        m_services->login.textureHttpBase = "http://textures.example.test";
        m_services->login.textureHttpsBase = "https://textures.example.test";
    }
    void cleanup() { m_services.reset(); }

    // Both recorded replies go through the same parser. They differ in the claims kept: the user
    // token has just the hash, the XSTS token an additional "agg".
    void readsRecordedXboxTokens_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<QDateTime>("notAfter");
        QTest::newRow("user token") << "xbox-user-token.json" << "SECRET-XBL-USER-TOKEN"
                                    << QVariantMap{{"uhs", "1234567890123456789"}}
                                    << QDateTime(QDate(2024, 3, 15), QTime(10, 15, 30, 123), Qt::UTC);
        // The first claim set without a user hash is passed over; the one with it is kept whole.
        QTest::newRow("xsts token") << "xsts-token.json" << "SECRET-XSTS-TOKEN"
                                    << QVariantMap{{"uhs", "1234567890123456789"}, {"agg", "Adult"}}
                                    << QDateTime(QDate(2024, 3, 2), QTime(2, 15, 31, 500), Qt::UTC);
    }

    // Reads into a token that already holds a refresh token, to show that the parser fills in its
    // own fields and leaves that one alone.
    void readsRecordedXboxTokens()
    {
        QFETCH(QString, file);
        QFETCH(QDateTime, notAfter);
        AccountToken token;
        token.refreshToken = "kept";
        QVERIFY(AuthParsers::readXboxTokenResponse(fixture(file), token, "UToken"));
        QTEST(token.token, "token");
        QTEST(token.extra, "extra");
        // Compared in whole seconds, so the 123 and 500 milliseconds in the rows play no part in
        // the result.
        QCOMPARE(token.notAfter.toUTC().toSecsSinceEpoch(), notAfter.toSecsSinceEpoch());
        QVERIFY(token.issueInstant.isValid());
        QCOMPARE(token.validity, TokenValidity::Certain);
        QCOMPARE(token.refreshToken, QString("kept"));
    }

    // The replies are good up to one field and often lack what comes later, so the rows also fix
    // the order of the checks: JSON, IssueInstant, NotAfter, Token, then the claims. "bad expiry",
    // for example, has no token either, but must be refused for its expiry.
    void refusesBadXboxTokens_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("warning"); // a pattern
        // A valid pair of timestamps without the outer braces, to be spliced into the rows that
        // should get past the time checks.
        const QByteArray times = R"("IssueInstant": "2024-03-01T10:15:30Z", "NotAfter": "2024-03-02T10:15:30Z")";
        QTest::newRow("not json") << QByteArray("<html>") << "^Failed to parse response from .* as JSON:";
        // An array is valid JSON, yet it is refused with the same warning as text that cannot be
        // parsed, since an object is needed.
        QTest::newRow("array") << QByteArray("[]") << "^Failed to parse response from .* as JSON:";
        QTest::newRow("empty issue instant")
            << QByteArray(R"({"IssueInstant": "", "NotAfter": "2024-03-02T10:15:30Z"})")
            << "^User IssueInstant is not a timestamp$";
        // A plain number is not taken as seconds since the epoch; timestamps have to be text.
        QTest::newRow("numeric issue instant")
            << QByteArray(R"({"IssueInstant": 1709287530, "NotAfter": "2024-03-02T10:15:30Z"})")
            << "^User IssueInstant is not a timestamp$";
        QTest::newRow("bad expiry") << QByteArray(R"({"IssueInstant": "2024-03-01T10:15:30Z", "NotAfter": "soon"})")
                                    << "^User NotAfter is not a timestamp$";
        QTest::newRow("token not a string") << QByteArray("{" + times + R"(, "Token": 1})")
                                            << "^User Token is not a string$";
        QTest::newRow("no claims") << QByteArray("{" + times + R"(, "Token": "t"})") << "^Missing xui claims array$";
        // Neither the object without "uhs" nor the bare 5 stops the search. The reply is refused
        // once the list has run out.
        QTest::newRow("claims without user hash")
            << QByteArray("{" + times + R"(, "Token": "t", "DisplayClaims": {"xui": [{"gtg": "x"}, 5]}})")
            << "^Missing uhs$";
        // A hash of the wrong type gets a warning of its own and is not treated as missing, unlike
        // in the row above.
        QTest::newRow("numeric user hash")
            << QByteArray("{" + times + R"(, "Token": "t", "DisplayClaims": {"xui": [{"uhs": 5}]}})")
            << R"(^display claim "uhs" is not a string\.\.\.$)";
    }

    void refusesBadXboxTokens()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, warning);
        // Has to be registered before the parser runs. The anchors in most patterns make the whole
        // message count, while the JSON ones leave the end open for the parser's own text.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        AccountToken token;
        QVERIFY(!AuthParsers::readXboxTokenResponse(reply, token, "UToken"));
        // A refused reply must not leave the token looking valid.
        QCOMPARE(token.validity, TokenValidity::None);
    }

    // The warning column decides which way a row goes: if it is empty the reply must be accepted,
    // otherwise refused. The lifetime 0 in the refused rows is a filler that is not compared.
    void readsLauncherLogin_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("warning"); // empty: accepted
        QTest::addColumn<qint64>("lifetime");
        QTest::newRow("recorded") << fixture("launcher-login.json") << "" << 86400LL;
        // The fraction is cut off, not rounded: 86400.7 gives 86400, where rounding would give
        // 86401.
        QTest::newRow("fractional lifetime")
            << QByteArray(R"({"username": "u", "access_token": "a", "expires_in": 86400.7})") << "" << 86400LL;
        // The same number in quotes is refused, so the lifetime is not converted from text.
        QTest::newRow("lifetime as text")
            << QByteArray(R"({"username": "u", "access_token": "a", "expires_in": "86400"})")
            << "expires_in is not a valid number" << 0LL;
        QTest::newRow("no user name") << QByteArray(R"({"access_token": "a", "expires_in": 60})")
                                      << "username is not valid" << 0LL;
        QTest::newRow("numeric access token") << QByteArray(R"({"username": "u", "access_token": 1, "expires_in": 60})")
                                              << "access_token is not valid" << 0LL;
    }

    void readsLauncherLogin()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, warning);
        QFETCH(qint64, lifetime);
        // The text is matched literally here, not as a pattern, so a row has to give the complete
        // message.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        AccountToken token;
        // Set one second early, so an issue instant kept in whole seconds would still fall inside
        // the window checked below.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        QCOMPARE(AuthParsers::readLauncherLoginResponse(reply, token), warning.isEmpty());
        // A refused reply has no lifetime or token to look at, so the row ends here.
        if (!warning.isEmpty())
            return;
        QVERIFY(token.issueInstant >= before && token.issueInstant <= QDateTime::currentDateTimeUtc());
        // The reply gives a duration only, so the expiry is the time of reading plus that many
        // seconds: 86400 puts it one day after the issue instant.
        QCOMPARE(token.issueInstant.secsTo(token.notAfter), lifetime);
        QVERIFY(!token.token.isEmpty());
        QCOMPARE(token.validity, TokenValidity::Certain);
    }

    // Reads one recorded profile from end to end. The rules for choosing among several skins and
    // capes are tested one by one in picksSkinAndCape().
    void readsRecordedProfile()
    {
        AccountProfile profile;
        QVERIFY(AuthParsers::readMinecraftProfile(fixture("minecraft-profile.json"), profile));
        QCOMPARE(profile.id, QString("0f1e2d3c4b5a69788796a5b4c3d2e1f0"));
        QCOMPARE(profile.name, QString("Steve"));
        QCOMPARE(profile.skin.id, QString("5e7a-new"));
        QCOMPARE(profile.skin.url, QString("https://textures.example.test/texture/new"));
        QCOMPARE(profile.capes.keys(), QStringList({"cape-migrator", "cape-vanilla"}));
        QCOMPARE(profile.capes.value("cape-migrator").url, QString("https://textures.example.test/texture/migrator"));
        QCOMPARE(profile.currentCape, QString("cape-vanilla"));
        QCOMPARE(profile.validity, TokenValidity::Certain);
    }

    // Skins and capes follow different rules: the first usable active skin is taken, but the last
    // usable active cape is worn. Entries that lack a needed key are passed over without failing
    // the profile. "stored" lists the ids of the capes kept, worn or not.
    void picksSkinAndCape_data()
    {
        QTest::addColumn<QByteArray>("lists");
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QString>("worn");
        QTest::addColumn<QStringList>("stored");
        // Both skins are active and complete, so "a" wins by its position. Capes do it the other
        // way round, see "last of two active capes is worn".
        QTest::newRow("first of two active skins")
            << QByteArray(R"("skins": [{"id": "a", "state": "ACTIVE", "url": "u", "variant": "CLASSIC"},
                                       {"id": "b", "state": "ACTIVE", "url": "u", "variant": "SLIM"}])")
            << "a" << "" << QStringList();
        QTest::newRow("skin without variant is passed over")
            << QByteArray(R"("skins": [{"id": "a", "state": "ACTIVE", "url": "u"},
                                       {"id": "b", "state": "ACTIVE", "url": "u", "variant": "SLIM"}])")
            << "b" << "" << QStringList();
        QTest::newRow("last of two active capes is worn")
            << QByteArray(R"("capes": [{"id": "a", "state": "ACTIVE", "url": "u", "alias": "A"},
                                       {"id": "b", "state": "ACTIVE", "url": "u", "alias": "B"}])")
            << "" << "b" << QStringList({"a", "b"});
        // "a" is complete but inactive, so it is stored and not worn. "b" is active but
        // incomplete, so it is dropped altogether and no cape is worn.
        QTest::newRow("active cape without alias is neither worn nor stored")
            << QByteArray(R"("capes": [{"id": "a", "state": "INACTIVE", "url": "u", "alias": "A"},
                                       {"id": "b", "state": "ACTIVE", "url": "u"}])")
            << "" << "" << QStringList({"a"});
        QTest::newRow("active cape without url is neither worn nor stored")
            << QByteArray(R"("capes": [{"id": "a", "state": "ACTIVE", "alias": "A"}])") << "" << "" << QStringList();
        // "a" is already chosen when the incomplete "b" is met. Dropping "b" must not reset that
        // choice, although "b" is active and comes last.
        QTest::newRow("stored active cape stays worn after a dropped one")
            << QByteArray(R"("capes": [{"id": "a", "state": "ACTIVE", "url": "u", "alias": "A"},
                                       {"id": "b", "state": "ACTIVE", "url": "u"}])")
            << "" << "a" << QStringList({"a"});
        // Lists of the wrong type count as absent, and the profile itself is still accepted.
        QTest::newRow("lists of another type") << QByteArray(R"("skins": {}, "capes": "none")") << "" << ""
                                               << QStringList();
    }

    void picksSkinAndCape()
    {
        QFETCH(QByteArray, lists);
        AccountProfile profile;
        // Puts the row's lists behind a fixed id and name, so the reply is refused only if the
        // lists themselves cause it.
        QVERIFY(AuthParsers::readMinecraftProfile(R"({"id": "i", "name": "n", )" + lists + "}", profile));
        QTEST(profile.skin.id, "skin");
        QTEST(profile.currentCape, "worn");
        // QTEST needs the same type as the data column, hence the conversion to QStringList.
        QTEST(QStringList(profile.capes.keys()), "stored");

        // The accounts file keeps what was read.
        QJsonObject record;
        profile.writeJson(record);
        AccountProfile readBack;
        // Writes the profile out and reads it into a second object, so the worn cape and the
        // stored ones have to survive the round trip, including the rows where there are none.
        QVERIFY(readBack.readJson(record));
        QTEST(readBack.currentCape, "worn");
        QTEST(QStringList(readBack.capes.keys()), "stored");
    }

    // Unlike the skin and cape lists, id and name are required as text: a wrong type or a missing
    // value refuses the whole profile.
    void refusesBadProfiles_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("warning");
        QTest::newRow("not json") << QByteArray("{") << "^Failed to parse response from .* as JSON:";
        QTest::newRow("numeric id") << QByteArray(R"({"id": 5, "name": "n"})") << "^Minecraft profile id is not a string$";
        QTest::newRow("no name") << QByteArray(R"({"id": "i"})") << "^Minecraft profile name is not a string$";
    }

    void refusesBadProfiles()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, warning);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        AccountProfile profile;
        QVERIFY(!AuthParsers::readMinecraftProfile(reply, profile));
        // The profile started out as None and must stay so after a refusal.
        QCOMPARE(profile.validity, TokenValidity::None);
    }

    // This reply has its textures in an encoded property and names no cape id, so the single cape
    // is filed under the fixed key "cape", which also serves as its alias and as the worn cape.
    void readsRecordedTexturedProfile()
    {
        AccountProfile profile;
        QVERIFY(AuthParsers::readTexturedProfile(fixture("textured-profile.json"), profile));
        QCOMPARE(profile.name, QString("Alex"));
        QCOMPARE(profile.skin.url, QString("https://textures.example.test/texture/alex"));
        QCOMPARE(profile.skin.variant, QString("slim")); // taken as the payload gives it
        QCOMPARE(profile.capes.keys(), QStringList({"cape"}));
        QCOMPARE(profile.capes.value("cape").url, QString("https://textures.example.test/texture/alexcape"));
        QCOMPARE(profile.capes.value("cape").alias, QString("cape"));
        QCOMPARE(profile.currentCape, QString("cape"));
        QCOMPARE(profile.validity, TokenValidity::Certain);
    }

    // Without a skin in the payload the id decides between the two default skins, and hyphens in
    // it make no difference. The 31-digit id ends in 1 like the odd ones but gets CLASSIC, so an
    // id of the wrong length is not hashed the same way.
    void defaultSkinFollowsProfileId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("textures");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("url");
        const QByteArray none = R"({"textures": {}})";
        QTest::newRow("odd hash") << "00000000000000000000000000000001" << none << "SLIM" << slimDefault;
        QTest::newRow("even hash") << "00000000000000000000000000000000" << none << "CLASSIC" << classicDefault;
        QTest::newRow("hyphenated odd hash") << "00000000-0000-0000-0000-000000000001" << none << "SLIM" << slimDefault;
        QTest::newRow("31 digits") << "0000000000000000000000000000001" << none << "CLASSIC" << classicDefault;
        // The payload names a skin but no variant, so the address comes from the payload and SLIM
        // from the id. The "\/" is the JSON escape for a plain slash.
        QTest::newRow("skin without metadata keeps the id's variant")
            << "00000000000000000000000000000001"
            << QByteArray(R"({"textures": {"SKIN": {"url": "http:\/\/textures.example.test/texture/s"}}})") << "SLIM"
            << "/texture/s";
    }

    void defaultSkinFollowsProfileId()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, textures);
        QFETCH(QString, url);
        AccountProfile profile;
        QVERIFY(AuthParsers::readTexturedProfile(texturedProfile(id, textures), profile));
        QTEST(profile.skin.variant, "variant");
        // The column has the path only. In the last row the payload gives an http address, so this
        // also checks the change to https.
        QCOMPARE(profile.skin.url, "https://textures.example.test" + url);
        // None of the rows has a cape in its payload, so none may turn up in the profile.
        QVERIFY(profile.capes.isEmpty());
        QVERIFY(profile.currentCape.isEmpty());
    }

    // Covers the layers from the outside in: the reply itself, the property with the payload, its
    // encoding, the JSON inside and finally the textures. The first two kinds of bad JSON share
    // one warning.
    void refusesBadTexturedProfiles_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("warning");
        const QString id = "00000000000000000000000000000001";
        QTest::newRow("not json") << QByteArray("nope") << "^Failed to parse response as JSON:";
        // The property is called "Textures" with a capital T and is not recognised, so the name is
        // matched with its case.
        QTest::newRow("no textures property")
            << QByteArray(R"({"id": "i", "name": "n", "properties": [{"name": "Textures", "value": "e30="}]})")
            << "^No texture payload data$";
        // A payload that cannot be decoded is reported just like a missing one.
        QTest::newRow("payload not base64")
            << QByteArray(R"({"id": "i", "name": "n", "properties": [{"name": "textures", "value": "!!!"}]})")
            << "^No texture payload data$";
        // The encoding is fine here, so the failure comes one layer further in, when the decoded
        // text is parsed.
        QTest::newRow("payload not json") << texturedProfile(id, "not json") << "^Failed to parse response as JSON:";
        QTest::newRow("textures an array") << texturedProfile(id, R"({"textures": []})")
                                           << "^No textures array in response$";
        QTest::newRow("skin url a number") << texturedProfile(id, R"({"textures": {"SKIN": {"url": 1}}})")
                                           << "^Skin url is not a string$";
        // A cape without an address refuses the whole reply here, whereas readMinecraftProfile()
        // merely passes such a cape over.
        QTest::newRow("cape without url") << texturedProfile(id, R"({"textures": {"CAPE": {}}})")
                                          << "^Cape url is not a string$";
    }

    // Checks the result and the warning; what a refused reply leaves behind in the profile is not
    // laid down here.
    void refusesBadTexturedProfiles()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, warning);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        AccountProfile profile;
        QVERIFY(!AuthParsers::readTexturedProfile(reply, profile));
    }

    // The readers report failure by their return value and leave the target as it was. Each target
    // therefore starts with a known value, which must still be there after a refused one.
    void valueReaders()
    {
        QString text = "kept";
        QVERIFY(!AuthParsers::stringValue(QJsonValue(5), text));
        QCOMPARE(text, QString("kept"));
        // Empty text is still text, so it is accepted and replaces the old value.
        QVERIFY(AuthParsers::stringValue(QJsonValue(""), text));
        QCOMPARE(text, QString(""));

        QDateTime time = QDateTime::fromSecsSinceEpoch(5, Qt::UTC);
        // The number equals the seconds already in the target, and the return value is what shows
        // that it was refused.
        QVERIFY(!AuthParsers::dateTimeValue(QJsonValue(5), time));
        QCOMPARE(time.toSecsSinceEpoch(), 5);
        QVERIFY(AuthParsers::dateTimeValue(QJsonValue("2024-03-01T10:15:30Z"), time));
        QCOMPARE(time.toUTC(), QDateTime(QDate(2024, 3, 1), QTime(10, 15, 30), Qt::UTC));
    }

private:
    // Made before and dropped after each row, so changed addresses do not carry over to the next.
    std::unique_ptr<TestServices> m_services;
};

// A QCoreApplication is enough here, as the parsers are called directly and nothing is drawn.
QTEST_GUILESS_MAIN(AuthParsersTest)
#include "AuthParsersTest.moc"
