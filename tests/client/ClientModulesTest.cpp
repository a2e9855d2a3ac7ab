/*
 * Checks how the module switches are read, merged and written. They live in the instance's
 * modules.json and in a per-user store, which the fixture places in a temporary folder so that a
 * test starts with nothing stored. Writing fills in what the file lacks and keeps what it holds,
 * then puts a second copy under the .pending folder. The order matters: if the main file cannot be
 * written, the second copy is not made.
 */
#include "client/ClientManager.h"

#include "tests/client/ClientFixture.h"

#include <QTest>

namespace {

// Content that is not a JSON object gives an empty object, so a bad file shows up as a failed
// comparison in the caller.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(TestFiles::read(path)).object();
}

} // namespace

class ClientModulesTest : public QObject {
    Q_OBJECT

private slots:
    void defaultsForFreshUser();
    void switchCreatesBothCopies();
    void keepsWhatTheFileHolds_data();
    void keepsWhatTheFileHolds();
    void refusesUnknownModule();
    void readsSwitch_data();
    void readsSwitch();
    void failedMainWriteSkipsSecondCopy();
    void setsAsideUnparsableFile();
};

void ClientModulesTest::defaultsForFreshUser()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QJsonObject expected{{"optimizers", true}, {"fullbright", true}, {"keystrokes", false}, {"discord_rpc", true}};
    QCOMPARE(ClientManager::defaultModulePreferences(), expected);
}

void ClientModulesTest::switchCreatesBothCopies()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openInstance();

    QString error;
    // "keystrokes" is the one module that is off by default, so switching it on shows in the files
    // and in the store.
    QVERIFY2(ClientManager::setModulePreference(instance.get(), "keystrokes", true, &error), qPrintable(error));
    // The modules that were not switched are written as well, with their defaults, so the file
    // holds the full set.
    const QJsonObject expected{
        {"schema", 3},
        {"source", "veltrane-launcher"},
        {"modules", QJsonObject{{"optimizers", true}, {"fullbright", true}, {"keystrokes", true}, {"discord_rpc", true}}}};
    QCOMPARE(readJson(env.gamePath("config/veltrane-client/modules.json")), expected);
    QCOMPARE(readJson(env.gamePath("config/veltrane-profiles/.pending/config/veltrane-client/modules.json")), expected);
    // The store holds it for instances to come.
    QCOMPARE(ClientManager::defaultModulePreferences().value("keystrokes").toBool(), true);
}

void ClientModulesTest::keepsWhatTheFileHolds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("written");

    // The schema number already in the file stays at 2 and the unknown "theme" survives; only the
    // missing "source" and "modules" are added.
    QTest::newRow("older schema and extra key")
        << QByteArray(R"({"schema":2,"theme":"dark"})")
        << QByteArray(R"({"schema":2,"theme":"dark","source":"veltrane-launcher","modules":{"optimizers":true,
                         "fullbright":true,"keystrokes":false,"discord_rpc":true}})");
    // Values in the file win over the defaults: "fullbright" stays false though its default is
    // true, and the unknown "zoom" is kept beside the three modules filled in.
    QTest::newRow("extra module and own values")
        << QByteArray(R"({"source":"game","modules":{"zoom":true,"fullbright":false}})")
        << QByteArray(R"({"schema":3,"source":"game","modules":{"zoom":true,"fullbright":false,"optimizers":true,
                         "keystrokes":false,"discord_rpc":true}})");
    // An array cannot hold switches by name, so it is replaced with the defaults.
    QTest::newRow("modules of another type")
        << QByteArray(R"({"modules":[1]})")
        << QByteArray(R"({"schema":3,"source":"veltrane-launcher","modules":{"optimizers":true,"fullbright":true,
                         "keystrokes":false,"discord_rpc":true}})");
}

void ClientModulesTest::keepsWhatTheFileHolds()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, written);

    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QVERIFY(TestFiles::write(env.gamePath("config/veltrane-client/modules.json"), file));
    auto instance = env.openInstance();

    QString error;
    QVERIFY2(ClientManager::writeModules(instance.get(), &error), qPrintable(error));
    // Compared as parsed objects, so key order and white space in the written file do not matter.
    QCOMPARE(readJson(env.gamePath("config/veltrane-client/modules.json")), QJsonDocument::fromJson(written).object());
}

void ClientModulesTest::refusesUnknownModule()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openInstance();

    QString error;
    // Module names are case-sensitive: "Fullbright" is not "fullbright".
    QVERIFY(!ClientManager::setModulePreference(instance.get(), "Fullbright", false, &error));
    QCOMPARE(error, QStringLiteral("Unknown Veltrane module preference: Fullbright"));
    // The name is checked before anything is written, so not even the folder appears.
    QVERIFY(!QFileInfo::exists(env.gamePath("config")));
    QCOMPARE(ClientManager::defaultModulePreferences().value("fullbright").toBool(), true);
}

void ClientModulesTest::readsSwitch_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: none
    QTest::addColumn<bool>("stored");     // "fullbright" in the store: false
    QTest::addColumn<bool>("expected");

    // The store says false and the file says true, so this row shows that the file is asked first.
    QTest::newRow("file value") << QByteArray(R"({"modules":{"fullbright":true}})") << true << true;
    QTest::newRow("text in file: fallback") << QByteArray(R"({"modules":{"fullbright":"on"}})") << false << true;
    // The stored false has to win over the caller's fallback, which is true.
    QTest::newRow("no file: store") << QByteArray() << true << false;
    QTest::newRow("no file, nothing stored: fallback") << QByteArray() << false << true;
}

void ClientModulesTest::readsSwitch()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, stored);
    QFETCH(bool, expected);

    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // Without an instance the switch goes to the store alone, so the rows without a file still
    // have none when the value is read.
    if (stored)
        QVERIFY(ClientManager::setModulePreference(nullptr, "fullbright", false));
    if (!file.isEmpty())
        QVERIFY(TestFiles::write(env.gamePath("config/veltrane-client/modules.json"), file));
    auto instance = env.openInstance();
    QCOMPARE(ClientManager::modulePreference(instance.get(), "fullbright", true), expected);
}

void ClientModulesTest::failedMainWriteSkipsSecondCopy()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // A folder where the file should be: it cannot be written.
    QVERIFY(QDir().mkpath(env.gamePath("config/veltrane-client/modules.json")));
    auto instance = env.openInstance();

    QString error;
    // A folder has the file's name, so the write has to fail and the error has to name the file.
    QVERIFY(!ClientManager::writeModules(instance.get(), &error));
    QVERIFY2(error.contains("modules.json"), qPrintable(error));
    QVERIFY(!QFileInfo::exists(env.gamePath("config/veltrane-profiles")));
}

void ClientModulesTest::setsAsideUnparsableFile()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QByteArray broken("{\"modules\": {\"zoom\": tru");
    QVERIFY(TestFiles::write(env.gamePath("config/veltrane-client/modules.json"), broken));
    auto instance = env.openInstance();

    QString error;
    QVERIFY2(ClientManager::writeModules(instance.get(), &error), qPrintable(error));
    // The bytes that could not be parsed are kept beside the new file, so whatever the user had in
    // it can still be recovered.
    QCOMPARE(TestFiles::read(env.gamePath("config/veltrane-client/modules.json.broken")), broken);
    QCOMPARE(readJson(env.gamePath("config/veltrane-client/modules.json")).value("schema").toInt(), 3);
}

QTEST_GUILESS_MAIN(ClientModulesTest)
#include "ClientModulesTest.moc"
