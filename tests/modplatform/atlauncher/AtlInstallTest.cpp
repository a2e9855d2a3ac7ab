/*
 * Installs ATLauncher packs with the real PackInstallTask against loopback services and checks the
 * staging folder, the components and the requests that result. A test builds a manifest from the
 * helpers, has the Environment serve it with its files, and gives the task a script that stands in
 * for the user's answers. Environment::install runs the task to its end and turns the outcome into
 * one string, which is empty on success. The script is shared with the interaction, so tests also
 * read from it what the task asked or showed. What is to be fetched has to be served before the
 * task runs.
 */
#include "modplatform/atlauncher/PackInstallTask.h"

#include "meta/Index.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/meta/MetaTestEnvironment.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/PackFileComponents.h"
#include "tests/modplatform/atlauncher/ScriptedInteraction.h"
#include "tests/modplatform/fakes/FakeAtLauncher.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

using namespace ATLauncher;
using namespace ArchiveFixtures;
using Files = QMap<QString, QByteArray>;

namespace {

// The tests name the pack "My Pack!" or "My Pack", and the requests for both go to "MyPack": the
// space and the exclamation mark are dropped from the name. A different pack name in a test needs
// a different path here.
const QString packPath = QStringLiteral("packs/MyPack/versions/1.0/");

QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A mod served under "mods/" with the file's content as its bytes.
QJsonObject mod(const QString &name, const QString &type, const QString &file, const QJsonObject &extra = {})
{
    // The md5 is taken from the file's name because serveMods serves that name as the file's
    // bytes. A test that serves other bytes, such as a real archive, has to pass their md5 in
    // extra.
    QJsonObject object{{"name", name}, {"version", "1"}, {"url", "mods/" + file}, {"file", file},
                       {"md5", md5(file.toUtf8())}, {"download", "server"}, {"type", type}, {"client", true}};
    // QJsonObject::insert replaces the value of a key that is already there, so extra can override
    // a default as well as add a key: {"client", false} turns off the true set above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// By default the manifest says noConfigs, so a test with no interest in the configuration need not
// serve Configs.zip. Keys in extra replace these defaults, as in mod().
QJsonObject manifest(const QJsonArray &mods, const QJsonObject &extra = {})
{
    QJsonObject object{{"version", "1.0"}, {"minecraft", "1.12.2"}, {"noConfigs", true}, {"mods", mods}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// With choose set the version comes from the user's answer in the script; otherwise metadata names
// a version, or asks for the latest or the recommended one.
QJsonObject forgeLoader(const QJsonObject &metadata, bool choose = false)
{
    return {{"type", "forge"}, {"choose", choose}, {"metadata", metadata}};
}

QList<MetaDocuments::TreePackage> metaPackages()
{
    using namespace MetaDocuments;
    const QJsonArray game{requirement("net.minecraft", "1.12.2")};
    return {
        {"net.minecraft", "Minecraft", {{"1.12.2", 1000}}},
        {"net.minecraftforge",
         "Forge",
         {{"36.2.0", 6000, {requirement("net.minecraft", "1.16.5")}, false, "release", true},
          {"14.23.5.2859", 5500, game},
          {"14.23.5.2860", 5000, game, false, "release", true}}},
        {"net.fabricmc.fabric-loader", "Fabric Loader", {{"0.15.0", 3000}, {"0.14.0", 2000}}},
        {"com.mumfrey.liteloader", "LiteLoader", {{"1.12.2-SNAPSHOT", 2500, game}}},
    };
}

// Returns the archive's bytes, or an empty array when it could not be made. The same made.zip is
// reused by each call in a folder, which is fine because the bytes are read back before the next
// call replaces the file.
QByteArray zip(const QString &folder, const Files &files)
{
    QList<Entry> entries;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        entries << fileEntry(it.key(), it.value());
    const QString path = folder + "/made.zip";
    QFile::remove(path);
    return makeArchive(path, entries) ? TestFiles::read(path) : QByteArray();
}

// Every file below the folder, relative to it, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, so the list is sorted to be comparable with a fixed one.
    files.sort();
    return files;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row, and each run builds its own Environment so that no
// files, cache or request counts carry over.
class AtlInstallTest : public QObject {
    Q_OBJECT

    // The data folder, the metadata service with Forge, Fabric and LiteLoader for 1.12.2, and
    // the ATLauncher file service.
    struct Environment {
        InstanceFixture fixture;
        MetaTestEnvironment meta;
        FakeAtLauncher server;
        Meta::Index index;
        QString staging;

        Environment()
        {
            meta.serve(MetaDocuments::tree(metaPackages()));
            meta.services().index = &index;
            meta.cache().registerBase("ATLauncherPacks", fixture.path("cache/ATLauncherPacks"));
            server.install(meta.services().platforms);
            // The depth of this folder matters to the tests with climbing paths: from
            // minecraft/mods inside it, four steps up lead to "instances".
            staging = fixture.path("instances/.tmp/new");
            QDir().mkpath(staging);
        }
        // A constructor has no way to fail a test, so the tests check this first. Otherwise a
        // server that did not start would look like a failed install.
        bool isValid() const { return fixture.isValid() && meta.error().isEmpty() && server.isListening(); }
        // Paths are given relative to the file service's root, in the same form as the "url"
        // values of a manifest.
        void serve(const QString &path, const QByteArray &bytes) { server.serve("GET", "/containers/atl/" + path, bytes); }
        void serveMods(const QJsonArray &mods)
        {
            for (const QJsonValue &value : mods)
                serve(value["url"].toString(), value["file"].toString().toUtf8());
        }
        // A count of 0 shows that a file was not even asked for, which says more than its absence
        // from the staging folder.
        int requests(const QString &path) const { return int(server.requests("/containers/atl/" + path).size()); }

        // Runs the install to its end; the reason of a failure, "aborted", or empty.
        QString install(const QJsonObject &manifest, std::shared_ptr<ScriptedInteraction::Script> script)
        {
            return installFrom(QJsonDocument(manifest).toJson(), std::move(script));
        }
        // The same with the manifest's reply as it is served.
        QString installFrom(const QByteArray &manifest, std::shared_ptr<ScriptedInteraction::Script> script)
        {
            serve(packPath + "Configs.json", manifest);
            // The interaction holds the script through a shared pointer, so the caller can still
            // read the script when the task is gone at the end of this function.
            PackInstallTask task(new ScriptedInteraction(script), "My Pack!", "1.0");
            task.setStagingPath(staging);
            task.setGlobalSettings(&fixture.global());
            task.setBaseName("Test Pack");
            task.setIconKey("atl_testpack");
            // The recorder and the connection below are made before start(), so that an early
            // ending is not missed.
            TaskEndRecorder ends(&task);
            QString reason;
            connect(&task, &Task::failed, &task, [&reason](const QString &why) { reason = why; });
            task.start();
            // qWaitFor keeps the event loop running, which the task and the loopback server both
            // need. A timeout comes back as text, so a test that expects an empty reason fails
            // with a readable message.
            if (!QTest::qWaitFor([&ends] { return ends.ended(); }, waitMs))
                return "did not end";
            // One proper ending leaves two events, the first of which names the outcome. Another
            // count is reported as a failure of its own, even when the install succeeded.
            if (ends.events.size() != 2)
                return "ended more than once: " + ends.events.join(',');
            // The reason is filled by the failed signal alone, so it is still empty after a
            // success.
            return ends.events.first() == "aborted" ? QString("aborted") : reason;
        }
        QStringList components() const { return PackFileComponents::describe(staging + "/zlr-pack.json"); }
        // A test that moves a lot of data raises this before it calls install.
        int waitMs = 15000; // for the install's end
    };

private slots:
    void installsPack()
    {
        Environment env;
        QVERIFY(env.isValid());
        // The mod's extractFolder is "%s%pack", so only what lies in pack/ is taken, without that
        // prefix: pack/shader.txt becomes shaderpacks/shader.txt, and other/x.txt is not
        // extracted.
        const QByteArray shaders = zip(env.fixture.path("."), {{"pack/shader.txt", "s"}, {"other/x.txt", "x"}});
        // A "decomp" mod takes the one entry named by decompFile. Tex.zip arrives in texturepacks/
        // still packed, and junk is left behind.
        const QByteArray textures = zip(env.fixture.path("."), {{"Tex.zip", "t"}, {"junk", "j"}});
        const QByteArray configs = zip(env.fixture.path("."), {{"config/a.cfg", "a"}});
        env.serve("mods/shaders.zip", shaders);
        env.serve("mods/tex.zip", textures);
        env.serve(packPath + "Configs.zip", configs);
        // The mods cover the ways an entry can be handled. The loader's own jar yields no file, as
        // the loader becomes a component. The type "depandency", spelled just so, leads to a
        // folder named after the game version, mods/1.12.2/. The other "jar" mod becomes a jar mod
        // with a component of its own.
        const QJsonArray mods{
            mod("Minecraft Forge", "jar", "forge.jar", {{"version", "14.23.5.2860"}}),
            mod("JourneyMap", "mods", "journeymap.jar", {{"optional", true}}),
            mod("Left Out", "mods", "leftout.jar", {{"optional", true}}),
            mod("Bits", "depandency", "bits.jar"),
            mod("Server Tool", "plugins", "tool.jar", {{"client", false}}),
            mod("Root Thing", "root", "root.jar"),
            mod("Old Patch", "jar", "oldpatch.jar"),
            mod("Shaders", "extract", "shaders.zip",
                {{"extractTo", "shaderpack"}, {"extractFolder", "%s%pack"}, {"md5", md5(shaders)}}),
            mod("Textures", "decomp", "tex.zip",
                {{"decompType", "texturepack"}, {"decompFile", "Tex.zip"}, {"md5", md5(textures)}}),
        };
        env.serveMods(mods);
        // No bytes are served for these two, since libraries are recorded in a component file with
        // their address and not fetched by the install. The second one ends up as the LiteLoader
        // component and so is missing from the library entries checked below.
        const QJsonArray libraries{
            QJsonObject{{"url", "libraries/asm-all-5.2.jar"}, {"file", "asm-all-5.2.jar"},
                        {"server", "org/ow2/asm/asm-all/5.2/asm-all-5.2.jar"}, {"md5", md5("asm")}, {"download", "server"}},
            QJsonObject{{"url", "libraries/liteloader.jar"}, {"file", "liteloader.jar"},
                        {"md5", "1420785ecbfed5aff4a586c5c9dd97eb"}, {"download", "server"}},
        };
        // The arguments hold --tweakClass in both spellings, with a space and with "=", around an
        // unrelated --width. The main class depends on "Left Out", a mod the script does not
        // choose. What becomes of them is fixed by the golden component file.
        QJsonObject pack = manifest(mods, {{"noConfigs", false},
                                           {"configs", QJsonObject{{"filesize", 1}, {"sha1", QString::fromLatin1(QCryptographicHash::hash(configs, QCryptographicHash::Sha1).toHex())}}},
                                           {"loader", forgeLoader({{"version", "14.23.5.2860"}})},
                                           {"libraries", libraries},
                                           {"mainClass", QJsonObject{{"mainClass", "net.minecraft.launchwrapper.Launch"}, {"depends", "Left Out"}}},
                                           {"extraArguments", QJsonObject{{"arguments", "--tweakClass a.B --width 1 --tweakClass=c.D"}}},
                                           {"messages", QJsonObject{{"install", "Welcome!"}}}});
        auto script = std::make_shared<ScriptedInteraction::Script>();
        // Two optional mods are offered and one is chosen, so the other must be neither fetched
        // nor installed.
        script->optionalMods = QStringList{"JourneyMap"};

        const QString reason = env.install(pack, script);
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(script->messages, QStringList{"Welcome!"});
        QCOMPARE(script->offeredOptional, (QStringList{"JourneyMap", "Left Out"}));

        // The ids of these components are cut down to a fixed word, so the comparison rests on
        // their kind and place in the list and not on the rest of the id.
        QStringList components = env.components();
        for (QString &entry : components) {
            if (entry.startsWith("org.zephlor.atlauncher."))
                entry = "atlauncher@";
            if (entry.startsWith("custom.jarmod."))
                entry = "jarmod";
        }
        QCOMPARE(components, (QStringList{"atlauncher@", "net.minecraft@1.12.2!", "net.minecraftforge@14.23.5.2860",
                                          "com.mumfrey.liteloader@1.12.2-SNAPSHOT", "jarmod", "atlauncher@"}));
        // The whole list is compared, so a file too many fails the test just as a missing one
        // does.
        QCOMPARE(filesBelow(env.staging + "/minecraft"),
                 (QStringList{"config/a.cfg", "jarmods/oldpatch.jar", "mods/1.12.2/bits.jar", "mods/journeymap.jar",
                              "shaderpacks/shader.txt", "texturepacks/Tex.zip"}));
        // Left out: mods the client does not need, of no place of their own, or not chosen.
        QCOMPARE(env.requests("mods/tool.jar") + env.requests("mods/root.jar") + env.requests("mods/leftout.jar"), 0);
        QCOMPARE(InstanceFixture::fileValue(env.staging + "/instance.cfg", "ManagedPackID").toString(), QString("MyPack"));
        QCOMPARE(InstanceFixture::fileValue(env.staging + "/instance.cfg", "ManagedPackName").toString(), QString("My Pack!"));

        // The two component files, as written.
        QStringList patches = QDir(env.staging + "/patches").entryList({"org.zephlor.atlauncher.*.json"}, QDir::Files);
        QCOMPARE(patches.size(), 2);
        // The file names do not tell the two apart, so they are sorted by the "name" inside: the
        // one ending in "(libraries)" holds the libraries, the other the pack's own settings.
        QJsonObject libraryFile, packFile;
        for (const QString &name : patches) {
            const QJsonObject file = QJsonDocument::fromJson(TestFiles::read(env.staging + "/patches/" + name)).object();
            (file["name"].toString().endsWith("(libraries)") ? libraryFile : packFile) = file;
        }
        // Both sides are parsed first, so spacing and the order of keys in the golden file do not
        // matter.
        const QJsonObject golden = QJsonDocument::fromJson(TestFiles::read(QFINDTESTDATA("atlauncher/data/pack-component.json"))).object();
        QCOMPARE(packFile, golden);
        const QJsonArray libraryEntries = libraryFile["libraries"].toArray();
        QCOMPARE(libraryEntries.size(), 1);
        // The name is built from the library's "server" path,
        // org/ow2/asm/asm-all/5.2/asm-all-5.2.jar: the folders give the group org.ow2.asm, the
        // artifact asm-all and the version 5.2.
        QCOMPARE(libraryEntries.first()["name"].toString(), QString("org.ow2.asm:asm-all:5.2"));
        QCOMPARE(libraryEntries.first()["ZLR-absoluteUrl"].toString(),
                 env.server.base("/containers/atl/libraries/asm-all-5.2.jar"));
        QCOMPARE(libraryEntries.first()["ZLR-md5"].toString(), md5("asm"));
    }

    void handlesConfigs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outcome"); // empty: installs
        QTest::newRow("empty sha1") << "empty sha1" << "";
        QTest::newRow("wrong sha1") << "wrong sha1" << "Checksum mismatch";
        QTest::newRow("broken zip") << "broken zip" << "Failed to extract the configuration of My Pack!";
        QTest::newRow("empty zip") << "empty zip" << "";
        QTest::newRow("inflates too far") << "inflates too far" << "it inflates to more than";
    }

    void handlesConfigs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, outcome);
        Environment env;
        QVERIFY(env.isValid());
        // These bytes begin like a zip entry but hold no archive. The sha1 is computed from them
        // below and matches, so this row passes the checksum and fails at the extraction.
        QByteArray configs = kind == "broken zip" ? QByteArray("PK\3\4 not really") : zip(env.fixture.path("."), {{"config/a.cfg", "a"}});
        // A zip with no entries is just its end record: the 4-byte signature and 18 zero bytes, 22
        // in all. Such a configuration is accepted and adds nothing.
        if (kind == "empty zip")
            configs = QByteArray("PK\5\6", 4) + QByteArray(18, '\0');
        // 80 << 20 is 83,886,080 bytes. As zeros they pack into a small download, so it is the
        // unpacked size that stops the install.
        if (kind == "inflates too far")
            configs = zip(env.fixture.path("."), {{"config/a.cfg", "a"}, {"config/big.cfg", QByteArray(80 << 20, '\0')}});
        env.serve(packPath + "Configs.zip", configs);
        // Taken after the bytes are final, so that only the "wrong sha1" row has a sum that does
        // not match.
        QString sha1 = QString::fromLatin1(QCryptographicHash::hash(configs, QCryptographicHash::Sha1).toHex());
        if (kind == "empty sha1")
            sha1.clear();
        // It has the 40 digits of a real SHA-1, so the row fails on the comparison and not on the
        // form of the value.
        if (kind == "wrong sha1")
            sha1 = QString(40, '0');
        // The filesize is untrue in all rows, and those meant to succeed still do: the install
        // does not hold the download to it.
        const QJsonObject pack = manifest({}, {{"noConfigs", false}, {"configs", QJsonObject{{"filesize", 1}, {"sha1", sha1}}}});
        const QString reason = env.install(pack, std::make_shared<ScriptedInteraction::Script>());
        if (outcome.isEmpty())
            QVERIFY2(reason.isEmpty(), qPrintable(reason));
        else
            QVERIFY2(reason.contains(outcome), qPrintable(reason));
        // The archive was asked for in the failing rows too, so their failure comes from what was
        // downloaded and not from an earlier step.
        QCOMPARE(env.requests(packPath + "Configs.zip") > 0, true);
        if (kind == "empty sha1")
            QVERIFY(QFileInfo::exists(env.staging + "/minecraft/config/a.cfg"));
        // The oversized entry must not be left behind, not even in part.
        if (kind == "inflates too far")
            QVERIFY(!QFileInfo::exists(env.staging + "/minecraft/config/big.cfg"));
    }

    // An empty loaderAnswer means that the user closed the version choice. It matters only in the
    // rows whose loader has choose set; the others never ask.
    void endsOnBadInput_data()
    {
        QTest::addColumn<QJsonObject>("pack");
        QTest::addColumn<QString>("loaderAnswer");
        QTest::addColumn<bool>("cancelOptional");
        QTest::addColumn<QString>("outcome"); // "aborted", a piece of the failure, or "=" and a loader component

        const QJsonArray none;
        QTest::newRow("file climbing out") << manifest({mod("Evil", "mods", "../../../../evil.jar")}) << "" << false
                                           << "Could not understand pack manifest:\n'file' leads outside the instance";
        QTest::newRow("decompFile climbing out")
            << manifest({mod("Evil", "decomp", "e.zip", {{"decompType", "mods"}, {"decompFile", "../../evil"}})}) << ""
            << false << "'decompFile' leads outside the instance";
        QTest::newRow("unknown extractTo") << manifest({mod("X", "extract", "x.zip", {{"extractTo", "somewhere"}})}) << ""
                                           << false << "Unknown mod type: somewhere";
        QTest::newRow("unknown mod type") << manifest({mod("X", "weird", "x.jar")}) << "" << false << "Unknown mod type: weird";
        QTest::newRow("unknown download") << manifest({mod("X", "mods", "x.jar", {{"download", "ftp"}})}) << "" << false
                                          << "Unknown download type: ftp";
        QTest::newRow("direct over plain http")
            << manifest({mod("X", "mods", "x.jar", {{"download", "direct"}, {"url", "http://example.com/x.jar"}})}) << ""
            << false << "only https addresses are allowed";
        QTest::newRow("wrong md5") << manifest({mod("X", "mods", "x.jar", {{"md5", QString(32, 'a')}})}) << "" << false
                                   << "Checksum mismatch";
        QTest::newRow("browser library")
            << manifest(none, {{"libraries", QJsonArray{QJsonObject{{"url", "u"}, {"file", "f.jar"}, {"md5", "m"}, {"download", "browser"}}}}})
            << "" << false << "Unknown or unsupported download type: browser";
        // The metadata service knows only 1.12.2, so resolving the game itself fails.
        QTest::newRow("no game version") << manifest(none, {{"minecraft", "9.9"}}) << "" << false
                                         << "Failed to get local metadata index for 'net.minecraft' v9.9";
        QTest::newRow("optional mods cancelled") << manifest({mod("X", "mods", "x.jar", {{"optional", true}})}) << "" << true
                                                 << "aborted";
        QTest::newRow("no loader version") << manifest(none, {{"loader", forgeLoader({})}}) << "" << false
                                           << "No loader version set for modpack!";
        QTest::newRow("loader chosen by the user") << manifest(none, {{"loader", forgeLoader({}, true)}}) << "14.23.5.2859"
                                                   << false << "=net.minecraftforge@14.23.5.2859";
        QTest::newRow("loader choice cancelled") << manifest(none, {{"loader", forgeLoader({}, true)}}) << "" << false
                                                 << "aborted";
        QTest::newRow("recommended forge") << manifest(none, {{"loader", forgeLoader({{"recommended", true}})}}) << "" << false
                                           << "=net.minecraftforge@14.23.5.2860";
        // 2859 wins with 5500 over 5000 for 2860. Forge 36.2.0 has 6000 but is for another game
        // version and does not count.
        QTest::newRow("latest forge") << manifest(none, {{"loader", forgeLoader({{"latest", true}})}}) << "" << false
                                      << "=net.minecraftforge@14.23.5.2859";
        // The Fabric versions carry no game requirement, so none is filtered out and the one with
        // the larger number, 3000 against 2000, is taken.
        QTest::newRow("latest fabric whatever the game")
            << manifest(none, {{"loader", QJsonObject{{"type", "fabric"}, {"metadata", QJsonObject{{"latest", true}}}}}})
            << "" << false << "=net.fabricmc.fabric-loader@0.15.0";
    }

    void endsOnBadInput()
    {
        QFETCH(QJsonObject, pack);
        QFETCH(QString, loaderAnswer);
        QFETCH(bool, cancelOptional);
        QFETCH(QString, outcome);
        Environment env;
        QVERIFY(env.isValid());
        env.serveMods(pack["mods"].toArray());
        auto script = std::make_shared<ScriptedInteraction::Script>();
        script->loaderVersion = loaderAnswer;
        // An emptied optionalMods stands for cancelling the dialog. An empty list would instead be
        // an answer that chooses nothing.
        if (cancelOptional)
            script->optionalMods.reset();
        const QString reason = env.install(pack, script);
        // In these rows there are no libraries, so the game is the first component and the loader
        // the second. value(1) gives an empty string for a shorter list, so a missing loader fails
        // the comparison and does not crash the test.
        if (outcome.startsWith('=')) {
            QVERIFY2(reason.isEmpty(), qPrintable(reason));
            QCOMPARE(env.components().value(1), outcome.mid(1));
        } else if (outcome == "aborted") {
            QCOMPARE(reason, outcome);
        } else {
            QVERIFY2(reason.contains(outcome), qPrintable(reason));
        }
        // Nothing is written outside the staging folder but the download cache.
        QVERIFY(!QFileInfo::exists(env.fixture.path("evil.jar")) && !QFileInfo::exists(env.fixture.path("evil")));
        // This is where the first row's file would land: minecraft/mods/ in the staging folder
        // followed by ../../../../evil.jar passes minecraft, new and .tmp and ends in instances.
        QVERIFY(!QFileInfo::exists(env.fixture.path("instances/evil.jar")));
    }

    // The version's manifest is read, and its faults reported, on a worker.
    void manifestIsReadOnAWorker_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("not json") << QByteArray("<html>");
        QTest::newRow("file climbing out")
            << QJsonDocument(manifest({mod("Evil", "mods", "../../../../evil.jar")})).toJson();
    }

