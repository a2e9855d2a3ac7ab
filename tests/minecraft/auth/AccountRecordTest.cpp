/*
 * Checks how account tokens, profiles and whole records are read from JSON and written back. Most
 * tests build JSON text, pass it to a fresh AccountToken, AccountProfile or AccountRecord, and
 * compare the resulting fields or the object written from them. Reading is expected to be lenient:
 * a bad token group or profile empties that part, while a record fails to load when its type is
 * missing or unknown. The round-trip tests feed written output back to the reader, or compare it
 * with the input, so reader and writer have to change together.
 */
#include "minecraft/auth/AccountRecord.h"

#include "tests/common/TestServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Malformed text gives a null document and so an empty object. A typo in a test's JSON therefore
// shows up as missing fields, not as a parse error.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Maps an invalid time to -1, so that the data tables can hold expected times as plain numbers.
qint64 secs(const QDateTime &time)
{
    return time.isValid() ? time.toSecsSinceEpoch() : -1;
}

// A profile with everything, wrapped the way a record stores it.
QJsonObject profileEntry(const QJsonObject &profile)
{
    // The profile reader looks for the "profile" key itself, so it must be given this outer object
    // and not the bare profile.
    return QJsonObject{{"profile", profile}};
}

// Addresses in raw strings are written with JSON's "\/": moc would read "//" as a comment.
QJsonObject fullProfile()
{
    // The capes are deliberately listed as c2, then c1: readsProfile expects them back in id
    // order, and microsoftRecordRoundTrips swaps them by index. Adding or reordering capes here
    // means changing both tests.
    return parse(R"({"id": "0123456789abcdef0123456789abcdef", "name": "Steve", "cape": "c2",
        "skin": {"id": "s1", "url": "https:\/\/textures.example/skin", "variant": "SLIM"},
        "capes": [{"id": "c2", "url": "https:\/\/textures.example/c2", "alias": "Second"},
                  {"id": "c1", "url": "https:\/\/textures.example/c1", "alias": "First"}]})");
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row. The objects under test
// are locals of each slot, so the tests do not depend on their order.
class AccountRecordTest : public QObject {
    Q_OBJECT

private slots:
    void readsTokenGroup_data()
    {
        // Cells must match their column's type exactly. A bare string literal is streamed as a
        // QString, which is why the JSON is wrapped in QByteArray, and a qint64 cell needs the LL
        // suffix.
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<qint64>("issued"); // -1: invalid
        QTest::addColumn<qint64>("expires");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("refreshToken");
        QTest::addColumn<int>("extraCount");
        QTest::addColumn<int>("validity");

        // Enum values are stored as int, which lets them sit in a table column and print as
        // numbers on failure, with no metatype registration.
        const int none = int(TokenValidity::None);
        const int assumed = int(TokenValidity::Assumed);
        QTest::newRow("full group")
            << QByteArray(R"({"g": {"iat": 1700000000, "exp": 1700086400, "token": "t", "refresh_token": "r",
                              "extra": {"uhs": "1234"}}})")
            << 1700000000LL << 1700086400LL << "t" << "r" << 1 << assumed;
        // The fraction is cut off, not rounded: 1700000000.75 is expected as 1700000000. The
        // missing "exp" gives an invalid time, hence -1.
        QTest::newRow("fractional iat keeps its whole seconds")
            << QByteArray(R"({"g": {"iat": 1700000000.75, "token": "t"}})") << 1700000000LL << -1LL << "t" << ""
            << 0 << assumed;
        // An expiry time is read even with no token beside it, but it does not raise the validity
        // above None.
        QTest::newRow("times only") << QByteArray(R"({"g": {"exp": 1700086400}})") << -1LL << 1700086400LL << ""
                                    << "" << 0 << none;
        // Text is not converted to a number, so the time stays invalid. The token next to it is
        // still read and still counts as Assumed.
        QTest::newRow("time as text") << QByteArray(R"({"g": {"iat": "1700000000", "token": "t"}})") << -1LL
                                      << -1LL << "t" << "" << 0 << assumed;
        // 1e300 does not fit into 64 bits, so the reader has to check the range before converting.
        // The expected result is an invalid time, with the token kept.
        QTest::newRow("time beyond any calendar") << QByteArray(R"({"g": {"iat": 1e300, "token": "t"}})") << -1LL
                                                  << -1LL << "t" << "" << 0 << assumed;
        // Values of the wrong type read as empty: the number 5 does not become the text "5", and
        // an array does not fill the extra map.
        QTest::newRow("token of another type") << QByteArray(R"({"g": {"token": 5, "extra": []}})") << -1LL << -1LL
                                               << "" << "" << 0 << none;
        QTest::newRow("group is no object") << QByteArray(R"({"g": "token"})") << -1LL << -1LL << "" << "" << 0
                                            << none;
        QTest::newRow("missing group") << QByteArray(R"({})") << -1LL << -1LL << "" << "" << 0 << none;
    }

    void readsTokenGroup()
    {
        QFETCH(QByteArray, entry);
        AccountToken token;
        token.readGroup(parse(entry), "g");
        // QTEST compares with the current row's column of that name, so the expected values need
        // no QFETCH.
        QTEST(secs(token.issueInstant), "issued");
        QTEST(secs(token.notAfter), "expires");
        QTEST(token.token, "token");
        QTEST(token.refreshToken, "refreshToken");
        QTEST(int(token.extra.size()), "extraCount");
        QTEST(int(token.validity), "validity");
    }

    void writesTokenGroupOnlyWithSomethingToKeep_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("refreshToken");
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<bool>("written");
        // Both times are set for every row in the test below, so this row shows that times alone
        // do not cause a group to be written.
        QTest::newRow("times only") << "" << "" << QVariantMap() << false;
        QTest::newRow("token") << "t" << "" << QVariantMap() << true;
        QTest::newRow("refresh token") << "" << "r" << QVariantMap() << true;
        QTest::newRow("extra") << "" << "" << QVariantMap{{"uhs", "1"}} << true;
    }

    void writesTokenGroupOnlyWithSomethingToKeep()
    {
        QFETCH(QString, token);
        QFETCH(QString, refreshToken);
        QFETCH(QVariantMap, extra);
        QFETCH(bool, written);
        AccountToken group;
        // The extra 750 ms are there to be dropped on writing: 1700000000750 ms must come out as
        // "iat" 1700000000.
        group.issueInstant = QDateTime::fromMSecsSinceEpoch(1700000000750, Qt::UTC);
        group.notAfter = QDateTime::fromSecsSinceEpoch(1700086400, Qt::UTC);
        group.token = token;
        group.refreshToken = refreshToken;
        group.extra = extra;
        QJsonObject out;
        group.writeGroup(out, "g");
        QCOMPARE(out.contains("g"), written);
        if (!written)
            return;
        const QJsonObject stored = out.value("g").toObject();
        // Whole seconds, written as an integer that reads back unchanged.
        const QString compact = QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact));
        // The character after the digits must be a comma or a closing brace, so 1700000000.75 or
        // an exponent form such as 1.7e9 would not match. Compact output matters here because the
        // pattern allows no space after the colon.
        QVERIFY2(QRegularExpression(R"("iat":1700000000[,}])").match(compact).hasMatch(), qPrintable(compact));
        AccountToken back;
        back.readGroup(out, "g");
        // Compared in seconds because the original still carries its 750 ms. The expiry has no
        // fraction and can be compared whole.
        QCOMPARE(back.issueInstant.toSecsSinceEpoch(), 1700000000);
        QCOMPARE(back.notAfter, group.notAfter);
        QCOMPARE(back.token, token);
        QCOMPARE(back.refreshToken, refreshToken);
        QCOMPARE(back.extra, extra);
    }

    void malformedProfileLoadsEmpty_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("warning");
        // A valid skin for the rows whose fault lies elsewhere, so that each of those rows has
        // just one thing wrong with it.
        const QByteArray skin = R"("skin": {"id": "s", "url": "u", "variant": "CLASSIC"})";
        QTest::newRow("no capes") << QByteArray(R"({"id": "a", "name": "n", )" + skin + "}") << "capes is not an array!";
        QTest::newRow("id of another type") << QByteArray(R"({"id": 1, "name": "n", "capes": [], )" + skin + "}")
                                            << "mandatory profile attributes are missing or of unexpected type";
        QTest::newRow("no skin") << QByteArray(R"({"id": "a", "name": "n", "capes": []})") << "skin is missing";
        QTest::newRow("skin without variant")
            << QByteArray(R"({"id": "a", "name": "n", "capes": [], "skin": {"id": "s", "url": "u"}})")
            << "mandatory skin attributes are missing or of unexpected type";
        QTest::newRow("skin data a number")
            << QByteArray(R"({"id": "a", "name": "n", "capes": [],
                 "skin": {"id": "s", "url": "u", "variant": "CLASSIC", "data": 5}})")
            << "skin data is something unexpected";
        QTest::newRow("cape a text") << QByteArray(R"({"id": "a", "name": "n", "capes": ["c"], )" + skin + "}")
                                     << "cape is not an object!";
        QTest::newRow("cape without alias")
            << QByteArray(R"({"id": "a", "name": "n", "capes": [{"id": "c", "url": "u"}], )" + skin + "}")
            << "mandatory skin attributes are missing or of unexpected type";
        QTest::newRow("cape data an object")
            << QByteArray(R"({"id": "a", "name": "n", "capes": [{"id": "c", "url": "u", "alias": "x", "data": {}}], )"
                          + skin + "}")
            << "cape data is something unexpected";
    }

    void malformedProfileLoadsEmpty()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QString, warning);
        // Must be set before the read that logs the message. The text has to match exactly, and
        // the test fails if the warning never arrives, so rewording a warning means updating the
        // table.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QJsonObject entry = parse(R"({"type": "MSA", "ygg": {"token": "game"}})");
        entry.insert("profile", parse(profile));
        AccountRecord record;
        // The rest of the record still loads: only the profile is lost.
        QVERIFY(record.readFromJson(entry));
        QCOMPARE(record.gameToken.token, QString("game"));
        QVERIFY(record.profile.id.isEmpty());
        QVERIFY(record.profile.name.isEmpty());
        QVERIFY(record.profile.skin.id.isEmpty());
        QVERIFY(record.profile.capes.isEmpty());
        // The record's validity is expected to stay None even though its game token was read:
        // without a usable profile, the token alone does not make the record Assumed.
        QCOMPARE(record.profile.validity, TokenValidity::None);
        QCOMPARE(record.validity, TokenValidity::None);
    }

    void readsProfile()
    {
        AccountProfile profile;
        QVERIFY(profile.readJson(profileEntry(fullProfile())));
        QCOMPARE(profile.name, QString("Steve"));
        QCOMPARE(profile.skin.variant, QString("SLIM"));
        // The input lists c2 first, so this also checks that capes are kept in id order.
        QCOMPARE(profile.capes.keys(), QStringList({"c1", "c2"}));
        QCOMPARE(profile.currentCape, QString("c2"));
        QCOMPARE(profile.validity, TokenValidity::Assumed);
    }

    void wornCapeMustBeOwned()
    {
        QJsonObject json = fullProfile();
        // No entry in "capes" has this id. The profile must still load, with no cape worn, instead
        // of being rejected.
        json.insert("cape", "not-owned");
        AccountProfile profile;
        QVERIFY(profile.readJson(profileEntry(json)));
        QVERIFY(profile.currentCape.isEmpty());
    }

    void laterCapeWithSameIdReplacesEarlier()
    {
        QJsonObject json = fullProfile();
        // Two entries share the id "c". The second is expected to replace the first as a whole,
        // leaving one cape with the alias "new".
        json.insert("capes", QJsonArray{QJsonObject{{"id", "c"}, {"url", "u1"}, {"alias", "old"}},
                                        QJsonObject{{"id", "c"}, {"url", "u2"}, {"alias", "new"}}});
        AccountProfile profile;
        QVERIFY(profile.readJson(profileEntry(json)));
        QCOMPARE(profile.capes.size(), 1);
        QCOMPARE(profile.capes.value("c").alias, QString("new"));
    }

    void textureUrlsMoveToHttps_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("texture host over http") << "http://127.0.0.1:9/texture/abc" << "https://127.0.0.1:9/texture/abc";
        QTest::newRow("already https") << "https://127.0.0.1:9/texture/abc" << "https://127.0.0.1:9/texture/abc";
        QTest::newRow("other host") << "http://elsewhere.example/texture/abc" << "http://elsewhere.example/texture/abc";
        // The match is case-sensitive, so an address starting with "HTTP" is left as it was
        // stored.
        QTest::newRow("host in other case") << "HTTP://127.0.0.1:9/texture/abc" << "HTTP://127.0.0.1:9/texture/abc";
    }

    void textureUrlsMoveToHttps()
    {
        QFETCH(QString, stored);
        TestServices services;
        // The two bases are not passed to readJson, yet they decide which addresses it rewrites,
        // so they have to be set before the read.
        services.login.textureHttpBase = "http://127.0.0.1:9";
        services.login.textureHttpsBase = "https://127.0.0.1:9";
        QJsonObject json = fullProfile();
        json.insert("skin", QJsonObject{{"id", "s"}, {"url", stored}, {"variant", "CLASSIC"}});
        // The same address goes into the skin and the cape, so each row checks both paths. The
        // fixture's worn cape "c2" is no longer in the list, which only clears currentCape and
        // does not matter here.
        json.insert("capes", QJsonArray{QJsonObject{{"id", "c"}, {"url", stored}, {"alias", "a"}}});
        AccountProfile profile;
        QVERIFY(profile.readJson(profileEntry(json)));
        QTEST(profile.skin.url, "read");
        QTEST(profile.capes.value("c").url, "read");
    }

    void profileRoundTripKeepsImagesByteForByte()
    {
        AccountProfile profile;
        profile.id = "0123456789abcdef0123456789abcdef";
        profile.name = "Alex";
        // The bytes include a zero, line breaks and values that are not valid UTF-8. Storing them
        // as plain text, or stopping at the zero, would change them. QByteArrayLiteral takes its
        // length from the literal, so the zero does not cut it short.
        profile.skin = {"s", "https://t/s", "CLASSIC", QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\xff raw")};
        profile.capes.insert("b", {"b", "https://t/b", "Bee", QByteArrayLiteral("\0\1\2")});
        // Inserted after "b" but expected first in the written array, since capes are written in
        // id order. Its empty image also shows that a cape without "data" can be read back.
        profile.capes.insert("a", {"a", "https://t/a", "Ay", {}});
        profile.currentCape = "b";
        QJsonObject out;
        profile.writeJson(out);
        const QJsonArray capes = out.value("profile").toObject().value("capes").toArray();
        QCOMPARE(capes.at(0).toObject().value("id").toString(), QString("a"));
        QVERIFY(!capes.at(0).toObject().contains("data")); // no empty image is stored

        AccountProfile back;
        QVERIFY(back.readJson(out));
        QCOMPARE(back.skin.data, profile.skin.data);
        QCOMPARE(back.capes.value("b").data, profile.capes.value("b").data);
        QCOMPARE(back.currentCape, QString("b"));
    }

    void readsRecordType_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("warning"); // empty: loads
        QTest::addColumn<int>("type");
        QTest::newRow("Microsoft") << QByteArray(R"({"type": "MSA"})") << "" << int(AccountType::MSA);
        QTest::newRow("offline") << QByteArray(R"({"type": "Offline"})") << "" << int(AccountType::Offline);
        // Type names are matched by exact case. The -1 in the failing rows is a filler that is
        // never compared.
        QTest::newRow("lower case") << QByteArray(R"({"type": "msa"})")
                                    << "Failed to parse account data: type is not recognized." << -1;
        QTest::newRow("missing") << QByteArray(R"({"ygg": {"token": "t"}})")
                                 << "Failed to parse account data: type is missing." << -1;
        // A type that is not text gets the same warning as a missing one, not the "not recognized"
        // one.
        QTest::newRow("number") << QByteArray(R"({"type": 0})") << "Failed to parse account data: type is missing."
                                << -1;
    }

    void readsRecordType()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, warning);
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        AccountRecord record;
        // The read must succeed exactly when the row expects no warning.
        QCOMPARE(record.readFromJson(parse(entry)), warning.isEmpty());
        if (warning.isEmpty())
            QTEST(int(record.type), "type");
    }

    void legacyOfflineTokenBecomesZero()
    {
        AccountRecord record;
        // On reading an offline record, the stored token "offline" is expected to turn into "0",
        // while the extra values beside it are kept.
        QVERIFY(record.readFromJson(parse(
            R"({"type": "Offline", "ygg": {"token": "offline", "extra": {"userName": "Steve", "clientToken": "c"}}})")));
        QCOMPARE(record.type, AccountType::Offline);
        QCOMPARE(record.gameToken.token, QString("0"));
        QCOMPARE(record.gameToken.extra.value("userName").toString(), QString("Steve"));
    }

    void offlineRecordKeepsNoMicrosoftTokens()
    {
        const QJsonObject entry = parse(R"({"type": "Offline", "msa-client-id": "id", "msa": {"token": "m"},
            "utoken": {"token": "u"}, "xrp-mc": {"token": "x"}, "ygg": {"token": "0"}})");
        AccountRecord record;
        QVERIFY(record.readFromJson(entry));
        QVERIFY(record.msaToken.token.isEmpty());
        QVERIFY(record.msaClientId.isEmpty());
        // Set after loading, so toJson has to leave the Microsoft token out by itself and cannot
        // rely on the reader having dropped it.
        record.msaToken.token = "set later";
        const QJsonObject out = record.toJson();
        // QJsonObject returns its keys sorted, so this list has to be in alphabetical order.
        QCOMPARE(out.keys(), QStringList({"type", "ygg"}));
    }

    void microsoftRecordRoundTrips()
    {
        QJsonObject entry = parse(R"({"type": "MSA", "msa-client-id": "",
            "msa": {"iat": 1700000000, "exp": 1700003600, "token": "m", "refresh_token": "r"},
            "utoken": {"iat": 1700000000, "exp": 1700003600, "token": "u", "extra": {"uhs": "42"}},
            "xrp-mc": {"iat": 1700000000, "exp": 1700003600, "token": "x", "extra": {"uhs": "42"}},
            "ygg": {"iat": 1700000000, "exp": 1700086400, "token": "g"}})");
        QJsonObject profile = fullProfile();
        const QJsonArray capes = profile.value("capes").toArray();
        // The final comparison covers the order of arrays but not of object keys. Capes are
        // written by id, so the fixture's c2, c1 has to become c1, c2 before it can equal the
        // output.
        profile.insert("capes", QJsonArray{capes.at(1), capes.at(0)}); // as written: by id
        entry.insert("profile", profile);
        AccountRecord record;
        QVERIFY(record.readFromJson(entry));
        QCOMPARE(record.validity, TokenValidity::Assumed);
        QCOMPARE(record.accountState, AccountState::Unchecked);
        // The client id is written even when empty; everything else as it was read.
        QCOMPARE(record.toJson(), entry);
    }

    void recordWithoutProfileIdWritesNoProfile()
    {
        AccountRecord record;
        record.type = AccountType::Offline;
        record.gameToken.token = "0";
        // A name without an id is not enough for the profile to be written; the id decides.
        record.profile.name = "nameless id";
        const QJsonObject out = record.toJson();
        QVERIFY(!out.contains("profile"));
        AccountRecord back;
        // A record with no profile still loads. Its validity stays None and profileName gives a
        // fixed text in place of the lost name.
        QVERIFY(back.readFromJson(out));
        QCOMPARE(back.validity, TokenValidity::None);
        QCOMPARE(back.profileName(), QString("No Minecraft profile"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include has to follow
// the class, because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// file.
QTEST_GUILESS_MAIN(AccountRecordTest)
#include "AccountRecordTest.moc"
