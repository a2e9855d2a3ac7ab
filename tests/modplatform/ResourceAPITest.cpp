/*
 * Runs the Modrinth queries for search, project versions, dependencies and project details against
 * a fake server and checks what their callers get back. Typically a test builds a query as a job,
 * ties a recorder to it, starts the job and lets the event loop turn until the recorder has been
 * called; only then are counts and results compared. The recorder has to be in place before the
 * start, or an ending could pass unseen. A second API class reports from inside the reading of
 * reply entries, so that tests can tell which thread reads and can hold a reading halfway.
 */
#include "modplatform/modrinth/ModrinthAPI.h"

#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestServices.h"
#include "tests/modplatform/fakes/FakeModrinth.h"
#include "tests/modplatform/fakes/ResultRecorder.h"

#include <QMutex>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using namespace ModPlatform;
using Failure = FakePlatformServer::Failure;

namespace {

// The shared queries, run through the Modrinth implementation against its fake.
struct ResourceAPIFixture {
    // Declared first and so destroyed last: services keeps a plain pointer to it.
    QNetworkAccessManager network;
    TestServices services;
    FakeModrinth modrinth;
    ModrinthAPI api;

    // The catalogue that the tests count on: two projects, and three versions of one of them.
    // Another project or version added here changes the expected results of several tests.
    ResourceAPIFixture()
    {
        services.networkManager = &network;
        modrinth.install(services.platforms);
        modrinth.addProject(FakeModrinth::project("AANobbMI", "sodium", "Sodium"));
        modrinth.addProject(FakeModrinth::project("P7dR8mSH", "fabric-api", "Fabric API"));
        const QString jar = modrinth.addFile("/data/AANobbMI/sodium.jar", "jar");
        // Added oldest first, while the tests expect "new" before "old", so the order of adding is
        // not the order they check.
        modrinth.addVersion(FakeModrinth::version("old", "AANobbMI", "0.4", {"1.19.2"}, {"fabric"}, jar,
                                                  "2023-06-01T00:00:00Z"));
        modrinth.addVersion(FakeModrinth::version("new", "AANobbMI", "0.5", {"1.20.1"}, {"fabric"}, jar,
                                                  "2024-01-01T00:00:00Z"));
        // The latest of the three by date, but its only file has neither an address nor a hash. It
        // must not turn up in results: a reader that went by date alone would choose it over
        // "new".
        QJsonObject noFile = FakeModrinth::version("nofile", "AANobbMI", "0.6", {"1.20.1"}, {"fabric"}, jar,
                                                   "2025-01-01T00:00:00Z");
        noFile.insert("files", QJsonArray{QJsonObject{
                                   {"filename", "x.jar"}, {"primary", true}, {"hashes", QJsonObject()}}});
        modrinth.addVersion(noFile);
    }

    // Carries just the project id and a name; the id is what ties the query to the catalogue and
    // what the versions read from the reply are expected to carry.
    IndexedPack::Ptr sodium() const
    {
        auto pack = std::make_shared<IndexedPack>();
        pack->projectId = QStringLiteral("AANobbMI");
        pack->name = QStringLiteral("Sodium");
        return pack;
    }
};

// Records the threads that read replies' entries; a clone shares the record. With holdFirst the
// first entry's reading waits until released.
struct ReadProbe {
    // Guards the thread set only; the counter is atomic and can be polled without it.
    QMutex mutex;
    QSet<QThread *> threads;
    // Counts entries whose reading has begun, not ended: an entry that is being held is already in
    // it.
    std::atomic_int reads{0};
    bool holdFirst = false;
    QSemaphore release;
};

class ProbedModrinth : public ModrinthAPI {
public:
    explicit ProbedModrinth(std::shared_ptr<ReadProbe> probe) : m_probe(std::move(probe)) {}

