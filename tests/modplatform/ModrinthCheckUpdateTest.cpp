/*
 * Checks the Modrinth update check end to end against a fake server, comparing the requests it
 * sends with the updates, dependencies and failures it reports. A test first serves versions and
 * adds installed files to an UpdateCheckFixture, then builds the check with makeCheck and starts
 * it, so the server is ready before the first request. Installed files and served versions belong
 * together through their bytes: the text "alpha 1" written as a jar is also what the hashes of the
 * served version are computed from. Slots with a _data partner run once per row, each time with a
 * new fixture.
 */
#include "modplatform/modrinth/ModrinthCheckUpdate.h"

#include "minecraft/modindex/Hashing.h"
#include "tests/modplatform/LoggingThreads.h"
#include "tests/modplatform/UpdateCheckFixture.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace ModPlatform;

namespace {

// The buffer is handed over unopened, so opening it is left to Hashing::hash.
QString sha512(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return Hashing::hash(&buffer, Hashing::Algorithm::Sha512);
}

QString sha1(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return Hashing::hash(&buffer, Hashing::Algorithm::Sha1);
}

// A version of the project whose file has exactly these bytes.
QJsonObject versionOf(const QString &id, const QString &project, const QString &number, const QStringList &loaders,
                      const QByteArray &content, const QString &date)
{
    // The fake's own hashes are replaced below by digests of content, because a lookup by hash can
    // only find this version if they equal those of the installed file.
    QJsonObject version = FakeModrinth::version(id, project, number, {"1.20.1"}, loaders,
                                                QStringLiteral("https://127.0.0.1:9/%1.jar").arg(id), date);
    // Qt's JSON values are read out as copies. The changed file has to go back into the array and
    // the array back into the version, or the new hashes would be lost.
    QJsonArray files = version.value(QLatin1String("files")).toArray();
    // Taking first() requires that the fake version lists at least one file.
    QJsonObject file = files.first().toObject();
    file.insert(QStringLiteral("hashes"), QJsonObject{{"sha1", sha1(content)}, {"sha512", sha512(content)}});
    files[0] = file;
    version.insert(QStringLiteral("files"), files);
    return version;
}

// With the default arguments the record stores no hash, so the installed file itself has to be
// hashed. The file id "<project>-old" differs from the ids these tests serve, such as "alpha-1",
// so the installed version cannot be recognised by id.
Packwiz::V1::Mod record(const QString &project, ModLoaderTypes loaders, const QString &hashFormat = {},
                        const QString &hash = {}, const QString &versionNumber = QStringLiteral("1.0"))
{
    Packwiz::V1::Mod mod;
    mod.name = project;
    mod.projectId = project;
    mod.fileId = project + QStringLiteral("-old");
    mod.provider = ResourceProvider::MODRINTH;
    mod.loaders = loaders;
    mod.hashFormat = hashFormat;
    mod.hash = hash;
    mod.versionNumber = versionNumber;
    return mod;
}

// One project per loader set: its installed file "<name> 1" and, when newer is not empty, a
// newer version for those loaders.
struct Installed {
    // Serves as project id, file stem and content at once: "alpha" becomes alpha.jar holding
    // "alpha 1", with the served versions alpha-1 and perhaps alpha-2.
    QString name;
    // Goes into the installed record and so decides which loaders may be tried after the caller's
    // own.
    ModLoaderTypes declared;
    QStringList newerFor; // loader names of the newer version; empty: no newer version
    // Lets the server disagree with the record. The "delta" row declares Forge but is served for
    // neoforge only, so no loader that is tried finds it.
    QStringList servedFor = {}; // loader names of the installed version; empty: as declared
};

} // namespace

// Needed for a test data column to carry the list in a QVariant. It has to stand at global scope,
// after the type is complete.
Q_DECLARE_METATYPE(QList<Installed>)

class ModrinthCheckUpdateTest : public QObject {
    Q_OBJECT

