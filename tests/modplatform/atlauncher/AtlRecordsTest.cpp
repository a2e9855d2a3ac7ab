/*
 * Checks how ATLauncher pack records and share code replies are read from JSON, and how a share
 * code lookup ends. The reading tests are driven by rows that pair JSON with the expected error
 * text; a row expecting an error stops once that text matches, the others go on to compare the
 * fields. The lookup tests run a real ShareCodeLookup against a fake server, which has to be
 * installed into the services before the lookup starts. They wait for its finished signal and then
 * a little longer, to prove that it comes once.
 */
#include "modplatform/atlauncher/IndexedPack.h"
#include "modplatform/atlauncher/ShareCode.h"
#include "modplatform/atlauncher/ShareCodeLookup.h"

#include "tests/common/TestServices.h"
#include "tests/modplatform/fakes/FakeAtLauncher.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace ATLauncher;

namespace {

// Text that does not parse gives a null document and so an empty object, so a typo in a row's JSON
// shows up as a missing key, not as a parse error.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class AtlRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void readsIndexedPack_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error"); // empty: must succeed
        // The expected name is the pack's name in lower case with only a to z and digits kept,
        // plus ".png": "My Pack 2!" becomes "mypack2.png".
        QTest::addColumn<QString>("safeName");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("versions");

