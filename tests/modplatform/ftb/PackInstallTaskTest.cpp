/*
 * Runs FTB::PackInstallTask from start to end against loopback fakes of the FTB and CurseForge
 * servers, then checks how it ended, which files it placed and what it asked for. Each test builds
 * an Install, registers downloads and a manifest with its fakes, sets the hooks it needs and calls
 * run(). That call blocks until the task ends or the wait runs out, and copies the events, failure
 * reason and warnings into the Install, so they mean something only afterwards. The manifests are
 * built in memory by target(), file() and manifest(), which lets a test put a single unusual value
 * into an otherwise valid one.
 */
#include "modplatform/ftb/PackInstallTask.h"

#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/PackFileComponents.h"
#include "tests/modplatform/fakes/PlatformFakes.h"
#include "tests/modplatform/fakes/ScriptedModpackPrompter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <optional>

namespace {

// Both ids go into the pack, the manifest and its registration with the fake, so that the task's
// request meets the reply meant for it.
constexpr int packId = 5;
constexpr int versionId = 50;

// All targets share the id 1, so only type, name and version tell them apart.
QJsonObject target(const QString &type, const QString &name, const QString &version)
{
    return {{"id", 1}, {"type", type}, {"name", name}, {"version", version}, {"updated", 0}};
}

// The tests fill this by position, as in {path, name, url, sha1, false, false, curseForgeFile}, so
// the order of the fields matters: serverOnly comes before clientOnly, and swapping the two would
// still compile.
struct FileSpec {
    QString path;
    QString name;
    QString url;
    QString sha1;
    bool serverOnly = false;
    bool clientOnly = false;
    // 0 leaves the curseforge object out of the manifest entry altogether.
    int curseForgeFile = 0;
};

QJsonObject file(const FileSpec &spec)
{
    QJsonObject object{{"id", 1},
                       {"type", "mod"},
                       {"path", spec.path},
                       {"name", spec.name},
                       {"version", "1"},
                       {"sha1", spec.sha1},
                       {"clientonly", spec.clientOnly},
                       {"serveronly", spec.serverOnly},
                       {"optional", false},
                       {"updated", 0}};
    // Without an address the member is still written, as a JSON null, since a default QJsonValue
    // is null.
    object["url"] = spec.url.isEmpty() ? QJsonValue() : QJsonValue(spec.url);
    // The project written here is 300, while the fakes register their files under project 100.
    // Installs are expected to succeed all the same, so the file id is what finds a file.
    if (spec.curseForgeFile)
        object["curseforge"] = QJsonObject{{"project", 300}, {"file", spec.curseForgeFile}};
    return object;
}

// Targets and files are passed on unchecked, so a test can hand the task entries it has to refuse.
// The optional 'refreshed' is left out.
QByteArray manifest(const QJsonArray &targets, const QJsonArray &files)
{
    return QJsonDocument(QJsonObject{{"id", versionId},
                                     {"parent", packId},
                                     {"name", "2.0.0"},
                                     {"type", "Release"},
                                     {"installs", 0},
                                     {"plays", 0},
                                     {"updated", 0},
                                     {"specs", QJsonObject{{"id", 1}, {"minimum", 2048}, {"recommended", 4096}}},
                                     {"targets", targets},
                                     {"files", files}})
        .toJson();
}

// toHex gives 40 lower-case digits, the form in which a manifest has to state a checksum.
QString sha1Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// Knows a single version, "2.0.0". The task is given a version name and has to find the id 50
// through this list before it can ask for a manifest.
FTB::Modpack pack()
{
    FTB::Modpack pack;
    pack.id = packId;
    pack.name = "Direwolf20";
    FTB::PackVersion version;
    version.id = versionId;
    version.name = "2.0.0";
    pack.versions << version;
    return pack;
}

// One install against the loopback fakes, in a fresh data folder.
class Install {
public:
    Install()
    {
        // The services hold pointers to members of this object, so an Install has to outlive the
        // tasks run against it. run() sees to that by keeping its task local.
        fixture.services().settings = &fixture.global();
        fixture.services().networkManager = &network;
        fakes.install(fixture.services());
        // Lies several folders below the fixture's root, so a path that climbs out of the game
        // folder still lands inside the fixture, where a test can look for it: "../../.." from
        // instances/.tmp/new/.minecraft leads to instances.
        staging = fixture.path("instances/.tmp/new");
        QDir().mkpath(staging);
    }