    static std::unique_ptr<ModrinthCheckUpdate> makeCheck(UpdateCheckFixture &f, QList<ModLoaderType> loaders)
    {
        // The model is passed as a raw pointer. Each test declares the fixture before the check,
        // so the check is destroyed first and the model is still there until then.
        auto check = std::make_unique<ModrinthCheckUpdate>(f.resources, QList<Version>{Version("1.20.1")},
                                                           std::move(loaders), f.model.get(),
                                                           QList<IndexedVersionType>{});
        // Listening starts before the check is handed out, and so before a test can start it; a
        // failure reported early is not missed.
        f.listen(*check);
        return check;
    }

    static void install(UpdateCheckFixture &f, const Installed &mod)
    {
        // These bytes are used twice, for the hashes of the served version 1.0 and for the jar on
        // disk. If the two differed, the server would not know the installed file.
        const QByteArray old = mod.name.toUtf8() + " 1";
        QStringList declared;
        // The record keeps loaders as flags while the server expects names, so Fabric | Quilt is
        // split into one name for each loader.
        for (const ModLoaderType loader : splitModLoaders(mod.declared))
            declared << modLoaderName(loader);
        // The installed version is always served, so a project without a newer one still gets an
        // answer: its own version, which means up to date rather than unknown.
        f.fakes.modrinth.addVersion(versionOf(mod.name + "-1", mod.name, "1.0",
                                              mod.servedFor.isEmpty() ? declared : mod.servedFor, old, "2024-01-01"));
        if (!mod.newerFor.isEmpty())
            f.fakes.modrinth.addVersion(
                versionOf(mod.name + "-2", mod.name, "2.0", mod.newerFor, mod.name.toUtf8() + " 2", "2024-02-01"));
        // No hash is given to the record, which makes the check read the jar.
        f.addMod(mod.name + ".jar", old, record(mod.name, mod.declared));
    }

    // The "loaders" of each latest-versions request body (empty: none sent) and its hash count.
    static QStringList askedLoaders(const UpdateCheckFixture &f)
    {
        QStringList asked;
        // Requests are kept in the order they are listed by the server, so comparing the result
        // with a list also checks the order in which loaders were tried.
        for (const TestHttpRequest &request : f.fakes.modrinth.api.requests(QStringLiteral("/v2/version_files/update"))) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            QStringList loaders;
            for (const QJsonValue &loader : body.value(QLatin1String("loaders")).toArray())
                loaders << loader.toString();
            // A body without "loaders" gives an empty join, so two hashes read ":2". Loaders sent
            // together would be joined by a plus, which keeps "fabric+quilt:1" apart from two
            // separate requests.
            asked << QStringLiteral("%1:%2").arg(loaders.join(QLatin1Char('+'))).arg(body.value("hashes").toArray().size());
        }
        return asked;
    }

