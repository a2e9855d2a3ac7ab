/*
 * Runs FlameCreationTask against fake CurseForge servers and scripted user answers, then checks
 * the staged files, settings, warnings, questions and end events that result. Environment holds
 * what a test shares: the staging folder, the services the task uses, the fake servers and the
 * prompter. A test first serves files and writes manifest.json into the staging folder, then makes
 * the task, runs it to its end and compares what lies below that folder. The commit into an
 * existing instance is covered only by updateKeepsWhatTheUserChanged, which wraps the task in
 * InstanceStaging. Tests that abort or answer late start the task themselves, because they must
 * act while it is still running.
 */
#include "modplatform/flame/FlameCreationTask.h"

#include "core/settings/INISettingsObject.h"
#include "meta/Index.h"
#include "meta/Version.h"
#include "meta/VersionList.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceStaging.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/PackFileComponents.h"
#include "tests/minecraft/instances/ScriptedInstancePrompter.h"
#include "tests/minecraft/world/WorldFixtures.h"
#include "tests/modplatform/fakes/PlatformFakes.h"
#include "tests/modplatform/fakes/ScriptedModpackPrompter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

using Failure = FakePlatformServer::Failure;

namespace {

// Gives lower-case hex text, which goes unchanged into the "hashes" entry of a served file record.
QString sha1(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// A zip with these entries, as bytes.
QByteArray zipOf(const QString &path, const QList<ArchiveFixtures::Entry> &entries)
{
    // The archive is written to disk first and read back, so the folder of path must exist. If it
    // can't be made the result is empty bytes, which hold no marker file, so a caller's placement
    // checks fail instead of passing by chance.
    return ArchiveFixtures::makeArchive(path, entries) ? TestFiles::read(path) : QByteArray();
}

// The order of the members matters. They are built from top to bottom and destroyed in reverse, so
// the fakes go before the network manager and both go before the fixture whose services point at
// them. The destructor body runs before any member is gone, which is why pending deletions are
// handled there.
struct Environment {
    InstanceFixture fixture;
    QNetworkAccessManager network;
    PlatformFakes fakes;
    // Built from fixture, so it must stay declared after it. The helpers below read it when they
    // are called: a test that assigns another folder here redirects the manifest, inGame() and any
    // task made later.
    QString staging = fixture.path(QStringLiteral("instances/.tmp/new"));
    ScriptedModpackPrompter prompter;

    Environment()
    {
        fixture.global().registerSettingKey(QStringLiteral("FallbackMRBlockedMods"), true);
        // The services get plain pointers to members of this object, so nothing that uses them may
        // outlive the Environment. Tasks and instance lists are therefore declared after it in the
        // tests and are destroyed first.
        fixture.services().settings = &fixture.global();
        fixture.services().networkManager = &network;
        fakes.install(fixture.services());
        QDir().mkpath(staging);
        auto &cf = fakes.curseForge;
        // These two projects exist in every test. The second argument shows up in later
        // expectations: "jei" names the record jei.pw.toml, and "faithful" is part of the website
        // address of a blocked file.
        cf.addMod(FakeCurseForge::mod(100, QStringLiteral("jei"), QStringLiteral("JEI")));
        cf.addMod(FakeCurseForge::mod(300, QStringLiteral("faithful"), QStringLiteral("Faithful"), 12));
    }

    // Jobs released with deleteLater() go before the network manager and the fakes they used.
    // (a released task releases its jobs in turn, so several rounds).
    ~Environment()
    {
        // The creator belongs to the process and not to this object. Clearing it keeps the one set
        // by oldInstance() from reaching the next test; where none was set, this changes nothing.
        InstanceFactory::setGameCreator({});
        for (int round = 0; round < 4; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Worth checking first in a test: without the fixture or the listening servers, later
    // comparisons would fail for reasons that have nothing to do with the task.
    bool isValid() const { return fixture.isValid() && fakes.isListening(); }

    // The game instance "old", made from version 0.9 of the pack; its folder.
    QString oldInstance()
    {
        // The creator is set before the instance is written, and so before a test's InstanceList
        // loads it. The loaded "old" is then a real MinecraftInstance.
        InstanceFactory::setGameCreator([](SettingsObject *global, std::unique_ptr<SettingsObject> settings,
                                           const QString &root) -> std::unique_ptr<BaseInstance> {
            return std::make_unique<MinecraftInstance>(global, std::move(settings), root);
        });
        // The name equals the base name that run() gives the task, which is how an update can find
        // this instance without an ID. The version name 0.9 differs from the manifest's 1.0, so a
        // test can tell whether the update reached the settings. An empty result means the files
        // could not be written.
        const bool written = fixture.writeInstance("instances", "old",
                                                   "name=Test Pack\nManagedPack=true\nManagedPackType=flame\n"
                                                   "ManagedPackName=Test Pack\nManagedPackVersionName=0.9\n");
        return written ? fixture.path("instances/old") : QString();
    }

    // A file of project 100 served with these bytes (CurseForge's record carries their SHA-1).
    void serveFile(qint64 fileId, const QString &name, const QByteArray &bytes, qint64 projectId = 100)
    {
        // The download path comes from the file ID, so file 501 is served at /files/501. Tests
        // that hang or watch a single download use that path.
        QJsonObject file = FakeCurseForge::file(
            fileId, projectId, name, fakes.curseForge.addDownload(QStringLiteral("/files/%1").arg(fileId), bytes), 1);
        // insert() replaces a value already under this key, so the record carries the hash of
        // exactly the bytes served. A test that wants the two to disagree has to build its record
        // by hand, as refusesWrongChecksum does.
        file.insert(QStringLiteral("hashes"), QJsonArray{QJsonObject{{"value", sha1(bytes)}, {"algo", 1}}});
        fakes.curseForge.addFile(file);
    }

    // Writes into whatever folder staging names now, so a test that changes staging must do so
    // before this call.
    void writeManifest(const QJsonObject &minecraft, const QJsonArray &files, const QJsonObject &extra = {})
    {
        QJsonObject manifest{{"manifestType", "minecraftModpack"}, {"manifestVersion", 1}, {"name", "Test Pack"},
                             {"version", "1.0"}, {"minecraft", minecraft}, {"files", files}};
        // Entries of extra are put in last and win over the defaults: {"name", "FTB Skies"}
        // replaces "Test Pack", while {"overrides", "extra"} adds a key the default manifest does
        // not have.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            manifest.insert(it.key(), it.value());
        QVERIFY(TestFiles::write(staging + "/manifest.json", QJsonDocument(manifest).toJson()));
        // The folder is made even when a test puts nothing in it, so a manifest without an
        // "overrides" key still finds the usual folder and gives no warning about a missing one.
        QDir().mkpath(staging + "/overrides");
    }

    // An empty loader or a ram of 0 leaves the key out altogether, so the task sees a manifest
    // without that field and not one with an empty value.
    static QJsonObject game(const QString &version = QStringLiteral("1.20.1"), const QString &loader = QString(),
                            int ram = 0)
    {
        QJsonObject minecraft{{"version", version}};
        if (!loader.isEmpty())
            minecraft.insert("modLoaders", QJsonArray{QJsonObject{{"id", loader}, {"primary", true}}});
        if (ram)
            minecraft.insert("recommendedRam", ram);
        return minecraft;
    }

    // A file with required set to false is one the user is asked about before the install goes on.
    static QJsonObject fileEntry(int project, int file, bool required = true)
    {
        return {{"projectID", project}, {"fileID", file}, {"required", required}};
    }

    // File 701 of project 300, "faithful.zip", only on CurseForge's website; the copy the user
    // fetched by hand, in the Downloads folder.
    QString blockFile()
    {
        // The null download address is what makes the file blocked. No bytes are served for it, so
        // the only way it can reach the instance is from the copy written to the Downloads folder
        // below.
        fakes.curseForge.addFile(FakeCurseForge::file(701, 300, QStringLiteral("faithful.zip"), QString(), 4));
        const QString downloaded = fixture.path(QStringLiteral("Downloads/faithful.zip"));
        return TestFiles::write(downloaded, "fetched by hand") ? downloaded : QString();
    }

    // The path of a file in the game folder of the staged instance, which is where results are
    // looked for before any commit.
    QString inGame(const QString &relative) const { return staging + "/minecraft/" + relative; }

    // Runs a new task over the staging folder; the events it ended with.
    QStringList run(FlameCreationTask &task)
    {
        // The base name matches the name of the instance made by oldInstance(), so a task that was
        // given an instance list can find it as a similar pack. The icon key "default" leaves the
        // choice of icon to the task.
        task.setBaseName(QStringLiteral("Test Pack"));
        task.setIconKey(QStringLiteral("default"));
        // The recorder is attached before start(), so an end that comes while start() is still
        // running is recorded too.
        TaskEndRecorder ends(&task);
        task.start();
        // The wait keeps the event loop turning, which the fake servers and the task need. A task
        // that never ends gives "timeout" after ten seconds; no expected list equals that, so the
        // comparison in the test fails and shows the reason.
        if (!QTest::qWaitFor([&ends] { return ends.ended(); }, 10000))
            return {QStringLiteral("timeout")};
        return ends.events;
    }

    // The defaults stand for a fresh install from a source that is not trusted. Without an
    // instance list the task has no existing instance to update. The IDs 1234 and 5678 are those
    // later expected as the managed pack's ID and version ID.
    std::unique_ptr<FlameCreationTask> makeTask(bool trusted = false, InstanceList *instances = nullptr,
                                                const QString &overrideId = QString())
    {
        return std::make_unique<FlameCreationTask>(staging, trusted, &fixture.global(), instances,
                                                   QStringLiteral("1234"), QStringLiteral("5678"), overrideId);
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data gives the rows for
// the test named before that ending. Each test builds its own Environment, once per row, so no
// files, settings or scripted answers carry over.
class FlameCreationTaskTest : public QObject {
    Q_OBJECT

private slots:
    void buildsComponents_data()
    {
        QTest::addColumn<QString>("gameVersion");
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<int>("warnings");
        // Components are written as uid@version, in the order of the pack file, with the game
        // first. In these rows only the game's entry ends in "!".
        QTest::newRow("vanilla") << "1.20.1" << "" << QStringList{"net.minecraft@1.20.1!"} << 0;
        QTest::newRow("forge") << "1.20.1" << "forge-47.2.0"
                               << QStringList{"net.minecraft@1.20.1!", "net.minecraftforge@47.2.0"} << 0;
        // This loader ID holds the game version as well: from "neoforge-1.20.1-47.1.0" only 47.1.0
        // may remain as the loader's version.
        QTest::newRow("neoforge for 1.20.1") << "1.20.1" << "neoforge-1.20.1-47.1.0"
                                             << QStringList{"net.minecraft@1.20.1!", "net.neoforged@47.1.0"} << 0;
        // The dots at the end are cut off, so "1.20.1.." still gives component 1.20.1, and the
        // correction is told to the user as one warning.
        QTest::newRow("trailing dots") << "1.20.1.." << "fabric-0.15.3"
                                       << QStringList{"net.minecraft@1.20.1!", "net.fabricmc.fabric-loader@0.15.3"}
                                       << 1;
        // A loader the task does not know is no failure. The pack is installed with the game
        // alone, and the one warning tells the user that something was left out.
        QTest::newRow("unknown loader") << "1.12.2" << "liteloader-1.12" << QStringList{"net.minecraft@1.12.2!"} << 1;
    }

    void buildsComponents()
    {
        QFETCH(QString, gameVersion);
        QFETCH(QString, loader);
        QFETCH(QStringList, components);
        QFETCH(int, warnings);
        Environment env;
        QVERIFY(env.isValid());
        env.writeManifest(Environment::game(gameVersion, loader), {});
        auto task = env.makeTask();
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith("succeeded"));
        // The order counts here as well as the content, since whole lists are compared.
        QCOMPARE(PackFileComponents::describe(env.staging + "/zlr-pack.json"), components);
        // The exact number is compared, so a new warning on the ordinary path would fail the
        // vanilla and forge rows.
        QCOMPARE(task->warningList().size(), warnings);
        // The manifest stays in the instance for the next update.
        QVERIFY(QFileInfo::exists(env.staging + "/flame/manifest.json"));
        // Together with the check before it this shows a move: a copy left in the root of the
        // instance would fail here.
        QVERIFY(!QFileInfo::exists(env.staging + "/manifest.json"));
        MinecraftInstance *instance = task->createdInstance();
        // These values come from two places: the type and ID from how the task was made, the
        // version name from the manifest's "version".
        QCOMPARE(instance->managedPackType(), QStringLiteral("flame"));
        QCOMPARE(instance->managedPackId(), QStringLiteral("1234"));
        QCOMPARE(instance->managedPackVersionName(), QStringLiteral("1.0"));
    }

    // Loader lists as the metadata service gives them, newest first: "a" is recommended for any
    // game version, "b" is recommended and needs 1.20.1, "c" needs 1.20.1 but is not recommended.
    void findsRecommendedLoader_data()
    {
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QString>("gameVersion");
        QTest::addColumn<QString>("chosen"); // uid@version; else the failure text
        // Walking c, a, b: c is not recommended and is passed over, and a is the first recommended
        // one, so it is taken although it names no game version.
        QTest::newRow("fabric takes the first recommended")
            << "fabric-recommended" << "1.20.1" << "net.fabricmc.fabric-loader@a";
        // The same list gives another result for Forge: c is not recommended, a does not name the
        // game version, and b is both recommended and made for 1.20.1.
        QTest::newRow("forge takes the one for the game version")
            << "forge-recommended" << "1.20.1" << "net.minecraftforge@b";
        // With 1.19.2 neither recommended version fits: b needs 1.20.1, and a, which names no game
        // version, is not taken as a substitute. The install fails instead of picking one that may
        // not run.
        QTest::newRow("forge for another game version") << "forge-recommended" << "1.19.2"
                                                        << "Failed to find version for forge loader";
        // The ID ends right after the dash, so there is a loader name but no version. This is
        // refused outright and not treated like "recommended".
        QTest::newRow("empty version") << "quilt-" << "1.20.1" << "No loader version set for modpack!";
    }

    void findsRecommendedLoader()
    {
        QFETCH(QString, loader);
        QFETCH(QString, gameVersion);
        QFETCH(QString, chosen);
        Environment env;
        QList<Meta::VersionList::Ptr> lists;
        for (const QString uid : {"net.fabricmc.fabric-loader", "net.minecraftforge"}) {
            // Both lists get the same three versions, so a difference between the Fabric and Forge
            // rows can only come from how the task chooses.
            auto list = std::make_shared<Meta::VersionList>(uid);
            QList<Meta::Version::Ptr> versions;
            for (const auto &[id, recommended, game] :
                 {std::tuple{"c", false, "1.20.1"}, {"a", true, ""}, {"b", true, "1.20.1"}}) {
                auto version = std::make_shared<Meta::Version>(uid, QString::fromLatin1(id));
                version->setRecommended(recommended);
                // game is a C string here, so this tests its first character: the empty string of
                // "a" leaves that version without any requirement.
                if (*game)
                    version->setRequires({Meta::Require{QStringLiteral("net.minecraft"), QString::fromLatin1(game), {}}},
                                         {});
                versions << version;
            }
            list->replaceVersions(versions);
            // The state is set by hand because the versions were put in directly and no load ever
            // ran for this list.
            list->setState(Meta::BaseEntity::State::FromNetwork);
            lists << list;
        }
        Meta::Index index(lists);
        // The task reads the index through the services, so it has to be set before the task runs.
        env.fixture.services().index = &index;
        env.writeManifest(Environment::game(gameVersion, loader), {});
        auto task = env.makeTask();
        const QStringList ends = env.run(*task);
        // A chosen version holds "@" and the failure texts do not, so one column can serve both
        // outcomes.
        if (chosen.contains('@')) {
            QCOMPARE(ends, TaskEndRecorder::endedWith("succeeded"));
            // Entry 0 is the game and entry 1 the loader. value() gives an empty string if there
            // is no loader, so a missing one is a plain mismatch and not an access past the end.
            QCOMPARE(PackFileComponents::describe(env.staging + "/zlr-pack.json").value(1), chosen);
        } else {
            QCOMPARE(ends, TaskEndRecorder::endedWith("failed"));
            QCOMPARE(task->failReason(), chosen);
        }
        // index is a local declared after env and is destroyed before it, so the pointer is taken
        // back before env's own teardown runs.
        env.fixture.services().index = nullptr;
    }

    void choosesIconAndMemory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ram");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("memory"); // 0: not overridden
        QTest::newRow("plain") << "Test Pack" << 4096 << "flame" << 4096;
        QTest::newRow("ftb") << "FTB Skies" << 0 << "ftb_logo" << 0;
        QTest::newRow("feed the beast") << "Feed The Beast Lite" << 0 << "ftb_logo" << 0;
        // The name matches two rules, and this row fixes their order: the check for Thornvale
        // comes first and gives "steve", although "FTB" is in the name too.
        QTest::newRow("thornvale before ftb") << "Thornvale20 FTB" << 0 << "steve" << 0;
        // The limit is nine tenths of the machine's memory: 16384 * 0.9 = 14745.6, cut to 14745.
        // The pack asks for 16000, so it gets the limit instead and the user is warned.
        QTest::newRow("over 90 percent") << "Test Pack" << 16000 << "flame" << 14745;
    }

    void choosesIconAndMemory()
    {
        QFETCH(QString, name);
        QFETCH(int, ram);
        QFETCH(QString, icon);
        QFETCH(int, memory);
        Environment env;
        env.writeManifest(Environment::game(QStringLiteral("1.20.1"), QString(), ram), {}, {{"name", name}});
        auto task = env.makeTask();
        // A fixed amount of memory makes the limit the same on every machine that runs the test.
        task->setPhysicalMemoryMiB(16384);
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith("succeeded"));
        const QString cfg = env.staging + "/instance.cfg";
        QCOMPARE(InstanceFixture::fileValue(cfg, "iconKey").toString(), icon);
        // A pack that recommends nothing must leave the override off, so the instance goes on
        // following the global memory setting.
        QCOMPARE(InstanceFixture::fileValue(cfg, "OverrideMemory").toBool(), memory != 0);
        if (memory)
            QCOMPARE(InstanceFixture::fileValue(cfg, "MaxMemAlloc").toInt(), memory);
        // The same limit as in the rows, before rounding: 4096 and 0 stay below 14745.6 and give
        // no warning, 16000 gives one.
        QCOMPARE(task->warningList().size(), ram > 16384 * 0.9 ? 1 : 0);
    }

    void downloadsFiles()
    {
        Environment env;
        env.serveFile(501, QStringLiteral("jei:1.jar"), "jei bytes");
        env.serveFile(502, QStringLiteral("extra.jar"), "extra bytes");
        env.serveFile(503, QStringLiteral("kept.jar"), "kept bytes");
        // Of the two optional files only kept.jar is chosen. An optional file is named by its path
        // below the game folder, not by its ID.
        env.prompter.optionalChoice = QStringList{QStringLiteral("mods/kept.jar")};
        env.writeManifest(Environment::game(), {Environment::fileEntry(100, 501), Environment::fileEntry(100, 502, false),
                                                Environment::fileEntry(100, 503, false)});
        auto task = env.makeTask();
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith("succeeded"));
        // The required file 501 is missing from this list: the user is asked only about files that
        // may be left out.
        QCOMPARE(env.prompter.offered, QStringList({"mods/extra.jar", "mods/kept.jar"}));
        // ":" is no file-name character everywhere; the name keeps the rest.
        QCOMPARE(TestFiles::read(env.inGame("mods/jei-1.jar")), QByteArray("jei bytes"));
        // An optional file that was not chosen is still downloaded. The added ".disabled" keeps it
        // from being loaded and lets the user turn it on later.
        QCOMPARE(TestFiles::read(env.inGame("mods/extra.jar.disabled")), QByteArray("extra bytes"));
        QCOMPARE(TestFiles::read(env.inGame("mods/kept.jar")), QByteArray("kept bytes"));
        // One record per project, naming its last file.
        QCOMPARE(QDir(env.inGame("mods/.index")).entryList(QDir::Files), QStringList{"jei.pw.toml"});
    }

    // Files of projects that are no mods are placed by what they hold, whatever the platform says.
    void placesResourcesByContent()
    {
        Environment env;
        auto &cf = env.fakes.curseForge;
        cf.addMod(FakeCurseForge::mod(200, QStringLiteral("castle"), QStringLiteral("Castle"), 17));
        // Sneaky is registered with the same number as Faithful, yet the two must end up in
        // different folders. Only the content of their archives can tell them apart.
        cf.addMod(FakeCurseForge::mod(400, QStringLiteral("sneaky"), QStringLiteral("Sneaky"), 12));
        const QString made = env.fixture.path(QStringLiteral("made"));
        QDir().mkpath(made);
        using ArchiveFixtures::fileEntry;
        // fileEntry without a prefix is the archive helper named in the using line above; the
        // manifest's helper of the same name needs Environment:: in front. The pack.mcmeta inside
        // is what marks this archive as a resource pack.
        env.serveFile(701, QStringLiteral("faithful.zip"),
                      zipOf(made + "/pack.zip", {fileEntry("pack.mcmeta", R"({"pack":{"pack_format":15,"description":"x"}})")}),
                      300);
        // The fabric.mod.json inside makes this a mod.
        env.serveFile(801, QStringLiteral("sneaky.zip"),
                      zipOf(made + "/mod.zip", {fileEntry("fabric.mod.json", R"({"schemaVersion":1,"id":"sneaky","version":"1.0"})")}),
                      400);
        // level.dat lies one folder down, as in a world zipped with its folder, and that folder's
        // name is the one expected below saves.
        env.serveFile(601, QStringLiteral("castle.zip"),
                      zipOf(made + "/world.zip",
                            {fileEntry("Castle/level.dat", WorldFixtures::levelDat({.name = QStringLiteral("Castle")}))}),
                      200);
        env.writeManifest(Environment::game(), {Environment::fileEntry(300, 701), Environment::fileEntry(400, 801),
                                                Environment::fileEntry(200, 601)});
        auto task = env.makeTask();
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith("succeeded"));
        QVERIFY(QFileInfo::exists(env.inGame("resourcepacks/faithful.zip")));
        QVERIFY(!QFileInfo::exists(env.inGame("mods/faithful.zip")));
        QVERIFY(QFileInfo::exists(env.inGame("mods/sneaky.zip")));
        // The world's archive stays beside the folder unpacked from it, so saves holds both
        // castle.zip and Castle.
        QVERIFY(QFileInfo::exists(env.inGame("saves/castle.zip")));
        QVERIFY(QFileInfo(env.inGame("saves/Castle")).isDir());
        // Only what is a mod by its content gets a mod's record.
        QCOMPARE(QDir(env.inGame("mods/.index")).entryList(QDir::Files), QStringList{"sneaky.pw.toml"});
    }

    // An instance from version 0.9 of the pack: file 501 stays, file 499 is gone in 1.0, file 502 is new.
    // The old files' records are read on a worker: one CurseForge gives no record of (file 500)
    // is logged there, and the records before it still name the old files to remove.
    void updatesInstance_data()
    {
        QTest::addColumn<QString>("overrideId");
        QTest::addColumn<bool>("skipPrompt");
        QTest::addColumn<bool>("oldIndex");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("updates");
        QTest::addColumn<bool>("unreadableOldRecord");
        // No ID is given, so the instance is found because its name is the task's base name, and
        // the scripted answer to that question is to update it.
        QTest::newRow("found by name") << "" << false << true << false << "succeeded" << true << false;
        QTest::newRow("named instance") << "old" << false << true << false << "succeeded" << true << false;
        // With the question switched off nobody chooses an update, so the pack is installed as a
        // new instance even though a similar one exists.
        QTest::newRow("prompt switched off") << "" << true << true << false << "succeeded" << false << false;
        // Without the old manifest the task can't tell what the older version placed. It asks
        // whether to go on, and this row and the next give the two answers.
        QTest::newRow("no old index, continue") << "" << false << false << true << "succeeded" << true << false;
        QTest::newRow("no old index, cancel") << "" << false << false << false << "aborted" << false << false;
        // An ID that matches no instance is an error. The task must not fall back to a new install
        // or to the instance with the same name.
        QTest::newRow("named instance missing") << "gone" << false << true << false << "failed" << false << false;
        QTest::newRow("an old file without a record") << "" << false << true << false << "succeeded" << true << true;
    }

    void updatesInstance()
    {
        QFETCH(QString, overrideId);
        QFETCH(bool, skipPrompt);
        QFETCH(bool, oldIndex);
        QFETCH(bool, confirm);
        QFETCH(QString, end);
        QFETCH(bool, updates);
        QFETCH(bool, unreadableOldRecord);
        Environment env;
        // The setting is registered with the row's value as its default, so nothing has to be
        // written to the settings file.
        env.fixture.global().registerSettingKey(QStringLiteral("SkipModpackUpdatePrompt"), skipPrompt);
        env.prompter.continueWithoutIndex = confirm;
        const QString old = env.oldInstance();
        QVERIFY(!old.isEmpty());
        // These bytes equal what is served as file 499 below, so the hash in the record matches
        // and the file counts as untouched.
        QVERIFY(TestFiles::write(old + "/minecraft/mods/old-jei.jar", "old"));
        QVERIFY(TestFiles::write(old + "/minecraft/mods/jei.jar", "kept"));
        // The old overrides: one file the new version no longer has, one it brings again.
        if (oldIndex)
            QVERIFY(TestFiles::write(old + "/flame/overrides.txt", "config/old.cfg\nconfig/a.cfg\n"));
        // The new version brings a.cfg again, so it must not be listed for removal although the
        // old overrides name it. old.cfg is not on disk, so it must not be listed either.
        QVERIFY(TestFiles::write(env.staging + "/overrides/config/a.cfg", "new a"));
        if (oldIndex)
            QVERIFY(TestFiles::write(old + "/flame/manifest.json",
                                     QJsonDocument(QJsonObject{{"manifestType", "minecraftModpack"},
                                                               {"manifestVersion", 1},
                                                               {"minecraft", QJsonObject{{"version", "1.20.1"}}},
                                                               {"files", QJsonArray{Environment::fileEntry(100, 499),
                                                                                    Environment::fileEntry(100, 500),
                                                                                    Environment::fileEntry(100, 501)}}})
                                         .toJson()));
        InstanceList instances(&env.fixture.global(), {QStringLiteral("instances")});
        // The list has to be read after "old" was written, or the task would find no instance to
        // update.
        instances.reloadInstances();
        // Answers the question about a similar installed pack. It is separate from env.prompter,
        // which answers the questions about the pack's contents.
        ScriptedInstancePrompter prompter;
        prompter.similarPack = InstancePrompter::SimilarPackAction::UpdateExisting;

        env.serveFile(499, QStringLiteral("old-jei.jar"), "old");
        // The record has IDs but no file name, address or hashes. That is enough for the server to
        // answer with it and too little for the task to read it.
        if (unreadableOldRecord)
            env.fakes.curseForge.addFile(QJsonObject{{"id", 500}, {"modId", 100}});
        env.serveFile(501, QStringLiteral("jei.jar"), "kept");
        env.serveFile(502, QStringLiteral("new.jar"), "new");
        env.writeManifest(Environment::game(QStringLiteral("1.20.1"), QString(), 4096),
                          {Environment::fileEntry(100, 501), Environment::fileEntry(100, 502)});
        auto task = env.makeTask(true, &instances, overrideId);
        // Capturing starts before the run, so the lines logged by the worker are caught together
        // with their threads.
        LogCapture log;
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith(end));
        const QList<QThread *> readers = log.threadsLogging(QStringLiteral("Unreadable CurseForge file record"));
        QCOMPARE(readers.size(), unreadableOldRecord ? 1 : 0);
        // The warning must come from another thread: reading the old records on this one would
        // block the interface in the running program.
        QVERIFY(!readers.contains(QThread::currentThread()));
        QCOMPARE(task->overrideExisting(), updates);
        // The question about the missing index comes once when the old manifest is absent, and not
        // at all when it is there.
        QCOMPARE(env.prompter.asked.count("no index"), oldIndex ? 0 : 1);
        // Nothing of the old instance changes before the commit.
        QCOMPARE(TestFiles::read(old + "/minecraft/mods/old-jei.jar"), QByteArray("old"));
        if (end != "succeeded")
            return;
        QCOMPARE(TestFiles::read(env.inGame("mods/new.jar")), QByteArray("new"));
        // A file that is in both versions is not downloaded again: in an update with the old
        // manifest, jei.jar stays in the old instance and is absent from staging. In a new
        // install, or without the old manifest, it has to be staged.
        const bool unchangedKept = updates && oldIndex;
        QCOMPARE(QFileInfo::exists(env.inGame("mods/jei.jar")), !unchangedKept);
        // A new install must name nothing for removal, since the files of "old" belong to an
        // instance it does not touch.
        if (!updates) {
            QVERIFY(task->filesToRemove().isEmpty());
            return;
        }
        QCOMPARE(task->overrideId(), QStringLiteral("old"));
        // Only what is there and still as the older version placed it goes.
        if (oldIndex)
            QCOMPARE(task->filesToRemove(), QStringList({old + "/minecraft/mods/old-jei.jar"}));
        // An update keeps the memory the user gave the instance.
        QVERIFY(!InstanceFixture::fileValue(env.staging + "/instance.cfg", "OverrideMemory").toBool());
    }

