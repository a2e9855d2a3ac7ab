/*
 * Drives VanillaCreationTask to its end against a loopback server, and checks the planning helpers
 * that InstanceTask gives its subclasses. The two halves share no state. The planning tests call
 * the helpers on a task that is not started; the creation tests build a Creation, let serveGame()
 * publish the files when a download is wanted, construct a prompter and a TaskEndRecorder, and
 * then start the task. Those listeners have to exist before start(), because an event or question
 * that came earlier would be missed. Results are read mostly from disk, below the staging folder
 * and the data folder.
 */
#include "minecraft/instances/tasks/VanillaCreationTask.h"

#include "core/settings/SettingsObject.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/PackFileComponents.h"
#include "tests/minecraft/instances/ScriptedInstancePrompter.h"
#include "tests/minecraft/profile/ProfileMetaTree.h"
#include "tests/minecraft/update/GameFilesFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QJsonObject>
#include <QJsonValue>

using Kind = ScriptedInstancePrompter::Kind;
using SimilarPackAction = InstancePrompter::SimilarPackAction;

namespace {

// A task that only plans: the shared operations are what is tested.
class PlanningTask : public InstanceTask {
protected:
    // None of the tests starts this task. They call askSimilarPackAction() and
    // planOldFileRemoval() on the fresh object, so neither helper may depend on executeTask()
    // having run.
    void executeTask() override { emitSucceeded(); }
};

// A version known by a single string, used both as id and as display name. The creation task takes
// one for the game and one for the loader, so no version list has to be loaded first.
class FixedVersion : public BaseVersion {
public:
    explicit FixedVersion(QString id) : m_id(std::move(id)) {}
    QString versionId() const override { return m_id; }
    QString displayName() const override { return m_id; }
    QString typeText() const override { return QStringLiteral("release"); }

private:
    QString m_id;
};

// One call of planOldFileRemoval.
struct Planned {
    QString path;
    // Stays false when a row names just the path: {"config/a.toml"} plans that file and leaves its
    // enabled or disabled twin alone.
    bool alsoCounterpart = false;
};

} // namespace

// A test data column needs a type known to Qt's meta-type system. The macro has to stand at global
// scope, hence after the unnamed namespace that defines Planned.
Q_DECLARE_METATYPE(QList<Planned>)
Q_DECLARE_METATYPE(SimilarPackAction)

class InstanceCreationTest : public QObject {
    Q_OBJECT

    // The game file world: metadata, libraries and assets served by the loopback server.
    struct Creation {
        // The order of these members matters. The staging path is computed from env, so env comes
        // first; the task is given a pointer to env's settings, so it comes last and is destroyed
        // before them.
        GameFilesFixture env;
        QString staging = env.dataPath("instances/.tmp/new");
        shared_qobject_ptr<VanillaCreationTask> task;

        explicit Creation(bool download)
        {
            // The wanted value is registered as the setting's default, so no separate setValue()
            // is needed. It has to be in place before the task runs, since it decides whether game
            // files are fetched.
            env.global().registerSettingKey("DownloadGameFilesDuringInstanceCreation", download);
            // No staging wrapper takes part in these tests, so the folder the task writes into is
            // made here.
            QDir().mkpath(staging);
            // Game version, loader component and loader version. They become the two components
            // that createsOfflineWithoutDownload() expects in the component list.
            task = makeShared<VanillaCreationTask>(std::make_shared<FixedVersion>("1.20.1"),
                                                   "net.fabricmc.fabric-loader",
                                                   std::make_shared<FixedVersion>("0.15.0"));
            task->setStagingPath(staging);
            task->setGlobalSettings(&env.global());
            task->setBaseName("Vanilla");
            task->setBaseVersion("1.20.1");
            task->setIconKey("grass");
        }

