/*
 * Runs EnsureMetadataTask against loopback servers that play both platforms, and checks what it
 * reports for each resource, what it records in the index folder and how it ends. A Fixture seeds
 * the fakes with known contents, puts files into a temporary mods folder and collects the ready
 * and failed signals. The tests share one order: add files, build the task, connect the listener,
 * let the hashing finish, then start the task. Failure tests make one endpoint fail or hang before
 * the start, and others abort or destroy the task while it is waiting or reading.
 */
#include "modplatform/EnsureMetadataTask.h"

#include "minecraft/modindex/Hashing.h"
#include "minecraft/modindex/Packwiz.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/modplatform/LoggingThreads.h"
#include "tests/modplatform/fakes/PlatformFakes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ModPlatform;

// Needed to keep the enum in a QVariant, which is how addColumn and QFETCH carry it. The macro has
// to stand at global scope and before the first such use.
Q_DECLARE_METATYPE(ModPlatform::ResourceProvider)

namespace {

// Gives the digest in the text form that Hashing::hash returns, so the fakes and the tests that
// pass known hashes work with the same strings as each other.
QString hashOf(const QByteArray &bytes, Hashing::Algorithm algorithm)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return Hashing::hash(&buffer, algorithm);
}

// The contents the fakes know: two versions of project "alpha" and one of "beta", on both
// platforms. Any other content is unknown to them.
struct Known {
    // The exact bytes identify an entry. Names on disk are free, so a test can store "alpha 1"
    // under whatever name it likes.
    QByteArray content;
    // This id and flameMod must belong to a project and a mod that the Fixture constructor
    // registers; otherwise the version or file would point at nothing.
    QString modrinthProject;
    qint64 flameMod;
};
// The position matters, because the constructor derives ids from it: "alpha 2" is second and
// becomes version ver2, number 1.2, and CurseForge file 1002. The first two entries share their
// project on both platforms, so that two files can compete for one record.
const QList<Known> knownContents{
    {"alpha 1", QStringLiteral("AAAA1111"), 101},
    {"alpha 2", QStringLiteral("AAAA1111"), 101},
    {"beta 1", QStringLiteral("BBBB2222"), 202},
};

// A temporary mods folder, the loopback platforms and the signals each resource got.
struct Fixture {
    // Declared first and therefore destroyed last among the members: services keeps a plain
    // pointer to it.
    QNetworkAccessManager network;
    TestServices services;
    PlatformFakes fakes;
    QTemporaryDir dir;
    // Keyed by address, which stays valid because resources holds a shared pointer to each one. A
    // resource without a signal has no entry at all, so an empty hash means that nothing was
    // reported.
    QHash<const Resource *, QStringList> reports;
    QList<Resource::Ptr> resources;

    Fixture()
    {
        services.networkManager = &network;
        fakes.install(services);
        fakes.modrinth.addProject(FakeModrinth::project(QStringLiteral("AAAA1111"), QStringLiteral("alpha"), "Alpha"));
        fakes.modrinth.addProject(FakeModrinth::project(QStringLiteral("BBBB2222"), QStringLiteral("beta"), "Beta"));
        fakes.curseForge.addMod(FakeCurseForge::mod(101, QStringLiteral("alpha"), QStringLiteral("Alpha")));
        fakes.curseForge.addMod(FakeCurseForge::mod(202, QStringLiteral("beta"), QStringLiteral("Beta")));
        int n = 0;
        // Every content is registered on both platforms, so a test can run the same files against
        // either provider and expect the same counts.
        for (const Known &known : knownContents) {
            ++n;
            QJsonObject version = FakeModrinth::version(QStringLiteral("ver%1").arg(n), known.modrinthProject,
                                                        QStringLiteral("1.%1").arg(n), {"1.20.1"}, {"fabric"},
                                                        QStringLiteral("https://127.0.0.1:9/f%1.jar").arg(n));
            // JSON values are copies, so the file object is taken out, changed and put back level
            // by level. Without writing files[0] and then "files" back, the version would keep the
            // hashes it was created with.
            QJsonArray files = version.value(QLatin1String("files")).toArray();
            QJsonObject file = files.first().toObject();
            file.insert(QStringLiteral("hashes"),
                        QJsonObject{{"sha1", hashOf(known.content, Hashing::Algorithm::Sha1)},
                                    {"sha512", hashOf(known.content, Hashing::Algorithm::Sha512)}});
            files[0] = file;
            version.insert(QStringLiteral("files"), files);
            fakes.modrinth.addVersion(version);
            // CurseForge looks files up by fingerprint, a Murmur2 number. The digest arrives as
            // decimal text and is turned back into an unsigned integer here.
            fakes.curseForge.addFile(FakeCurseForge::file(
                1000 + n, known.flameMod, QStringLiteral("f%1.jar").arg(n), QStringLiteral("https://127.0.0.1:9/f"),
                hashOf(known.content, Hashing::Algorithm::Murmur2).toUInt()));
        }
    }