private slots:
    void triesLoadersInOrder_data()
    {
        QTest::addColumn<QList<ModLoaderType>>("callerLoaders");
        QTest::addColumn<QList<Installed>>("mods");
        QTest::addColumn<QStringList>("asked");   // "loaders:hash count" per request
        QTest::addColumn<QStringList>("updated"); // names with an update record
        QTest::addColumn<int>("failed");

        // Both files are known for fabric, so one request is enough. Beta is answered with the
        // version it already has and therefore gets no update record.
        QTest::newRow("caller loader answers all")
            << QList<ModLoaderType>{Fabric} << QList<Installed>{{"alpha", Fabric, {"fabric"}}, {"beta", Fabric, {}}}
            << QStringList{"fabric:2"} << QStringList{"alpha"} << 0;
        // Fabric answers alpha only. Forge, the first added loader, is asked for both resources
        // left, beta included although it declares just Quilt; it answers gamma, and quilt is
        // asked for beta alone.
        QTest::newRow("declared loaders asked after the caller's")
            << QList<ModLoaderType>{Fabric}
            << QList<Installed>{{"alpha", Fabric | Quilt, {"fabric"}}, {"beta", Quilt, {"quilt"}}, {"gamma", Forge, {}}}
            << QStringList{"fabric:3", "forge:2", "quilt:1"} << QStringList{"alpha", "beta"} << 0;
        // Fabric answers gamma, so forge is asked for the other three and answers alpha. Beta and
        // delta are left, but only beta declares Quilt, hence "quilt:1". Delta stays without an
        // answer and is the one failure.
        QTest::newRow("later added loaders only for resources declaring them")
            << QList<ModLoaderType>{Fabric}
            << QList<Installed>{{"alpha", Forge, {}},
                                {"beta", Quilt, {"quilt"}},
                                {"gamma", Fabric, {"fabric"}},
                                {"delta", Forge, {}, {"neoforge"}}}
            << QStringList{"fabric:4", "forge:3", "quilt:1"} << QStringList{"beta", "gamma"} << 1;
        // Without caller loaders the declared ones are not tried one by one. Alpha and beta share
        // a request that names no loader, which shows as an empty part before the colon.
        QTest::newRow("no loader given: one request without loaders")
            << QList<ModLoaderType>{} << QList<Installed>{{"alpha", Fabric, {"fabric"}}, {"beta", Forge, {}}}
            << QStringList{":2"} << QStringList{"alpha"} << 0;
    }

    void triesLoadersInOrder()
    {
        QFETCH(QList<ModLoaderType>, callerLoaders);
        QFETCH(QList<Installed>, mods);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, updated);
        QFETCH(int, failed);
        UpdateCheckFixture f;
        for (const Installed &mod : mods)
            install(f, mod);
        auto check = makeCheck(f, callerLoaders);

        // A resource without an answer is reported on its own and does not fail the check, so this
        // holds for the row with one failure too.
        QCOMPARE(UpdateCheckFixture::run(*check), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(askedLoaders(f), asked);
        QStringList names;
        for (const auto &update : check->getUpdates())
            names << update.name;
        // Sorting makes the comparison independent of the order in which updates are collected.
        // The expected names in the rows have to be in alphabetical order for this to work.
        names.sort();
        QCOMPARE(names, updated);
        // Every answered resource is a pack dependency, updated or not.
        QCOMPARE(check->getDependencies().size(), mods.size() - failed);
        QCOMPARE(f.failureCount(), failed);
        // std::as_const keeps the range loop from detaching the shared Qt container.
        for (const QStringList &reasons : std::as_const(f.failures))
            QVERIFY2(reasons.first().contains("game version / mod loader"), qPrintable(reasons.first()));
    }

    // Alpha can be looked up by the sha512 in its record although its jar is missing. Beta stores
    // only a sha1, and its jar is there to be hashed.
    void hashesOnlyWithoutStoredSha512()
    {
        UpdateCheckFixture f;
        f.fakes.modrinth.addVersion(versionOf("a1", "alpha", "1.0", {"fabric"}, "alpha 1", "2024-01-01"));
        f.fakes.modrinth.addVersion(versionOf("b1", "beta", "1.0", {"fabric"}, "beta 1", "2024-01-01"));
        // No file: hashing it would fail the check.
        f.addMod("alpha.jar", QByteArray(), record("alpha", Fabric, "sha512", sha512("alpha 1")));
        f.addMod("beta.jar", "beta 1", record("beta", Fabric, "sha1", sha1("beta 1")));
        auto check = makeCheck(f, {Fabric});

        QCOMPARE(UpdateCheckFixture::run(*check), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(f.failureCount(), 0);
        QCOMPARE(check->getDependencies().size(), 2);
        // The missing file is installed again from the version it had.
        const auto updates = check->getUpdates();
        // No newer version is served for either project. Beta is current, so the single update is
        // the one that restores alpha.
        QCOMPARE(updates.size(), std::size_t(1));
        QCOMPARE(updates.front().name, QStringLiteral("alpha"));
        // The old version comes from the record, where record() puts "1.0" by default.
        QCOMPARE(updates.front().oldVersion, QStringLiteral("1.0"));
    }

    void missingFileWithoutVersionIsNotInstalled()
    {
        UpdateCheckFixture f;
        f.fakes.modrinth.addVersion(versionOf("a1", "alpha", "1.0", {"fabric"}, "alpha 1", "2024-01-01"));
        // The explicit QString() replaces the default "1.0", so the record knows no version
        // number. The missing jar still leads to an update, now with a fixed text as its old
        // version.
        f.addMod("alpha.jar", QByteArray(), record("alpha", Fabric, "sha512", sha512("alpha 1"), QString()));
        auto check = makeCheck(f, {Fabric});
        QCOMPARE(UpdateCheckFixture::run(*check), TaskEndRecorder::endedWith("succeeded"));
        const auto updates = check->getUpdates();
        QCOMPARE(updates.size(), std::size_t(1));
        QCOMPARE(updates.front().oldVersion, QStringLiteral("Not installed"));
    }

    // The update and the record written for it carry the project's name, not the file's stem.
    void updateCarriesTheProjectName_data()
    {
        QTest::addColumn<QString>("recordName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("record with a name") << QStringLiteral("Quick Stacks") << QStringLiteral("Quick Stacks");
        // Without a name in the record the file name is used, less its last suffix. The dots in
        // the version stay: "quickstacks-1.0.0.jar" must not become "quickstacks-1".
        QTest::newRow("record without a name") << QString() << QStringLiteral("quickstacks-1.0.0");
    }

    void updateCarriesTheProjectName()
    {
        QFETCH(QString, recordName);
        QFETCH(QString, shown);
        UpdateCheckFixture f;
        f.fakes.modrinth.addVersion(versionOf("q1", "quick", "1.0", {"fabric"}, "quick 1", "2024-01-01"));
        f.fakes.modrinth.addVersion(versionOf("q2", "quick", "2.0", {"fabric"}, "quick 2", "2024-02-01"));
        Packwiz::V1::Mod installed = record("quick", Fabric);
        // Only the display name is changed. The project id stays "quick", so the lookup and the
        // offered version 2.0 are the same in both rows.
        installed.name = recordName;
        f.addMod("quickstacks-1.0.0.jar", "quick 1", installed);
        auto check = makeCheck(f, {Fabric});
        QCOMPARE(UpdateCheckFixture::run(*check), TaskEndRecorder::endedWith("succeeded"));
        const auto updates = check->getUpdates();
        QCOMPARE(updates.size(), std::size_t(1));
        QCOMPARE(updates.front().name, shown);
        // The pack inside the download task is compared as well, because it holds a name of its
        // own that could differ from the one in the update.
        QCOMPARE(updates.front().download->getPack()->name, shown);
    }

    void sameContentsCheckedOnceAndOtherReported()
    {
        UpdateCheckFixture f;
        install(f, {"alpha", Fabric, {"fabric"}});
        // The same bytes as the jar from install() give the same hash, so the two files cannot be
        // told apart in a reply keyed by hash.
        const Resource::Ptr copy = f.addMod("alpha-copy.jar", "alpha 1", record("alpha", Fabric));
        auto check = makeCheck(f, {Fabric});
        QCOMPARE(UpdateCheckFixture::run(*check), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(askedLoaders(f), QStringList{"fabric:1"});
        QCOMPARE(check->getDependencies().size(), 1);
        // Checked before the reason is read below, since first() must not be called on an empty
        // list.
        QCOMPARE(f.failureCount(), 1);
        // Either may be the one checked; the other is told which one was.
        const Resource *reported = f.failures.contains(copy.get()) ? copy.get() : f.resources.first().get();
        QVERIFY(f.failures.value(reported).first().contains(".jar"));
    }

    void failedRequestIsNeverNoUpdate_data()
    {
        QTest::addColumn<int>("failingRequests");
        QTest::addColumn<bool>("updated");
        QTest::newRow("first loader fails, second answers") << 1 << true;
        QTest::newRow("every loader fails") << 2 << false;
    }

    // The caller's Fabric and the declared Quilt make two requests. A loader that could not be
    // asked must not pass for one that had nothing newer: the next loader may still answer, and if
    // none does, the resource is reported as failed.
    void failedRequestIsNeverNoUpdate()
    {
        QFETCH(int, failingRequests);
        QFETCH(bool, updated);
        UpdateCheckFixture f;
        // The newer version fits both loaders, so a Quilt answer alone is enough to find it when
        // the Fabric request fails.
        install(f, {"alpha", Fabric | Quilt, {"fabric", "quilt"}});
        // Set up once for each request that is to fail. With one failure the fabric request is
        // refused and quilt is answered; with two, both are refused.
        for (int i = 0; i < failingRequests; ++i)
            f.fakes.modrinth.api.failOnce(FakePlatformServer::Failure::NotFound, "/v2/version_files/update");
        auto check = makeCheck(f, {Fabric});

        QCOMPARE(UpdateCheckFixture::run(*check), TaskEndRecorder::endedWith("succeeded"));
        // The extra parentheses are needed because the preprocessor would take the comma inside
        // the braces as one between macro arguments.
        QCOMPARE(askedLoaders(f), (QStringList{"fabric:1", "quilt:1"}));
        QCOMPARE(check->getUpdates().size(), std::size_t(updated ? 1 : 0));
        QCOMPARE(f.failureCount(), updated ? 0 : 1);
        if (!updated) {
            const QString reason = f.failures.value(f.resources.first().get()).first();
            QVERIFY2(reason.contains("could not be asked"), qPrintable(reason));
        }
    }

    void endsOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("ending");
        QTest::newRow("unreadable reply") << "not json" << "failed";
        QTest::newRow("file that cannot be hashed") << "missing file" << "failed";
        QTest::newRow("aborted during the request") << "abort" << "aborted";
        QTest::newRow("released during the request") << "release" << "aborted";
    }

    // Whatever cuts the check short, exactly one ending may be recorded, even when a reply arrives
    // later.
    void endsOnce()
    {
        QFETCH(QString, how);
        QFETCH(QString, ending);
        UpdateCheckFixture f;
        // Declaring Quilt beside the caller's Fabric gives the check a second loader it could go
        // on to, which the limit of one request below would reveal.
        install(f, {"alpha", Fabric | Quilt, {"fabric"}});
        // There is neither a file nor a stored hash, so nothing can identify this resource and the
        // whole check fails, not just the one entry.
        if (how == "missing file")
            f.addMod("gone.jar", QByteArray(), record("gone", Fabric));
        if (how == "not json")
            f.fakes.modrinth.api.fail(FakePlatformServer::Failure::NotJson, "/v2/version_files/update");
        // The reply is held back so that the check is certain to be waiting for it when it is
        // aborted or destroyed.
        if (how == "abort" || how == "release")
            f.fakes.modrinth.api.fail(FakePlatformServer::Failure::Hang, "/v2/version_files/update");
        auto check = makeCheck(f, {Fabric});
        TaskEndRecorder recorder(check.get());
        // The recorder gives the kind of ending; the spy keeps the message for the last
        // comparison.
        QSignalSpy failed(check.get(), &Task::failed);
        check->start();
        if (how == "abort" || how == "release") {
            // Waits until the server has the request. Ending the check earlier would not test an
            // end during the request. After reset() the pointer is null, so only the recorder, the
            // spy and the server are used from there on.
            QTRY_COMPARE(f.fakes.modrinth.api.requests("/v2/version_files/update").size(), 1);
            if (how == "abort")
                QVERIFY(check->abort());
            else
                check.reset();
        }
        QTRY_VERIFY(recorder.ended());
        // The held reply is let go after the end, and the event loop runs a little longer, so that
        // a second ending or a further request would have time to show.
        f.fakes.modrinth.api.releaseHeld();
        QTest::qWait(100);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(ending));
        // Nothing is asked after the end: not the next loader either.
        QVERIFY(f.fakes.modrinth.api.requests("/v2/version_files/update").size() <= 1);
        if (how == "missing file")
            QVERIFY2(failed.first().first().toString().contains("gone.jar"), qPrintable(failed.first().first().toString()));
    }

    // The reply is read on a worker: a version without a download address is logged there, and
    // the rest of the reply still answers. Aborted while that reading is under way, the check
    // ends once and takes nothing of it.
    void readsTheReplyOnAWorker_data()
    {
        QTest::addColumn<bool>("abortWhileReading");
        QTest::newRow("read") << false;
        QTest::newRow("aborted while reading") << true;
    }

    void readsTheReplyOnAWorker()
    {
        QFETCH(bool, abortWhileReading);
        UpdateCheckFixture f;
        install(f, {"alpha", Fabric, {"fabric"}});
        install(f, {"beta", Fabric, {}});
        QJsonObject undownloadable = versionOf("beta-2", "beta", "2.0", {"fabric"}, "beta 2", "2024-02-01");
        QJsonArray files = undownloadable.value(QLatin1String("files")).toArray();
        QJsonObject file = files.first().toObject();
        // With its address emptied, beta's newest version cannot be downloaded. Its hashes and
        // loaders stay valid, so the missing address is the only reason to drop it.
        file.insert(QStringLiteral("url"), QString());
        files[0] = file;
        undownloadable.insert(QStringLiteral("files"), files);
        f.fakes.modrinth.addVersion(undownloadable);
        const QString logged = QStringLiteral("Modrinth mod without download url!");
        LoggingThreads log(abortWhileReading ? logged : QString());
        auto check = makeCheck(f, {Fabric});

        if (!abortWhileReading) {
            QCOMPARE(UpdateCheckFixture::run(*check), TaskEndRecorder::endedWith("succeeded"));
            // Reading a reply on the interface thread would block it, so the message logged during
            // reading shows which thread did the work.
            QVERIFY(log.loggedOnlyOffTheInterfaceThread(logged));
            const auto updates = check->getUpdates();
            QCOMPARE(updates.size(), std::size_t(1));
            QCOMPARE(updates.front().name, QStringLiteral("alpha"));
            QCOMPARE(f.failureCount(), 1);
            // Index 1 is beta, installed second. It is reported as failed instead of being taken
            // as up to date, while alpha from the same reply keeps its update.
            QVERIFY(f.failures.contains(f.resources.at(1).get()));
            return;
        }
        QCOMPARE(log.abortWhileHolding(*check), TaskEndRecorder::endedWith("aborted"));
        // The reply had arrived when the check was aborted, yet neither dependencies nor failures
        // may come out of it.
        QVERIFY(check->getDependencies().isEmpty());
        QCOMPARE(f.failureCount(), 0);
        QCOMPARE(f.fakes.modrinth.api.requests("/v2/version_files/update").size(), 1);
    }

    void noResourcesSucceedsWithoutRequest()
    {
        UpdateCheckFixture f;
        auto check = makeCheck(f, {Fabric});
        QCOMPARE(UpdateCheckFixture::run(*check), TaskEndRecorder::endedWith("succeeded"));
        QVERIFY(f.fakes.modrinth.api.requests().isEmpty());
        QVERIFY(check->getDependencies().isEmpty());
    }
};

// Starts a QCoreApplication, whose event loop the waits and network replies need, without a
// graphical one. The moc file is included after it because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(ModrinthCheckUpdateTest)
#include "ModrinthCheckUpdateTest.moc"