    // The log line is written where the fault is found, so the thread that logged it tells where
    // the manifest was read. Both rows must fail there: one reply is no JSON at all, the other is
    // good JSON with a forbidden path.
    void manifestIsReadOnAWorker()
    {
        QFETCH(QByteArray, reply);
        Environment env;
        QVERIFY(env.isValid());
        LogCapture log;
        const QString reason = env.installFrom(reply, std::make_shared<ScriptedInteraction::Script>());
        QVERIFY2(reason.startsWith("Could not understand pack manifest:\n"), qPrintable(reason));
        const QList<QThread *> threads =
            log.threadsLogging("Error while parsing JSON response from ATLauncher:");
        // One line means that the reply was read once; the next check needs its thread to be other
        // than the one running the test.
        QCOMPARE(threads.size(), 1);
        QVERIFY(threads.first() != QThread::currentThread());
    }

    // A manifest lists mods and libraries: tens of megabytes are no manifest.
    void refusesManifestPastItsCap()
    {
        Environment env;
        QVERIFY(env.isValid());
        QJsonObject pack = manifest({});
        // 16 * 1024 * 1024 is 16,777,216 letters of one byte each, and the rest of the manifest
        // comes on top. The document is still valid JSON, so its size is the only ground for
        // refusing it.
        pack["padding"] = QString(16 * 1024 * 1024, QLatin1Char('x'));
        // The job fetches a refused reply three times over, megabytes each time.
        env.waitMs = 60000;
        const QString reason = env.install(pack, std::make_shared<ScriptedInteraction::Script>());
        QVERIFY2(reason.contains("bytes allowed for it"), qPrintable(reason));
    }