    // Only the path is formed; the folder is not created. That lets a test take its existence as a
    // sign that something was written.
    QDir indexDir() const { return QDir(dir.filePath(QStringLiteral("mods/.index"))); }

    Resource::Ptr add(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("mods/") + name);
        // Null content means that no file is written, so the path can stand for a folder made
        // beforehand or for a missing file. The write comes before the Resource is built, so that
        // its file information describes a file that is already there.
        if (!content.isNull())
            TestFiles::write(path, content);
        auto resource = std::make_shared<Resource>(QFileInfo(path));
        resources.append(resource);
        return resource;
    }

    void listen(EnsureMetadataTask &task)
    {
        // The signals are appended rather than stored as a state, so a resource reported twice
        // shows up as a list of two. The task is the context object, which ends the connections
        // with it, but the lambdas use the fixture, so the fixture must outlive the task's last
        // signal.
        QObject::connect(&task, &EnsureMetadataTask::metadataReady, &task,
                         [this](Resource *resource) { reports[resource] << QStringLiteral("ready"); });
        QObject::connect(&task, &EnsureMetadataTask::metadataFailed, &task,
                         [this](Resource *resource) { reports[resource] << QStringLiteral("failed"); });
    }

    // Runs the hashing first, as the creators do, then the task; the task's ending signals.
    QStringList run(EnsureMetadataTask &task)
    {
        // There is no hashing task when nothing needs hashing, for example when the hashes were
        // passed in; the main task then starts at once.
        if (const Task::Ptr hashing = task.hashingTask()) {
            // The recorder is attached before start() so that an ending signalled during that call
            // is not missed.
            TaskEndRecorder hashed(hashing.get());
            hashing->start();
            // A timeout returns a text that equals no expected ending, so the caller's comparison
            // fails with a readable reason instead of hanging.
            if (!QTest::qWaitFor([&hashed] { return hashed.ended(); }, 5000))
                return {QStringLiteral("hashing never ended")};
        }
        TaskEndRecorder recorder(&task);
        task.start();
        if (!QTest::qWaitFor([&recorder] { return recorder.ended(); }, 10000))
            return {QStringLiteral("no end")};
        QTest::qWait(20); // a second ending signal would come now
        return recorder.events;
    }

    QStringList reportOf(const Resource::Ptr &resource) const { return reports.value(resource.get()); }

    int count(const QString &what) const
    {
        // Repeats within one resource's list count too, so a double report raises the total.
        int n = 0;
        for (const QStringList &list : reports)
            n += int(list.count(what));
        return n;
    }
};

} // namespace

class EnsureMetadataTaskTest : public QObject {
    Q_OBJECT

private slots:
    void reportsEveryResourceOnce_data()
    {
        QTest::addColumn<ResourceProvider>("provider");
        QTest::addColumn<QStringList>("files"); // "name=content"
        QTest::addColumn<int>("ready");
        QTest::addColumn<int>("failed");
        for (const ResourceProvider provider : {ResourceProvider::MODRINTH, ResourceProvider::FLAME}) {
            const QByteArray platform = provider == ResourceProvider::MODRINTH ? "modrinth: " : "curseforge: ";
            QTest::newRow(platform + "one known file") << provider << QStringList{"a.jar=alpha 1"} << 1 << 0;
            QTest::newRow(platform + "known and unknown")
                << provider << QStringList{"a.jar=alpha 1", "x.jar=unknown"} << 1 << 1;
            QTest::newRow(platform + "two projects")
                << provider << QStringList{"a.jar=alpha 1", "b.jar=beta 1"} << 2 << 0;
            // One record per project: the second file of it cannot have one.
            QTest::newRow(platform + "two files of one project")
                << provider << QStringList{"a-1.jar=alpha 1", "a-2.jar=alpha 2", "b.jar=beta 1"} << 2 << 1;
            // Equal bytes give equal hashes, yet each file still needs its own report: one is
            // ready and one failed. The row does not fix which of the two wins.
            QTest::newRow(platform + "duplicate content")
                << provider << QStringList{"a.jar=alpha 1", "copy.jar=alpha 1"} << 1 << 1;
            // Unknown files are an ordinary result: both are reported failed while the task itself
            // succeeds.
            QTest::newRow(platform + "nothing known") << provider << QStringList{"x.jar=unknown", "y.jar=other"} << 0 << 2;
            // With no resources there is nothing to look up, and the task must still end once with
            // success.
            QTest::newRow(platform + "nothing at all") << provider << QStringList{} << 0 << 0;
        }
    }

