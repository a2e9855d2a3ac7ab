/*
 * Checks how ClientManager turns manifest JSON into channels, which channel it picks for an
 * instance and what it then writes to that instance. The parsing tests hand bytes straight to
 * parseManifest, while the tests of picking and listing put a manifest in the fixture's client
 * folder. One test serves the manifest over loopback instead and follows it from fetch to applied
 * channel. The fetched copy is held outside the fixture, so that test drops it both before and
 * after its work.
 */
#include "client/ClientManager.h"

#include "client/ClientManifestFetchTask.h"

#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/client/ClientFixture.h"

#include <QTest>

namespace {

// The version asked for, whether or not its metadata has been read.
QString componentVersion(const MinecraftInstance &instance, const QString &uid)
{
    // An absent component gives an empty string, so a caller can compare with QString() to check
    // that a component is not there.
    const Component::Ptr component = instance.packProfile()->findComponent(uid);
    return component ? component->version : QString();
}

} // namespace

class ClientManifestTest : public QObject {
    Q_OBJECT

private slots:
    void parsesManifest_data();
    void parsesManifest();
    void readsFileEntry_data();
    void readsFileEntry();
    void picksChannel_data();
    void picksChannel();
    void applyingKeepsOtherLoader();
    void localManifestMissing();
    void listsChannelsAndDefault();
    void applyingNeedsInstance();
    void servedManifestIsFetchedWhenNeeded();
};

void ClientManifestTest::parsesManifest_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // empty: parses
    QTest::addColumn<QStringList>("channels"); // "id|name|minecraft|file paths joined by ,"
    QTest::addColumn<QString>("defaultChannel");

    // Valid JSON that is not an object is refused with the same message start as broken JSON. Only
    // the start is compared, so the detail after the colon is free to differ.
    QTest::newRow("array document") << QByteArray("[]") << "Invalid Veltrane manifest: " << QStringList() << "";
    QTest::newRow("not JSON") << QByteArray("{") << "Invalid Veltrane manifest: " << QStringList() << "";
    // A channel without "minecraft" is dropped, and a manifest left with no channel fails as a
    // whole.
    QTest::newRow("channel without game version")
        << QByteArray(R"({"channels":[{"id":"stable"}]})")
        << "The Veltrane manifest contains no usable client channels." << QStringList() << "";
    // Once "channels" is present, the top-level "files" and "minecraft" are ignored: beta keeps
    // 1.21 and has no paths. Its missing name falls back to the id, and the missing default
    // becomes "stable" although no channel has that id.
    QTest::newRow("channel list wins over top-level files")
        << QByteArray(R"({"channels":[{"id":"beta","minecraft":"1.21"}],"files":[{"path":"mods/a.jar"}],
                         "minecraft":"1.20"})")
        << "" << QStringList{"beta|beta|1.21|"} << "stable";
    // Without "channels", the top level is read as one channel. Its second file has a url but no
    // path and is dropped, which leaves mods/a.jar alone.
    QTest::newRow("single-channel form")
        << QByteArray(R"({"files":[{"path":"mods/a.jar"},{"url":"https://x.example/b.jar"}],"minecraft":"1.20",
                         "defaultChannel":"stable"})")
        << "" << QStringList{"stable|Veltrane Stable|1.20|mods/a.jar"} << "stable";
    // Wrong types are skipped one by one and do not fail the parse: the number 3, the channel with
    // an empty id and the file entry "x" disappear, and the numeric name gives way to the id. The
    // default "nightly" is kept though it matches no channel.
    QTest::newRow("channels of other types and dropped ones")
        << QByteArray(R"({"defaultChannel":"nightly","channels":[3,{"id":"","minecraft":"1"},
                         {"id":"a","name":7,"minecraft":"1.21","files":["x",{"path":"config/v.json"}]}]})")
        << "" << QStringList{"a|a|1.21|config/v.json"} << "nightly";
    QTest::newRow("path listed twice")
        << QByteArray(R"({"channels":[{"id":"a","minecraft":"1.21","files":[{"path":"mods/a.jar"},{"path":"mods/a.jar"}]}]})")
        << "The Veltrane manifest lists mods/a.jar twice in the channel a." << QStringList() << "";
    // Paths are compared in a normal form: with the backslash read as a separator and the dot part
    // removed, mods\./a.jar is mods/a.jar. The message quotes the second entry as it was spelled.
    QTest::newRow("path listed twice in two spellings")
        << QByteArray(R"({"channels":[{"id":"a","minecraft":"1.21","files":[{"path":"mods/a.jar"},
                         {"path":"mods\\./a.jar"}]}]})")
        << "The Veltrane manifest lists mods\\./a.jar twice in the channel a." << QStringList() << "";
    // A path has to be unique within its channel only, as two channels may install the same file.
    QTest::newRow("one path in two channels")
        << QByteArray(R"({"channels":[{"id":"a","minecraft":"1.21","files":[{"path":"mods/a.jar"}]},
                         {"id":"b","minecraft":"1.21","files":[{"path":"mods/a.jar"}]}]})")
        << "" << QStringList{"a|a|1.21|mods/a.jar", "b|b|1.21|mods/a.jar"} << "stable";
}