    // Tests check this first, because without the folder or the listening servers later failures
    // would say nothing about the task.
    bool isValid() const { return fixture.isValid() && fakes.isListening(); }

    // CurseForge project 100 with file 501 to download, and files 502 and 503 that only its
    // website gives out; 503's name would leave the mods folder.
    void addCurseForgeFiles()
    {
        FakeCurseForge &cf = fakes.curseForge;
        cf.addMod(FakeCurseForge::mod(100, "jei", "JEI"));
        cf.addFile(FakeCurseForge::file(501, 100, "jei-1.jar", cf.addDownload("/jei-1.jar", "one"), 1));
        // The empty download address is what makes a file blocked: the fake lists it, but the task
        // gets nothing to fetch it from.
        cf.addFile(FakeCurseForge::file(502, 100, "jei-2.jar", QString(), 2));
        cf.addFile(FakeCurseForge::file(503, 100, "../../../evil.jar", QString(), 3));
    }

    // A pack of file 502 alone, which only CurseForge's website gives out; the user goes on
    // after the dialog matched it to localPath.
    void offerBlockedFile(const QString &localPath)
    {
        addCurseForgeFiles();
        fakes.ftb.addManifest(packId, versionId,
                              manifest({target("game", "minecraft", "1.20.1")},
                                       {file({"mods", "jei-2.jar", "", sha1Of("two"), false, false, 502})}));
        // Kept and called later, from inside run(), so the path is captured by value. It does what
        // the dialog would do for a match: it sets both the flag and the place of the file.
        answerBlocked = [localPath](QList<BlockedMod> &blocked) {
            blocked[0].matched = true;
            blocked[0].localPath = localPath;
            return true;
        };
    }

    // Runs one task to its end and keeps what is needed of it. Hooks and fakes have to be set
    // before the call.
    void run(const QString &versionName = "2.0.0")
    {
        // Without a prompter installed nobody can be asked.
        std::optional<ScriptedModpackPrompter> prompter;
        // Setting answerBlocked is thus also what decides whether there is a dialog. A test that
        // leaves it unset checks an install with nobody to ask.
        if (answerBlocked) {
            prompter.emplace();
            prompter->onBlocked = [this, &prompter](QList<BlockedMod> &files) {
                // Copied before the answer is worked out, because answerBlocked marks entries in
                // the same list. Tests then see the files as the task offered them.
                shownBlocked = files;
                prompter->acceptBlocked = answerBlocked(files);
            };
            // With whileAsked set the prompter holds the question open, and the answer is given
            // later through heldAnswer.
            prompter->holdBlocked = bool(whileAsked);
        }
        // Declared after the prompter and so destroyed before it, which keeps the prompter in
        // place for the task's whole life.
        FTB::PackInstallTask task(pack(), versionName);
        task.setStagingPath(staging);
        task.setGlobalSettings(&fixture.global());
        task.setBaseName("Direwolf20");
        task.setIconKey("ftb_direwolf20");
        // Connected before start(), so that an end that comes at once is recorded too.
        TaskEndRecorder ends(&task);
        QObject::connect(&task, &Task::failed, &task, [this](const QString &why) { reason = why; });
        // The last moment before the start, when the task is fully set up but nothing has been
        // requested.
        if (onStart)
            onStart(task);
        task.start();
        // Waits until the question is held open or the task has ended, whichever comes first, for
        // 10 seconds at most. If the task ended without asking there is nothing to answer, so
        // whileAsked is left out and the test sees only the end.
        if (prompter && whileAsked &&
            QTest::qWaitFor([&] { return bool(prompter->heldAnswer) || ends.ended(); }, 10000) && !ends.ended())
            whileAsked(task, *prompter);
        // A timeout only prints a warning here; the test fails later, when it compares the
        // recorded events with the end it expects.
        if (!QTest::qWaitFor([&ends] { return ends.ended(); }, waitMs))
            qWarning() << "The task did not end in time";
        // The recorder, the task and the prompter are gone once this function returns, so the
        // tests work on these copies.
        events = ends.events;
        warnings = task.warningList();
        if (prompter)
            hashType = prompter->blockedHashType;
    }

