/*
 * Installs and updates resource files through the download task, with fake platforms as the source
 * and a real folder on disk as the target. The rule checked throughout is that the folder and its
 * metadata record agree: a finished update leaves the new version, and one that fails, is aborted
 * or is killed leaves a single version, at the latest after the folder's next load. A test seeds
 * the folder, runs the task to its end and compares file names, bytes and record. Disk errors come
 * from a replacement disk installed for the whole process, which has to be taken out again before
 * its object goes.
 */
#include "modplatform/ResourceDownloadTask.h"

#include "minecraft/instances/commit/CommitDisk.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/modindex/Packwiz.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/profile/ProfileFixture.h"
#include "tests/modplatform/fakes/PlatformFakes.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ModPlatform;

namespace {

// Gives lower-case hex, the form in which the version's hash is stored.
QString digest(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// The slug decides the name of the record, alpha.pw.toml, which the fixture loads by that slug.
// The project id matches the one in version(), which is how an installed file and a new one count
// as the same project.
IndexedPack::Ptr project()
{
    auto pack = std::make_shared<IndexedPack>();
    pack->projectId = QStringLiteral("AAAA1111");
    pack->provider = ResourceProvider::MODRINTH;
    pack->name = QStringLiteral("Alpha");
    pack->slug = QStringLiteral("alpha");
    return pack;
}

// Hashes the bytes it is given, so a download of the same bytes passes the checksum. Pass the
// content that the server will serve; a test that wants a mismatch replaces the hash afterwards.
IndexedVersion version(const QString &fileName, const QString &url, const QByteArray &bytes)
{
    IndexedVersion chosen;
    chosen.projectId = QStringLiteral("AAAA1111");
    chosen.fileId = QStringLiteral("ver-") + fileName;
    chosen.versionNumber = fileName;
    chosen.fileName = fileName;
    chosen.downloadUrl = url;
    chosen.hashType = QStringLiteral("sha1");
    chosen.hash = digest(bytes, QCryptographicHash::Sha1);
    chosen.gameVersions = {QStringLiteral("1.20.1")};
    return chosen;
}

// A shader pack archive the shader folder model takes as one.
QByteArray shaderPack(const QByteArray &program)
{
    // The folder and the archive in it vanish when the function returns, so the bytes are read out
    // before that. An archive that could not be made gives empty bytes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pack.zip"));
    if (!ArchiveFixtures::makeArchive(path, {ArchiveFixtures::fileEntry(QStringLiteral("shaders/final.fsh"), program)}))
        return {};
    return TestFiles::read(path);
}

// An instance folder with the platform fakes, one resource folder and optionally an installed
// older file of the project with its record.
// Refuses, once, the change that removes, writes or moves into place the file at one path (a
// wildcard pattern, for the work files' random names).
class RefusingDisk : public CommitDisk {
public:
    // The wildcard is turned into an anchored expression: the whole path has to match, so a name
    // that merely contains the pattern is let through.
    explicit RefusingDisk(const QString &path) : m_path(QRegularExpression::fromWildcard(path)) {}

    // Only the target is looked at. Moving the watched file away goes through; moving something
    // into its place is refused, and then the disk is not touched.
    std::error_code rename(const QString &from, const QString &to) override
    {
        return refuse(to) ? std::make_error_code(std::errc::permission_denied) : CommitDisk::rename(from, to);
    }
    std::error_code remove(const QString &path) override
    {
        return refuse(path) ? std::make_error_code(std::errc::permission_denied) : CommitDisk::remove(path);
    }
    // As a full disk does.
    std::error_code write(const QString &path, const QByteArray &bytes) override
    {
        return refuse(path) ? std::make_error_code(std::errc::no_space_on_device)
                            : CommitDisk::write(path, bytes);
    }
    // Lets a test prove that the step it meant to break was reached; otherwise it could pass
    // without any refusal.
    bool refusedOnce() const { return m_refused; }

private:
    // Says yes to the first matching path and no from then on. A clean-up or a later load that
    // touches the same path therefore reaches the real disk, which is what lets the tests see the
    // recovery.
    bool refuse(const QString &path)
    {
        if (m_refused || !m_path.match(path).hasMatch())
            return false;
        m_refused = true;
        return true;
    }

    QRegularExpression m_path;
    bool m_refused = false;
};

struct Fixture {
    // The model is declared last and so destroyed first, before the environment and the fakes.
    ProfileFixture env;
    PlatformFakes fakes;
    QString folder;
    std::unique_ptr<ResourceFolderModel> model;

    // Chooses the folder and the model for mods or for shader packs. The third argument of both
    // models is whether records are read; tests that need a folder without records replace the
    // model with one that has it off.
    explicit Fixture(bool shaders = false)
    {
        fakes.install(env.meta().services());
        folder = env.instanceRoot() + (shaders ? QStringLiteral("/shaderpacks") : QStringLiteral("/mods"));
        if (shaders)
            model = std::make_unique<ShaderPackFolderModel>(folder, nullptr, true);
        else
            model = std::make_unique<ResourceFolderModel>(QDir(folder), nullptr, true, true);
    }

    // Writes the file, then its record, and loads the folder last, so that the model knows both
    // before an update begins. The record has no download address, as nothing fetches the old
    // file. False means that one of the steps failed and the test cannot go on.
    bool installOld(const QString &fileName, const QByteArray &bytes)
    {
        if (!TestFiles::write(folder + QLatin1Char('/') + fileName, bytes))
            return false;
        const auto record = Packwiz::V1::buildMetadata(*project(), version(fileName, {}, bytes));
        return Packwiz::V1::storeMetadata(model->indexDir(), record) && reload();
    }

    // The spy is set up before the update starts, or a quick finish could be missed. Gives false
    // if the load takes more than five seconds.
    bool reload()
    {
        QSignalSpy finished(model.get(), &ResourceFolderModel::updateFinished);
        model->update();
        return finished.wait(5000);
    }

    // Attaches the recorder before the start, so even an ending inside start() is seen. A task
    // that does not end in ten seconds gives a list that matches no expected ending, so the
    // caller's comparison fails with a readable text.
    QStringList run(const Task::Ptr &task)
    {
        TaskEndRecorder recorder(task.get());
        task->start();
        if (!QTest::qWaitFor([&recorder] { return recorder.ended(); }, 10000))
            return {QStringLiteral("no end")};
        QTest::qWait(20); // a second ending signal would come now
        return recorder.events;
    }

    // Folders and hidden entries are left out, so the index folder does not show. Sorted by name,
    // so that lists can be compared directly.
    QStringList files() const
    {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Hidden ones too: the work files of an update are.
    QStringList entries() const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    // Read from disk by the slug at each call, not taken from the model, so it shows what an
    // update really left behind.
    Packwiz::V1::Mod record() const { return Packwiz::V1::loadMetadata(model->indexDir(), QStringLiteral("alpha")); }
};

} // namespace

class ResourceDownloadTaskTest : public QObject {
    Q_OBJECT

private slots:
    // The file list is the whole visible content of the folder afterwards, so an old version left
    // behind fails the row as surely as a missing new one.
    void installsVersion_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("recordedFile");
        QTest::newRow("first install") << QString() << "a-1.1.jar" << true << QStringList{"a-1.1.jar"} << "a-1.1.jar";
        QTest::newRow("a-1.0 replaced by a-1.1")
            << "a-1.0.jar" << "a-1.1.jar" << true << QStringList{"a-1.1.jar"} << "a-1.1.jar";
        QTest::newRow("same name overwritten in place")
            << "a-1.0.jar" << "a-1.0.jar" << true << QStringList{"a-1.0.jar"} << "a-1.0.jar";
        // Nothing reports the older file: it stays, and so does its record.
        QTest::newRow("without metadata")
            << "a-1.0.jar" << "a-1.1.jar" << false << QStringList{"a-1.0.jar", "a-1.1.jar"} << "a-1.0.jar";
    }

    // Seeds the folder if the row names an old file, runs the task to success and compares the
    // folder, the bytes and the record.
    void installsVersion()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(bool, indexed);
        QFETCH(QStringList, files);
        QFETCH(QString, recordedFile);
        Fixture f;
        QVERIFY2(f.env.error().isEmpty(), qPrintable(f.env.error()));
        if (!oldName.isEmpty())
            QVERIFY(f.installOld(oldName, "old bytes"));
        // Differs from the old content even when the names are equal, so the later comparison
        // shows that the file was truly overwritten.
        const QByteArray bytes = "new bytes of " + newName.toUtf8();
        const QString url = f.fakes.modrinth.addFile(QStringLiteral("/data/") + newName, bytes);
        // The flag decides whether the task writes a record; without one the record of the older
        // file is expected to stay.
        auto task = makeShared<ResourceDownloadTask>(project(), version(newName, url, bytes), f.model.get(), indexed,
                                                     QStringLiteral("standalone"));

        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(f.files(), files);
        QCOMPARE(TestFiles::read(f.folder + QLatin1Char('/') + newName), bytes);
        QCOMPARE(f.record().filename, recordedFile);
        QCOMPARE(task->getVersion().fileName, newName);
    }