void ClientManifestTest::parsesManifest()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QFETCH(QStringList, channels);
    QFETCH(QString, defaultChannel);

    ClientManifest manifest;
    QString reason;
    QCOMPARE(ClientManager::parseManifest(json, manifest, &reason), error.isEmpty());
    if (!error.isEmpty()) {
        QVERIFY2(reason.startsWith(error), qPrintable(reason));
        return;
    }
    QStringList described;
    for (const ClientChannel &channel : std::as_const(manifest.channels)) {
        QStringList paths;
        for (const ClientFileEntry &entry : channel.files)
            paths.append(entry.path);
        // One string per channel lets a single list comparison cover all four fields. A channel
        // without files ends in a bare bar, as in "beta|beta|1.21|".
        described.append(QStringList{channel.id, channel.name, channel.minecraft, paths.join(',')}.join('|'));
    }
    QCOMPARE(described, channels);
    QCOMPARE(manifest.defaultChannel, defaultChannel);
}


void ClientManifestTest::readsFileEntry_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("required");

    // Only a JSON false makes a file optional. An absent value and the text "false" both leave it
    // required, so a mistyped entry is not silently skipped.
    QTest::newRow("required absent") << QByteArray(R"({"path":"a"})") << true;
    QTest::newRow("required as text") << QByteArray(R"({"path":"a","required":"false"})") << true;
    QTest::newRow("optional") << QByteArray(R"({"path":"a","required":false,"sha256":" AB "})") << false;
}

void ClientManifestTest::readsFileEntry()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, required);

    ClientManifest manifest;
    // The entry is set into the smallest channel that survives parsing; without "minecraft" the
    // channel would be dropped and first() would have nothing to return.
    QVERIFY(ClientManager::parseManifest(R"({"channels":[{"id":"s","minecraft":"1","files":[)" + entry + "]}]}",
                                         manifest));
    const ClientFileEntry &file = manifest.channels.first().files.first();
    QCOMPARE(file.required, required);
    // The optional row is also the only one with a digest, so the flag selects the expected value:
    // " AB " comes back trimmed and in lower case as "ab", and an absent digest as empty.
    QCOMPARE(ClientManager::expectedSha256(file), QByteArray(required ? "" : "ab"));
}

void ClientManifestTest::picksChannel_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("picked");

    // Two channels, beta and stable, are on 1.21.1, so here the id decides between them.
    QTest::newRow("id and version") << "1.21.1" << "beta" << "beta";
    // The version outranks the id: beta exists, but on 1.21.1, so the pick is old, the one channel
    // on 1.20.1.
    QTest::newRow("id on another version: first of the version") << "1.20.1" << "beta" << "old";
    QTest::newRow("nothing asked: default") << "" << "" << "stable";
    QTest::newRow("unknown id: default") << "" << "nightly" << "stable";
}

void ClientManifestTest::picksChannel()
{
    QFETCH(QString, version);
    QFETCH(QString, id);
    QFETCH(QString, picked);

    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QJsonObject old = ClientFixture::channel({}, "old");
    old["minecraft"] = "1.20.1";
    old["fabricLoader"] = "";
    // "stable" stands last and no "defaultChannel" is given, so the default rows cannot pass by
    // taking the first channel of the list.
    QJsonObject manifest = ClientFixture::manifest({old, ClientFixture::channel({}, "beta"), ClientFixture::channel({})});
    QVERIFY(env.writeLocalManifest(manifest));
    auto instance = env.openInstance();

    QString error;
    QVERIFY2(ClientManager::applyChannel(instance.get(), version, id, &error), qPrintable(error));
    SettingsObject *settings = instance->settingsObject();
    QCOMPARE(settings->value("VeltraneManaged").toBool(), true);
    QCOMPARE(settings->value("VeltraneChannel").toString(), picked);
    const QString game = picked == "old" ? "1.20.1" : "1.21.1";
    QCOMPARE(settings->value("VeltraneMinecraftVersion").toString(), game);
    QCOMPARE(componentVersion(*instance, "net.minecraft"), game);
    // An empty "fabricLoader" in the channel must add no loader component, which shows here as an
    // empty version.
    QCOMPARE(componentVersion(*instance, "net.fabricmc.fabric-loader"),
             picked == "old" ? QString() : QStringLiteral("0.16.0"));
    // Written before the call returned.
    auto reopened = env.openInstance();
    // This instance is opened anew from the same folder, so it sees the channel only if
    // applyChannel has already saved the settings.
    QCOMPARE(reopened->settingsObject()->value("VeltraneChannel").toString(), picked);
    QVERIFY(env.profile().readFile("zlr-pack.json").contains(game.toUtf8()));
}