        // The standard tree, with the game jar and an asset index of one object in the game's
        // version document; jar and index served below "/maven/" and "/indexes/".
        void serveGame(const TestHttpReply &jarReply)
        {
            // The documents below declare the SHA-1 and size of exactly these bytes, 8 for the jar
            // and 5 for the object. A caller that wants the jar accepted has to reply with "game
            // jar" as well, or the declared checksum would not match.
            const QByteArray jar = "game jar";
            const QByteArray object = "sound";
            const QString objectHash = GameFilesFixture::sha1(object);
            // Serialized once and kept: the server sends this very array, and the version document
            // declares its checksum and size. A second serialization with another layout would
            // break the match.
            const QByteArray index =
                QJsonDocument(QJsonObject{{"objects", QJsonObject{{"minecraft/sounds/a.ogg",
                                                                   QJsonObject{{"hash", objectHash},
                                                                               {"size", object.size()}}}}}})
                    .toJson();
            env.serve("/indexes/test.json", index);
            // Objects are addressed by their hash, below a folder named after its first two hex
            // digits: a hash that begins with "ab" is served as /objects/ab/ab...
            env.serve("/objects/" + objectHash.left(2) + '/' + objectHash, object);
            // The one reply the caller chooses. Index and object are served normally in each test,
            // so the jar decides whether the download completes, fails or hangs.
            env.server().on("/maven/game.jar", jarReply);

            auto tree = ProfileMetaTree::standardTree();
            // The document is parsed, extended and written back, so whatever the standard tree
            // says beside mainJar and assetIndex stays as it was.
            QJsonObject game = QJsonDocument::fromJson(tree["net.minecraft/1.20.1.json"]).object();
            game["mainJar"] = QJsonObject{
                {"name", "com.mojang:minecraft:1.20.1:client"},
                {"downloads",
                 QJsonObject{{"artifact",
                              QJsonObject{{"path", "com/mojang/minecraft/1.20.1/minecraft-1.20.1-client.jar"},
                                          {"url", env.serverUrl("/maven/game.jar")},
                                          {"sha1", GameFilesFixture::sha1(jar)},
                                          {"size", jar.size()}}}}}};
            game["assetIndex"] = QJsonObject{{"id", "test"},
                                             {"url", env.serverUrl("/indexes/test.json")},
                                             {"sha1", GameFilesFixture::sha1(index)},
                                             {"size", index.size()},
                                             {"totalSize", object.size()}};
            tree["net.minecraft/1.20.1.json"] = QJsonDocument(game).toJson();
            // The edit changed the bytes of one document, so resealing comes after the last change
            // to the tree and before the tree is served.
            MetaDocuments::reseal(tree);
            env.meta().serve(tree);
        }

        QString packFile() const { return staging + "/zlr-pack.json"; }
    };

private slots:
    void similarPackQuestion_data()
    {
        QTest::addColumn<bool>("skipPrompt");
        QTest::addColumn<SimilarPackAction>("answer");
        QTest::addColumn<SimilarPackAction>("action");
        QTest::newRow("update") << false << SimilarPackAction::UpdateExisting
                                << SimilarPackAction::UpdateExisting;
        QTest::newRow("create") << false << SimilarPackAction::CreateNew << SimilarPackAction::CreateNew;
        QTest::newRow("cancel") << false << SimilarPackAction::Cancel << SimilarPackAction::Cancel;
        // The scripted answer differs from the expected action on purpose: getting CreateNew back
        // shows that the prompter was not consulted, which equal values could not show.
        QTest::newRow("prompt skipped by the setting")
            << true << SimilarPackAction::UpdateExisting << SimilarPackAction::CreateNew;
    }

    void similarPackQuestion()
    {
        QFETCH(bool, skipPrompt);
        QFETCH(SimilarPackAction, answer);
        QFETCH(SimilarPackAction, action);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        fixture.global().registerSettingKey("SkipModpackUpdatePrompt", false);
        fixture.global().setValue("SkipModpackUpdatePrompt", skipPrompt);
        // Nothing hands the prompter to the task. It takes effect by existing, so it has to be
        // constructed before the question is asked.
        ScriptedInstancePrompter prompter;
        prompter.similarPack = answer;

        PlanningTask task;
        QCOMPARE(task.askSimilarPackAction(" (version 1.2)"), action);
        if (skipPrompt) {
            QVERIFY(prompter.prompts.isEmpty());
            return;
        }
        // Comparing the kinds first also guards the lines below: with no prompt recorded the test
        // stops here and first() is not called on an empty list. A question asked twice fails here
        // too.
        QCOMPARE(prompter.kinds(), QList<Kind>{Kind::SimilarPack});
        QCOMPARE(prompter.prompts.first().title, QStringLiteral("Similar modpack was found!"));
        // The argument of askSimilarPackAction() is inserted unchanged between "modpack" and the
        // full stop, which is why it is passed with a leading space. The wording after "Do you
        // want" is left open.
        QVERIFY2(prompter.prompts.first().text.startsWith(
                     "One or more of your instances are from this same modpack (version 1.2). Do you want"),
                 qPrintable(prompter.prompts.first().text));
    }