    // Copies the whole object, so the copy keeps the overridden readers and points at the same
    // probe. A copy of the base type would read the reply without recording anything.
    std::shared_ptr<const ResourceAPI> clone() const override
    {
        return std::make_shared<ProbedModrinth>(*this);
    }
    // Records before it reads, so an entry that turns out to be unreadable is counted as well.
    Expected<void> readProject(IndexedPack &pack, const QJsonObject &object) const override
    {
        record();
        return ModrinthAPI::readProject(pack, object);
    }
    Expected<IndexedVersion> readVersion(const QJsonObject &object, ResourceType type) const override
    {
        record();
        return ModrinthAPI::readVersion(object, type);
    }

private:
    // The thread goes into the set before the counter rises, so whoever sees a count of 1 can also
    // find the thread. The inner scope gives the mutex back before the wait below; kept locked, it
    // would block other readers and the test itself for as long as the hold lasts.
    void record() const
    {
        {
            QMutexLocker lock(&m_probe->mutex);
            m_probe->threads.insert(QThread::currentThread());
        }
        // fetch_add returns the count before the addition, so just one entry sees 0, even with
        // several workers. The wait ends by itself after ten seconds, so a test that fails before
        // it releases the reading does not hang for good.
        if (m_probe->reads.fetch_add(1) == 0 && m_probe->holdFirst)
            m_probe->release.tryAcquire(1, 10000);
    }

    std::shared_ptr<ReadProbe> m_probe;
};

// Keeps the order of the list, so comparing the result checks the sorting along with the content.
QStringList fileIds(const QList<IndexedVersion> &versions)
{
    QStringList ids;
    for (const IndexedVersion &version : versions)
        ids << version.fileId.toString();
    return ids;
}

} // namespace