void ClientManifestTest::applyingKeepsOtherLoader()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QJsonObject channel = ClientFixture::channel({});
    channel["fabricLoader"] = "";
    QVERIFY(env.writeLocalManifest(ClientFixture::manifest({channel})));
    // Starts on 1.20.1 with Quilt. Applying a channel that names no Fabric version moves the game
    // to 1.21.1 but must leave the other loader at 0.26.0.
    QVERIFY(env.profile().writePack({ProfileFixture::component("net.minecraft", "1.20.1", true),
                                     ProfileFixture::component("org.quiltmc.quilt-loader", "0.26.0")}));
    auto instance = env.profile().openLoaded();
    QVERIFY(instance);

    QString error;
    QVERIFY2(ClientManager::applyChannel(instance.get(), QString(), QString(), &error), qPrintable(error));
    QCOMPARE(componentVersion(*instance, "net.minecraft"), QStringLiteral("1.21.1"));
    QCOMPARE(componentVersion(*instance, "org.quiltmc.quilt-loader"), QStringLiteral("0.26.0"));
    QVERIFY(!instance->packProfile()->findComponent("net.fabricmc.fabric-loader"));
}

void ClientManifestTest::localManifestMissing()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QString error;
    // Both sources are absent: the fixture registers an empty manifest address, and this test
    // writes no local manifest.
    QVERIFY(ClientManager::listChannels(&error).isEmpty());
    QCOMPARE(error, QStringLiteral("Veltrane client manifest is not configured or bundled."));
    // With no manifest at all the default is empty, unlike a parsed manifest without
    // "defaultChannel", which gives "stable".
    QCOMPARE(ClientManager::defaultChannelId(), QString());
}

void ClientManifestTest::listsChannelsAndDefault()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QJsonObject manifest = ClientFixture::manifest({ClientFixture::channel({}, "beta"), ClientFixture::channel({})});
    // The default is passed on as the manifest states it, without a check that such a channel
    // exists.
    manifest["defaultChannel"] = "missing";
    QVERIFY(env.writeLocalManifest(manifest));
    const QList<ClientChannelInfo> channels = ClientManager::listChannels();
    QCOMPARE(channels.size(), 2);
    QCOMPARE(channels.first().id, QStringLiteral("beta"));
    QCOMPARE(channels.first().version, QStringLiteral("1.2"));
    QCOMPARE(ClientManager::defaultChannelId(), QStringLiteral("missing"));
}

void ClientManifestTest::applyingNeedsInstance()
{
    QString error;
    // There is no fixture and no manifest here, so the null instance has to be reported ahead of
    // any complaint about the manifest.
    QVERIFY(!ClientManager::applyChannel(nullptr, QString(), QString(), &error));
    QCOMPARE(error, QStringLiteral("No Minecraft instance was selected."));
}

// With an address configured, nothing reads the manifest before it was fetched once; the
// fetch makes it readable for the channel list and for converting an instance.
void ClientManifestTest::servedManifestIsFetchedWhenNeeded()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // A copy left by an earlier fetch would make manifestNeedsFetch() false from the start.
    ClientManager::forgetFetchedManifest();
    env.serveManifest(ClientFixture::manifest({ClientFixture::channel({}, "beta")}));
    QVERIFY(ClientManager::manifestNeedsFetch());

    auto fetch = makeShared<ClientManifestFetchTask>();
    QString reason;
    QVERIFY2(ClientFixture::run(fetch, &reason), qPrintable(reason));
    QCOMPARE(env.server().hits("/manifest.json"), 1);
    QVERIFY(!ClientManager::manifestNeedsFetch());
    const QList<ClientChannelInfo> channels = ClientManager::listChannels(&reason);
    QCOMPARE(channels.size(), 1);
    QCOMPARE(channels.first().id, QStringLiteral("beta"));
    auto instance = env.openInstance();
    // Neither a version nor an id is asked for, and the implied default "stable" is not in this
    // manifest, so the pick falls to its one channel, beta.
    QVERIFY2(ClientManager::applyChannel(instance.get(), QString(), QString(), &reason), qPrintable(reason));
    QCOMPARE(instance->settingsObject()->value("VeltraneChannel").toString(), QStringLiteral("beta"));

    // A recent fetch is taken again without a transfer when the caller allows it.
    QVERIFY2(ClientFixture::run(makeShared<ClientManifestFetchTask>(60000), &reason), qPrintable(reason));
    QCOMPARE(env.server().hits("/manifest.json"), 1);
    // The fetched copy does not go away with the fixture, so it would outlive the server it came
    // from.
    ClientManager::forgetFetchedManifest();
}

QTEST_GUILESS_MAIN(ClientManifestTest)
#include "ClientManifestTest.moc"