    // Known types are checked, and unknown ones or an empty hash let the file through. The wrong
    // digests are well formed but made from other content, so they fail by value and not by their
    // length.
    void validatesChecksum_data()
    {
        QTest::addColumn<QString>("hashType");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<bool>("installs");
        const QByteArray bytes = "payload";
        QTest::newRow("md4") << "md4" << digest(bytes, QCryptographicHash::Md4) << true;
        QTest::newRow("md5") << "md5" << digest(bytes, QCryptographicHash::Md5) << true;
        // Hex digits count the same in either case.
        QTest::newRow("sha1 upper case") << "sha1" << digest(bytes, QCryptographicHash::Sha1).toUpper() << true;
        QTest::newRow("sha256") << "sha256" << digest(bytes, QCryptographicHash::Sha256) << true;
        QTest::newRow("sha512") << "sha512" << digest(bytes, QCryptographicHash::Sha512) << true;
        QTest::newRow("wrong sha1") << "sha1" << digest("other", QCryptographicHash::Sha1) << false;
        QTest::newRow("wrong sha512") << "sha512" << digest("other", QCryptographicHash::Sha512) << false;
        // A CurseForge fingerprint is not a digest of the served bytes: not checked.
        QTest::newRow("murmur2 not validated") << "murmur2" << "12345" << true;
        QTest::newRow("unknown type") << "crc32" << "deadbeef" << true;
        QTest::newRow("no hash") << "sha1" << "" << true;
    }