    void oldFileRemovalPlan_data()
    {
        QTest::addColumn<QList<Planned>>("calls");
        QTest::addColumn<bool>("removeSaves");
        QTest::addColumn<QStringList>("scheduled"); // relative to the folder
        QTest::addColumn<int>("savesQuestions");
        QTest::addColumn<int>("warnings");
        // Two saves with a config file between them. The answer to the first question has to be
        // remembered past the unrelated file and applied to the second save without asking again.
        const QList<Planned> update{
            {"saves/world/level.dat"}, {"config/pack.cfg"}, {"saves/world/region/r.0.0.mca"}};

        // An empty path is ignored silently, even with its twin requested: no warning, in contrast
        // to the rows below whose paths leave the folder.
        QTest::newRow("empty path") << QList<Planned>{{"", true}} << false << QStringList{} << 0 << 0;
        // The twin of an enabled file is its name with ".disabled" appended, and the twin of a
        // disabled file is its name without it. The file named in the call is scheduled first, the
        // twin second.
        QTest::newRow("enabled file with its twin")
            << QList<Planned>{{"mods/a.jar", true}} << false
            << QStringList{"mods/a.jar", "mods/a.jar.disabled"} << 0 << 0;
        QTest::newRow("disabled file with its twin")
            << QList<Planned>{{"mods/b.jar.disabled", true}} << false
            << QStringList{"mods/b.jar.disabled", "mods/b.jar"} << 0 << 0;
        QTest::newRow("override without twin")
            << QList<Planned>{{"config/a.toml"}} << false << QStringList{"config/a.toml"} << 0 << 0;
        QTest::newRow("saves kept on No, asked once")
            << update << false << QStringList{"config/pack.cfg"} << 1 << 0;
        QTest::newRow("saves removed on Yes, asked once")
            << update << true
            << QStringList{"saves/world/level.dat", "config/pack.cfg", "saves/world/region/r.0.0.mca"} << 1
            << 0;
        // The check for saves works on the cleaned path: a leading "./", backslashes and doubled
        // slashes all lead to the saves folder. The three calls raise one question, and the answer
        // No keeps all three files.
        QTest::newRow("disguised saves paths still asked")
            << QList<Planned>{{"./saves/w/level.dat"}, {"saves\\w\\r.mca"}, {"saves//w/x"}} << false
            << QStringList{} << 1 << 0;
        // The folder name is compared with case, so "Saves/x" is removed like an ordinary file and
        // raises no question.
        QTest::newRow("Saves is not saves")
            << QList<Planned>{{"Saves/x"}} << false << QStringList{"Saves/x"} << 0 << 0;
        // Climbing is judged after the path is resolved: "mods/../../x.jar" goes down one level
        // and up two, ending at "../x.jar". Backslashes count as separators here as well. Each of
        // the three calls adds a warning and schedules nothing, and a requested twin is refused
        // along with its file.
        QTest::newRow("leaving the folder")
            << QList<Planned>{{"../other/mods/a.jar", true}, {"mods/../../x.jar"}, {"mods\\..\\..\\x.jar"}}
            << false << QStringList{} << 0 << 3;
        // Three forms of absolute path: a leading slash, a drive letter and a network share. They
        // are refused on whatever platform the test runs.
        QTest::newRow("absolute paths")
            << QList<Planned>{{"/etc/passwd"}, {"C:/Windows/x.dll"}, {"\\\\server\\x"}} << false
            << QStringList{} << 0 << 3;
        // Both spellings resolve to the folder itself, and scheduling that would remove the whole
        // game folder.
        QTest::newRow("the folder itself")
            << QList<Planned>{{"."}, {"./"}} << false << QStringList{} << 0 << 2;
    }