    QString gameFile(const QString &relative) const { return staging + "/.minecraft/" + relative; }
    // Looks into the instance.cfg in the staging folder, so it is of use only after an install
    // that got as far as writing it.
    QVariant setting(const QString &key) const { return InstanceFixture::fileValue(staging + "/instance.cfg", key); }

    InstanceFixture fixture;
    QNetworkAccessManager network;
    PlatformFakes fakes;
    QString staging;
    std::function<void(FTB::PackInstallTask &)> onStart;
    // The user's work in the blocked-files dialog: true to go on. Unset: no dialog at all.
    std::function<bool(QList<BlockedMod> &files)> answerBlocked;
    // Set: the blocked-files question stays open until this, called once it was asked, answers.
    std::function<void(FTB::PackInstallTask &, ScriptedModpackPrompter &)> whileAsked;
    // Stays empty when no question was asked.
    QList<BlockedMod> shownBlocked;
    QString hashType;
    QStringList events;
    // Filled from the failed signal alone, so it stays empty after a success or an abort.
    QString reason;
    QStringList warnings;
    int waitMs = 10000; // for the task's end
};

} // namespace

// Each test has its own Install and with it its own folder and fakes, so requests and files of one
// test cannot count in another.
class PackInstallTaskTest : public QObject {
    Q_OBJECT

private slots:
    void installsFilesAndComponents()
    {
        Install install;
        QVERIFY(install.isValid());
        FakeFtb &ftb = install.fakes.ftb;
        const QString a = ftb.addDownload("/files/a.jar", "aaa");
        const QString c = ftb.addDownload("/files/c.toml", "ccc");
        const QString s = ftb.addDownload("/files/server.jar", "sss");
        // Doubled and unknown entries on purpose. Of the two minecraft targets 1.20.1 is to win,
        // of the two forge targets 47.2.0, while "Fabric" with its capital letter and liteloader
        // are to add no component.
        const QJsonArray targets{target("game", "minecraft", "1.20.1"), target("game", "minecraft", "1.19.2"),
                                 target("modloader", "forge", "47.1.0"), target("modloader", "forge", "47.2.0"),
                                 target("modloader", "Fabric", "0.15.0"), target("modloader", "liteloader", "1")};
        // One plain file, one for clients only and one for servers only. The first two belong in
        // an instance; the last has to be skipped.
        const QJsonArray files{file({"./mods/", "a.jar", a, sha1Of("aaa")}),
                               file({"config/deep", "c.toml", c, sha1Of("ccc"), false, true}),
                               file({"./mods/", "server.jar", s, sha1Of("sss"), true})};
        ftb.addManifest(packId, versionId, manifest(targets, files));
        bool asked = false;
        // A dialog is available here but must not open, since each file has an address. The
        // assignment both notes the call and returns true, so a wrong question would not stop the
        // install and hide the other results.
        install.answerBlocked = [&asked](QList<BlockedMod> &) { return asked = true; };

        install.run();
        QCOMPARE(install.events, TaskEndRecorder::endedWith("succeeded"));
        QVERIFY(!asked);
        QCOMPARE(TestFiles::read(install.gameFile("mods/a.jar")), QByteArray("aaa"));
        QCOMPARE(TestFiles::read(install.gameFile("config/deep/c.toml")), QByteArray("ccc"));
        QVERIFY(!QFileInfo::exists(install.gameFile("mods/server.jar")));
        // The server file is not fetched and then thrown away; it is never asked for.
        QVERIFY(ftb.requests("/files/server.jar").isEmpty());
        QVERIFY(install.warnings.isEmpty());

        // The first game target and the last of each loader; names are exact.
        QCOMPARE(PackFileComponents::describe(install.staging + "/zlr-pack.json"),
                 (QStringList{"net.minecraft@1.20.1!", "net.minecraftforge@47.2.0"}));
        QCOMPARE(install.setting("name").toString(), QString("Direwolf20"));
        QCOMPARE(install.setting("iconKey").toString(), QString("ftb_direwolf20"));
        QCOMPARE(install.setting("ManagedPackType").toString(), QString("ftb"));
        QCOMPARE(install.setting("ManagedPackID").toString(), QString::number(packId));
        QCOMPARE(install.setting("ManagedPackVersionID").toString(), QString::number(versionId));
        QCOMPARE(install.setting("ManagedPackVersionName").toString(), QString("2.0.0"));
    }