    // An older version is installed first, so that a refused download can be shown to leave it
    // alone.
    void validatesChecksum()
    {
        QFETCH(QString, hashType);
        QFETCH(QString, hash);
        QFETCH(bool, installs);
        Fixture f;
        QVERIFY(f.installOld(QStringLiteral("a-1.0.jar"), "old bytes"));
        const QString url = f.fakes.modrinth.addFile(QStringLiteral("/data/a-1.1.jar"), "payload");
        // Built with a fitting SHA-1, of which the next two lines replace both the type and the
        // value by those of the row.
        IndexedVersion chosen = version(QStringLiteral("a-1.1.jar"), url, "payload");
        chosen.hashType = hashType;
        chosen.hash = hash;
        auto task = makeShared<ResourceDownloadTask>(project(), chosen, f.model.get(), true,
                                                     QStringLiteral("update"));

        const QStringList events = f.run(task);
        if (installs) {
            QCOMPARE(events, TaskEndRecorder::endedWith("succeeded"));
            QCOMPARE(f.files(), QStringList{"a-1.1.jar"});
            return;
        }
        QCOMPARE(events, TaskEndRecorder::endedWith("failed"));
        // The reason is checked as well, since a failure of another kind would leave the same
        // folder.
        QVERIFY2(task->failReason().contains(QLatin1String("Checksum mismatch")), qPrintable(task->failReason()));
        // The old file and the record that describes it are as they were.
        QCOMPARE(f.files(), QStringList{"a-1.0.jar"});
        QCOMPARE(TestFiles::read(f.folder + QStringLiteral("/a-1.0.jar")), QByteArray("old bytes"));
        QCOMPARE(f.record().filename, QStringLiteral("a-1.0.jar"));
    }

    void failedDownloadKeepsOldFile_data()
    {
        QTest::addColumn<FakePlatformServer::Failure>("failure");
        QTest::newRow("not found") << FakePlatformServer::Failure::NotFound;
        QTest::newRow("cut off") << FakePlatformServer::Failure::CutOff;
    }