    void oldFileRemovalPlan()
    {
        QFETCH(QList<Planned>, calls);
        QFETCH(bool, removeSaves);
        QFETCH(QStringList, scheduled);
        QFETCH(int, savesQuestions);
        QFETCH(int, warnings);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // This folder is not created. Planning works on names alone, so the expected paths come
        // out although no such file exists.
        const QString folder = dir.filePath("instance/minecraft");
        ScriptedInstancePrompter prompter;
        prompter.removeSaves = removeSaves;

        PlanningTask task;
        // One task receives the calls of a row in order, because the remembered saves answer and
        // the growing list of files belong to the task.
        for (const Planned &call : calls)
            task.planOldFileRemoval(folder, call.path, call.alsoCounterpart);

        QStringList expected;
        for (const QString &path : scheduled)
            expected.append(folder + '/' + path);
        // Compared as full paths and in order, so the sequence of calls has to be preserved in the
        // plan.
        QCOMPARE(task.filesToRemove(), expected);
        QCOMPARE(prompter.prompts.size(), savesQuestions);
        for (const auto &prompt : std::as_const(prompter.prompts)) {
            QCOMPARE(prompt.kind, Kind::RemoveSaves);
            QCOMPARE(prompt.title, QStringLiteral("Delete Existing Save Files"));
        }
        QCOMPARE(task.warningList().size(), warnings);
        // A warning has to quote the path as the caller spelled it, backslashes and "../"
        // included, and not the cleaned form.
        for (const QString &warning : task.warningList())
            QVERIFY2(calls.end() != std::find_if(calls.begin(), calls.end(),
                                                 [&warning](const Planned &call) {
                                                     return warning.contains(call.path);
                                                 }),
                     qPrintable(warning));
    }