    // The rows are the three ways the user can deal with a mod that must be fetched in a browser:
    // bring the file, go on without it, or cancel.
    void fetchesBlockedModsByHand_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("provide");
        QTest::newRow("fetched") << false << true;
        QTest::newRow("not found") << false << false;
        QTest::newRow("declined") << true << false;
    }

    void fetchesBlockedModsByHand()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, provide);
        Environment env;
        QVERIFY(env.isValid());
        const QJsonArray mods{mod("Hand Made", "mods", "hand.jar", {{"download", "browser"}, {"url", "https://example.com/hand"}}),
                              mod("Plain", "mods", "plain.jar")};
        env.serveMods(mods);
        auto script = std::make_shared<ScriptedInteraction::Script>();
        script->cancelBlocked = cancel;
        const QString local = env.fixture.path("Downloads/hand.jar");
        // The file exists in all three rows, but the script mentions it only when provide is set.
        // In the "not found" row it must therefore not turn up in the instance.
        QVERIFY(TestFiles::write(local, "by hand"));
        if (provide)
            script->providedFiles.insert("https://example.com/hand", local);

        const QString reason = env.install(manifest(mods), script);
        // Cancelling aborts the whole install. plain.jar was never asked for, so the question
        // about blocked mods comes before the downloads.
        if (cancel) {
            QCOMPARE(reason, QString("aborted"));
            QCOMPARE(env.requests("mods/plain.jar"), 0);
            return;
        }
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(script->blockedAsked, QStringList{"hand.jar"});
        // A file that was not found does not fail the install: the mod is simply missing, while
        // plain.jar is installed as usual.
        QCOMPARE(QFileInfo::exists(env.staging + "/minecraft/mods/hand.jar"), provide);
        QVERIFY(QFileInfo::exists(env.staging + "/minecraft/mods/plain.jar"));
        // The user's own file stays where it was.
        QVERIFY(QFileInfo::exists(local));
    }

    void abortBeforeProgressDoesNothing()
    {
        Environment env;
        QVERIFY(env.isValid());
        // This test drives the task itself, since Environment::install would leave no moment to
        // call abort(), so it serves the manifest on its own.
        env.serve(packPath + "Configs.json", QJsonDocument(manifest({})).toJson());
        PackInstallTask task(new ScriptedInteraction(std::make_shared<ScriptedInteraction::Script>()), "My Pack", "1.0");
        task.setStagingPath(env.staging);
        task.setGlobalSettings(&env.fixture.global());
        TaskEndRecorder ends(&task);
        task.start();
        // No events have been handled since start(), so no reply can have arrived yet. abort()
        // answers false at this point, and the refused call must leave the install running to a
        // normal success.
        QVERIFY(!task.abort());
        QTRY_VERIFY_WITH_TIMEOUT(ends.ended(), 15000);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));
    }

    void refusesVersionNameThatIsNoSegment()
    {
        Environment env;
        QVERIFY(env.isValid());
        // The version becomes a folder in the manifest's address. "../1.0" would step out of the
        // pack's versions, so the task must fail before it asks for anything. That is why no
        // manifest is served here.
        PackInstallTask task(new ScriptedInteraction(std::make_shared<ScriptedInteraction::Script>()), "Test Pack", "../1.0");
        task.setStagingPath(env.staging);
        TaskEndRecorder ends(&task);
        task.start();
        QTRY_VERIFY(ends.ended());
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("failed"));
        // Counts the requests for all paths, so a request to a wrongly built address would show as
        // well.
        QCOMPARE(env.server.requests().size(), 0);
    }
};

// Needs an event loop for the network and the timers but no display, so it runs on a
// QCoreApplication.
QTEST_GUILESS_MAIN(AtlInstallTest)
#include "AtlInstallTest.moc"