    void reportsEveryResourceOnce()
    {
        QFETCH(ResourceProvider, provider);
        QFETCH(QStringList, files);
        QFETCH(int, ready);
        QFETCH(int, failed);
        Fixture f;
        QVERIFY(f.dir.isValid());
        // The name is the part before the first equals sign and the content is everything after
        // it: "a-1.jar=alpha 1" gives the file a-1.jar holding "alpha 1".
        for (const QString &file : files)
            f.add(file.section(QLatin1Char('='), 0, 0), file.section(QLatin1Char('='), 1).toUtf8());
        EnsureMetadataTask task(f.resources, f.indexDir(), provider);
        f.listen(task);

        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("succeeded"));
        // Exactly one report each, whichever it is. The totals alone would not notice one resource
        // reported twice and another left out.
        for (const Resource::Ptr &resource : std::as_const(f.resources))
            QCOMPARE(f.reportOf(resource).size(), 1);
        QCOMPARE(f.count(QStringLiteral("ready")), ready);
        QCOMPARE(f.count(QStringLiteral("failed")), failed);
        for (const Resource::Ptr &resource : std::as_const(f.resources)) {
            if (f.reportOf(resource) != QStringList{"ready"})
                continue;
            // The resource carries the record written for its own file.
            QVERIFY(resource->metadata());
            QCOMPARE(resource->metadata()->filename, resource->fileinfo().fileName());
            QCOMPARE(resource->metadata()->provider, provider);
            // Reads the record back from disk by its slug. For two files of one project both would
            // use the slug "alpha", so this shows that the stored record belongs to the file
            // reported ready and was not overwritten by the other.
            const auto stored = Packwiz::V1::loadMetadata(f.indexDir(), resource->metadata()->slug);
            QCOMPARE(stored.filename, resource->fileinfo().fileName());
        }
    }

    // The version records the digest of its primary file; the local file is another of its files.
    void identifiesAnyFileOfAVersion()
    {
        Fixture f;
        QJsonObject version = FakeModrinth::version(QStringLiteral("verX"), QStringLiteral("AAAA1111"), "2.0",
                                                    {"1.20.1"}, {"fabric"}, QStringLiteral("https://127.0.0.1:9/x.jar"));
        QJsonArray files = version.value(QLatin1String("files")).toArray();
        // "extra" is not among the known contents, so only this second, non-primary file can
        // answer for its digest.
        files.append(QJsonObject{{"url", "https://127.0.0.1:9/x-extra.jar"},
                                 {"filename", "x-extra.jar"},
                                 {"primary", false},
                                 {"hashes", QJsonObject{{"sha1", hashOf("extra", Hashing::Algorithm::Sha1)},
                                                        {"sha512", hashOf("extra", Hashing::Algorithm::Sha512)}}}});
        version.insert(QStringLiteral("files"), files);
        f.fakes.modrinth.addVersion(version);
        const auto resource = f.add(QStringLiteral("x-extra.jar"), "extra");
        EnsureMetadataTask task(resource, f.indexDir(), ResourceProvider::MODRINTH);
        f.listen(task);
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(f.reportOf(resource), QStringList{"ready"});
        // The record must name the local file, not the version's primary one, or it would point at
        // a file that is not in the folder.
        QCOMPARE(Packwiz::V1::loadMetadata(f.indexDir(), QStringLiteral("alpha")).filename,
                 QStringLiteral("x-extra.jar"));
    }

    void recordsDisabledFileByItsEnabledName()
    {
        Fixture f;
        // The content is found by its hash whatever the name, and the stored name loses the
        // ".disabled" suffix while the file on disk keeps it.
        const auto resource = f.add(QStringLiteral("a.jar.disabled"), "alpha 1");
        EnsureMetadataTask task(resource, f.indexDir(), ResourceProvider::MODRINTH);
        f.listen(task);
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(f.reportOf(resource), QStringList{"ready"});
        QCOMPARE(Packwiz::V1::loadMetadata(f.indexDir(), QStringLiteral("alpha")).filename, QStringLiteral("a.jar"));
    }

    void neverHashesFoldersOrInvalidResources()
    {
        Fixture f;
        // The folder has to exist before add() so that the resource is built from a real
        // directory; the null content keeps add() from writing a file there.
        QVERIFY(QDir().mkpath(f.dir.filePath(QStringLiteral("mods/folder"))));
        const auto folder = f.add(QStringLiteral("folder"), QByteArray());
        const auto missing = f.add(QStringLiteral("missing.jar"), QByteArray());
        QVERIFY(!missing->valid());
        EnsureMetadataTask single(folder, f.indexDir(), ResourceProvider::MODRINTH);
        // A folder alone leaves nothing to hash, so callers must be ready for a null hashing task.
        QVERIFY(!single.hashingTask());
        EnsureMetadataTask task(f.resources, f.indexDir(), ResourceProvider::MODRINTH);
        f.listen(task);
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("succeeded"));
        // Neither the folder nor the missing file gets a signal, not even a failed one. This
        // differs from a file that vanishes after the task was built, which is reported failed.
        QVERIFY(f.reports.isEmpty());
    }

    void reportsUnreadableFileFailed()
    {
        Fixture f;
        const auto gone = f.add(QStringLiteral("gone.jar"), "alpha 1");
        const auto kept = f.add(QStringLiteral("b.jar"), "beta 1");
        EnsureMetadataTask task(f.resources, f.indexDir(), ResourceProvider::FLAME);
        f.listen(task);
        QVERIFY(QFile::remove(gone->fileinfo().absoluteFilePath())); // after the listing, before hashing
        // One file that cannot be hashed neither fails the task nor keeps the other file from
        // being identified.
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(f.reportOf(gone), QStringList{"failed"});
        QCOMPARE(f.reportOf(kept), QStringList{"ready"});
    }

    void takesKnownHashesWithoutHashing()
    {
        Fixture f;
        const auto a = f.add(QStringLiteral("a.jar"), "alpha 1");
        const auto x = f.add(QStringLiteral("x.jar"), "unknown");
        // The map goes from hash to resource. Modrinth is asked with SHA-512 here, so the keys use
        // that algorithm and the digests registered in the fixture answer them.
        QMap<QString, Resource::Ptr> known{{hashOf("alpha 1", Hashing::Algorithm::Sha512), a},
                                           {hashOf("unknown", Hashing::Algorithm::Sha512), x}};
        EnsureMetadataTask task(known, f.indexDir(), ResourceProvider::MODRINTH);
        QVERIFY(!task.hashingTask());
        f.listen(task);
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(f.reportOf(a), QStringList{"ready"});
        // A hash handed in is still looked up: the fakes do not know this one, so its resource
        // fails although no hashing took place.
        QCOMPARE(f.reportOf(x), QStringList{"failed"});
    }

    void keepsMetadataOfTheSamePlatform_data()
    {
        QTest::addColumn<ResourceProvider>("recorded");
        QTest::addColumn<bool>("asked");
        QTest::newRow("same platform: ready without a request") << ResourceProvider::MODRINTH << false;
        QTest::newRow("other platform: looked up") << ResourceProvider::FLAME << true;
    }

    void keepsMetadataOfTheSamePlatform()
    {
        QFETCH(ResourceProvider, recorded);
        QFETCH(bool, asked);
        Fixture f;
        const auto resource = f.add(QStringLiteral("a.jar"), "alpha 1");
        Packwiz::V1::Mod record;
        // The old record's slug and project exist on neither fake. A request for AAAA1111 can
        // therefore only come from looking up the file's hash, not from the record it already
        // carries.
        record.slug = QStringLiteral("old");
        record.name = QStringLiteral("Old");
        record.projectId = QStringLiteral("OLD");
        // The only difference between the rows. A record of the provider asked for is kept as it
        // is, and one of the other provider leads to a new lookup.
        record.provider = recorded;
        resource->setMetadata(record);
        QMap<QString, Resource::Ptr> known{{hashOf("alpha 1", Hashing::Algorithm::Sha512), resource}};
        EnsureMetadataTask task(known, f.indexDir(), ResourceProvider::MODRINTH);
        f.listen(task);
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(f.reportOf(resource), QStringList{"ready"});
        // Both rows end ready, so the request log is what tells them apart. With a single project
        // the task asks for it by its own path rather than through the list endpoint.
        QCOMPARE(!f.fakes.modrinth.api.requests(QStringLiteral("/v2/project/AAAA1111")).isEmpty(), asked);
    }

    void failsOnceWhenAStepFails_data()
    {
        QTest::addColumn<ResourceProvider>("provider");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakePlatformServer::Failure>("failure");
        // The number of files selects the endpoint: two files of different projects are asked for
        // together at /v2/projects or /v1/mods, while one file leads to /v2/project/ or /v1/mods/
        // with the id. A row with the wrong count would never reach the failure it sets up.
        QTest::addColumn<int>("files");
        using F = FakePlatformServer::Failure;
        QTest::newRow("modrinth: versions fail") << ResourceProvider::MODRINTH << "/v2/version_files" << F::ServerError << 2;
        QTest::newRow("modrinth: versions unreadable") << ResourceProvider::MODRINTH << "/v2/version_files" << F::NotJson << 2;
        QTest::newRow("modrinth: projects fail") << ResourceProvider::MODRINTH << "/v2/projects" << F::ServerError << 2;
        QTest::newRow("modrinth: projects unreadable") << ResourceProvider::MODRINTH << "/v2/projects" << F::NotJson << 2;
        QTest::newRow("modrinth: project missing") << ResourceProvider::MODRINTH << "/v2/project/" << F::NotFound << 1;
        QTest::newRow("curseforge: fingerprints fail") << ResourceProvider::FLAME << "/v1/fingerprints" << F::ServerError << 2;
        QTest::newRow("curseforge: fingerprints unreadable") << ResourceProvider::FLAME << "/v1/fingerprints" << F::NotJson << 2;
        QTest::newRow("curseforge: mods fail") << ResourceProvider::FLAME << "/v1/mods" << F::ServerError << 2;
        QTest::newRow("curseforge: mods unreadable") << ResourceProvider::FLAME << "/v1/mods" << F::NotJson << 2;
        QTest::newRow("curseforge: mod missing") << ResourceProvider::FLAME << "/v1/mods/" << F::NotFound << 1;
    }

    void failsOnceWhenAStepFails()
    {
        QFETCH(ResourceProvider, provider);
        QFETCH(QString, path);
        QFETCH(FakePlatformServer::Failure, failure);
        QFETCH(int, files);
        Fixture f;
        f.add(QStringLiteral("a.jar"), "alpha 1");
        // Beta belongs to another project, which makes the task ask for two at once.
        if (files > 1)
            f.add(QStringLiteral("b.jar"), "beta 1");
        auto &server = provider == ResourceProvider::MODRINTH ? f.fakes.modrinth.api : f.fakes.curseForge.api;
        // The failure is set before the task exists, so the first request to that path already
        // meets it. Earlier steps are answered normally, which is how the project rows get past
        // the version lookup.
        server.fail(failure, path);
        EnsureMetadataTask task(f.resources, f.indexDir(), provider);
        f.listen(task);

        // Unlike an unknown file, a failed request or an unreadable reply fails the whole task,
        // and every resource still gets its one report.
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith("failed"));
        QVERIFY(!task.failReason().isEmpty());
        // The files that could not be identified are named.
        for (const Resource::Ptr &resource : std::as_const(f.resources))
            QCOMPARE(f.reportOf(resource), QStringList{"failed"});
    }

    void abortEndsOnce_data()
    {
        QTest::addColumn<ResourceProvider>("provider");
        QTest::addColumn<QString>("path");
        QTest::newRow("modrinth: during versions") << ResourceProvider::MODRINTH << "/v2/version_files";
        QTest::newRow("modrinth: during projects") << ResourceProvider::MODRINTH << "/v2/projects";
        QTest::newRow("curseforge: during fingerprints") << ResourceProvider::FLAME << "/v1/fingerprints";
        QTest::newRow("curseforge: during mods") << ResourceProvider::FLAME << "/v1/mods";
    }

    void abortEndsOnce()
    {
        QFETCH(ResourceProvider, provider);
        QFETCH(QString, path);
        Fixture f;
        f.add(QStringLiteral("a.jar"), "alpha 1");
        f.add(QStringLiteral("b.jar"), "beta 1");
        auto &server = provider == ResourceProvider::MODRINTH ? f.fakes.modrinth.api : f.fakes.curseForge.api;
        // The request is received but its reply is held back, which keeps the task in this step
        // until the abort.
        server.fail(FakePlatformServer::Failure::Hang, path);
        EnsureMetadataTask task(f.resources, f.indexDir(), provider);
        f.listen(task);
        // The steps of run() are spelled out here because run() returns only after the end, while
        // this test has to act in the middle. The hashing must be over before the task starts.
        TaskEndRecorder hashed(task.hashingTask().get());
        task.hashingTask()->start();
        QTRY_VERIFY(hashed.ended());

        TaskEndRecorder recorder(&task);
        task.start();
        // Waiting for the request makes sure that the abort hits the named step and not an earlier
        // one.
        QTRY_VERIFY(!server.requests(path).isEmpty());
        QVERIFY(task.abort());
        QTRY_VERIFY(recorder.ended());
        // The held replies are let go only after the abort, and the wait gives them time to
        // arrive. A late reply must not bring a second ending.
        server.releaseHeld();
        QTest::qWait(50);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        // How many resources were reported before the abort is left open; only a second report for
        // the same one is ruled out.
        for (const QStringList &reported : std::as_const(f.reports))
            QVERIFY(reported.size() <= 1);
    }

    // A third project, "gamma", whose record in one of the replies does not read: the reply is
    // read on a worker, the rest of it still counts, and gamma's file alone is not identified.
    // Aborted while that reading is under way, the task ends once and nothing of it is applied.
    void readsRepliesOnAWorker_data()
    {
        QTest::addColumn<ResourceProvider>("provider");
        QTest::addColumn<QString>("broken"); // the reply whose gamma entry does not read
        QTest::addColumn<QString>("logged"); // what the reading logs for it
        QTest::addColumn<bool>("abortWhileReading");
        // Each of the four replies is tried twice, once read to the end and once aborted during
        // the reading.
        for (const bool abort : {false, true}) {
            const QByteArray how = abort ? ", aborted while reading" : "";
            QTest::newRow("modrinth: versions" + how)
                << ResourceProvider::MODRINTH << "versions" << "'date_published'" << abort;
            QTest::newRow("modrinth: projects" + how) << ResourceProvider::MODRINTH << "projects" << "'title'" << abort;
            QTest::newRow("curseforge: fingerprints" + how)
                << ResourceProvider::FLAME << "versions" << "'fileDate'" << abort;
            QTest::newRow("curseforge: mods" + how) << ResourceProvider::FLAME << "projects" << "'name'" << abort;
        }
    }

    void readsRepliesOnAWorker()
    {
        QFETCH(ResourceProvider, provider);
        QFETCH(QString, broken);
        QFETCH(QString, logged);
        QFETCH(bool, abortWhileReading);
        Fixture f;
        // Gamma is set up on both platforms whichever one the row uses; the fake that is not asked
        // simply keeps its copy.
        QJsonObject project = FakeModrinth::project(QStringLiteral("CCCC3333"), QStringLiteral("gamma"), "Gamma");
        QJsonObject mod = FakeCurseForge::mod(303, QStringLiteral("gamma"), QStringLiteral("Gamma"));
        QJsonObject version =
            FakeModrinth::version(QStringLiteral("verG"), QStringLiteral("CCCC3333"), "1.0", {"1.20.1"}, {"fabric"},
                                  QStringLiteral("https://127.0.0.1:9/g.jar"));
        QJsonArray files = version.value(QLatin1String("files")).toArray();
        QJsonObject primary = files.first().toObject();
        primary.insert(QStringLiteral("hashes"), QJsonObject{{"sha1", hashOf("gamma 1", Hashing::Algorithm::Sha1)},
                                                             {"sha512", hashOf("gamma 1", Hashing::Algorithm::Sha512)}});
        files[0] = primary;
        version.insert(QStringLiteral("files"), files);
        QJsonObject file = FakeCurseForge::file(1009, 303, QStringLiteral("g.jar"), QStringLiteral("https://127.0.0.1:9/g"),
                                                hashOf("gamma 1", Hashing::Algorithm::Murmur2).toUInt());
        // Removes one field that the reading requires, in the same step on both platforms: the
        // date of the version or file, or else the title or name of the project. The rest of the
        // entry stays complete, so the logged field name points at exactly this gap.
        if (broken == QLatin1String("versions")) {
            version.remove(QStringLiteral("date_published"));
            file.remove(QStringLiteral("fileDate"));
        } else {
            project.remove(QStringLiteral("title"));
            mod.remove(QStringLiteral("name"));
        }
        f.fakes.modrinth.addProject(project);
        f.fakes.modrinth.addVersion(version);
        f.fakes.curseForge.addMod(mod);
        f.fakes.curseForge.addFile(file);
        const auto alpha = f.add(QStringLiteral("a.jar"), "alpha 1");
        const auto beta = f.add(QStringLiteral("b.jar"), "beta 1");
        const auto gamma = f.add(QStringLiteral("g.jar"), "gamma 1");
        LoggingThreads log(abortWhileReading ? logged : QString()); // outlives the task's readings
        EnsureMetadataTask task(f.resources, f.indexDir(), provider);
        f.listen(task);

        if (!abortWhileReading) {
            QCOMPARE(f.run(task), TaskEndRecorder::endedWith("succeeded"));
            // The message about the missing field shows on which thread the reply was read: it
            // must have been logged, and only away from the interface thread.
            QVERIFY2(log.loggedOnlyOffTheInterfaceThread(logged), qPrintable(logged));
            QCOMPARE(f.reportOf(alpha), QStringList{"ready"});
            QCOMPARE(f.reportOf(beta), QStringList{"ready"});
            // Gamma alone fails. Alpha and beta come from the same reply and are ready, so one
            // unreadable entry does not discard its neighbours.
            QCOMPARE(f.reportOf(gamma), QStringList{"failed"});
            return;
        }
        // The hashing finishes first, so that the abort below falls into the reading of a reply
        // and not into the hashing.
        TaskEndRecorder hashed(task.hashingTask().get());
        task.hashingTask()->start();
        QTRY_VERIFY(hashed.ended());
        QCOMPARE(log.abortWhileHolding(task), TaskEndRecorder::endedWith("aborted"));
        // Stricter than abortEndsOnce: there is no report for any resource, and the index folder
        // was never created, so nothing read by the worker was applied after the abort.
        QVERIFY(f.reports.isEmpty());
        QVERIFY(!f.indexDir().exists());
    }

    void destroyedWhileRunningEndsAborted()
    {
        Fixture f;
        const auto a = f.add(QStringLiteral("a.jar"), "alpha 1");
        f.fakes.modrinth.api.fail(FakePlatformServer::Failure::Hang, QStringLiteral("/v2/version_files"));
        QMap<QString, Resource::Ptr> known{{hashOf("alpha 1", Hashing::Algorithm::Sha512), a}};
        // Held by a unique_ptr so that the test can destroy the task at a chosen moment while its
        // request is still open.
        auto task = std::make_unique<EnsureMetadataTask>(known, f.indexDir(), ResourceProvider::MODRINTH);
        TaskEndRecorder recorder(task.get());
        task->start();
        QTRY_VERIFY(!f.fakes.modrinth.api.requests(QStringLiteral("/v2/version_files")).isEmpty());
        // No abort() comes first: destroying the running task must itself signal the aborted
        // ending, so that listeners are not left waiting. The recorder lives on and keeps the
        // events for the comparison.
        task.reset();
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        // Releases the reply once its task is gone and lets the event loop run, so that a late
        // answer gets the chance to arrive without its receiver.
        f.fakes.modrinth.api.releaseHeld();
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(EnsureMetadataTaskTest)
#include "EnsureMetadataTaskTest.moc"
