/*
 * Runs the task that installs and updates Modrinth packs against a fake platform and checks how it
 * ends, what it downloads and which files it leaves. Environment joins the settings, network,
 * server and scripted answers that the tests share. A plain install writes an index into a staging
 * folder, makes a task and runs it. An update needs an order: write the old instance, load the
 * instance list, then make the task, which takes a pointer to that list. Full updates run through
 * InstanceStaging, whose commit changes the old instance.
 */
#include "modplatform/modrinth/ModrinthCreationTask.h"

#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/commit/CommitDisk.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceStaging.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/ScriptedInstancePrompter.h"
#include "tests/modplatform/fakes/FakeModrinth.h"
#include "tests/modplatform/fakes/ScriptedModpackPrompter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

#include <functional>
#include <optional>
#include <system_error>
#include <utility>

// Lets a data column tell three answers apart: no value for a refused dialog, an empty list for
// nothing chosen, and a list of chosen files.
Q_DECLARE_METATYPE(std::optional<QStringList>)
Q_DECLARE_METATYPE(InstancePrompter::SimilarPackAction)

namespace {

QString sha512Of(const QByteArray &bytes)
{
    // Lower-case hex, the form in which the index gives a file's hash.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha512).toHex());
}

// A line of the record of what the overrides placed.
QString placedLine(const QString &path, const QByteArray &bytes)
{
    // SHA-256 in hex, two blanks, then the path. The pack's index goes by SHA-512 instead, so the
    // two hashes cannot stand in for each other.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) + "  " +
           path;
}

QStringList sortedLines(const QByteArray &text)
{
    // Leaving out empty parts drops the one after the last line feed, so texts with and without it
    // compare equal.
    QStringList lines = QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

// Every file below folder with its bytes, for comparing a whole instance before and after.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are asked for, or a change to one would go unseen. Links to folders are not
    // entered, and empty folders leave no key.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), TestFiles::read(path));
    }
    return files;
}

// Refuses the first change of the disk the commit makes, as a program holding a file there does,
// and lets the test act before the commit is tried again.
class RefusingOnceDisk : public CommitDisk {
public:
    // Puts itself in the place of the disk the commit works with. The function given is both the
    // act to run at the refusal and the sign that the refusal is still to come.
    explicit RefusingOnceDisk(std::function<void()> refused) : m_refused(std::move(refused))
    {
        install(this);
    }
    // Takes the object out again, so that no later commit calls into a destroyed disk.
    ~RefusingOnceDisk() override { install(nullptr); }

    // All three operations share one refusal, so whichever the commit tries first is the one that
    // fails. Later calls reach the real disk.
    std::error_code rename(const QString &from, const QString &to) override
    {
        return refuse() ? refusal() : CommitDisk::rename(from, to);
    }
    std::error_code makeFolder(const QString &path) override
    {
        return refuse() ? refusal() : CommitDisk::makeFolder(path);
    }
    std::error_code write(const QString &path, const QByteArray &bytes) override
    {
        return refuse() ? refusal() : CommitDisk::write(path, bytes);
    }

private:
    bool refuse()
    {
        if (!m_refused)
            return false;
        // The member is emptied before the function runs. From then on refuse() returns false,
        // even for a change of the disk made from inside the function.
        std::exchange(m_refused, {})();
        return true;
    }
    // The base class is not called for the refused operation, so nothing has changed on disk when
    // the commit sees this error.
    static std::error_code refusal() { return std::make_error_code(std::errc::permission_denied); }

    std::function<void()> m_refused;
};

// Everything a test needs around the task, wired up in the constructor. Members are destroyed from
// the last to the first, so the list goes before the network, and the fixture with the settings
// the list points to goes last.
struct Environment {
    InstanceFixture fixture;
    QNetworkAccessManager network;
    FakeModrinth modrinth;
    ScriptedInstancePrompter instancePrompter;
    ScriptedModpackPrompter prompter;
    // Null until instances() is called, and a task made before that gets no list at all. Tests of
    // plain installs rely on this.
    std::unique_ptr<InstanceList> list;

    Environment()
    {
        // Has to happen before the first request, as the fake host is reached over an encrypted
        // connection.
        TestHttpServer::trustCertificate();
        fixture.services().settings = &fixture.global();
        fixture.services().networkManager = &network;
        modrinth.install(fixture.services().platforms);
        // The list finds folders and needs this function to turn each into an instance. It is set
        // for the whole process, hence the reset in the destructor.
        InstanceFactory::setGameCreator(
            [](SettingsObject *global, std::unique_ptr<SettingsObject> settings, const QString &root) {
                return std::unique_ptr<BaseInstance>(std::make_unique<MinecraftInstance>(global, std::move(settings), root));
            });
    }
    ~Environment() { InstanceFactory::setGameCreator({}); }

    bool isValid() const { return fixture.isValid() && modrinth.isListening(); }

    InstanceList &instances()
    {
        // Each call replaces the list, so references and tasks from an earlier call must no longer
        // be used. Instances have to be on disk before the call to be found.
        list = std::make_unique<InstanceList>(&fixture.global(), QStringList{QStringLiteral("instances")});
        list->reloadInstances();
        return *list;
    }

    // Where the file host serves the next file of that index path: each its own.
    QString urlPath(const QString &path)
    {
        // The first file "mods/a.jar" is served at /data/1/mods_a.jar. The number keeps equal
        // paths apart, and replacing the separators keeps a path such as "../x" from climbing
        // within the address.
        return QString("/data/%1/").arg(++servedCount) + QString(path).replace('/', '_').replace('\\', '_');
    }
    int servedCount = 0;

