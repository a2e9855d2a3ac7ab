#include "core/settings/INISettingsObject.h"
#include "modplatform/flame/FileResolvingTask.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestServices.h"
#include "tests/modplatform/LoggingThreads.h"
#include "tests/modplatform/fakes/PlatformFakes.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Flame::FileRef;
using Flame::FileResolvingTask;
using Failure = FakePlatformServer::Failure;

namespace {

// Projects 100 (a mod with files 501 and 502, 502 blocked), 200 (a world, file 601) and 300
// (a resource pack, blocked file 701 that Modrinth does not know).
struct FileResolvingTaskFixture {
    QTemporaryDir dir;
    QNetworkAccessManager network;
    TestServices services;
    PlatformFakes fakes;
    std::unique_ptr<INISettingsObject> settings;

    explicit FileResolvingTaskFixture(bool fallback = true)
    {
        settings = std::make_unique<INISettingsObject>(dir.filePath(QStringLiteral("settings.cfg")));
        settings->registerSettingKey(QStringLiteral("FallbackMRBlockedMods"), fallback);
        services.settings = settings.get();
        services.networkManager = &network;
        fakes.install(services);

        auto &cf = fakes.curseForge;
        cf.addMod(FakeCurseForge::mod(100, QStringLiteral("jei"), QStringLiteral("JEI")));
        cf.addMod(FakeCurseForge::mod(200, QStringLiteral("castle"), QStringLiteral("Castle"), 17));
        cf.addMod(FakeCurseForge::mod(300, QStringLiteral("faithful"), QStringLiteral("Faithful"), 12));
        cf.addFile(FakeCurseForge::file(501, 100, QStringLiteral("jei-1.jar"),
                                        cf.addDownload(QStringLiteral("/jei-1.jar"), "one"), 1));
        cf.addFile(FakeCurseForge::file(502, 100, QStringLiteral("jei-2.jar"), QString(), 2));
        cf.addFile(FakeCurseForge::file(601, 200, QStringLiteral("castle.zip"),
                                        cf.addDownload(QStringLiteral("/castle.zip"), "world"), 3));
        cf.addFile(FakeCurseForge::file(701, 300, QStringLiteral("faithful.zip"), QString(), 4));
        // The fake gives a Modrinth version the SHA-1 of its id, as the CurseForge fake does
        // for its files: version "502" is the same file as CurseForge's file 502.
        fakes.modrinth.addVersion(FakeModrinth::version(
            QStringLiteral("502"), QStringLiteral("AANobbMI"), QStringLiteral("2"), {QStringLiteral("1.20.1")},
            {QStringLiteral("forge")}, fakes.modrinth.addFile(QStringLiteral("/jei-2.jar"), "two")));
    }