    // Both entries of file 501 are looked up once and get its address; server files are never
    // looked up.
    void resolvesCurseForgeFiles()
    {
        Install install;
        QVERIFY(install.isValid());
        install.addCurseForgeFiles();
        // The first two entries differ only in path and name, so one looked-up address has to
        // serve both. The server entry points to file 502, which has no download address: if it
        // were treated like the others, the install would fail, because no prompter is there to
        // ask.
        const QJsonArray files{file({"mods", "jei.jar", "", sha1Of("one"), false, false, 501}),
                               file({"mods/again", "jei-copy.jar", "", sha1Of("one"), false, false, 501}),
                               file({"mods", "server.jar", "", sha1Of("x"), true, false, 502})};
        install.fakes.ftb.addManifest(packId, versionId, manifest({target("game", "minecraft", "1.20.1")}, files));

        install.run();
        QCOMPARE(install.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(TestFiles::read(install.gameFile("mods/jei.jar")), QByteArray("one"));
        QCOMPARE(TestFiles::read(install.gameFile("mods/again/jei-copy.jar")), QByteArray("one"));
        QVERIFY(!QFileInfo::exists(install.gameFile("mods/server.jar")));
        QVERIFY(install.shownBlocked.isEmpty());
    }

    void blockedFiles_data()
    {
        QTest::addColumn<int>("fileId");
        QTest::addColumn<QString>("answer"); // "none": no dialog; "reject"; "found"; "missing"
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("expected"); // text in the failure
        QTest::addColumn<QString>("copiedAs"); // below the game folder; empty: nothing copied
        QTest::newRow("found by the user") << 502 << "found" << "succeeded" << "" << "mods/jei-2.jar";
        // Going on without a file is the user's choice, so the install succeeds, leaves the file
        // out and gives no warning.
        QTest::newRow("not found, accepted anyway") << 502 << "missing" << "succeeded" << "" << "";
        QTest::newRow("dialog rejected") << 502 << "reject" << "aborted" << "" << "";
        // A blocked file with nobody to ask is a failure, not a silent gap, and the reason has to
        // name the file.
        QTest::newRow("no dialog to ask") << 502 << "none" << "failed" << "jei-2.jar" << "";
        // CurseForge's file name keeps only its last part.
        QTest::newRow("name leaving the game folder") << 503 << "found" << "succeeded" << "" << "mods/evil.jar";
    }

    void blockedFiles()
    {
        QFETCH(int, fileId);
        QFETCH(QString, answer);
        QFETCH(QString, end);
        QFETCH(QString, expected);
        QFETCH(QString, copiedAs);
        Install install;
        QVERIFY(install.isValid());
        install.addCurseForgeFiles();
        const QString fetched = install.fixture.path("Downloads/jei-2.jar");
        // The contents match neither the manifest's checksum nor the fake's. The task goes by the
        // dialog's matched flag and path, and the text lets the test recognise the copy.
        QVERIFY(TestFiles::write(fetched, "fetched by hand"));
        // The first file can be downloaded, so each case mixes a normal file with a blocked one.
        // The manifest calls the second jei-2.jar in both cases, yet with file 503 the copy is
        // expected as evil.jar: the folder comes from the manifest and the name from CurseForge.
        const QJsonArray files{file({"mods", "jei.jar", "", sha1Of("one"), false, false, 501}),
                               file({"mods", "jei-2.jar", "", sha1Of("two"), false, false, fileId})};
        install.fakes.ftb.addManifest(packId, versionId, manifest({target("game", "minecraft", "1.20.1")}, files));
        if (answer != "none") {
            install.answerBlocked = [answer, fetched](QList<BlockedMod> &blocked) {
                // "missing" leaves the entry unmatched and still accepts; "reject" refuses the
                // whole question.
                if (answer == "found") {
                    blocked[0].matched = true;
                    blocked[0].localPath = fetched;
                }
                return answer != "reject";
            };
        }

        install.run();
        QCOMPARE(install.events, TaskEndRecorder::endedWith(end));
        if (answer != "none") {
            // Only the blocked file is shown, not the one that has an address.
            QCOMPARE(install.shownBlocked.size(), 1);
            QCOMPARE(install.hashType, QString("sha1"));
            // The fake's files carry the SHA-1 of their id.
            QCOMPARE(install.shownBlocked.first().hash, sha1Of(QByteArray::number(fileId)));
            // The user has to fetch the file by hand, so the link must lead to that very file, for
            // example /download/502, and not just to the project.
            QVERIFY2(install.shownBlocked.first().websiteUrl.endsWith("/download/" + QString::number(fileId)),
                     qPrintable(install.shownBlocked.first().websiteUrl));
        }
        if (end == "failed")
            QVERIFY2(install.reason.contains(expected), qPrintable(install.reason));
        // After a failure or an abort there is no finished instance whose files could be checked.
        if (end != "succeeded")
            return;
        QCOMPARE(TestFiles::read(install.gameFile("mods/jei.jar")), QByteArray("one"));
        if (!copiedAs.isEmpty())
            QCOMPARE(TestFiles::read(install.gameFile(copiedAs)), QByteArray("fetched by hand"));
        // Counts the folder as well, so an extra file under an unexpected name would be noticed:
        // jei.jar alone, or jei.jar and the copy.
        QCOMPARE(QDir(install.gameFile("mods")).entryList(QDir::Files).size(), copiedAs.isEmpty() ? 1 : 2);
        // The user's own file stays where it was.
        QVERIFY(QFileInfo::exists(fetched));
        QVERIFY(!QFileInfo::exists(install.fixture.path("instances/evil.jar")));
        QVERIFY(!QFileInfo::exists(install.fixture.path("evil.jar")));
        QVERIFY2(install.warnings.isEmpty(), qPrintable(install.warnings.join('\n')));
    }

    // A file the user fetched that cannot be copied is reported, and the rest of the install
    // goes on.
    void failedBlockedCopyIsReported()
    {
        Install install;
        QVERIFY(install.isValid());
        // Never written, so the dialog's match points to a file that is not there and the copy has
        // to fail.
        const QString gone = install.fixture.path("Downloads/gone.jar");
        install.offerBlockedFile(gone);
        install.run();
        QCOMPARE(install.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(install.warnings.size(), 1);
        // The warning has to give the full path, from which the user can tell which file is still
        // to be copied.
        QVERIFY2(install.warnings.first().contains(gone), qPrintable(install.warnings.first()));
    }

    // The user aborts while the blocked-files question is open: the install ends then, once, and
    // the question's late answer changes nothing.
    void abortWhileAskedEndsOnce_data()
    {
        QTest::addColumn<bool>("lateAnswer");
        QTest::newRow("late acceptance") << true;
        QTest::newRow("late refusal") << false;
    }

    void abortWhileAskedEndsOnce()
    {
        QFETCH(bool, lateAnswer);
        Install install;
        QVERIFY(install.isValid());
        const QString fetched = install.fixture.path("Downloads/jei-2.jar");
        QVERIFY(TestFiles::write(fetched, "fetched by hand"));
        install.offerBlockedFile(fetched);
        // Called from run() while the question is open. A failing QVERIFY in here leaves only this
        // function, not the test, so the checks after run() still take place.
        install.whileAsked = [&](FTB::PackInstallTask &task, ScriptedModpackPrompter &prompter) {
            QVERIFY(task.abort());
            // Comes after the abort on purpose: the held answer is called on a task that has
            // already ended, and a task that still listened to it would go on installing or end a
            // second time.
            prompter.heldAnswer(lateAnswer, prompter.heldFiles);
            // Time for a second end to show.
            QTest::qWait(50);
        };
        install.run();
        // Compares the whole list of events, so a second end of either kind fails the test.
        QCOMPARE(install.events, TaskEndRecorder::endedWith("aborted"));
        // Above all for the late acceptance, which must not bring the aborted install back to
        // writing an instance.
        QVERIFY(!QFileInfo::exists(install.staging + "/instance.cfg"));
    }

    void unknownVersionAsksNothing()
    {
        Install install;
        QVERIFY(install.isValid());
        install.run("9.9");
        QCOMPARE(install.events, TaskEndRecorder::endedWith("failed"));
        QCOMPARE(install.reason, QString("Failed to find pack version 9.9"));
        // The name is looked up in the pack's own list first, so a wrong one fails before anything
        // goes over the network.
        QVERIFY(install.fakes.ftb.requests().isEmpty());
    }

    void fileWithoutChecksumIsInstalledWithWarning()
    {
        Install install;
        QVERIFY(install.isValid());
        const QString a = install.fakes.ftb.addDownload("/files/a.jar", "aaa");
        install.fakes.ftb.addManifest(packId, versionId,
                                      manifest({target("game", "minecraft", "1.20.1")}, {file({"mods", "a.jar", a, ""})}));
        install.run();
        QCOMPARE(install.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(TestFiles::read(install.gameFile("mods/a.jar")), QByteArray("aaa"));
        // A file that could not be verified is installed, but not silently: the one warning has to
        // name it.
        QCOMPARE(install.warnings.size(), 1);
        QVERIFY2(install.warnings.first().contains("a.jar"), qPrintable(install.warnings.first()));
    }

    // Nothing is downloaded or written for a manifest that cannot be installed as it is.
    void refusesUnusableManifest_data()
    {
        // A reply given here is served as the manifest just as it is. The rows without one
        // describe a single file through path, name and url, from which the test builds an
        // otherwise valid manifest.
        QTest::addColumn<QByteArray>("reply"); // empty: a file list is used
        QTest::addColumn<FakePlatformServer::Failure>("failure");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url"); // "fake": served by the fake
        QTest::addColumn<QString>("error");
        using F = FakePlatformServer::Failure;
        QTest::newRow("not JSON") << QByteArray("<html>") << F::None << "" << "" << ""
                                  << "Could not understand pack manifest:\nFTB pack manifest: Error parsing JSON";
        QTest::newRow("no targets") << QByteArray(R"({"id":50,"parent":5,"name":"x","type":"r","installs":0,)"
                                                  R"("plays":0,"updated":0,"specs":{"id":1,"minimum":1,"recommended":1}})")
                                    << F::None << "" << "" << ""
                                    << "Could not understand pack manifest:\n'targets' is missing from its parent object";
        QTest::newRow("manifest not found") << QByteArray() << F::NotFound << "mods" << "a.jar" << "fake" << "Not Found";
        // Path and name are tried separately, because each of them could lead out of the game
        // folder on its own.
        QTest::newRow("path leaving the game folder") << QByteArray() << F::None << "../../.." << "a.jar" << "fake"
                                                      << "Invalid manifest: the file 'a.jar' cannot be placed";
        QTest::newRow("name leaving the game folder") << QByteArray() << F::None << "mods" << "../../../a.jar" << "fake"
                                                      << "Invalid manifest: the file '../../../a.jar' cannot be placed";
        QTest::newRow("absolute path") << QByteArray() << F::None << "/tmp" << "a.jar" << "fake"
                                       << "cannot be placed";
        // The address itself is well formed; its scheme alone is the reason for the refusal.
        QTest::newRow("plain http") << QByteArray() << F::None << "mods" << "a.jar" << "http://example.com/a.jar"
                                    << "only https addresses are allowed";
        // "cf" is a marker for an entry with a CurseForge id in place of an address, and the fakes
        // know no file of that id.
        QTest::newRow("CurseForge lookup fails") << QByteArray() << F::None << "mods" << "a.jar" << "cf"
                                                 << "";
        QTest::newRow("no address and no CurseForge file")
            << QByteArray() << F::None << "mods" << "a.jar" << ""
            << "Invalid manifest: There's no information available to download the file 'a.jar'!";
    }

    void refusesUnusableManifest()
    {
        QFETCH(QByteArray, reply);
        QFETCH(FakePlatformServer::Failure, failure);
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, error);
        Install install;
        QVERIFY(install.isValid());
        FakeFtb &ftb = install.fakes.ftb;
        // The fake's address is known only once it listens, which is after the rows were made, so
        // the marker is replaced here.
        if (url == "fake")
            url = ftb.addDownload("/files/a.jar", "aaa");
        // CurseForge knows no file 999.
        const int curseForgeFile = url == "cf" ? 999 : 0;
        // Has to follow the line that derives curseForgeFile from the same marker. In the other
        // order the id would be 0, and the row would test an entry with neither address nor
        // CurseForge file.
        if (url == "cf")
            url.clear();
        if (reply.isEmpty())
            reply = manifest({target("game", "minecraft", "1.20.1")},
                             {file({path, name, url, sha1Of("aaa"), false, false, curseForgeFile})});
        ftb.addManifest(packId, versionId, reply);
        // Applies to the manifest request and is None for all rows but one.
        ftb.fail(failure);

        install.run();
        QCOMPARE(install.events, TaskEndRecorder::endedWith("failed"));
        QVERIFY2(install.reason.contains(error), qPrintable(install.reason));
        // The manifest is judged as a whole before the first download, so a refused one costs no
        // request for its files.
        QVERIFY(ftb.requests("/files/a.jar").isEmpty());
        QVERIFY(!QFileInfo::exists(install.staging + "/instance.cfg"));
        QVERIFY(!QFileInfo::exists(install.fixture.path("a.jar")));
        // The place that "../../.." with a.jar would reach from the game folder.
        QVERIFY(!QFileInfo::exists(install.fixture.path("instances/a.jar")));
    }

    // The version's manifest, which lists every file, is read and its faults reported on a worker.
    void manifestIsReadOnAWorker_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("not JSON") << QByteArray("<html>");
        QTest::newRow("no targets") << QByteArray(
            R"({"id":50,"parent":5,"name":"x","type":"r","installs":0,)"
            R"("plays":0,"updated":0,"specs":{"id":1,"minimum":1,"recommended":1}})");
    }

    void manifestIsReadOnAWorker()
    {
        QFETCH(QByteArray, reply);
        Install install;
        QVERIFY(install.isValid());
        install.fakes.ftb.addManifest(packId, versionId, reply);
        // Has to exist before run(), since it can only catch what is logged during its lifetime.
        LogCapture log;
        install.run();
        QCOMPARE(install.events, TaskEndRecorder::endedWith("failed"));
        QVERIFY2(install.reason.startsWith("Could not understand pack manifest:\n"),
                 qPrintable(install.reason));
        // The fault is logged where it is found, so the thread that logged it shows where the
        // manifest was read.
        const QList<QThread *> threads = log.threadsLogging("Error while parsing JSON response from FTB:");
        QCOMPARE(threads.size(), 1);
        // The test, and with it the task, runs on the current thread, which has to stay free while
        // a long manifest is parsed.
        QVERIFY(threads.first() != QThread::currentThread());
    }

    // A manifest lists files: one past tens of megabytes is refused, saying so.
    void refusesManifestPastItsCap()
    {
        Install install;
        QVERIFY(install.isValid());
        // Starts from a manifest that would be accepted, so its size is the only thing wrong with
        // it.
        QJsonObject padded =
            QJsonDocument::fromJson(manifest({target("game", "minecraft", "1.20.1")}, {})).object();
        // 16 * 1024 * 1024 is 16777216 characters of one byte each, so with the rest of the
        // manifest the reply comes out a little over 16 MiB.
        padded["padding"] = QString(16 * 1024 * 1024, QLatin1Char('x'));
        install.fakes.ftb.addManifest(packId, versionId, QJsonDocument(padded).toJson());
        // The job fetches a refused reply three times over, megabytes each time.
        install.waitMs = 60000;
        install.run();
        QCOMPARE(install.events, TaskEndRecorder::endedWith("failed"));
        QVERIFY2(install.reason.contains("bytes allowed for it"), qPrintable(install.reason));
    }

    void failsOnChecksumMismatch()
    {
        Install install;
        QVERIFY(install.isValid());
        // Serves other bytes than the manifest's checksum was made from. The checksum is well
        // formed, so the manifest is accepted and the fault can show only after the download.
        const QString a = install.fakes.ftb.addDownload("/files/a.jar", "tampered");
        install.fakes.ftb.addManifest(
            packId, versionId, manifest({target("game", "minecraft", "1.20.1")}, {file({"mods", "a.jar", a, sha1Of("aaa")})}));
        install.run();
        QCOMPARE(install.events, TaskEndRecorder::endedWith("failed"));
        QVERIFY(!install.reason.isEmpty());
    }

    void abortDuringDownloadEndsOnce()
    {
        Install install;
        QVERIFY(install.isValid());
        FakeFtb &ftb = install.fakes.ftb;
        const QString a = ftb.addDownload("/files/a.jar", "aaa");
        ftb.addManifest(packId, versionId,
                        manifest({target("game", "minecraft", "1.20.1")}, {file({"mods", "a.jar", a, sha1Of("aaa")})}));
        // Limited to addresses below /files/, so the manifest still arrives and the install gets
        // as far as a download that never finishes.
        ftb.fail(FakePlatformServer::Failure::Hang, "/files/");
        bool aborted = false;
        install.onStart = [&ftb, &aborted](FTB::PackInstallTask &task) {
            // Once the file was asked for, the user gives up.
            auto *poll = new QTimer(&task);
            // The timer is a child of the task and the task is also the context of the connection,
            // so polling stops with the task. poll is captured by value because the local variable
            // is gone when the timer fires.
            QObject::connect(poll, &QTimer::timeout, &task, [&task, &ftb, &aborted, poll] {
                if (ftb.requests("/files/a.jar").isEmpty())
                    return;
                // Stopped before the abort, so that no later tick can call abort() a second time.
                poll->stop();
                aborted = task.abort();
            });
            poll->start(10);
        };
        install.run();
        // Stays false if the file was never asked for or if abort() refused, so a run that ended
        // for another reason does not pass.
        QVERIFY(aborted);
        QCOMPARE(install.events, TaskEndRecorder::endedWith("aborted"));
        // The held reply is let go only after the checks, so it was the abort that ended the task
        // and not an answer from the server.
        ftb.releaseHeld();
    }
};

// The event loop that the task's network replies, the timers and qWaitFor depend on comes from the
// QCoreApplication made here.
QTEST_GUILESS_MAIN(PackInstallTaskTest)
#include "PackInstallTaskTest.moc"