    // The download breaks off before anything is replaced, so the old file and its record must
    // both still be there.
    void failedDownloadKeepsOldFile()
    {
        QFETCH(FakePlatformServer::Failure, failure);
        Fixture f;
        QVERIFY(f.installOld(QStringLiteral("a-1.0.jar"), "old bytes"));
        // Long enough for a reply to be cut off in the middle.
        const QString url = f.fakes.modrinth.addFile(QStringLiteral("/data/a-1.1.jar"), QByteArray(4096, 'n'));
        f.fakes.modrinth.files.fail(failure);
        auto task = makeShared<ResourceDownloadTask>(project(), version(QStringLiteral("a-1.1.jar"), url, {}),
                                                     f.model.get(), true, QStringLiteral("update"));

        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("failed"));
        QVERIFY(!task->failReason().isEmpty());
        QCOMPARE(f.files(), QStringList{"a-1.0.jar"});
        QCOMPARE(f.record().filename, QStringLiteral("a-1.0.jar"));
    }

    // The record of the new version cannot be written (a folder stands at its place): the
    // install fails, and the folder keeps only the version it had.
    void failedRecordLeavesOneVersion_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("update") << "a-1.0.jar" << QStringList{"a-1.0.jar"};
        QTest::newRow("first install") << QString() << QStringList{};
    }

    // The new file may already be downloaded when the record fails, so the test looks for its
    // absence as well as for the old version.
    void failedRecordLeavesOneVersion()
    {
        QFETCH(QString, oldName);
        QFETCH(QStringList, files);
        Fixture f;
        QVERIFY2(f.env.error().isEmpty(), qPrintable(f.env.error()));
        const QDir index = f.model->indexDir();
        if (!oldName.isEmpty()) {
            // Recorded under another name, so that only the new record's place is blocked.
            QVERIFY(TestFiles::write(f.folder + QLatin1Char('/') + oldName, "old bytes"));
            // A copy with the same project id but another slug: still the same project for the
            // update, yet its record has a file name of its own.
            IndexedPack older = *project();
            older.slug = QStringLiteral("alpha-old");
            QVERIFY(Packwiz::V1::storeMetadata(index, Packwiz::V1::buildMetadata(older, version(oldName, {}, "old bytes"))));
            QVERIFY(f.reload());
        }
        // A folder with the record's name makes writing the record fail. For a first install this
        // also creates the index folder.
        QVERIFY(QDir().mkpath(index.filePath(QStringLiteral("alpha.pw.toml"))));
        const QByteArray bytes = "new bytes";
        const QString url = f.fakes.modrinth.addFile(QStringLiteral("/data/a-1.1.jar"), bytes);
        auto task = makeShared<ResourceDownloadTask>(project(), version(QStringLiteral("a-1.1.jar"), url, bytes),
                                                     f.model.get(), true, QStringLiteral("update"));

        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("failed"));
        // The user is told where the record could not be written.
        QVERIFY2(task->failReason().contains(index.absolutePath()), qPrintable(task->failReason()));
        QCOMPARE(f.files(), files);
        if (!oldName.isEmpty()) {
            QCOMPARE(TestFiles::read(f.folder + QLatin1Char('/') + oldName), QByteArray("old bytes"));
            // The old record has to survive under its old name, not only the old file.
            QCOMPARE(Packwiz::V1::loadMetadata(index, QStringLiteral("alpha-old")).filename, oldName);
        }
    }

    // The last steps of an update fail once the record names the new version (the old file cannot
    // be removed, say while a program holds it): the update fails, and the folder's next load ends
    // it, so that one version stays and no work file of the update is left. So does the load of a
    // folder that no longer reads records (the user turned metadata off meanwhile), of any kind.
    void updateWhoseLastStepFailedIsEndedByTheNextLoad_data()
    {
        // The refused name chooses the step that breaks: the old file's name stops its removal,
        // the new file's name stops the move into place. Three settings for each of the two steps
        // give six rows.
        QTest::addColumn<QString>("refused");
        QTest::addColumn<bool>("shaders");
        QTest::addColumn<bool>("recordsRead"); // by the folder's next load
        const QList<std::pair<const char *, QString>> steps{
            {"old file not removed", QStringLiteral("a-1.0.jar")},
            {"new file not moved into place", QStringLiteral("a-1.1.jar")}};
        for (const auto &[step, refused] : steps) {
            QTest::addRow("%s", step) << refused << false << true;
            QTest::addRow("%s, records no longer read", step) << refused << false << false;
            QTest::addRow("%s, shader packs, records no longer read", step) << refused << true << false;
        }
    }

    // Here a failed update does not go back to the old version. The record already names the new
    // one, so the next load has to carry the update forward to its end.
    void updateWhoseLastStepFailedIsEndedByTheNextLoad()
    {
        QFETCH(QString, refused);
        QFETCH(bool, shaders);
        QFETCH(bool, recordsRead);
        Fixture f(shaders);
        QVERIFY2(f.env.error().isEmpty(), qPrintable(f.env.error()));
        QVERIFY(f.installOld(QStringLiteral("a-1.0.jar"), "a 1.0"));
        const QByteArray bytes = "a 1.1";
        const QString url = f.fakes.modrinth.addFile(QStringLiteral("/data/a-1.1.jar"), bytes);
        auto task = makeShared<ResourceDownloadTask>(project(), version(QStringLiteral("a-1.1.jar"), url, bytes),
                                                     f.model.get(), true, QStringLiteral("update"));
        RefusingDisk disk(f.folder + QLatin1Char('/') + refused);
        CommitDisk::install(&disk);
        // The result is kept and compared only after the real disk is back: a failing comparison
        // returns at once and would leave the process with a pointer to a destroyed disk.
        const QStringList events = f.run(task);
        CommitDisk::install(nullptr);
        QCOMPARE(events, TaskEndRecorder::endedWith("failed"));
        QVERIFY(disk.refusedOnce());

        // A new model stands for the folder opened again with metadata off. It replaces the old
        // one only after the task has ended, as the task was given a pointer to that one.
        if (!recordsRead) {
            if (shaders)
                f.model = std::make_unique<ShaderPackFolderModel>(f.folder, nullptr, false);
            else
                f.model = std::make_unique<ResourceFolderModel>(QDir(f.folder), nullptr, false, true);
        }
        QVERIFY(f.reload());
        // Read straight from the disk, so it works even where the model itself no longer reads
        // records.
        QCOMPARE(f.record().filename, QStringLiteral("a-1.1.jar"));
        // Shader packs keep their records beside the packs.
        QCOMPARE(f.entries(), shaders ? QStringList({"a-1.1.jar", "alpha.pw.toml"})
                                      : QStringList({".index", "a-1.1.jar"}));
        QCOMPARE(TestFiles::read(f.folder + QStringLiteral("/a-1.1.jar")), bytes);
    }

    // The program is killed at each point of an update in turn, from the start of the record's
    // write on; the folder's next load finds one version of the project, the one its record
    // names, and nothing else of the update.
    void killedUpdateLeavesOneVersion()
    {
        // Each round seeds the old version, lets a child process update it and be killed at the
        // given point, and then loads the folder here as the next start of the program would.
        Fixture f;
        QVERIFY2(f.env.error().isEmpty(), qPrintable(f.env.error()));
        // Ties names to contents, so a file that has one version's name and the other's bytes is
        // caught.
        const QMap<QString, QByteArray> versions{{"a-1.0.jar", "a 1.0"}, {"a-1.1.jar", "a 1.1"}};
        int killed = 0;
        // Has no upper bound, because the number of points is not known here. The loop ends with
        // the first point that lies beyond the update's last step, where the child finishes by
        // itself.
        for (int point = 0;; ++point) {
            const QString at = QStringLiteral("killed at point %1").arg(point);
            // A fresh start, so that what one kill left behind cannot affect the next round.
            QVERIFY(QDir(f.folder).removeRecursively());
            QVERIFY(f.installOld(QStringLiteral("a-1.0.jar"), versions.value("a-1.0.jar")));

            QProcess child;
            // The update runs in a process of its own, as the kill must not take the test down
            // with it.
            child.start(QStringLiteral(RESOURCE_KILL_HELPER_PATH), {QString::number(point), f.folder});
            QVERIFY(child.waitForFinished(30000));
            // A killed child counts as a crash exit. A normal exit means that the update ran
            // through, and then its exit code must be 0.
            const bool done = child.exitStatus() == QProcess::NormalExit;
            if (done)
                QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());

            QVERIFY(f.reload());
            const QString recorded = f.record().filename;
            // After a kill either version is right, as long as the record, the file name and the
            // bytes agree.
            QVERIFY2(versions.contains(recorded), qPrintable(at + QStringLiteral(": record names ") + recorded));
            const QStringList entries = QDir(f.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
            QVERIFY2(entries == QStringList({".index", recorded}), qPrintable(at + QStringLiteral(": ") + entries.join(", ")));
            QCOMPARE(TestFiles::read(f.folder + QLatin1Char('/') + recorded), versions.value(recorded));
            // The index folder may hold nothing but the record, so leftovers of its writing count
            // as a failure too.
            QCOMPARE(f.model->indexDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{"alpha.pw.toml"});
            if (done) {
                // Only a child that ran to its end is bound to have installed the new version.
                QCOMPARE(recorded, QStringLiteral("a-1.1.jar"));
                break;
            }
            ++killed;
        }
        // At least the start of the record's write was a place to be killed at.
        QVERIFY(killed > 0);
    }

    // The second row goes down one folder and up two, which ends one level above the resource
    // folder, just like the first. An empty name would stand for the folder itself.
    void refusesFileNameLeadingOut_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("parent folder") << "../escape.jar";
        QTest::newRow("deeper parent") << "sub/../../escape.jar";
        QTest::newRow("absolute") << "/tmp/escape.jar";
        QTest::newRow("empty") << "";
    }

    // The name comes with the platform's reply, so the task has to test it before it uses it as a
    // path.
    void refusesFileNameLeadingOut()
    {
        QFETCH(QString, fileName);
        Fixture f;
        QVERIFY(f.installOld(QStringLiteral("a-1.0.jar"), "old bytes"));
        const QString url = f.fakes.modrinth.addFile(QStringLiteral("/data/escape.jar"), "x");
        auto task = makeShared<ResourceDownloadTask>(project(), version(fileName, url, "x"), f.model.get(), true,
                                                     QStringLiteral("standalone"));

        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("failed"));
        QVERIFY2(task->failReason().contains(f.folder), qPrintable(task->failReason()));
        // The refusal comes before the download: no request has reached the file server.
        QVERIFY(f.fakes.modrinth.files.requests().isEmpty());
        // Both relative rows would have put their file here, beside the resource folder.
        QVERIFY(!QFile::exists(QFileInfo(f.folder).path() + QStringLiteral("/escape.jar")));
        QCOMPARE(f.files(), QStringList{"a-1.0.jar"});
        QCOMPARE(f.record().filename, QStringLiteral("a-1.0.jar"));
    }

    void refusesMissingFolder()
    {
        // A page whose instance has no such folder passes no model: the task fails, never crashes.
        auto task = makeShared<ResourceDownloadTask>(
            project(), version(QStringLiteral("a.jar"), QStringLiteral("https://example.org/a.jar"), "x"), nullptr, true,
            QStringLiteral("standalone"));
        // No fixture and no waiting: the failure has to arrive inside start(), so the events are
        // compared right after it.
        TaskEndRecorder recorder(task.get());
        task->start();
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
        QVERIFY2(task->failReason().contains(QStringLiteral("a.jar")), qPrintable(task->failReason()));
    }

    // An address with plain http on another host ends in a failure, and nothing is left in the
    // folder.
    void refusesPlainHttpElsewhere()
    {
        Fixture f;
        auto task = makeShared<ResourceDownloadTask>(
            project(), version(QStringLiteral("a.jar"), QStringLiteral("http://example.org/a.jar"), "x"),
            f.model.get(), true, QStringLiteral("standalone"));
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("failed"));
        QVERIFY(f.files().isEmpty());
    }

    // A pack's settings lie beside it under the pack's full name with .txt added, so an update
    // that renames the pack has to rename them too, unless the new name already has settings.
    void carriesShaderConfig_data()
    {
        QTest::addColumn<bool>("newConfigExists");
        QTest::newRow("old config moved") << false;
        QTest::newRow("new config kept") << true;
    }

    void carriesShaderConfig()
    {
        QFETCH(bool, newConfigExists);
        Fixture f(true);
        QVERIFY(TestFiles::write(f.folder + QStringLiteral("/s-1.zip.txt"), "old settings"));
        if (newConfigExists)
            QVERIFY(TestFiles::write(f.folder + QStringLiteral("/s-2.zip.txt"), "new settings"));
        // A real archive is needed, as the shader model has to take the old file for a pack before
        // the update can replace it.
        QVERIFY(f.installOld(QStringLiteral("s-1.zip"), shaderPack("old")));
        const QByteArray newPack = shaderPack("new");
        const QString url = f.fakes.modrinth.addFile(QStringLiteral("/data/s-2.zip"), newPack);
        auto task = makeShared<ResourceDownloadTask>(project(), version(QStringLiteral("s-2.zip"), url, newPack),
                                                     f.model.get(), true, QStringLiteral("update"));

        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("succeeded"));
        QVERIFY(!QFile::exists(f.folder + QStringLiteral("/s-1.zip")));
        QVERIFY(QFile::exists(f.folder + QStringLiteral("/s-2.zip")));
        // Moved settings leave nothing under the old name. If the new name had its own, those win
        // and the old ones stay where they were, so neither is lost.
        QCOMPARE(QFile::exists(f.folder + QStringLiteral("/s-1.zip.txt")), newConfigExists);
        QCOMPARE(TestFiles::read(f.folder + QStringLiteral("/s-2.zip.txt")),
                 newConfigExists ? QByteArray("new settings") : QByteArray("old settings"));
        // Keeping existing settings is a normal outcome and gives the user no warning.
        QVERIFY(task->warningList().isEmpty());
    }

    void abortKeepsOldFile()
    {
        Fixture f;
        QVERIFY(f.installOld(QStringLiteral("a-1.0.jar"), "old bytes"));
        const QString url = f.fakes.modrinth.addFile(QStringLiteral("/data/a-1.1.jar"), "new");
        // The server takes the request but holds the reply, which keeps the task in its download
        // until the abort.
        f.fakes.modrinth.files.fail(FakePlatformServer::Failure::Hang);
        auto task = makeShared<ResourceDownloadTask>(project(), version(QStringLiteral("a-1.1.jar"), url, "new"),
                                                     f.model.get(), true, QStringLiteral("update"));
        TaskEndRecorder recorder(task.get());
        task->start();
        // Aborting before the request has arrived would test a task that has not begun its
        // download.
        QTRY_VERIFY(!f.fakes.modrinth.files.requests().isEmpty());
        QVERIFY(task->abort());
        QTRY_VERIFY(recorder.ended());
        QTest::qWait(20);
        // The task may end as aborted or as failed here, but it must end once and not as a
        // success.
        QCOMPARE(recorder.events.size(), 2);
        QVERIFY(recorder.events.first() != QLatin1String("succeeded"));
        QCOMPARE(f.files(), QStringList{"a-1.0.jar"});
        QCOMPARE(f.record().filename, QStringLiteral("a-1.0.jar"));
        f.fakes.modrinth.files.releaseHeld();
    }

    // An update that fails or is aborted at any of its steps leaves the old version with its
    // record and none of its hidden work files: at once, or, where a work file would not go, once
    // the folder is loaded again.
    void endedUpdateLeavesNoWorkFile_data()
    {
        // The text both names the case and selects its setup by its beginning and its end.
        // "record, new file stays" gets the blocked record and the refusing disk; "before record,
        // new file stays" does not begin with "record", so it gets the ordinary old install, the
        // early abort and the refusing disk. A changed word here can switch a setup off.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("aborted");
        // False where removing a work file is refused: the leftover is then allowed until the
        // folder has been loaded again.
        QTest::addColumn<bool>("goneAtOnce");
        QTest::newRow("download not found") << "not found" << false << true;
        QTest::newRow("download cut off") << "cut off" << false << true;
        QTest::newRow("checksum mismatch") << "checksum" << false << true;
        QTest::newRow("record not written") << "record" << false << true;
        QTest::newRow("aborted while downloading") << "hang" << true << true;
        QTest::newRow("aborted before the record") << "before record" << true << true;
        QTest::newRow("journal not written, disk full") << "journal" << false << true;
        QTest::newRow("record not written, new file will not go")
            << "record, new file stays" << false << false;
        QTest::newRow("aborted before the record, new file will not go")
            << "before record, new file stays" << true << false;
    }

    // Breaks or aborts an update at the step the row names, then looks at the folder twice: right
    // after the end, where nothing may be left, and after a load, where it must hold in each row.
    void endedUpdateLeavesNoWorkFile()
    {
        QFETCH(QString, how);
        QFETCH(bool, aborted);
        QFETCH(bool, goneAtOnce);
        Fixture f;
        QVERIFY2(f.env.error().isEmpty(), qPrintable(f.env.error()));
        const QDir index = f.model->indexDir();
        if (how.startsWith(QLatin1String("record"))) {
            // Recorded under another name, so that only the new record's place is blocked.
            QVERIFY(TestFiles::write(f.folder + QStringLiteral("/a-1.0.jar"), "old bytes"));
            IndexedPack older = *project();
            older.slug = QStringLiteral("alpha-old");
            QVERIFY(Packwiz::V1::storeMetadata(
                index, Packwiz::V1::buildMetadata(older, version("a-1.0.jar", {}, {}))));
            QVERIFY(QDir().mkpath(index.filePath(QStringLiteral("alpha.pw.toml"))));
            QVERIFY(f.reload());
        } else {
            QVERIFY(f.installOld(QStringLiteral("a-1.0.jar"), "old bytes"));
        }
        const QByteArray bytes(4096, 'n');
        const QString url = f.fakes.modrinth.addFile(QStringLiteral("/data/a-1.1.jar"), bytes);
        IndexedVersion chosen = version(QStringLiteral("a-1.1.jar"), url, bytes);
        // The rows about the record and the journal match none of these, so their download goes
        // through whole and the trouble comes later.
        if (how == QLatin1String("not found"))
            f.fakes.modrinth.files.fail(FakePlatformServer::Failure::NotFound);
        else if (how == QLatin1String("cut off"))
            f.fakes.modrinth.files.fail(FakePlatformServer::Failure::CutOff);
        else if (how == QLatin1String("hang"))
            f.fakes.modrinth.files.fail(FakePlatformServer::Failure::Hang);
        else if (how == QLatin1String("checksum"))
            chosen.hash = digest("other", QCryptographicHash::Sha1);
        // The work files carry a random part in their names, hence the wildcards. The disk is made
        // for each row but installed only for those that need a refusal.
        RefusingDisk disk(f.folder + (how == QLatin1String("journal") ? QStringLiteral("/.replacing-*.json")
                                                                      : QStringLiteral("/.replacing-*.new")));
        if (how.endsWith(QLatin1String("new file stays")) || how == QLatin1String("journal"))
            CommitDisk::install(&disk);
        auto task = makeShared<ResourceDownloadTask>(project(), chosen, f.model.get(), true,
                                                     QStringLiteral("update"));
        if (how.startsWith(QLatin1String("before record"))) {
            // The record's step begins with the new file downloaded whole.
            connect(task.get(), &Task::status, task.get(), [task = task.get()](const QString &status) {
                // Relies on the wording of the status text. If that text changes, the abort does
                // not happen and the row fails because the update succeeds. The lambda holds a
                // plain pointer, since a shared one kept by the task's own connection would keep
                // the task alive for good.
                if (status.startsWith(QLatin1String("Executing task 2")))
                    task->abort();
            });
        }

        TaskEndRecorder recorder(task.get());
        task->start();
        if (how == QLatin1String("hang")) {
            QTRY_VERIFY(!f.fakes.modrinth.files.requests().isEmpty());
            QVERIFY(task->abort());
        }
        QTRY_VERIFY(recorder.ended());
        QTest::qWait(20);
        // The real disk is back before the folder is loaded again, so that the load can clear away
        // what the update had to leave.
        CommitDisk::install(nullptr);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(aborted ? "aborted" : "failed"));
        if (how.endsWith(QLatin1String("new file stays")) || how == QLatin1String("journal"))
            QVERIFY(disk.refusedOnce());
        // Compared with the system's own text for a full disk, so the cause has to travel from the
        // disk layer up to the user's message.
        if (how == QLatin1String("journal"))
            QVERIFY2(task->failReason().contains(QString::fromStdString(
                         std::make_error_code(std::errc::no_space_on_device).message())),
                     qPrintable(task->failReason()));
        // Compared with the hidden entries included, so a forgotten work file shows up as an extra
        // name.
        const QStringList oldVersion{".index", "a-1.0.jar"};
        if (goneAtOnce)
            QTRY_COMPARE(f.entries(), oldVersion); // a download's temporary file goes on its worker
        f.fakes.modrinth.files.releaseHeld();

        QVERIFY(f.reload());
        QCOMPARE(f.entries(), oldVersion);
        QCOMPARE(TestFiles::read(f.folder + QStringLiteral("/a-1.0.jar")), QByteArray("old bytes"));
        // Looked up by project and not by slug, as the record is called alpha in some rows and
        // alpha-old in others.
        QCOMPARE(Packwiz::V1::findByProjectId(index, QStringLiteral("AAAA1111")).filename,
                 QStringLiteral("a-1.0.jar"));
    }

    // The header is JSON from which empty texts are left out: the row without a loader expects
    // neither the loader nor the parent version. Without a reason no header is sent, even if the
    // game version is known. A single "-" stands for no instance.
    void sendsDownloadMeta_data()
    {
        QTest::addColumn<QStringList>("components"); // "uid@version"
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("dependentOn");
        QTest::addColumn<QByteArray>("header"); // empty: none sent
        QTest::newRow("fabric instance, dependency")
            << QStringList{"net.minecraft@1.20.1", "net.fabricmc.fabric-loader@0.15.0"} << "dependency" << "ver123"
            << QByteArray(R"({"dependent_on":"ver123","game_version":"1.20.1","loader":"fabric","reason":"dependency"})");
        QTest::newRow("no loader, update")
            << QStringList{"net.minecraft@1.19.2"} << "update" << ""
            << QByteArray(R"({"game_version":"1.19.2","reason":"update"})");
        // The instance has no component list: every text is empty, so nothing is told.
        QTest::newRow("no instance") << QStringList{"-"} << "standalone" << "" << QByteArray();
        QTest::newRow("no reason") << QStringList{"net.minecraft@1.20.1"} << "" << "" << QByteArray();
    }

    // Gives an instance the components of the row, downloads one file and reads the header from
    // the request that the fake server recorded.
    void sendsDownloadMeta()
    {
        QFETCH(QStringList, components);
        QFETCH(QString, reason);
        QFETCH(QString, dependentOn);
        QFETCH(QByteArray, header);
        Fixture f;
        std::unique_ptr<MinecraftInstance> instance;
        if (components != QStringList{"-"}) {
            instance = f.env.openInstance();
            for (const QString &entry : components) {
                auto component = makeShared<Component>(instance->packProfile(), entry.section(QLatin1Char('@'), 0, 0));
                component->cachedVersion = entry.section(QLatin1Char('@'), 1);
                QVERIFY(instance->packProfile()->pushComponent(component));
            }
            // The fixture's own model has no instance. This one does, which is where the game
            // version and the loader in the header come from.
            f.model = std::make_unique<ResourceFolderModel>(QDir(f.folder), instance.get(), true, true);
        }
        const QString url = f.fakes.modrinth.addFile(QStringLiteral("/data/a.jar"), "x");
        auto task = makeShared<ResourceDownloadTask>(project(), version(QStringLiteral("a.jar"), url, "x"),
                                                     f.model.get(), true, reason, dependentOn);

        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("succeeded"));
        const auto requests = f.fakes.modrinth.files.requests(QStringLiteral("/data/a.jar"));
        QCOMPARE(requests.size(), 1);
        const QByteArray sent = requests.first().header("modrinth-download-meta");
        // Checks first whether a header was sent at all, so that a row expecting none fails on one
        // that was sent.
        QCOMPARE(sent.isEmpty(), header.isEmpty());
        // Parsed on both sides, so that the order of the keys and the spacing do not matter.
        if (!header.isEmpty())
            QCOMPARE(QJsonDocument::fromJson(sent), QJsonDocument::fromJson(header));
    }
};

// An event loop without a GUI is enough here, as the models are used without any view.
QTEST_GUILESS_MAIN(ResourceDownloadTaskTest)
#include "ResourceDownloadTaskTest.moc"