    // Jobs released with deleteLater() go before the network manager and the fakes they used.
    // (a released task releases its jobs in turn, so several rounds).
    ~FileResolvingTaskFixture()
    {
        for (int round = 0; round < 4; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static Flame::PackManifest manifest(const QList<QPair<int, int>> &projectAndFile)
    {
        Flame::PackManifest pack;
        for (const auto &[project, file] : projectAndFile) {
            FileRef ref;
            ref.projectId = project;
            ref.fileId = file;
            pack.files.insert(file, ref);
        }
        return pack;
    }

    QStringList run(FileResolvingTask &task)
    {
        TaskEndRecorder recorder(&task);
        task.start();
        if (!QTest::qWaitFor([&] { return recorder.ended(); }, 5000))
            return {QStringLiteral("timeout")};
        return recorder.events;
    }

    // Only that CurseForge path fails: "/v1/mods" is also the beginning of "/v1/mods/files".
    void failOnly(const QString &path, Failure failure)
    {
        if (path == QLatin1String("/v1/mods"))
            fakes.curseForge.api.failOnce(Failure::None, QStringLiteral("/v1/mods/files"));
        fakes.curseForge.api.fail(failure, path);
    }

    int modrinthLookups() const { return fakes.modrinth.api.requests(QStringLiteral("/v2/version_files")).size(); }
};

} // namespace

class FileResolvingTaskTest : public QObject {
    Q_OBJECT

private slots:
    void emptyPackSucceedsWithoutRequests()
    {
        FileResolvingTaskFixture fixture;
        FileResolvingTask task({});
        QCOMPARE(fixture.run(task), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(fixture.fakes.curseForge.api.requests().size(), 0);
        QCOMPARE(task.progressCurrent(), 0);
    }

    void resolvesFiles_data()
    {
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<Failure>("modrinthFailure");
        QTest::addColumn<bool>("asksModrinth");
        QTest::addColumn<bool>("foundOnModrinth");
        QTest::newRow("fallback on") << true << Failure::None << true << true;
        QTest::newRow("fallback off sends no hash") << false << Failure::None << false << false;
        QTest::newRow("modrinth fails") << true << Failure::ServerError << true << false;
        QTest::newRow("modrinth answers html") << true << Failure::NotJson << true << false;
    }

    void resolvesFiles()
    {
        QFETCH(bool, fallback);
        QFETCH(Failure, modrinthFailure);
        QFETCH(bool, asksModrinth);
        QFETCH(bool, foundOnModrinth);
        FileResolvingTaskFixture fixture(fallback);
        fixture.fakes.modrinth.api.fail(modrinthFailure);
        FileResolvingTask task(FileResolvingTaskFixture::manifest({{100, 501}, {100, 502}, {200, 601}, {300, 701}}));
        QCOMPARE(fixture.run(task), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(fixture.modrinthLookups() > 0, asksModrinth);

        const FileResolvingTask::Files files = task.results();
        QCOMPARE(files.keys(), QList<qint32>({501, 502, 601, 701}));
        // Every file of a project gets the project's record, not only the first.
        QCOMPARE(files[501].pack.name, QStringLiteral("JEI"));
        QCOMPARE(files[502].pack.name, QStringLiteral("JEI"));
        QCOMPARE(files[601].pack.resourceType, ModPlatform::ResourceType::World);
        QCOMPARE(files[601].targetFolder, QStringLiteral("saves"));
        QCOMPARE(files[701].targetFolder, QStringLiteral("mods"));
        QCOMPARE(files[701].pack.resourceType, ModPlatform::ResourceType::ResourcePack);

        QVERIFY(!FileResolvingTask::isBlocked(files[501].version));
        QVERIFY(FileResolvingTask::isBlocked(files[701].version));
        QCOMPARE(FileResolvingTask::isBlocked(files[502].version), !foundOnModrinth);
        // A Modrinth copy only lends its address: name and hash stay those the pack named.
        QCOMPARE(files[502].version.fileName, QStringLiteral("jei-2.jar"));
        QCOMPARE(files[502].version.hashType, QStringLiteral("sha1"));
        QCOMPARE(files[502].version.hash, FakeModrinth::sha1Of(QStringLiteral("502")));
        if (foundOnModrinth)
            QVERIFY(files[502].version.downloadUrl.endsWith(QStringLiteral("/jei-2.jar")));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("reason"); // empty: the job's own reason
        const QString invalid = QStringLiteral("Invalid data returned from the API.");
        QTest::newRow("files request fails") << "/v1/mods/files" << Failure::NotFound << QString();
        QTest::newRow("files reply not json") << "/v1/mods/files" << Failure::NotJson << invalid;
        QTest::newRow("files reply of another shape") << "/v1/mods/files" << Failure::WrongShape << invalid;
        QTest::newRow("projects request fails") << "/v1/mods" << Failure::NotFound << QString();
        QTest::newRow("projects reply not json") << "/v1/mods" << Failure::NotJson << invalid;
        QTest::newRow("projects reply of another shape") << "/v1/mods" << Failure::WrongShape << invalid;
    }

    void failures()
    {
        QFETCH(QString, path);
        QFETCH(Failure, failure);
        QFETCH(QString, reason);
        FileResolvingTaskFixture fixture;
        fixture.failOnly(path, failure);
        FileResolvingTask task(FileResolvingTaskFixture::manifest({{100, 501}}));
        QCOMPARE(fixture.run(task), TaskEndRecorder::endedWith("failed"));
        if (!reason.isEmpty())
            QCOMPARE(task.failReason(), reason);
        else
            QVERIFY(!task.failReason().isEmpty());
    }

    void refusesAReplyFarPastWhatWasAsked_data()
    {
        QTest::addColumn<bool>("largeFile"); // else a large project record
        QTest::newRow("files reply") << true;
        QTest::newRow("projects reply") << false;
    }

    // A reply about one file or project that runs to megabytes is no answer to what was asked:
    // it is stopped as it comes, before anything reads it.
    void refusesAReplyFarPastWhatWasAsked()
    {
        QFETCH(bool, largeFile);
        FileResolvingTaskFixture fixture;
        const QJsonValue bulk(QString(2 * 1024 * 1024, QLatin1Char('x')));
        QJsonObject mod = FakeCurseForge::mod(400, QStringLiteral("bulky"), QStringLiteral("Bulky"));
        QJsonObject file = FakeCurseForge::file(801, 400, QStringLiteral("bulky.jar"),
                                                fixture.fakes.curseForge.addDownload(QStringLiteral("/bulky.jar"), "b"), 5);
        (largeFile ? file : mod).insert(QStringLiteral("padding"), bulk);
        fixture.fakes.curseForge.addMod(mod);
        fixture.fakes.curseForge.addFile(file);
        FileResolvingTask task(FileResolvingTaskFixture::manifest({{400, 801}}));
        QCOMPARE(fixture.run(task), TaskEndRecorder::endedWith("failed"));
        QVERIFY2(task.failReason().contains(QStringLiteral("bytes allowed for it")), qPrintable(task.failReason()));
    }

    // A file record whose modules and the game versions it sorts by run to megabytes of small
    // records, which nothing reads: read with memory near the reply's size, not many times it,
    // and to the same result.
    void readsNestedRecordsWithMemoryNearTheirSize()
    {
        FileResolvingTaskFixture fixture;
        QJsonObject file = FakeCurseForge::file(801, 100, QStringLiteral("nested.jar"),
                                                fixture.fakes.curseForge.addDownload(QStringLiteral("/nested.jar"), "n"), 5);
        QJsonArray modules;
        for (int module = 0; module < 150000; ++module)
            modules.append(QJsonObject{{"f", module % 10}});
        QJsonArray dependencies;
        for (int dependency = 0; dependency < 20; ++dependency)
            dependencies.append(QJsonObject{{"modId", 300 + dependency}, {"relationType", 3}});
        file.insert(QStringLiteral("modules"), modules);
        file.insert(QStringLiteral("sortableGameVersions"), modules);
        file.insert(QStringLiteral("dependencies"), dependencies);
        fixture.fakes.curseForge.addFile(file);
        // The reply may be as large as what 300 files take.
        QList<QPair<int, int>> asked{{100, 801}};
        for (int other = 0; other < 299; ++other)
            asked.append({100, 90000 + other});
        FileResolvingTask task(FileResolvingTaskFixture::manifest(asked));
        const qint64 reply = QJsonDocument(file).toJson(QJsonDocument::Compact).size();
        modules = {};
        file = {};

        if (!PeakMemory::start())
            QSKIP("the peak of the memory held cannot be measured here");
        const qint64 before = PeakMemory::resident();
        QCOMPARE(fixture.run(task), TaskEndRecorder::endedWith("succeeded"));
        const qint64 grown = PeakMemory::growthSince(before);
        // The reply, its copies on the way and the fake's own work stay well within this; a tree of
        // the records takes some forty times the reply.
        QVERIFY2(grown < 16 * reply, qPrintable(QStringLiteral("%1 bytes for a reply of %2").arg(grown).arg(reply)));
        const FileRef resolved = task.results().value(801);
        QCOMPARE(resolved.version.fileName, QStringLiteral("nested.jar"));
        QCOMPARE(resolved.version.dependencies.size(), 20);
    }

    void abortsAtEachStep_data()
    {
        QTest::addColumn<int>("step"); // 0 files, 1 Modrinth, 2 projects
        QTest::newRow("files") << 0;
        QTest::newRow("modrinth") << 1;
        QTest::newRow("projects") << 2;
    }

    void abortsAtEachStep()
    {
        QFETCH(int, step);
        FileResolvingTaskFixture fixture;
        if (step == 1)
            fixture.fakes.modrinth.api.fail(Failure::Hang);
        else
            fixture.failOnly(step == 0 ? QStringLiteral("/v1/mods/files") : QStringLiteral("/v1/mods"), Failure::Hang);
        FileResolvingTask task(FileResolvingTaskFixture::manifest({{100, 501}, {100, 502}}));
        TaskEndRecorder recorder(&task);
        task.start();
        QTRY_VERIFY(task.progressCurrent() == step && task.isRunning() &&
                    (step != 1 || fixture.modrinthLookups() == 1));
        QTest::qWait(50);
        QVERIFY(task.abort());
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        QTest::qWait(50);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
    }

    // Each reply is read on a worker, where what does not read in it is logged: a file or a
    // project that does not read fails the resolution, a Modrinth version that does not read
    // leaves its file blocked while the other file found there gets Modrinth's address. Aborted
    // while a reading is under way, the task ends once and nothing of that reply is applied.
    void readsRepliesOnAWorker_data()
    {
        QTest::addColumn<QString>("broken"); // the reply with an entry that does not read
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("step"); // the requests made up to that reply
        QTest::addColumn<bool>("abortWhileReading");
        for (const bool abort : {false, true}) {
            const QByteArray how = abort ? ", aborted while reading" : "";
            QTest::newRow("files" + how) << "files" << "Failed to parse CurseForge file entry" << "failed" << 1 << abort;
            QTest::newRow("modrinth" + how)
                << "modrinth" << "No Modrinth alternative for" << "succeeded" << 2 << abort;
            QTest::newRow("projects" + how)
                << "projects" << "Unreadable CurseForge project:" << "failed" << 3 << abort;
        }
    }

    void readsRepliesOnAWorker()
    {
        QFETCH(QString, broken);
        QFETCH(QString, logged);
        QFETCH(QString, ending);
        QFETCH(int, step);
        QFETCH(bool, abortWhileReading);
        FileResolvingTaskFixture fixture;
        auto &cf = fixture.fakes.curseForge;
        QList<QPair<int, int>> files{{100, 501}, {100, 502}, {200, 601}, {300, 701}};
        if (broken == QLatin1String("files")) {
            QJsonObject undated = FakeCurseForge::file(801, 100, QStringLiteral("jei-3.jar"),
                                                       cf.addDownload(QStringLiteral("/jei-3.jar"), "three"), 5);
            undated.remove(QStringLiteral("fileDate"));
            cf.addFile(undated);
            files.append({100, 801});
        } else if (broken == QLatin1String("modrinth")) {
            // Modrinth knows file 701 too, by a version that does not read.
            QJsonObject undated = FakeModrinth::version(QStringLiteral("701"), QStringLiteral("FAITHFUL"),
                                                        QStringLiteral("1"), {QStringLiteral("1.20.1")}, {},
                                                        fixture.fakes.modrinth.addFile(QStringLiteral("/f.zip"), "f"));
            undated.remove(QStringLiteral("date_published"));
            fixture.fakes.modrinth.addVersion(undated);
        } else {
            QJsonObject nameless = FakeCurseForge::mod(400, QStringLiteral("nameless"), QStringLiteral("Nameless"));
            nameless.remove(QStringLiteral("name"));
            cf.addMod(nameless);
            cf.addFile(FakeCurseForge::file(901, 400, QStringLiteral("nameless.jar"),
                                            cf.addDownload(QStringLiteral("/nameless.jar"), "n"), 6));
            files.append({400, 901});
        }
        LoggingThreads log(abortWhileReading ? logged : QString());
        FileResolvingTask task(FileResolvingTaskFixture::manifest(files));

        if (!abortWhileReading) {
            QCOMPARE(fixture.run(task), TaskEndRecorder::endedWith(ending.toUtf8()));
            QVERIFY2(log.loggedOnlyOffTheInterfaceThread(logged), qPrintable(logged));
            if (ending == QLatin1String("failed"))
                QCOMPARE(task.failReason(), QStringLiteral("Invalid data returned from the API."));
            else {
                QVERIFY(task.results()[502].version.downloadUrl.endsWith(QStringLiteral("/jei-2.jar")));
                QVERIFY(FileResolvingTask::isBlocked(task.results()[701].version));
                QCOMPARE(task.results()[701].pack.name, QStringLiteral("Faithful"));
            }
            return;
        }
        QCOMPARE(log.abortWhileHolding(task), TaskEndRecorder::endedWith("aborted"));
        // Applied, a reply would have started the next request or filled the projects.
        QCOMPARE(int(cf.api.requests().size() + fixture.fakes.modrinth.api.requests().size()), step);
        for (const FileRef &file : task.results())
            QVERIFY(file.pack.name.isEmpty());
    }

    void destroyedWhileRunningEndsItsJob()
    {
        FileResolvingTaskFixture fixture;
        fixture.fakes.curseForge.api.fail(Failure::Hang);
        auto task = std::make_unique<FileResolvingTask>(FileResolvingTaskFixture::manifest({{100, 501}}));
        task->start();
        QTRY_COMPARE(fixture.fakes.curseForge.api.requests().size(), 1);
        task.reset();
        fixture.fakes.curseForge.api.releaseHeld();
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(FileResolvingTaskTest)
#include "FileResolvingTaskTest.moc"