        // The order matters: the test reads the entry at index 1 and expects "1.19" there.
        const QByteArray versions = R"("versions":[{"version":"1.0","minecraft":"1.20.1"},{"version":"0.9","minecraft":"1.19"}])";
        // The + binds tighter than <<, so the three pieces are joined into one QByteArray before
        // they reach the column. A bare literal would be stored as a QString and not fit the
        // column, which is why other rows wrap theirs.
        QTest::newRow("public pack") << R"({"id":3,"position":1,"name":"My Pack 2!","type":"public",)" + versions +
                                            R"(,"system":true,"description":"<b>x</b>"})"
                                     << "" << "mypack2.png" << 0 << 2;
        QTest::newRow("private") << QByteArray(R"({"id":3,"position":1,"name":"A-B_c","type":"private","versions":[]})")
                                 << "" << "abc.png" << 1 << 0;
        // The type is compared with case, so "Private" falls back to 0. An id of 3.0 counts as an
        // integer, and letters outside ASCII are dropped from the safe name, leaving "n".
        QTest::newRow("capital Private is public")
            << QByteArray(R"({"id":3.0,"position":1,"name":"Ünï","type":"Private","versions":[]})") << "" << "n.png"
            << 0 << 0;
        // A name with no usable character is no error and leaves just the extension. The unknown
        // type "x" reads as 0, like "public".
        QTest::newRow("punctuation only") << QByteArray(R"({"id":3,"position":1,"name":"!?","type":"x","versions":[]})")
                                          << "" << ".png" << 0 << 0;
        QTest::newRow("missing type") << QByteArray(R"({"id":3,"position":1,"name":"x","versions":[]})")
                                      << "'type' is missing from its parent object" << "" << 0 << 0;
        // 3.5 passes the check for a number and fails the one for an integer; the text "3" in the
        // next row already fails the first check.
        QTest::newRow("fractional id") << QByteArray(R"({"id":3.5,"position":1,"name":"x","type":"x","versions":[]})")
                                       << "'id' is not an integer" << "" << 0 << 0;
        QTest::newRow("id as text") << QByteArray(R"({"id":"3","position":1,"name":"x","type":"x","versions":[]})")
                                    << "'id' is not a double" << "" << 0 << 0;
        // The message names no key because an array element has none.
        QTest::newRow("version that is a string")
            << QByteArray(R"({"id":3,"position":1,"name":"x","type":"x","versions":["1.0"]})")
            << "Value is not an object" << "" << 0 << 0;
        QTest::newRow("version without minecraft")
            << QByteArray(R"({"id":3,"position":1,"name":"x","type":"x","versions":[{"version":"1"}]})")
            << "'minecraft' is missing from its parent object" << "" << 0 << 0;
    }

    void readsIndexedPack()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QString, safeName);
        QFETCH(int, type);
        QFETCH(int, versions);
        IndexedPack pack;
        const auto read = readIndexedPack(pack, object(json));
        QCOMPARE(read.error(), error);
        // After a failed read the pack's fields are not looked at, so the remaining columns of an
        // error row are mere fillers.
        if (!error.isEmpty())
            return;
        QCOMPARE(pack.safeName, safeName);
        QCOMPARE(int(pack.type), type);
        QCOMPARE(pack.versions.size(), versions);
        // Only the "public pack" row has versions, and it is also the one that sets system and
        // description. A new row with versions must set those too, or this branch fails.
        if (versions) {
            QCOMPARE(pack.versions.at(1).minecraft, QString("1.19"));
            QVERIFY(pack.system);
            QCOMPARE(pack.description, QString("<b>x</b>"));
        } else {
            // Both keys are absent from these rows: they are optional and read as false and empty.
            QVERIFY(!pack.system);
            QVERIFY(pack.description.isEmpty());
        }
        // A whole record travels in a QVariant under the list model's user role.
        QCOMPARE(QVariant::fromValue(pack).value<IndexedPack>().name, pack.name);
    }

    void readsShareCodeReply_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("apiError");
        QTest::addColumn<QStringList>("mods"); // "name=selected"

        // The null message must read as an empty string, which the end of the test checks for
        // replies that are not API errors.
        QTest::newRow("choice") << QByteArray(R"({"error":false,"code":200,"message":null,"data":{"pack":"P","version":"1",)"
                                              R"("mods":{"optional":[{"selected":true,"name":"A"},{"selected":false,"name":"B"}]}}})")
                                << "" << false << QStringList{"A=1", "B=0"};
        // With "error" true the missing data is accepted: the read succeeds and the failure is
        // carried in the response. The "no data" row has "error" false, and there the same gap is
        // a read error.
        QTest::newRow("api error without data") << QByteArray(R"({"error":true,"code":404,"message":"Not found"})") << ""
                                                << true << QStringList{};
        QTest::newRow("number among mods")
            << QByteArray(R"({"error":false,"code":200,"data":{"pack":"P","version":"1","mods":{"optional":[1]}}})")
            << "Value is not an object" << false << QStringList{};
        QTest::newRow("mod without selected")
            << QByteArray(R"({"error":false,"code":200,"data":{"pack":"P","version":"1","mods":{"optional":[{"name":"A"}]}}})")
            << "'selected' is missing from its parent object" << false << QStringList{};
        QTest::newRow("no data") << QByteArray(R"({"error":false,"code":200})")
                                 << "'data' is missing from its parent object" << false << QStringList{};
    }

    void readsShareCodeReply()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(bool, apiError);
        QFETCH(QStringList, mods);
        ShareCodeResponse response;
        QCOMPARE(readShareCodeResponse(object(json), response).error(), error);
        if (!error.isEmpty())
            return;
        QCOMPARE(response.error, apiError);
        QStringList read;
        // A bool prints as 1 or 0, so a selected mod A becomes "A=1". Comparing the joined list
        // checks names, flags and order at once.
        for (const ShareCodeMod &mod : std::as_const(response.data.mods))
            read << mod.name + '=' + QString::number(mod.selected);
        QCOMPARE(read, mods);
        if (!apiError)
            QVERIFY(response.message.isEmpty());
    }

    void looksUpShareCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("found");

        const QByteArray good = R"({"error":false,"code":200,"data":{"pack":"P","version":"1","mods":{"optional":[{"selected":true,"name":"A"}]}}})";
        QTest::newRow("found") << "abc" << good << true;
        // The code is sent as typed, spaces included: " a/b? " becomes "%20a%2Fb%3F%20", so the
        // slash starts no new path segment and the question mark no query.
        QTest::newRow("spaces and a slash stay in one segment") << " a/b? " << good << true;
        // This row and the two after it fail at different stages, the API's own error, the JSON
        // parsing and the record reading, yet all must end as a plain "not found" result.
        QTest::newRow("api error") << "abc" << QByteArray(R"({"error":true,"code":404,"message":"gone"})") << false;
        QTest::newRow("not json") << "abc" << QByteArray("<html>") << false;
        QTest::newRow("bad element") << "abc"
                                     << QByteArray(R"({"error":false,"code":200,"data":{"pack":"P","version":"1","mods":{"optional":["A"]}}})")
                                     << false;
    }

    void looksUpShareCode()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, reply);
        QFETCH(bool, found);
        FakeAtLauncher server;
        QVERIFY(server.isListening());
        TestServices services;
        QNetworkAccessManager network;
        services.networkManager = &network;
        server.install(services.platforms);
        // Built here independently of the lookup, so the test fails if the lookup encodes the code
        // in another way.
        const QString path = "/v1/share-codes/" + QString::fromLatin1(QUrl::toPercentEncoding(code));
        server.serve("GET", path, reply);

        ShareCodeLookup lookup;
        // The spy has to exist before start, or a signal sent early would be missed.
        QSignalSpy finished(&lookup, &ShareCodeLookup::finished);
        lookup.start(code);
        QVERIFY(finished.wait(5000));
        QCOMPARE(server.requests(path).size(), 1);
        const auto result = finished.first().first().value<ShareCodeLookup::Result>();
        QCOMPARE(result.found, found);
        if (found)
            QCOMPARE(result.code.mods.first().name, QString("A"));
        // The lookup must already count as stopped once finished has been delivered.
        QVERIFY(!lookup.isRunning());
        // Gives the event loop time to deliver a second finished, which the count below would
        // reveal.
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);
    }

    void failedLookupEndsOnce()
    {
        FakeAtLauncher server;
        TestServices services;
        QNetworkAccessManager network;
        services.networkManager = &network;
        server.install(services.platforms);
        // Here the request itself fails instead of bringing a readable reply; the lookup must
        // still send finished, with found false, and not leave its caller waiting.
        server.fail(FakePlatformServer::Failure::NotFound);
        ShareCodeLookup lookup;
        QSignalSpy finished(&lookup, &ShareCodeLookup::finished);
        lookup.start("abc");
        QVERIFY(finished.wait(10000));
        QVERIFY(!finished.first().first().value<ShareCodeLookup::Result>().found);
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);
    }
};

// A core application is enough: the lookups need an event loop but no window.
QTEST_GUILESS_MAIN(AtlRecordsTest)
#include "AtlRecordsTest.moc"