    // The commit of an update keeps what the user changed while and before it ran: files the
    // older version placed that are no longer as placed, and settings written during the
    // download.
    void updateKeepsWhatTheUserChanged()
    {
        Environment env;
        QVERIFY(env.isValid());
        const QString old = env.oldInstance();
        QVERIFY(!old.isEmpty());
        QVERIFY(TestFiles::write(
            old + "/flame/manifest.json",
            QJsonDocument(QJsonObject{{"manifestType", "minecraftModpack"},
                                      {"manifestVersion", 1},
                                      {"minecraft", QJsonObject{{"version", "1.20.1"}}},
                                      {"files", QJsonArray{Environment::fileEntry(100, 499),
                                                           Environment::fileEntry(100, 500)}}})
                .toJson()));
        // This list only names what the older version placed. The hashes in the next file tell
        // whether a file is still as placed, and options.txt is left without one on purpose.
        QVERIFY(TestFiles::write(old + "/flame/overrides.txt",
                                 "options.txt\nconfig/pack.cfg\nconfig/tuned.cfg\n"));
        // Builds one line of the hash list: the SHA-256 in hex, two spaces, the path below the
        // game folder and a line break.
        const auto placed = [](const QByteArray &path, const QByteArray &bytes) {
            return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "  " + path + "\n";
        };
        // Both entries carry the hash of "pack". On disk pack.cfg still holds those bytes and may
        // go, while tuned.cfg holds others and must stay.
        QVERIFY(TestFiles::write(old + "/flame/overrides.sha256",
                                 placed("config/pack.cfg", "pack") + placed("config/tuned.cfg", "pack")));
        // With no hash on record nothing proves that this file is as it was placed, so it counts
        // as the user's and is kept.
        QVERIFY(TestFiles::write(old + "/minecraft/options.txt", "mine"));
        QVERIFY(TestFiles::write(old + "/minecraft/config/pack.cfg", "pack"));
        QVERIFY(TestFiles::write(old + "/minecraft/config/tuned.cfg", "tuned by the user"));
        // Differs from the "old" served as file 499, so the hash in CurseForge's record no longer
        // fits and the file is kept. gone.jar below still equals its served bytes and is removed.
        QVERIFY(TestFiles::write(old + "/minecraft/mods/old-jei.jar", "patched by the user"));
        QVERIFY(TestFiles::write(old + "/minecraft/mods/gone.jar", "gone"));
        env.serveFile(499, QStringLiteral("old-jei.jar"), "old");
        env.serveFile(500, QStringLiteral("gone.jar"), "gone");
        env.serveFile(502, QStringLiteral("new.jar"), "new");

        InstanceList instances(&env.fixture.global(), {QStringLiteral("instances")});
        instances.reloadInstances();
        ScriptedInstancePrompter prompter;
        prompter.similarPack = InstancePrompter::SimilarPackAction::UpdateExisting;
        // The task is shared here because InstanceStaging takes it over, and the path is empty
        // because the staging folder is made by InstanceStaging.
        auto task = makeShared<FlameCreationTask>(QString(), true, &env.fixture.global(), &instances,
                                                  QStringLiteral("1234"), QStringLiteral("5678"), QString());
        task->setBaseName(QStringLiteral("Test Pack"));
        task->setIconKey(QStringLiteral("default"));
        InstanceStaging staging(&instances, task, &env.fixture.global());
        QVERIFY(!staging.stagingPath().isEmpty());
        // From here on the helpers write into the real staging folder, so this must come before
        // writeManifest().
        env.staging = staging.stagingPath();
        env.writeManifest(Environment::game(), {Environment::fileEntry(100, 502)});
        // Holds the download of new.jar open. Only the download server hangs, so the records can
        // still be read and the task gets as far as this one request.
        env.fakes.curseForge.files.fail(Failure::Hang);

        LogCapture log;
        TaskEndRecorder ends(&staging);
        staging.start();
        // Waits until the download is really under way. Settings written earlier would be in place
        // before the update began and would not test the overlap.
        QTRY_COMPARE(env.fakes.curseForge.files.requests().size(), 1);
        BaseInstance *live = instances.findInstance(QStringLiteral("old"));
        QVERIFY(live);
        // Written through the live instance's settings, as the running program would do, while the
        // update still waits for its file.
        live->settingsObject()->setValue(QStringLiteral("notes"),
                                         QStringLiteral("written while it downloaded"));
        live->settingsObject()->setValue(QStringLiteral("totalTimePlayed"), 4242);
        // Normal answers are switched on before the held request is let go, so anything requested
        // afterwards is served and does not hang.
        env.fakes.curseForge.files.fail(Failure::None);
        env.fakes.curseForge.files.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(ends.ended(), 10000);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));

        // Five files were on disk and two of them, pack.cfg and gone.jar, are removed; new.jar is
        // added, which leaves these four. The records below mods/.index are filtered out because
        // they are the launcher's own.
        QCOMPARE(TestFiles::filesBelow(old + "/minecraft").filter(QRegularExpression("^(?!mods/\\.index/)")),
                 (QStringList{"config/tuned.cfg", "mods/new.jar", "mods/old-jei.jar", "options.txt"}));
        QCOMPARE(TestFiles::read(old + "/minecraft/mods/old-jei.jar"), QByteArray("patched by the user"));
        // Each file that is kept although the older version placed it is logged once, so the user
        // can find out why it is still there.
        for (const char *kept : {"options.txt", "config/tuned.cfg", "mods/old-jei.jar"})
            QCOMPARE(log.linesWith(old + "/minecraft/" + kept).filter("Keeping").size(), 1);
        const QString cfg = old + "/instance.cfg";
        QCOMPARE(InstanceFixture::fileValue(cfg, "notes").toString(),
                 QStringLiteral("written while it downloaded"));
        QCOMPARE(InstanceFixture::fileValue(cfg, "totalTimePlayed").toInt(), 4242);
        // The commit has to merge and not only preserve: the pack's version moves from 0.9 to 1.0
        // in the same file that keeps the notes and the play time.
        QCOMPARE(InstanceFixture::fileValue(cfg, "ManagedPackVersionName").toString(), QStringLiteral("1.0"));
        QCOMPARE(InstanceFixture::fileValue(cfg, "ManagedPackVersionID").toString(), QStringLiteral("5678"));
    }

    void refusesWrongChecksum()
    {
        Environment env;
        // serveFile() would compute a hash that fits, so the record is built here: the bytes are
        // "tampered" and the hash is that of "original".
        QJsonObject file = FakeCurseForge::file(
            501, 100, QStringLiteral("jei.jar"), env.fakes.curseForge.addDownload(QStringLiteral("/files/501"), "tampered"), 1);
        file.insert(QStringLiteral("hashes"), QJsonArray{QJsonObject{{"value", sha1("original")}, {"algo", 1}}});
        env.fakes.curseForge.addFile(file);
        env.writeManifest(Environment::game(), {Environment::fileEntry(100, 501)});
        auto task = env.makeTask();
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith("failed"));
    }

    void cancelledOptionalDialogAborts()
    {
        Environment env;
        env.serveFile(502, QStringLiteral("extra.jar"), "extra bytes");
        // No value means the dialog was cancelled. An empty list would be an answer, namely to
        // keep none of the optional files, and the install would go on.
        env.prompter.optionalChoice.reset();
        env.writeManifest(Environment::game(), {Environment::fileEntry(100, 502, false)});
        auto task = env.makeTask();
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith("aborted"));
        QVERIFY(!QFileInfo::exists(env.inGame("mods/extra.jar.disabled")));
    }

    void placesOverrides_data()
    {
        QTest::addColumn<QString>("overrides");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message"); // part of the failure or warning
        // The scripted answer is a refusal, so this row succeeds only if a trusted pack is
        // installed without asking.
        QTest::newRow("trusted pack") << "overrides" << true << false << "succeeded" << "";
        QTest::newRow("user trusts") << "overrides" << false << true << "succeeded" << "";
        QTest::newRow("user refuses") << "overrides" << false << false << "aborted" << "";
        QTest::newRow("named folder") << "extra" << true << false << "succeeded" << "";
        // A folder outside the staging folder is refused even for a trusted pack, whether it is
        // reached by ".." or by an absolute path as in the next row. Trust covers what a pack
        // brings, not where it is taken from.
        QTest::newRow("climbs out") << "../outside" << true << false << "failed" << "arbitrary location (../outside)";
        QTest::newRow("absolute") << "/tmp" << true << false << "failed" << "arbitrary location (/tmp)";
        // A folder that is named but not there costs the user only a warning.
        QTest::newRow("missing") << "absent" << true << false << "succeeded" << "(absent) is missing";
    }

    void placesOverrides()
    {
        QFETCH(QString, overrides);
        QFETCH(bool, trusted);
        QFETCH(bool, answer);
        QFETCH(QString, end);
        QFETCH(QString, message);
        Environment env;
        env.prompter.acceptUntrusted = answer;
        // For "absent" the files go into the usual folder while the manifest names another, so the
        // warning is about the name in the manifest and not about an empty pack.
        const QString folder = overrides == "absent" ? QStringLiteral("overrides") : overrides;
        // The two paths that lead out get no files, so the test itself writes nothing outside its
        // own folder.
        if (!folder.startsWith('.') && !folder.startsWith('/')) {
            QVERIFY(TestFiles::write(env.staging + "/" + folder + "/mods/own.jar", "own"));
            QVERIFY(TestFiles::write(env.staging + "/" + folder + "/config/a.cfg", "a"));
        }
        env.writeManifest(Environment::game(), {}, {{"overrides", overrides}});
        auto task = env.makeTask(trusted);
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith(end));
        // Only the mod is listed in the question about trust; config/a.cfg is part of the same
        // overrides but is not named there.
        QCOMPARE(env.prompter.untrusted, trusted || overrides == "absent" ? QStringList() : QStringList{"mods/own.jar"});
        if (end == "failed")
            QVERIFY2(task->failReason().contains(message), qPrintable(task->failReason()));
        else if (!message.isEmpty())
            QVERIFY(task->warningList().join('\n').contains(message));
        if (end == "succeeded" && overrides != "absent")
            QCOMPARE(TestFiles::read(env.inGame("config/a.cfg")), QByteArray("a"));
    }

    // Files CurseForge lets only its website download: the user fetches them; the dialog finds
    // them (scripted here) and the installer copies them, never moving the user's own file.
    void installsBlockedFiles_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("keepOptional");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("installedAs"); // below the game folder; empty: nothing
        QTest::newRow("found") << true << true << true << "succeeded" << "mods/faithful.zip";
        // The choice about optional files holds for a blocked file as well: it is still copied,
        // but with the ending that switches it off.
        QTest::newRow("found, optional not kept") << true << true << false << "succeeded" << "mods/faithful.zip.disabled";
        // Accepting the dialog with files still missing goes on without them, and a warning names
        // each file the user has to add.
        QTest::newRow("not found") << true << false << true << "succeeded" << "";
        QTest::newRow("dialog cancelled") << false << true << true << "aborted" << "";
    }

    void installsBlockedFiles()
    {
        QFETCH(bool, accept);
        QFETCH(bool, found);
        QFETCH(bool, keepOptional);
        QFETCH(QString, end);
        QFETCH(QString, installedAs);
        Environment env;
        const QString downloaded = env.blockFile();
        QVERIFY(QFileInfo::exists(downloaded));
        env.prompter.optionalChoice = keepOptional ? QStringList{"mods/faithful.zip"} : QStringList();
        QList<BlockedMod> shown;
        env.prompter.acceptBlocked = accept;
        env.prompter.onBlocked = [&](QList<BlockedMod> &mods) {
            // Copied before the script changes the list, so the checks below see what the task
            // handed to the dialog.
            shown = mods;
            if (found) {
                mods[0].matched = true;
                mods[0].localPath = downloaded;
                // Asks for a move on purpose, to show that the file is copied all the same.
                mods[0].move = true;
            }
        };
        env.writeManifest(Environment::game(), {Environment::fileEntry(300, 701, false)});
        auto task = env.makeTask();
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith(end));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].name, QStringLiteral("faithful.zip"));
        QVERIFY(shown[0].websiteUrl.endsWith(QStringLiteral("/minecraft/mc-mods/faithful/download/701")));
        // The expected value is the SHA-1 of the text "701", the hash the fake gives this record,
        // and not that of the downloaded bytes. It is enough here because the match is scripted.
        QCOMPARE(shown[0].hash, QString::fromLatin1(QCryptographicHash::hash("701", QCryptographicHash::Sha1).toHex()));
        // The dialog already knows which files are switched off, so the question about optional
        // files must be asked before this one.
        QCOMPARE(shown[0].disabled, !keepOptional);
        QCOMPARE(env.prompter.blockedHashType, QStringLiteral("sha1"));
        // The user's download stays where it is, whatever the dialog said about moving it.
        QCOMPARE(TestFiles::read(downloaded), QByteArray("fetched by hand"));
        if (!installedAs.isEmpty())
            QCOMPARE(TestFiles::read(env.inGame(installedAs)), QByteArray("fetched by hand"));
        if (end == "succeeded" && !found)
            QVERIFY2(task->warningList().join('\n').contains("faithful.zip"), qPrintable(task->warningList().join('\n')));
    }

    // With nobody to ask, the files are logged and the install ends as if the user refused.
    void blockedFilesWithNobodyToAsk()
    {
        Environment env;
        QVERIFY(!env.blockFile().isEmpty());
        env.writeManifest(Environment::game(), {Environment::fileEntry(300, 701)});
        // The guard declared next puts the prompter back even when a check ends the test early,
        // and does so before env is destroyed.
        ModpackPrompter::install(nullptr);
        const auto reinstall = qScopeGuard([&env] { ModpackPrompter::install(&env.prompter); });
        // Must be set before the task runs. Qt Test also fails the test if no such message comes,
        // so this checks the logging as well as hiding it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^"Blocked mods found:" .*faithful\.zip)"));
        auto task = env.makeTask();
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith("aborted"));
        QVERIFY(!QFileInfo::exists(env.inGame(QStringLiteral("mods/faithful.zip"))));
    }

    // The blocked files question is still open when the user aborts, or it is answered twice:
    // the task ends once, and only an answer that comes while it runs, the first, counts.
    void blockedQuestionAnsweredLate_data()
    {
        QTest::addColumn<bool>("abortFirst");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("copied");
        QTest::newRow("aborted, then accepted") << true << QStringList{"accept"} << "aborted" << false;
        QTest::newRow("aborted, then refused") << true << QStringList{"refuse"} << "aborted" << false;
        // The first answer decides: the refusal that follows must neither stop the copy nor add a
        // second end.
        QTest::newRow("accepted, then refused") << false << QStringList{"accept", "refuse"} << "succeeded" << true;
        QTest::newRow("refused, then accepted") << false << QStringList{"refuse", "accept"} << "aborted" << false;
    }

    void blockedQuestionAnsweredLate()
    {
        QFETCH(bool, abortFirst);
        QFETCH(QStringList, answers);
        QFETCH(QString, end);
        QFETCH(bool, copied);
        Environment env;
        const QString downloaded = env.blockFile();
        QVERIFY(QFileInfo::exists(downloaded));
        // The prompter keeps the question open and stores the callback, so the test decides when
        // and how often it is answered.
        env.prompter.holdBlocked = true;
        env.prompter.onBlocked = [&downloaded](QList<BlockedMod> &mods) {
            // The file is marked as found in every row, so if an answer that should not count were
            // taken, the copy would appear and the last check would show it.
            mods[0].matched = true;
            mods[0].localPath = downloaded;
        };
        env.writeManifest(Environment::game(), {Environment::fileEntry(300, 701)});
        auto task = env.makeTask();
        task->setBaseName(QStringLiteral("Test Pack"));
        task->setIconKey(QStringLiteral("default"));
        TaskEndRecorder ends(task.get());
        task->start();
        // Once the callback is stored the question is open, and the task must not have ended yet.
        QTRY_VERIFY(env.prompter.heldAnswer);
        QVERIFY(ends.events.isEmpty());
        if (abortFirst) {
            QVERIFY(task->abort());
            // Checked without waiting: abort() has to end the task at once, although the question
            // still has no answer.
            QCOMPARE(ends.events, TaskEndRecorder::endedWith("aborted"));
        }
        // The answers are given one right after the other, with no turn of the event loop between
        // them, so the second arrives before the task can react to the first through an event.
        for (const QString &answer : answers)
            env.prompter.heldAnswer(answer == QLatin1String("accept"), env.prompter.heldFiles);
        QTRY_VERIFY(ends.ended());
        // Time for a second end to show.
        QTest::qWait(50);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(end));
        QCOMPARE(QFileInfo::exists(env.inGame(QStringLiteral("mods/faithful.zip"))), copied);
    }

    void failedResolutionIsReported()
    {
        Environment env;
        // The request itself succeeds but its body is not JSON, so this covers the parsing of the
        // answer and not a network error.
        env.fakes.curseForge.api.fail(Failure::NotJson, QStringLiteral("/v1/mods/files"));
        env.writeManifest(Environment::game(), {Environment::fileEntry(100, 501)});
        auto task = env.makeTask();
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith("failed"));
        // Only the start is compared, since the rest is the detail of the underlying failure.
        QVERIFY(task->failReason().startsWith("Unable to resolve mod IDs:\n"));
    }

    void unreadableManifestFails()
    {
        Environment env;
        // The manifest is valid JSON with a supported version number, so only the type can be the
        // reason for the refusal.
        QVERIFY(TestFiles::write(env.staging + "/manifest.json", "{\"manifestType\":\"other\",\"manifestVersion\":1}"));
        auto task = env.makeTask();
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith("failed"));
        QCOMPARE(task->failReason(), QStringLiteral("Could not understand pack manifest:\nNot a modpack manifest!"));
    }

    // A manifest of many megabytes more than any pack lists is refused before it is read whole.
    void refusesManifestPastItsCap()
    {
        Environment env;
        // Starts from a manifest that would install without trouble.
        env.writeManifest(Environment::game(), {});
        QFile manifest(env.staging + "/manifest.json");
        QVERIFY(manifest.open(QIODevice::Append));
        // 33 MiB of spaces, 34603008 bytes. Blanks after a JSON document are allowed, so the
        // manifest stays valid and only its size can make the task fail.
        QVERIFY(manifest.write(QByteArray(33 * 1024 * 1024, ' ')) > 0);
        // Closing writes out what is still buffered, so the task sees the full size.
        manifest.close();
        auto task = env.makeTask();
        QCOMPARE(env.run(*task), TaskEndRecorder::endedWith("failed"));
        // The message has to name the file and its limit, so that the user can tell this from a
        // damaged pack.
        QVERIFY2(task->failReason().contains(env.staging + "/manifest.json is "), qPrintable(task->failReason()));
        QVERIFY2(task->failReason().contains("more than the"), qPrintable(task->failReason()));
    }

    void abortsAtEachStep_data()
    {
        QTest::addColumn<QString>("hangingPath");
        QTest::newRow("resolving") << "/v1/mods/files";
        QTest::newRow("downloading") << "/files/501";
    }

    void abortsAtEachStep()
    {
        QFETCH(QString, hangingPath);
        Environment env;
        env.serveFile(501, QStringLiteral("jei.jar"), "jei bytes");
        // Paths below /v1 belong to the API server and the others to the download server, so the
        // row's path also decides which of the two hangs.
        if (hangingPath.startsWith("/v1"))
            env.fakes.curseForge.api.fail(Failure::Hang, hangingPath);
        else
            env.fakes.curseForge.files.fail(Failure::Hang, hangingPath);
        env.writeManifest(Environment::game(), {Environment::fileEntry(100, 501)});
        auto task = env.makeTask();
        task->setBaseName(QStringLiteral("Test Pack"));
        TaskEndRecorder ends(task.get());
        task->start();
        // Aborting only after the request has arrived makes sure that the task is in the step the
        // row names. Either server may be the one that got it.
        QTRY_VERIFY(!env.fakes.curseForge.api.requests(hangingPath).isEmpty() ||
                    !env.fakes.curseForge.files.requests(hangingPath).isEmpty());
        QVERIFY(task->abort());
        QTRY_VERIFY(ends.ended());
        // Leaves time for a late reply or a cancelled job to report a second end, which the
        // comparison below would show.
        QTest::qWait(50);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("aborted"));
    }
};

// Runs the tests with a QCoreApplication and no display. The event loop is still there, which the
// network and the timed waits need. The moc file is included last because the test class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(FlameCreationTaskTest)
#include "FlameCreationTaskTest.moc"