class ResourceAPITest : public QObject {
    Q_OBJECT

private slots:
    // Besides the codes sent by the server there are two special values for the status. With 0 the
    // comparison is skipped; -1 is expected where a reply came but could not be read, and then the
    // failure's message must name the platform too.
    void failuresReachTheHandlerOnce_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("status"); // 0: any
        QTest::newRow("not found") << Failure::NotFound << "failed" << 404;
        QTest::newRow("conflict") << Failure::Conflict << "failed" << 409;
        QTest::newRow("rate limited") << Failure::RateLimited << "failed" << 429;
        QTest::newRow("server error") << Failure::ServerError << "failed" << 500;
        QTest::newRow("cut-off body") << Failure::CutOff << "failed" << 0;
        QTest::newRow("not json") << Failure::NotJson << "failed" << -1;
        QTest::newRow("wrong shape") << Failure::WrongShape << "failed" << -1;
        QTest::newRow("delay") << Failure::Delay << "succeeded" << 0;
        QTest::newRow("hang, then abort") << Failure::Hang << "aborted" << 0;
    }
    // Starts three kinds of query under the same failure and expects one handler call from each.
    // For "not found", the comparisons of succeeded and aborted see false on both sides, that of
    // failed sees true on both, and the status must be 404.
    void failuresReachTheHandlerOnce()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, outcome);
        QFETCH(int, status);
        ResourceAPIFixture fixture;
        // Set with fail() and not failOnce(), since three requests have to meet the failure.
        fixture.modrinth.api.fail(failure);
        fixture.modrinth.api.delayMs = 50;

        ResultRecorder<QList<IndexedPack::Ptr>> search;
        ResultRecorder<QList<IndexedVersion>> versions;
        ResultRecorder<IndexedVersion> dependency;
        // The list keeps the jobs alive until their handlers have run; a destroyed job would call
        // none.
        const QList<NetJob::Ptr> jobs{
            fixture.api.searchTask({}, search.handlers()),
            fixture.api.getProjectVersions({fixture.sodium()}, versions.handlers()),
            fixture.api.getDependencyVersions(
                {{QStringLiteral("AANobbMI"), DependencyKind::REQUIRED, {}}, Version("1.20.1"), Fabric},
                dependency.handlers()),
        };
        for (const NetJob::Ptr &job : jobs)
            job->start();
        // The abort waits until the server has seen the three requests, so it strikes jobs that
        // are waiting for a reply and not ones that have yet to send.
        if (outcome == QLatin1String("aborted")) {
            QTRY_COMPARE(fixture.modrinth.api.requests().size(), 3);
            for (const NetJob::Ptr &job : jobs)
                job->abort();
        }
        QTRY_VERIFY(search.calls() && versions.calls() && dependency.calls());
        QTest::qWait(20); // a second call would come now
        // Generic because the recorders differ in their result type. A failed comparison returns
        // from the lambda only, so the other recorders are still checked.
        const auto check = [&](auto &recorder) {
            QCOMPARE(recorder.calls(), 1);
            QCOMPARE(outcome == QLatin1String("succeeded"), recorder.succeeded == 1);
            QCOMPARE(outcome == QLatin1String("failed"), recorder.failed == 1);
            QCOMPARE(outcome == QLatin1String("aborted"), recorder.aborted == 1);
            if (status)
                QCOMPARE(recorder.status, status);
            if (status == -1)
                QVERIFY2(recorder.reason.contains(QLatin1String("Modrinth")), qPrintable(recorder.reason));
        };
        check(search);
        check(versions);
        check(dependency);
        // Lets go of the replies that the hanging row left waiting at the server.
        fixture.modrinth.api.releaseHeld();
    }

    // No search address can be made for this loader. The query then returns a null job and calls
    // the failure handler before it returns, so the test reads the recorder without turning the
    // event loop, and a caller must check the job before starting it.
    void searchWithoutAddressFailsAtOnce()
    {
        ResourceAPIFixture fixture;
        ResourceAPI::SearchArgs args;
        args.loaders = ModLoaderTypes(Cauldron);
        ResultRecorder<QList<IndexedPack::Ptr>> search;
        QVERIFY(!fixture.api.searchTask(args, search.handlers()));
        QCOMPARE(search.failed, 1);
        QCOMPARE(search.status, -1);
        QCOMPARE(search.reason, QStringLiteral("Failed to create search URL"));
    }

    // A page of results is small; a reply far past that is refused before it is parsed.
    void searchReplyHasACapOfItsOwn_data()
    {
        QTest::addColumn<qsizetype>("descriptionSize");
        QTest::addColumn<bool>("read");
        // One letter of the description is one byte of the reply, so the bodies are a little over
        // 65,536 and 9,437,184 bytes. The cap has to lie between the two.
        QTest::newRow("a page of results") << qsizetype(64 * 1024) << true;
        QTest::newRow("past a page's worth") << qsizetype(9 * 1024 * 1024) << false;
    }

    // The same query is run with a small and a huge description. The refusal must come as an
    // ordinary failure whose message speaks of the bytes allowed.
    void searchReplyHasACapOfItsOwn()
    {
        QFETCH(qsizetype, descriptionSize);
        QFETCH(bool, read);
        ResourceAPIFixture fixture;
        fixture.modrinth.searchHits = QJsonArray{QJsonObject{
            {"project_id", "a"}, {"title", "A"}, {"description", QString(descriptionSize, QLatin1Char('x'))}}};
        ResultRecorder<QList<IndexedPack::Ptr>> search;
        const NetJob::Ptr job = fixture.api.searchTask({}, search.handlers());
        job->start();
        // Given longer than the macro's usual five seconds, as the large reply has to travel
        // first.
        QTRY_COMPARE_WITH_TIMEOUT(search.calls(), 1, 20000);
        // The count of successes is compared with the flag as a number: 1 if the reply should be
        // read, 0 if not.
        QCOMPARE(search.succeeded, int(read));
        if (!read)
            QVERIFY2(search.reason.contains(QStringLiteral("bytes allowed")), qPrintable(search.reason));
    }

    // The middle hit has an id but no title. It is left out, while its neighbours stay in their
    // order and the search as a whole succeeds: one bad entry does not cost the user the page.
    void searchDropsUnreadableProjects()
    {
        ResourceAPIFixture fixture;
        fixture.modrinth.searchHits =
            QJsonArray{QJsonObject{{"project_id", "a"}, {"title", "A"}}, QJsonObject{{"project_id", "b"}},
                       QJsonObject{{"project_id", "c"}, {"title", "C"}}};
        ResultRecorder<QList<IndexedPack::Ptr>> search;
        const NetJob::Ptr job = fixture.api.searchTask({}, search.handlers());
        job->start();
        QTRY_COMPARE(search.calls(), 1);
        QCOMPARE(search.succeeded, 1);
        QStringList names;
        for (const auto &pack : search.result)
            names << pack->name;
        QCOMPARE(names, QStringList({"A", "C"}));
    }

    // Of the three versions, dated 2023, 2024 and 2025, the latest has no download address and is
    // dropped. The other two come back sorted by date, the 2024 one first.
    void versionsArriveNewestFirstWithAddresses()
    {
        ResourceAPIFixture fixture;
        ResultRecorder<QList<IndexedVersion>> versions;
        const NetJob::Ptr job = fixture.api.getProjectVersions({fixture.sodium()}, versions.handlers());
        job->start();
        QTRY_COMPARE(versions.calls(), 1);
        QCOMPARE(versions.succeeded, 1);
        QStringList ids;
        for (const IndexedVersion &version : versions.result)
            ids << version.fileId.toString();
        QCOMPARE(ids, QStringList({"new", "old"}));
        QCOMPARE(versions.result.first().projectId.toString(), QStringLiteral("AANobbMI"));
    }

    // For Fabric on 1.20.1, "old" falls out by its game version and "nofile" by its lack of an
    // address, which leaves "new". With a fixed id the named version is taken although it is made
    // for 1.19.2. An empty id in a row means that no version is fixed.
    void dependencyPicksNewestFitting_data()
    {
        QTest::addColumn<QString>("versionId");
        QTest::addColumn<int>("loaders");
        QTest::addColumn<QString>("chosen"); // empty: an empty version
        QTest::newRow("newest with the loader and a file") << "" << int(Fabric) << "new";
        QTest::newRow("no version for the loader") << "" << int(Forge) << "";
        QTest::newRow("fixed version answered as one object") << "old" << int(Fabric) << "old";
    }
    void dependencyPicksNewestFitting()
    {
        QFETCH(QString, versionId);
        // The loader travels through the table as a plain number and is turned back into the enum,
        // then into a flag set, for the query.
        QFETCH(int, loaders);
        QFETCH(QString, chosen);
        ResourceAPIFixture fixture;
        ResultRecorder<IndexedVersion> dependency;
        const NetJob::Ptr job = fixture.api.getDependencyVersions(
            {{QStringLiteral("AANobbMI"), DependencyKind::REQUIRED, versionId},
             Version("1.20.1"),
             ModLoaderTypes(ModLoaderType(loaders))},
            dependency.handlers());
        job->start();
        QTRY_COMPARE(dependency.calls(), 1);
        // Finding nothing that fits is a success with an empty version, so a caller has to look at
        // the result and not only at which handler was called.
        QCOMPARE(dependency.succeeded, 1);
        QCOMPARE(dependency.result.fileId.toString(), chosen);
    }

    // A reply of tens of megabytes takes seconds to read: never on the caller's (the interface)
    // thread.
    void repliesAreReadOnAWorker()
    {
        ResourceAPIFixture fixture;
        auto probe = std::make_shared<ReadProbe>();
        // Used in place of the fixture's own API object, whose readers would leave no trace in the
        // probe.
        ProbedModrinth api(probe);
        ResultRecorder<QList<IndexedPack::Ptr>> search;
        ResultRecorder<QList<IndexedVersion>> versions;
        ResultRecorder<IndexedVersion> dependency;
        const QList<NetJob::Ptr> jobs{
            api.searchTask({}, search.handlers()),
            api.getProjectVersions({fixture.sodium()}, versions.handlers()),
            api.getDependencyVersions(
                {{QStringLiteral("AANobbMI"), DependencyKind::REQUIRED, {}}, Version("1.20.1"), Fabric},
                dependency.handlers()),
        };
        for (const NetJob::Ptr &job : jobs)
            job->start();
        QTRY_VERIFY(search.calls() && versions.calls() && dependency.calls());
        // Each recorder adds one success, so a sum of 3 means that none of the queries failed.
        QCOMPARE(search.succeeded + versions.succeeded + dependency.succeeded, 3);
        QCOMPARE(search.result.size(), 2);
        QCOMPARE(fileIds(versions.result), QStringList({"new", "old"}));
        QCOMPARE(dependency.result.fileId.toString(), QStringLiteral("new"));
        // Declared after the probe, so the mutex is unlocked before the probe can go.
        QMutexLocker lock(&probe->mutex);
        // Without this check the next one would also pass if no entry had been read through the
        // probe at all.
        QVERIFY(!probe->threads.isEmpty());
        QVERIFY(!probe->threads.contains(QThread::currentThread()));
    }

    // A query whose reply its caller reads is read on a worker before the job succeeds; a reply
    // that does not read is a reading's failure, not the job's (no retry is offered for it).
    void bufferedQueryIsReadOnAWorker_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("reads") << true;
        QTest::newRow("does not read") << false;
    }
    // Wraps a query that delivers raw bytes in a reading function and looks at the job's end and
    // the reading's outcome separately.
    void bufferedQueryIsReadOnAWorker()
    {
        QFETCH(bool, readable);
        ResourceAPIFixture fixture;
        // Written by the worker and looked at here only after the job has ended, which comes after
        // the reading. The function below holds a reference to it, so the job must end within this
        // test.
        QThread *readingThread = nullptr;
        const ResourceAPI::ReadingJob<QStringList> query = ResourceAPI::readOnWorker<QStringList>(
            fixture.api.projectsTask({QStringLiteral("AANobbMI"), QStringLiteral("P7dR8mSH")}),
            [&readingThread, readable](const QByteArray &bytes, const std::atomic_bool &) -> Expected<QStringList> {
                readingThread = QThread::currentThread();
                if (!readable)
                    return Unexpected(QStringLiteral("not what was asked"));
                QStringList ids;
                for (const QJsonValue &project : QJsonDocument::fromJson(bytes).array())
                    ids << project.toObject().value(QStringLiteral("id")).toString();
                return ids;
            });
        TaskEndRecorder ends(query.job.get());
        query.job->start();
        QTRY_VERIFY(ends.ended());
        // The same ending is expected for both rows: a reply that does not read shows in the
        // reading's value alone, so a caller has to check that value after a success.
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
        QVERIFY(readingThread && readingThread != QThread::currentThread());
        if (readable)
            QCOMPARE(query.reading->value.value(), QStringList({"AANobbMI", "P7dR8mSH"}));
        else
            QCOMPARE(query.reading->value.error(), QStringLiteral("not what was asked"));
    }

    // A job that ends while its reply is being read stops the reading after the entry under way;
    // an abort reaches the handlers once, a job destroyed reaches them never, and the reading
    // does not outlive the caller's API object.
    void readingStopsWithTheJob_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("aborted") << false;
        QTest::newRow("destroyed with the API object") << true;
    }
    // Holds the reading inside its first entry, ends the job in one of two ways, and then checks
    // that no further entry was begun.
    void readingStopsWithTheJob()
    {
        QFETCH(bool, destroy);
        ResourceAPIFixture fixture;
        const QString jar = fixture.modrinth.addFile("/data/AANobbMI/more.jar", "jar");
        // Leaves many entries unread behind the one being held, so a reading that did not stop
        // would push the count well past 1.
        for (int i = 0; i < 200; ++i)
            fixture.modrinth.addVersion(FakeModrinth::version(QStringLiteral("v%1").arg(i), "AANobbMI", "1",
                                                              {"1.20.1"}, {"fabric"}, jar));
        auto probe = std::make_shared<ReadProbe>();
        // Set before the job starts, because the worker looks at this flag without a lock.
        probe->holdFirst = true;
        auto api = std::make_unique<ProbedModrinth>(probe);
        ResultRecorder<QList<IndexedVersion>> versions;
        NetJob::Ptr job = api->getProjectVersions({fixture.sodium()}, versions.handlers());
        job->start();
        // From here on the worker stands inside the first entry, so the job ends in the middle of
        // a reading and not before or after it.
        QTRY_COMPARE(probe->reads.load(), 1);

        if (destroy) {
            QPointer<NetJob> guard(job.get());
            // The job and its request go while the reading is held; the hold ends later, while
            // the request's end waits for the reading.
            std::thread releaser([&probe] {
                // Long enough for the API object and the job to be let go first, and far below the
                // ten seconds after which the hold ends by itself.
                QThread::msleep(1000);
                probe->release.release();
            });
            // The API object goes before the job, while an entry is still being read, so the
            // reading must not depend on the caller's object.
            api.reset();
            job.reset();
            // Outlasts the one-second hold and keeps the event loop turning, so that what was put
            // off until the reading ended can still happen.
            QTest::qWait(1500);
            // A thread that is still joinable when its object is destroyed ends the whole program,
            // so it is joined before the check that may return.
            releaser.join();
            QVERIFY(!guard);
        } else {
            // Abort first, then release: the other way round the worker could begin a second entry
            // before it learned of the abort.
            job->abort();
            probe->release.release();
        }
        QTest::qWait(100); // a late answer would come now
        QCOMPARE(versions.calls(), destroy ? 0 : 1);
        QCOMPARE(versions.aborted, destroy ? 0 : 1);
        // The entry under way was the last one begun, whichever way the job ended.
        QCOMPARE(probe->reads.load(), 1);
    }

    // Read entry by entry or whole, a reply gives the same versions in the same order, or the
    // whole reader's failure message.
    void versionsReplyReadsAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("ids"); // empty: fails
        QTest::addColumn<QString>("reason");  // a pattern of the failure's message

        const QString jar = QStringLiteral("https://127.0.0.1:1/data/x.jar");
        // Gives the text of one version, so that the rows can paste it into replies that no JSON
        // writer would produce.
        const auto version = [&jar](const char *id, const char *date) {
            return QJsonDocument(
                       FakeModrinth::version(id, "AANobbMI", "1", {"1.20.1"}, {"fabric"}, jar, date))
                .toJson(QJsonDocument::Compact);
        };
        // By date the order is b, a, c. The rows list them in another order, so the expected ids
        // show the sorting.
        const QByteArray a = version("a", "2024-01-01T00:00:00Z");
        const QByteArray b = version("b", "2025-01-01T00:00:00Z");
        const QByteArray c = version("c", "2023-01-01T00:00:00Z");
        // Six entries stand in the list; the object without the needed fields, the number and the
        // null are dropped without failing the reply.
        QTest::newRow("list in data, newest first, unreadable entries dropped")
            << "{\"data\":[" + a + ",{\"id\":\"broken\"}," + b + ",7,null," + c +
                   "],\"pagination\":{\"n\":3}}"
            << QStringList{"b", "a", "c"} << QString();
        QTest::newRow("root array") << "[" + c + "," + a + "]" << QStringList{"a", "c"} << QString();
        // The later of two lists under one name counts, and the earlier is forgotten with its
        // entries, so "a" must not appear.
        QTest::newRow("list named twice")
            << "{\"data\":[" + a + "],\"data\":[" + b + "," + c + "]}" << QStringList{"b", "c"} << QString();
        // The offset is left open as digits; %1 takes the parser's own words for the error.
        const QString parseError =
            QStringLiteral("^Modrinth: ResourceAPI::getProjectVersions: Error parsing JSON "
                           "at: \\d+ reason: %1$");
        QTest::newRow("data that is no list") << QByteArray(R"({"data":{"id":"a"}})") << QStringList()
                                              << QStringLiteral("^Modrinth: 'data' is not an array$");
        // The list itself is sound here, yet the versions read from it must not be delivered, as
        // the document as a whole is not valid.
        QTest::newRow("text after the list")
            << "{\"data\":[" + a + "]} trailing" << QStringList()
            << parseError.arg(QStringLiteral("garbage at the end of the document"));
        QTest::newRow("broken last entry")
            << "{\"data\":[" + a + ",{\"id\":}]}" << QStringList()
            << parseError.arg(QStringLiteral("object is missing after a comma"));
    }
    // Serves the bytes of the row as they are from a bare server, since the fixture's fake builds
    // its replies from objects and could not send broken text.
    void versionsReplyReadsAsAWhole()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, ids);
        QFETCH(QString, reason);
        QNetworkAccessManager network;
        TestServices services;
        services.networkManager = &network;
        FakePlatformServer server;
        server.serve("GET", QStringLiteral("/v2/project/AANobbMI/version"), reply);
        services.platforms.modrinthApiBase = server.base(QStringLiteral("/v2"));
        ModrinthAPI api;
        auto pack = std::make_shared<IndexedPack>();
        pack->projectId = QStringLiteral("AANobbMI");
        ResultRecorder<QList<IndexedVersion>> versions;
        const NetJob::Ptr job = api.getProjectVersions({pack}, versions.handlers());
        job->start();
        QTRY_COMPARE(versions.calls(), 1);
        // An empty list of ids marks a row that has to fail, so no row can expect a success
        // without versions.
        QCOMPARE(versions.succeeded, int(!ids.isEmpty()));
        if (!ids.isEmpty()) {
            QCOMPARE(fileIds(versions.result), ids);
            return;
        }
        // The message the whole reader gives, and no retry offered: the job itself succeeded.
        QCOMPARE(versions.status, -1);
        QVERIFY2(QRegularExpression(reason).match(versions.reason).hasMatch(), qPrintable(versions.reason));
    }

    // The first request is turned away with a wait of one second and the second is answered. Two
    // requests and a single successful end show that the job itself waited and asked again.
    void projectInfoWaitsOutRateLimit()
    {
        ResourceAPIFixture fixture;
        fixture.modrinth.api.retryAfterSeconds = 1;
        fixture.modrinth.api.failOnce(Failure::RateLimited);
        const auto info = fixture.api.projectInfoTask(QStringLiteral("sodium"));
        TaskEndRecorder ends(info.job.get());
        info.job->start();
        QTRY_VERIFY_WITH_TIMEOUT(ends.ended(), 10000);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(fixture.modrinth.api.requests().size(), 2);
        // The query was made with the slug, so the id shows that the details came from the reply.
        QCOMPARE(info.pack->projectId.toString(), QStringLiteral("AANobbMI"));
        QCOMPARE(info.pack->name, QStringLiteral("Sodium"));
    }

    // Here an unreadable reply fails the job itself, unlike a query wrapped with readOnWorker,
    // whose job succeeds and whose reading holds the error.
    void projectInfoFailsOnUnreadableReply_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::newRow("not json") << Failure::NotJson;
        QTest::newRow("wrong shape") << Failure::WrongShape;
        QTest::newRow("not found") << Failure::NotFound;
    }
    void projectInfoFailsOnUnreadableReply()
    {
        QFETCH(Failure, failure);
        ResourceAPIFixture fixture;
        fixture.modrinth.api.fail(failure);
        const auto info = fixture.api.projectInfoTask(QStringLiteral("sodium"));
        TaskEndRecorder ends(info.job.get());
        info.job->start();
        QTRY_VERIFY(ends.ended());
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("failed"));
    }
};

// Runs the tests with an event loop but without a GUI. The include after it is needed because the
// class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(ResourceAPITest)
#include "ResourceAPITest.moc"