    void createsOfflineWithoutDownload()
    {
        Creation creation(false);
        QVERIFY2(creation.env.error().isEmpty(), qPrintable(creation.env.error()));
        ScriptedInstancePrompter prompter;
        // endedWith() gives the complete list of expected events, so the comparison below catches
        // a wrong outcome as well as a task that ends twice.
        TaskEndRecorder end(creation.task.get());
        creation.task->start();
        QTRY_VERIFY(end.ended());

        QCOMPARE(end.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(creation.task->statusText(), QStringLiteral("Creating instance from version 1.20.1"));
        // With the setting off even metadata is left alone: the server runs, yet receives no
        // request. The component list therefore holds just the two chosen components, with no
        // resolved dependencies added.
        QVERIFY(creation.env.server().requests().isEmpty());
        QVERIFY(prompter.prompts.isEmpty());
        QCOMPARE(PackFileComponents::describe(creation.packFile()),
                 QStringList({"net.minecraft@1.20.1!", "net.fabricmc.fabric-loader@0.15.0"}));
        const QString config = creation.staging + "/instance.cfg";
        QCOMPARE(InstanceFixture::fileValue(config, "name").toString(), QStringLiteral("Vanilla 1.20.1"));
        QCOMPARE(InstanceFixture::fileValue(config, "iconKey").toString(), QStringLiteral("grass"));
        QCOMPARE(InstanceFixture::fileValue(config, "InstanceType").toString(), QStringLiteral("OneSix"));
    }

    void unwritableComponentListFails()
    {
        Creation creation(false);
        QVERIFY2(creation.env.error().isEmpty(), qPrintable(creation.env.error()));
        // A folder in the way of the component list: the save cannot replace it.
        QVERIFY(QDir().mkpath(creation.packFile()));
        ScriptedInstancePrompter prompter;
        TaskEndRecorder end(creation.task.get());
        creation.task->start();
        QTRY_VERIFY(end.ended());

        QCOMPARE(end.events, TaskEndRecorder::endedWith("failed"));
        // The reason has to contain the staging path, so that the user can see which place could
        // not be written.
        QVERIFY2(creation.task->failReason().contains(creation.staging), qPrintable(creation.task->failReason()));
    }

    void downloadsGameFiles()
    {
        Creation creation(true);
        QVERIFY2(creation.env.error().isEmpty(), qPrintable(creation.env.error()));
        creation.serveGame(TestHttpReply::ok("game jar"));
        ScriptedInstancePrompter prompter;
        // Attached before start(), since a spy records only what is emitted after its
        // construction.
        QSignalSpy abortText(creation.task.get(), &Task::abortButtonTextChanged);
        TaskEndRecorder end(creation.task.get());
        creation.task->start();
        QTRY_VERIFY_WITH_TIMEOUT(end.ended(), 10000);

        QCOMPARE(end.events, TaskEndRecorder::endedWith("succeeded"));
        QVERIFY(prompter.prompts.isEmpty());
        // value() yields an empty default when no signal was recorded, so a missing "Skip" text
        // fails the comparison and does not read past the end of the list.
        QCOMPARE(abortText.value(0).value(0).toString(), QStringLiteral("Skip"));
        QCOMPARE(TestFiles::read(creation.env.dataPath(
                     "libraries/com/mojang/minecraft/1.20.1/minecraft-1.20.1-client.jar")),
                 QByteArray("game jar"));
        // On disk the object uses the same layout as on the server: first two digits of the hash,
        // then the full hash.
        const QString objectHash = GameFilesFixture::sha1("sound");
        QCOMPARE(
            TestFiles::read(creation.env.dataPath("assets/objects/" + objectHash.left(2) + '/' + objectHash)),
            QByteArray("sound"));
        // What the online check resolved is in the staging folder when the commit moves it.
        QVERIFY2(PackFileComponents::describe(creation.packFile()).contains("org.lwjgl3@3.3.1"),
                 qPrintable(PackFileComponents::describe(creation.packFile()).join(' ')));
    }

    void gameFilesProblemOnlyWarns_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("reason");
        QTest::newRow("failed download")
            << false << "Game update failed: it was impossible to fetch the required libraries.";
        QTest::newRow("skipped on a slow server") << true << "Aborted";
    }

    void gameFilesProblemOnlyWarns()
    {
        QFETCH(bool, skip);
        QFETCH(QString, reason);
        Creation creation(true);
        QVERIFY2(creation.env.error().isEmpty(), qPrintable(creation.env.error()));
        // The stalled reply keeps the jar request open until the test aborts it; the 404 ends it
        // at once. Both happen after the metadata has been served.
        creation.serveGame(skip ? TestHttpReply::ok("game jar").stalled() : TestHttpReply::withStatus(404));
        ScriptedInstancePrompter prompter;
        TaskEndRecorder end(creation.task.get());
        creation.task->start();
        if (skip) {
            // Waits for the jar request to reach the server before aborting. An earlier abort
            // could strike another phase of the task, and the test would no longer cover skipping
            // the download.
            QTRY_COMPARE_WITH_TIMEOUT(creation.env.server().hits("/maven/game.jar"), 1, 10000);
            QVERIFY(creation.task->isAbortable());
            QVERIFY(creation.task->abort());
        }
        QTRY_VERIFY_WITH_TIMEOUT(end.ended(), 10000);

        // Neither a failed nor a skipped download fails the creation. The user gets one warning,
        // and the component list is still in the staging folder.
        QCOMPARE(end.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(prompter.kinds(), QList<Kind>{Kind::GameFilesWarning});
        QCOMPARE(prompter.prompts.first().title, QStringLiteral("Error"));
        QVERIFY2(prompter.prompts.first().text.startsWith("Could not download game files: " + reason),
                 qPrintable(prompter.prompts.first().text));
        QVERIFY(PackFileComponents::describe(creation.packFile()).contains("net.minecraft@1.20.1!"));
    }
};

// Runs the tests in a QCoreApplication: there is an event loop for the network and the task
// signals, but no display is needed.
QTEST_GUILESS_MAIN(InstanceCreationTest)
#include "InstanceCreationTest.moc"