    // A file entry served by the fake file host.
    QJsonObject served(const QString &path, const QByteArray &bytes, const QJsonValue &env = QJsonValue::Undefined)
    {
        const QString url = modrinth.addFile(urlPath(path), bytes);
        // Only the sha512 fits the bytes and the sha1 is a fixed "00", so an install succeeds only
        // if the check goes by sha512.
        QJsonObject entry{{"path", path},
                          {"hashes", QJsonObject{{"sha1", "00"}, {"sha512", sha512Of(bytes)}}},
                          {"downloads", QJsonArray{url}}};
        // Undefined leaves the key out altogether, which is how an index says nothing about sides.
        if (!env.isUndefined())
            entry.insert("env", env);
        return entry;
    }

    // Takes any JSON value for the files, so a test can also pass text where an array belongs. The
    // versionId given here is what should turn up as ManagedPackVersionID.
    static QByteArray index(const QJsonValue &files, const QString &name = "Pack")
    {
        return QJsonDocument(QJsonObject{{"formatVersion", 1},
                                         {"game", "minecraft"},
                                         {"name", name},
                                         {"versionId", "v2"},
                                         {"dependencies", QJsonObject{{"minecraft", "1.20.1"},
                                                                      {"fabric-loader", "0.15.0"}}},
                                         {"files", files}})
            .toJson();
    }

    shared_qobject_ptr<ModrinthCreationTask> task(const QString &staging, bool trusted = true)
    {
        // An empty staging path is for tasks handed to InstanceStaging, which has a folder of its
        // own for them.
        auto task = makeShared<ModrinthCreationTask>(staging, trusted, &fixture.global(), list.get(), "proj", "");
        // Base name and version together make the instance's name, "Pack 2.0".
        task->setBaseName("Pack");
        task->setBaseVersion("2.0");
        task->setIconKey("default");
        return task;
    }

    // Runs the task to its end; the failure reason, empty on success.
    static QString run(Task &task, TaskEndRecorder &ends)
    {
        // An abort gives no reason either, so an empty result alone does not prove success. Tests
        // that can abort look at the recorder instead.
        QString reason;
        QObject::connect(&task, &Task::failed, &task, [&reason](const QString &why) { reason = why; });
        task.start();
        // Waits in the event loop, which the network needs in order to move at all.
        if (!QTest::qWaitFor([&ends] { return ends.ended(); }, 10000))
            return "timed out";
        return reason;
    }

    // Counts every request to the file host since the start, not only those of the task at hand.
    int downloads() const { return modrinth.files.requests().size(); }

    // The instance "pack" made from version 1.0 of the pack, which the user chooses to update;
    // its folder.
    QString oldInstance(const QByteArray &moreSettings = {})
    {
        // Without this answer the task would not turn into an update of the instance written
        // below.
        instancePrompter.similarPack = InstancePrompter::SimilarPackAction::UpdateExisting;
        const bool written =
            fixture.writeInstance("instances", "pack",
                                  "name=Pack 1.0\nManagedPack=true\nManagedPackType=modrinth\n"
                                  "ManagedPackName=Pack\nManagedPackVersionName=1.0\n" +
                                      moreSettings);
        // An empty path tells the caller that writing failed, which the tests check before they
        // use it.
        return written ? fixture.path("instances/pack") : QString();
    }

    // An update of the instances found now to the version with these files, staged as the
    // program stages it.
    std::unique_ptr<InstanceStaging> update(const QJsonArray &files)
    {
        // Loaded before the task is made, because task() passes on the list's pointer as it is at
        // that moment.
        InstanceList &found = instances();
        auto staging = std::make_unique<InstanceStaging>(&found, task(QString()), &fixture.global());
        // Without a staging folder there is nowhere to put the index, so the write is left out. A
        // write that fails gives null.
        if (!staging->stagingPath().isEmpty() &&
            !TestFiles::write(staging->stagingPath() + "/modrinth.index.json", index(files)))
            return nullptr;
        return staging;
    }
};

} // namespace

class ModrinthCreationTaskTest : public QObject {
    Q_OBJECT

private slots:
    void installsNewInstance()
    {
        Environment env;
        QVERIFY(env.isValid());
        const QString staging = env.fixture.path("staging");
        // config/a.cfg comes in both override folders with different bytes, to show which one
        // wins.
        QVERIFY(TestFiles::write(staging + "/overrides/config/a.cfg", "a"));
        QVERIFY(TestFiles::write(staging + "/overrides/options.txt", "o"));
        QVERIFY(TestFiles::write(staging + "/client-overrides/config/a.cfg", "client"));
        // The platform knows mods/a.jar: its record is kept beside it.
        env.modrinth.addProject(FakeModrinth::project("P1", "mod-a", "Mod A"));
        QJsonObject version = FakeModrinth::version("V1", "P1", "1.0", {"1.20.1"}, {"fabric"}, "https://cdn/a.jar");
        // Qt's JSON getters return copies, so the changed hash has to be put back step by step:
        // file into array, array into version.
        QJsonArray versionFiles = version["files"].toArray();
        QJsonObject versionFile = versionFiles.first().toObject();
        // The platform is asked by hash, so its version must carry the hash of the very bytes that
        // are served.
        versionFile["hashes"] = QJsonObject{{"sha1", "00"}, {"sha512", sha512Of("jar a")}};
        versionFiles[0] = versionFile;
        version["files"] = versionFiles;
        env.modrinth.addVersion(version);
        // Four entries, three downloads: the file that names only the server side is left out. The
        // others cover a backslash as separator and a character that is replaced in file names.
        const QJsonArray files{env.served("mods/a.jar", "jar a"), env.served("config\\b.json", "b"),
                               env.served("mods/server.jar", "s", QJsonObject{{"server", "required"}}),
                               env.served("mods/c!d.jar", "cd")};
        QVERIFY(TestFiles::write(staging + "/modrinth.index.json", Environment::index(files)));

        auto task = env.task(staging);
        TaskEndRecorder ends(task.get());
        const QString reason = Environment::run(*task, ends);
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));

        const QString game = staging + "/minecraft/";
        QCOMPARE(TestFiles::read(game + "mods/a.jar"), QByteArray("jar a"));
        // The backslash of "config\b.json" was read as a separator, so the file lies in a folder.
        QCOMPARE(TestFiles::read(game + "config/b.json"), QByteArray("b"));
        // The exclamation mark became a hyphen.
        QCOMPARE(TestFiles::read(game + "mods/c-d.jar"), QByteArray("cd"));
        // The client's overrides are laid over the general ones, so their bytes remain.
        QCOMPARE(TestFiles::read(game + "config/a.cfg"), QByteArray("client"));
        QVERIFY(!QFile::exists(game + "mods/server.jar"));
        QCOMPARE(env.downloads(), 3);
        // The index is moved rather than copied. The next update reads it there to learn what this
        // version installed.
        QVERIFY(QFile::exists(staging + "/mrpack/modrinth.index.json"));
        QVERIFY(!QFile::exists(staging + "/modrinth.index.json"));
        QCOMPARE(TestFiles::read(staging + "/mrpack/client-overrides.txt"), QByteArray("config/a.cfg\n"));
        // Two entries, each with a line feed, split into three parts.
        QCOMPARE(TestFiles::read(staging + "/mrpack/overrides.txt").split('\n').size(), 3);
        // What the overrides placed, for the next update to tell the user's changes from them.
        QCOMPARE(
            sortedLines(TestFiles::read(staging + "/mrpack/overrides.sha256")),
            sortedLines(
                (placedLine("config/a.cfg", "client") + "\n" + placedLine("options.txt", "o")).toUtf8()));

        const QString cfg = staging + "/instance.cfg";
        QCOMPARE(InstanceFixture::fileValue(cfg, "ManagedPackType").toString(), "modrinth");
        QCOMPARE(InstanceFixture::fileValue(cfg, "ManagedPackID").toString(), "proj");
        QCOMPARE(InstanceFixture::fileValue(cfg, "ManagedPackVersionID").toString(), "v2");
        QCOMPARE(InstanceFixture::fileValue(cfg, "name").toString(), "Pack 2.0");
        // The task was given "default", and the platform's icon takes its place.
        QCOMPARE(InstanceFixture::fileValue(cfg, "iconKey").toString(), "modrinth");
        const QByteArray components = TestFiles::read(staging + "/zlr-pack.json");
        QVERIFY(components.contains("net.fabricmc.fabric-loader"));
        QVERIFY(components.contains("1.20.1"));
        QVERIFY(env.prompter.asked.isEmpty());
        // The platform knows only the hash of mods/a.jar, so c-d.jar gets no record.
        QCOMPARE(TestFiles::filesBelow(game + "mods/.index"), QStringList{"mod-a.pw.toml"});
    }

    void refusesPathsOutsideTheGameFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("parent") << "../x";
        // Goes down one folder and up two, so looking at the start of the path is not enough.
        QTest::newRow("deeper parent") << "mods/../../x";
        QTest::newRow("drive") << "C:/x";
        QTest::newRow("absolute") << "/tmp/x";
        // Nothing in this text points outside. It leads out only through the link that the
        // overrides bring along.
        QTest::newRow("through a linked folder") << "linked/x.jar";
    }

    void refusesPathsOutsideTheGameFolder()
    {
        QFETCH(QString, path);
        Environment env;
        QVERIFY(env.isValid());
        const QString staging = env.fixture.path("staging");
        const QString outside = env.fixture.path("outside");
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QDir().mkpath(staging + "/overrides"));
        // The link sits in the overrides, so the check has to take into account what they place in
        // the game folder.
        QVERIFY(QFile::link(outside, staging + "/overrides/linked"));
        // The harmless file comes first. With no download at all in the end, every path must have
        // been judged before the first request.
        const QJsonArray files{env.served("mods/fine.jar", "f"), env.served(path, "x")};
        QVERIFY(TestFiles::write(staging + "/modrinth.index.json", Environment::index(files)));

        auto task = env.task(staging);
        TaskEndRecorder ends(task.get());
        const QString reason = Environment::run(*task, ends);
        QVERIFY2(reason.contains("leads to an arbitrary location"), qPrintable(reason));
        // The message shows the path after characters have been replaced, so "C:/x" appears as
        // "C-/x".
        QVERIFY(reason.contains(QString(path).replace(':', '-')));
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("failed"));
        QCOMPARE(env.downloads(), 0);
        QCOMPARE(TestFiles::filesBelow(outside), QStringList());
    }

    void fallsBackToEachAddressInTurn_data()
    {
        QTest::addColumn<int>("badAddresses");
        QTest::addColumn<bool>("installs"); // else no address serves the file
        QTest::newRow("first bad") << 1 << true;
        QTest::newRow("first two bad") << 2 << true;
        QTest::newRow("four bad before the good one") << 4 << true;
        // The good address is left out of the entry here, so the file must count as not to be had.
        QTest::newRow("every one bad") << 3 << false;
    }

    void fallsBackToEachAddressInTurn()
    {
        QFETCH(int, badAddresses);
        QFETCH(bool, installs);
        Environment env;
        QVERIFY(env.isValid());
        const QString staging = env.fixture.path("staging");
        // Registers the good bytes and their hash. The entry's addresses are then replaced by the
        // bad ones, with the good one last if the row has it.
        QJsonObject entry = env.served("mods/a.jar", "good");
        const QString good = entry["downloads"].toArray().first().toString();
        QJsonArray downloads;
        // Nothing is registered under these paths, so the server cannot deliver them.
        for (int i = 0; i < badAddresses; ++i)
            downloads.append(env.modrinth.files.base(QString("/missing/%1").arg(i)));
        if (installs)
            downloads.append(good);
        entry["downloads"] = downloads;
        QVERIFY(TestFiles::write(staging + "/modrinth.index.json", Environment::index(QJsonArray{entry})));

        auto task = env.task(staging);
        TaskEndRecorder ends(task.get());
        const QString reason = Environment::run(*task, ends);
        QCOMPARE(reason.isEmpty(), installs);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(installs ? "succeeded" : "failed"));
        // Each address once, in the index's order.
        for (int i = 0; i < badAddresses; ++i)
            QCOMPARE(env.modrinth.files.requests(QString("/missing/%1").arg(i)).size(), 1);
        // The recorded requests go by path, so the host is cut from the address first. With no
        // good address listed, the count stays zero.
        QCOMPARE(env.modrinth.files.requests(QUrl(good).path()).size(), installs ? 1 : 0);
        QCOMPARE(QFile::exists(staging + "/minecraft/mods/a.jar"), installs);
    }

    // A path that names a folder would put a file in the folder's place.
    void refusesPathNamingAFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("trailing separator") << "mods/";
        // The last part is a dot, which is the folder mods itself.
        QTest::newRow("dot") << "mods/.";
        QTest::newRow("dot and separator") << "mods/./";
    }

    void refusesPathNamingAFolder()
    {
        QFETCH(QString, path);
        Environment env;
        QVERIFY(env.isValid());
        const QString staging = env.fixture.path("staging");
        const QJsonArray files{env.served(path, "x")};
        QVERIFY(TestFiles::write(staging + "/modrinth.index.json", Environment::index(files)));

        auto task = env.task(staging);
        TaskEndRecorder ends(task.get());
        const QString reason = Environment::run(*task, ends);
        QVERIFY2(reason.contains(path), qPrintable(reason));
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("failed"));
        QCOMPARE(env.downloads(), 0);
        // mods may be missing or a folder, but the download must not have become a file of that
        // name.
        QVERIFY(!QFileInfo(staging + "/minecraft/mods").isFile());
    }

    void failsOnBadDownload_data()
    {
        QTest::addColumn<bool>("missing"); // else the bytes differ from the hash
        QTest::addColumn<QString>("named"); // what the reason names
        QTest::newRow("missing file") << true << "/nowhere.jar";
        // A wrong hash is reported with the target file, a missing one with the address it was
        // asked from.
        QTest::newRow("wrong hash") << false << "/minecraft/mods/a.jar: Checksum mismatch";
    }

    void failsOnBadDownload()
    {
        QFETCH(bool, missing);
        QFETCH(QString, named);
        Environment env;
        QVERIFY(env.isValid());
        const QString staging = env.fixture.path("staging");
        // The entry keeps the hash of "good" while its address is changed below, so other bytes
        // cannot match.
        QJsonObject entry = env.served("mods/a.jar", "good");
        if (missing)
            entry["downloads"] = QJsonArray{env.modrinth.files.base("/nowhere.jar")};
        else
            entry["downloads"] = QJsonArray{env.modrinth.addFile("/evil/a.jar", "evil")};
        QVERIFY(TestFiles::write(staging + "/modrinth.index.json", Environment::index(QJsonArray{entry})));

        auto task = env.task(staging);
        TaskEndRecorder ends(task.get());
        const QString reason = Environment::run(*task, ends);
        QVERIFY2(reason.contains(named), qPrintable(reason));
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("failed"));
        // Bytes that failed the check must not be left in the place where the game would load
        // them.
        QVERIFY(!QFile::exists(staging + "/minecraft/mods/a.jar"));
    }

    void stopsFileAtItsDeclaredSize_data()
    {
        QTest::addColumn<QByteArray>("body");
        // 8 MiB against a declared size of four bytes.
        QTest::newRow("large body") << QByteArray(8 * 1024 * 1024, 'x');
        // These 13 bytes begin with the right four. Cutting the body off at the declared size
        // would even match the hash, so the excess itself has to be the failure.
        QTest::newRow("a few bytes too many") << QByteArray("good and more");
    }

    // A file the index declares the size of fails as soon as its body runs past it, instead of
    // filling the disk up to the ceiling for files of unknown size.
    void stopsFileAtItsDeclaredSize()
    {
        QFETCH(QByteArray, body);
        Environment env;
        QVERIFY(env.isValid());
        const QString staging = env.fixture.path("staging");
        QJsonObject entry = env.served("mods/a.jar", "good");
        // The length of "good", the bytes the entry's hash belongs to.
        entry["fileSize"] = 4;
        entry["downloads"] = QJsonArray{env.modrinth.addFile("/long/a.jar", body)};
        QVERIFY(TestFiles::write(staging + "/modrinth.index.json", Environment::index(QJsonArray{entry})));

        auto task = env.task(staging);
        TaskEndRecorder ends(task.get());
        const QString reason = Environment::run(*task, ends);
        QVERIFY2(reason.contains("the file is 4 bytes long"), qPrintable(reason));
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("failed"));
        QVERIFY(!QFile::exists(staging + "/minecraft/mods/a.jar"));
    }

    // An index of many megabytes more than any pack lists is refused before it is read whole.
    void refusesIndexPastItsCap()
    {
        Environment env;
        QVERIFY(env.isValid());
        const QString staging = env.fixture.path("staging");
        const QString index = staging + "/modrinth.index.json";
        // 33 MiB of blanks after valid JSON are still valid JSON, so only the size can be the
        // reason for refusing it.
        QVERIFY(TestFiles::write(index, Environment::index(QJsonArray{env.served("mods/a.jar", "good")})
                                            + QByteArray(33 * 1024 * 1024, ' ')));
        auto task = env.task(staging);
        TaskEndRecorder ends(task.get());
        const QString reason = Environment::run(*task, ends);
        QVERIFY2(reason.contains(index + " is "), qPrintable(reason));
        QVERIFY2(reason.contains("more than the"), qPrintable(reason));
        QCOMPARE(env.downloads(), 0);
    }

    void installsNoFilesForFilesAsText()
    {
        Environment env;
        QVERIFY(env.isValid());
        const QString staging = env.fixture.path("staging");
        // Text in place of the array counts as no files. The install goes on and succeeds with an
        // empty pack.
        QVERIFY(TestFiles::write(staging + "/modrinth.index.json", Environment::index("mods/a.jar")));
        auto task = env.task(staging);
        TaskEndRecorder ends(task.get());
        const QString reason = Environment::run(*task, ends);
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(env.downloads(), 0);
    }

    void letsUserChooseOptionalFiles_data()
    {
        QTest::addColumn<std::optional<QStringList>>("choice");
        QTest::addColumn<QStringList>("installed"); // empty: aborted
        QTest::newRow("chosen") << std::optional<QStringList>(QStringList{"mods/opt.jar"})
                                << QStringList{"opt.jar", "req.jar"};
        // A file not chosen is still downloaded, but placed with ".disabled" behind its name so
        // the user can turn it on later.
        QTest::newRow("not chosen") << std::optional<QStringList>(QStringList{})
                                    << QStringList{"opt.jar.disabled", "req.jar"};
        // No value differs from an empty list: the first ends the install, the second goes on
        // without the optional files.
        QTest::newRow("dialog refused") << std::optional<QStringList>() << QStringList{};
    }

    void letsUserChooseOptionalFiles()
    {
        QFETCH(std::optional<QStringList>, choice);
        QFETCH(QStringList, installed);
        Environment env;
        QVERIFY(env.isValid());
        env.prompter.optionalChoice = choice;
        const QString staging = env.fixture.path("staging");
        // The first file says nothing about sides and so is required. It must not be among those
        // offered.
        const QJsonArray files{env.served("mods/req.jar", "r"),
                               env.served("mods/opt.jar", "o", QJsonObject{{"client", "optional"}})};
        QVERIFY(TestFiles::write(staging + "/modrinth.index.json", Environment::index(files)));

        auto task = env.task(staging);
        TaskEndRecorder ends(task.get());
        Environment::run(*task, ends);
        QCOMPARE(env.prompter.offered, QStringList{"mods/opt.jar"});
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(installed.isEmpty() ? "aborted" : "succeeded"));
        QCOMPARE(TestFiles::filesBelow(staging + "/minecraft/mods"), installed);
    }

    void asksAboutUntrustedFiles_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("listed"); // empty: not asked
        // In sorted order, as the test sorts what the prompter was given. The first comes from the
        // overrides and the second from a foreign host, while the platform's own file is not
        // listed.
        const QStringList both{"mods/bundled.jar", "mods/elsewhere.jar"};
        QTest::newRow("accepted") << false << true << both;
        QTest::newRow("refused") << false << false << both;
        // The prompter would refuse, which shows that it is not asked at all.
        QTest::newRow("trusted source") << true << false << QStringList{};
    }

    void asksAboutUntrustedFiles()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, accept);
        QFETCH(QStringList, listed);
        Environment env;
        QVERIFY(env.isValid());
        env.prompter.acceptUntrusted = accept;
        const QString staging = env.fixture.path("staging");
        QVERIFY(TestFiles::write(staging + "/overrides/mods/bundled.jar", "b"));
        QJsonObject elsewhere = env.served("mods/elsewhere.jar", "e");
        // The same file, from a host that is not the platform's.
        elsewhere["downloads"] = QJsonArray{elsewhere["downloads"].toArray().first().toString().replace("127.0.0.1", "localhost")};
        // Both host names lead to the same server, so the foreign file can be downloaded once the
        // user agrees.
        const QJsonArray files{env.served("mods/platform.jar", "p"), elsewhere};
        QVERIFY(TestFiles::write(staging + "/modrinth.index.json", Environment::index(files)));

        auto task = env.task(staging, trusted);
        TaskEndRecorder ends(task.get());
        Environment::run(*task, ends);
        QStringList untrusted = env.prompter.untrusted;
        untrusted.sort();
        QCOMPARE(untrusted, listed);
        const bool installs = trusted || accept;
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(installs ? "succeeded" : "aborted"));
        // Two requests for the two indexed files. The bundled one came with the overrides and
        // costs none, and a refusal must come before any request.
        QCOMPARE(env.downloads(), installs ? 2 : 0);
    }

    void stopsDuringDownloadOnce_data()
    {
        QTest::addColumn<bool>("destroy"); // else aborted
        QTest::newRow("aborted") << false;
        QTest::newRow("destroyed") << true;
    }

    void stopsDuringDownloadOnce()
    {
        QFETCH(bool, destroy);
        Environment env;
        QVERIFY(env.isValid());
        const QString staging = env.fixture.path("staging");
        QVERIFY(TestFiles::write(staging + "/modrinth.index.json",
                                 Environment::index(QJsonArray{env.served("mods/a.jar", "a")})));
        // The server takes the request but does not answer, which holds the task in the middle of
        // its download.
        env.modrinth.files.fail(FakePlatformServer::Failure::Hang);
        auto task = env.task(staging);
        TaskEndRecorder ends(task.get());
        task->start();
        QTRY_VERIFY(task->isAbortable());
        // A request that has arrived shows that the download is under way, so the stop really
        // happens during it.
        QTRY_COMPARE(env.downloads(), 1);
        if (destroy) {
            // Drops the test's own reference while the answer is still outstanding.
            task.reset();
            // Gives deferred deletion and queued signals time to run, so that a late second ending
            // would be recorded.
            QTest::qWait(50);
            // Gone without a word, or with its one ending; never twice.
            QVERIFY(ends.events.isEmpty() || ends.events == TaskEndRecorder::endedWith("aborted"));
            return;
        }
        // A true result means only that the abort was accepted. The ending may follow through the
        // event loop.
        QVERIFY(task->abort());
        QTRY_VERIFY(ends.ended());
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("aborted"));
        QVERIFY(!QFile::exists(staging + "/minecraft/mods/a.jar"));
    }

    // An update through the staging: the old instance changes only with the commit.
    void updatesInstalledPack_data()
    {
        QTest::addColumn<bool>("newFileServed");
        QTest::addColumn<bool>("renameAnswer");
        QTest::newRow("succeeds, renamed") << true << true;
        QTest::newRow("succeeds, name kept") << true << false;
        // One of the new files cannot be downloaded, so the update must fail before its commit.
        QTest::newRow("fails mid-way") << false << true;
    }

    void updatesInstalledPack()
    {
        QFETCH(bool, newFileServed);
        QFETCH(bool, renameAnswer);
        Environment env;
        QVERIFY(env.isValid());
        env.prompter.rename = renameAnswer;

        // The installed version 1.0: its index, its override list and what the user did since.
        const QString root = env.oldInstance("MaxMemAlloc=6144\n");
        QVERIFY(!root.isEmpty());
        // A link the user made in the game folder: what it leads to is not the pack's to delete.
        const QJsonArray oldFiles{env.served("mods/old.jar", "old"), env.served("mods/moved.jar", "moved"),
                                  env.served("mods/changed.jar", "changed v1"), env.served("linked/x.jar", "x")};
        QVERIFY(TestFiles::write(env.fixture.path("outside/x.jar"), "x"));
        QVERIFY(QDir().mkpath(root + "/minecraft"));
        QVERIFY(QFile::link(env.fixture.path("outside"), root + "/minecraft/linked"));
        QVERIFY(TestFiles::write(root + "/mrpack/modrinth.index.json", Environment::index(oldFiles)));
        // From instances/pack/minecraft the second line climbs to instances/escape.txt. That file
        // is created below and must survive.
        QVERIFY(TestFiles::write(root + "/mrpack/overrides.txt", "config/old.cfg\n../../escape.txt\n"));
        // The hash fits the "c" on disk below, so the file counts as the pack's own and may be
        // removed.
        QVERIFY(TestFiles::write(root + "/mrpack/overrides.sha256",
                                 placedLine("config/old.cfg", "c").toUtf8() + "\n"));
        // The user switched this mod off. It is still the old version's file with its old bytes,
        // so it has to go under this name too.
        QVERIFY(TestFiles::write(root + "/minecraft/mods/old.jar.disabled", "old"));
        QVERIFY(TestFiles::write(root + "/minecraft/mods/moved.jar", "moved"));
        QVERIFY(TestFiles::write(root + "/minecraft/mods/changed.jar", "changed v1"));
        QVERIFY(TestFiles::write(root + "/minecraft/config/old.cfg", "c"));
        QVERIFY(TestFiles::write(root + "/minecraft/mine.txt", "user"));
        QVERIFY(TestFiles::write(env.fixture.path("instances/escape.txt"), "keep"));
        InstanceList &list = env.instances();
        // Taken after the list was loaded, so anything that loading may write is part of the
        // comparison.
        const auto before = snapshot(root);
        auto task = env.task(QString());
        InstanceStaging staging(&list, task, &env.fixture.global());
        QVERIFY(!staging.stagingPath().isEmpty());
        QJsonObject fresh = env.served("mods/new.jar", "new");
        if (!newFileServed)
            fresh["downloads"] = QJsonArray{env.modrinth.files.base("/gone.jar")};
        // The old version's bytes under a new path. They are recognised by their hash, and the
        // file stays as mods/moved.jar without a download.
        QJsonObject moved = env.served("mods/moved-here.jar", "moved");
        // changed.jar keeps its path but has other bytes, so it must be fetched and replaced.
        const QJsonArray newFiles{moved, fresh, env.served("mods/changed.jar", "changed v2")};
        QVERIFY(TestFiles::write(staging.stagingPath() + "/modrinth.index.json", Environment::index(newFiles)));
        QVERIFY(TestFiles::write(staging.stagingPath() + "/overrides/config/new.cfg", "n"));

        const int servedBefore = env.downloads();
        // Listens to the staging and not to the inner task, because the update has succeeded only
        // after the commit.
        TaskEndRecorder ends(&staging);
        const QString reason = Environment::run(staging, ends);
        // Checked before the branches, as the file already there must not be asked for in a failed
        // update either.
        QCOMPARE(env.modrinth.files.requests(QUrl(moved["downloads"].toArray().first().toString()).path()).size(), 0);

        if (!newFileServed) {
            QVERIFY(!reason.isEmpty());
            QCOMPARE(ends.events, TaskEndRecorder::endedWith("failed"));
            // Path by path and byte by byte, the old instance is as it was, although part of the
            // update may already have been downloaded.
            QCOMPARE(snapshot(root), before);
            // The question about the name comes only once the downloads have worked.
            QVERIFY(env.prompter.asked.isEmpty());
            return;
        }
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));
        // new.jar and changed.jar, the two files whose bytes the instance did not have.
        QCOMPARE(env.downloads() - servedBefore, 2);
        // old.jar.disabled and config/old.cfg are gone, mine.txt stays, and moved-here.jar was not
        // created beside moved.jar.
        QCOMPARE(TestFiles::filesBelow(root + "/minecraft"),
                 (QStringList{"config/new.cfg", "mine.txt", "mods/changed.jar", "mods/moved.jar", "mods/new.jar"}));
        QVERIFY(QFileInfo(root + "/minecraft/linked").isSymLink());
        // The old index names linked/x.jar, its bytes fit and the new version lacks it. It stays
        // all the same, because the way to it leads through the link.
        QCOMPARE(TestFiles::read(env.fixture.path("outside/x.jar")), QByteArray("x"));
        QCOMPARE(TestFiles::read(root + "/minecraft/mods/changed.jar"), QByteArray("changed v2"));
        QCOMPARE(TestFiles::read(env.fixture.path("instances/escape.txt")), QByteArray("keep"));
        const QString cfg = root + "/instance.cfg";
        QCOMPARE(InstanceFixture::fileValue(cfg, "name").toString(), renameAnswer ? "Pack 2.0" : "Pack 1.0");
        QCOMPARE(InstanceFixture::fileValue(cfg, "ManagedPackVersionName").toString(), "2.0");
        // A setting of the user's that the pack does not decide is carried over.
        QCOMPARE(InstanceFixture::fileValue(cfg, "MaxMemAlloc").toInt(), 6144);
        QCOMPARE(env.prompter.asked, QStringList{"rename"});
        QVERIFY(env.prompter.renameText.contains("Old name: Pack 1.0\nNew name: Pack 2.0"));
    }

    // An update takes away a file of the older version only while it is what that version
    // placed; whatever the user made or changed stays, and the log names it. A list from
    // elsewhere (an archive) naming the user's files records nothing of them.
    void updateRemovesOnlyWhatThePackPlaced_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fromIndex");    // else from the override list
        QTest::addColumn<QByteArray>("placed"); // empty: nothing recorded
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<bool>("removed");
        // Written by the user after the update judged the file, before its commit; empty: none.
        QTest::addColumn<QByteArray>("changedLate");
        // The list alone proves nothing. Without a recorded hash the file is taken for the user's
        // and stays.
        QTest::newRow("listed override, nothing recorded")
            << "options.txt" << false << QByteArray() << QByteArray("mine") << false << QByteArray();
        QTest::newRow("listed override in a folder, nothing recorded")
            << "config/user.cfg" << false << QByteArray() << QByteArray("mine") << false << QByteArray();
        QTest::newRow("override as placed")
            << "config/pack.cfg" << false << QByteArray("pack") << QByteArray("pack") << true << QByteArray();
        QTest::newRow("override changed since")
            << "servers.dat" << false << QByteArray("pack") << QByteArray("mine") << false << QByteArray();
        // No separate record is needed here, as the old index itself holds the hash of what was
        // placed.
        QTest::newRow("indexed file as placed")
            << "mods/a.jar" << true << QByteArray("a") << QByteArray("a") << true << QByteArray();
        QTest::newRow("indexed file changed since")
            << "mods/a.jar" << true << QByteArray("a") << QByteArray("patched") << false << QByteArray();
        // The index knows the file as mods/a.jar, so the test strips the ending before it makes
        // the entry.
        QTest::newRow("indexed file disabled, as placed")
            << "mods/a.jar.disabled" << true << QByteArray("a") << QByteArray("a") << true << QByteArray();
        // The file still fits its hash when the update first looks. A commit that relied on that
        // judgement would delete what the user wrote afterwards.
        QTest::newRow("override as placed, changed before the commit")
            << "config/pack.cfg" << false << QByteArray("pack") << QByteArray("pack") << false
            << QByteArray("changed at the last moment");
    }

    void updateRemovesOnlyWhatThePackPlaced()
    {
        QFETCH(QString, path);
        QFETCH(bool, fromIndex);
        QFETCH(QByteArray, placed);
        QFETCH(QByteArray, onDisk);
        QFETCH(bool, removed);
        QFETCH(QByteArray, changedLate);
        Environment env;
        QVERIFY(env.isValid());
        env.prompter.rename = false;
        const QString root = env.oldInstance();
        QVERIFY(!root.isEmpty());
        QJsonArray oldFiles;
        if (fromIndex) {
            // The entry's hash is made from the placed bytes, which in one row differ from those
            // on disk.
            oldFiles.append(env.served(QString(path).remove(".disabled"), placed));
        } else {
            QVERIFY(TestFiles::write(root + "/mrpack/overrides.txt", path.toUtf8() + "\n"));
            if (!placed.isEmpty())
                QVERIFY(TestFiles::write(root + "/mrpack/overrides.sha256",
                                         placedLine(path, placed).toUtf8() + "\n"));
        }
        QVERIFY(TestFiles::write(root + "/mrpack/modrinth.index.json", Environment::index(oldFiles)));
        const QString file = root + "/minecraft/" + path;
        QVERIFY(TestFiles::write(file, onDisk));
        // Called only after the old version is complete on disk, since it loads the instance list.
        const auto staging = env.update(QJsonArray{env.served("mods/new.jar", "new")});
        QVERIFY(staging);
        // The staging folder exists only from here on, so the new overrides are added after the
        // call.
        QVERIFY(TestFiles::write(staging->stagingPath() + "/overrides/config/new.cfg", "n"));

        // The first try of the commit is refused, and the user changes the file before the next.
        std::optional<RefusingOnceDisk> disk;
        if (!changedLate.isEmpty()) {
            // Shortens the wait between two tries of the commit, so the test does not sit through
            // the usual pause.
            staging->setBackoffUnit(std::chrono::milliseconds(1));
            // The function holds references to locals declared earlier than disk, so they outlive
            // it.
            disk.emplace([&file, &changedLate] { QVERIFY(TestFiles::write(file, changedLate)); });
        }

        // Has to listen before the run, as the lines looked for below are logged during it.
        LogCapture log;
        TaskEndRecorder ends(staging.get());
        const QString reason = Environment::run(*staging, ends);
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(TestFiles::read(root + "/minecraft/mods/new.jar"), QByteArray("new"));
        QCOMPARE(QFileInfo::exists(file), !removed);
        // A kept file holds the user's latest bytes: the late change if there was one, otherwise
        // what was there at the start.
        if (!removed)
            QCOMPARE(TestFiles::read(file), changedLate.isEmpty() ? onDisk : changedLate);
        // One line for the kept file and none if it was removed, so the log neither hides nor
        // repeats it.
        QCOMPARE(log.linesWith("Keeping").size(), removed ? 0 : 1);
        if (!removed)
            QVERIFY(log.linesWith("Keeping").first().contains(file));
        // The next update learns what this version's overrides placed.
        QCOMPARE(TestFiles::read(root + "/mrpack/overrides.sha256"),
                 placedLine("config/new.cfg", "n").toUtf8() + "\n");
    }

    // The update's commit takes the settings file as the user left it while the update
    // downloaded, and changes only what the pack decides in it.
    void updateKeepsSettingsWrittenMeanwhile_data()
    {
        QTest::addColumn<bool>("refusedOnce"); // the first commit is refused, the notes change again
        QTest::newRow("commit at once") << false;
        QTest::newRow("commit tried again") << true;
    }

    void updateKeepsSettingsWrittenMeanwhile()
    {
        QFETCH(bool, refusedOnce);
        Environment env;
        QVERIFY(env.isValid());
        env.prompter.rename = false;
        const QString root = env.oldInstance();
        QVERIFY(!root.isEmpty());
        // An empty index still marks the instance as having one, which avoids the question about
        // going on without it.
        QVERIFY(TestFiles::write(root + "/mrpack/modrinth.index.json", Environment::index(QJsonArray{})));
        const auto staging = env.update(QJsonArray{env.served("mods/new.jar", "new")});
        QVERIFY(staging);
        // Set before the start, so the update waits in its download while the settings are changed
        // below.
        env.modrinth.files.fail(FakePlatformServer::Failure::Hang);

        TaskEndRecorder ends(staging.get());
        staging->start();
        QTRY_COMPARE(env.downloads(), 1);
        // The instance as the running program holds it. Changes go through its settings object, as
        // they would from the user interface.
        BaseInstance *live = env.list->findInstance("pack");
        QVERIFY(live);
        live->settingsObject()->setValue("notes", "written while it downloaded");
        live->settingsObject()->setValue("totalTimePlayed", 4242);
        // The user gives a new name during the update. With the rename declined, it must win over
        // both "Pack 1.0" and "Pack 2.0".
        live->assignName("My Pack");
        std::optional<RefusingOnceDisk> disk;
        if (refusedOnce) {
            staging->setBackoffUnit(std::chrono::milliseconds(1));
            // Changes the notes between the two tries, so a commit that reused the settings read
            // for the first try would lose this text.
            disk.emplace(
                [live] { live->settingsObject()->setValue("notes", "written before the second try"); });
        }
        // The failure is lifted before the held request is let go, so that a request which follows
        // is answered as well.
        env.modrinth.files.fail(FakePlatformServer::Failure::None);
        env.modrinth.files.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(ends.ended(), 10000);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));

        const QString cfg = root + "/instance.cfg";
        QCOMPARE(TestFiles::read(root + "/minecraft/mods/new.jar"), QByteArray("new"));
        QCOMPARE(InstanceFixture::fileValue(cfg, "notes").toString(),
                 refusedOnce ? "written before the second try" : "written while it downloaded");
        // Written by the program while the update ran. A copy of the settings taken at the start
        // would set it back.
        QCOMPARE(InstanceFixture::fileValue(cfg, "totalTimePlayed").toInt(), 4242);
        QCOMPARE(InstanceFixture::fileValue(cfg, "name").toString(), "My Pack");
        // The pack's own keys do change, in the same file that keeps the user's values.
        QCOMPARE(InstanceFixture::fileValue(cfg, "ManagedPackVersionName").toString(), "2.0");
        QCOMPARE(InstanceFixture::fileValue(cfg, "ManagedPackID").toString(), "proj");
    }

    void endsOnceWhenUpdateIsDeclined_data()
    {
        QTest::addColumn<bool>("withOldIndex");
        QTest::addColumn<InstancePrompter::SimilarPackAction>("action");
        QTest::newRow("similar pack cancelled") << true << InstancePrompter::SimilarPackAction::Cancel;
        // The user agrees to the update, but the old version's index is missing. The second
        // question, whether to go on without it, is then answered with no.
        QTest::newRow("no old index, cancelled") << false << InstancePrompter::SimilarPackAction::UpdateExisting;
    }

    void endsOnceWhenUpdateIsDeclined()
    {
        QFETCH(bool, withOldIndex);
        QFETCH(InstancePrompter::SimilarPackAction, action);
        Environment env;
        QVERIFY(env.isValid());
        env.instancePrompter.similarPack = action;
        // Only the row without an old index gets as far as this answer.
        env.prompter.continueWithoutIndex = false;
        const QString root = env.fixture.path("instances/pack");
        QVERIFY(env.fixture.writeInstance("instances", "pack", "name=Pack\nManagedPack=true\nManagedPackName=Pack\n"));
        if (withOldIndex)
            QVERIFY(TestFiles::write(root + "/mrpack/modrinth.index.json", Environment::index(QJsonArray{})));
        // Without the loaded list the task would find no similar pack and would simply install a
        // new instance.
        env.instances();
        const auto before = snapshot(root);
        const QString staging = env.fixture.path("staging");
        QVERIFY(TestFiles::write(staging + "/modrinth.index.json",
                                 Environment::index(QJsonArray{env.served("mods/a.jar", "a")})));
        auto task = env.task(staging);
        TaskEndRecorder ends(task.get());
        Environment::run(*task, ends);
        // Each way of declining must end the task exactly once, and as an abort rather than a
        // failure.
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("aborted"));
        // Both questions come before the first download, so declining costs no traffic and leaves
        // the old instance as it was.
        QCOMPARE(env.downloads(), 0);
        QCOMPARE(snapshot(root), before);
    }
};

QTEST_GUILESS_MAIN(ModrinthCreationTaskTest)
#include "ModrinthCreationTaskTest.moc"
