/*
 * Drives NetJob and its file batches against a local HTTP server with scripted replies and checks
 * how they end, what they fetch again, what they ask the user and what they leave on disk. init()
 * installs a retry prompt that stores each question and its answer callback, so a test decides
 * when and how the user replies. A typical test registers replies, builds a job with makeJob() or
 * makeBatchJob(), attaches a recorder, starts the job and waits. It then compares the end events,
 * the server's hit counts and the files.
 */
#include "net/NetJob.h"

#include "core/settings/INISettingsObject.h"
#include "net/ChecksumValidator.h"
#include "net/DownloadFile.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"
#include "tests/net/BlockingValidator.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSemaphore>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTest>
#include <QSignalSpy>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <optional>

using Net::Request;
using Reply = TestHttpReply;

// The order of the slots here is the order in which they run; the definitions below stand in
// another one. Each data row gets its own init() and cleanup(), while a _data() slot runs once
// before them, when the fixture for its rows does not exist yet.
class NetJobTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void allSucceedWithoutRetry();
    void retriesFailuresAutomatically_data();
    void retriesFailuresAutomatically();
    void reportsExactlyTheFailedUrls();
    void aFailedDownloadIsOneCriticalLine();
    void notFoundIsFinalButPrompts();
    void refusalIsFinalAndAsksNobody_data();
    void refusalIsFinalAndAsksNobody();
    void replyPastItsCapIsFinal();
    void questionNamesAFailedCheck();
    void fullDiskEndsEachAttemptAndIsNamed();
    void questionNamesTheDiskWithoutRoom_data();
    void questionNamesTheDiskWithoutRoom();
    void promptCountFollowsSetting_data();
    void promptCountFollowsSetting();
    void retryInPromptStartsFreshSeries();
    void noPromptWhenSwitchedOff();
    void runsAtMostLimitAtOnce();
    void nextTransferStartsWhileFileIsWritten();
    void limitFromConstructor_data();
    void limitFromConstructor();
    void abortWithQueueEndsOnceAborted();
    void abortRightAfterStartEndsOnce();
    void abortWhilePromptOpenClosesTheQuestion_data();
    void abortWhilePromptOpenClosesTheQuestion();
    void jobGoingWhilePromptOpenClosesTheQuestion();
    void badFileEndsBatchOnceWithoutTemporaryFile_data();
    void badFileEndsBatchOnceWithoutTemporaryFile();
    void fileBatchPutsEveryFileInPlace();
    void fileBatchFailure_data();
    void fileBatchFailure();
    void fileBatchAbortEndsOnce();
    void fileBatchBodyGoesToDiskAsItComes();
    void fileBatchLargeBody_data();
    void fileBatchLargeBody();
    void fileBatchEndsOnceWhileItsWriterIsBusy_data();
    void fileBatchEndsOnceWhileItsWriterIsBusy();
    void fileBatchQuestionNamesItsFiles();

private:
    // A job of file downloads of the given paths, each into its own file.
    NetJob::Ptr makeJob(const QStringList &paths, int limit = -1);
    void runToEnd(const NetJob::Ptr &job, TaskEndRecorder &recorder);
    // A job of one batch of the given paths, each file its path as content unless `files` says.
    NetJob::Ptr makeBatchJob(const QStringList &paths, int limit = -1,
                             std::vector<Net::DownloadBatch::File> files = {});
    Net::DownloadBatch::File batchFile(const QString &path, qint64 size = -1, const QByteArray &content = {}) const;
    // A temporary file of a batch, and its size; empty while there is none.
    QPair<QString, qint64> largestTemporaryFile() const;
    QStringList temporaryFiles() const;
    // Five stalled files, two of them sent: each release lets the next two go out.
    void releaseFiveStalledTwoAtATime();
    // The status texts the job shows while it runs, kept as they come.
    const QStringList &statusesWhileRunning(const NetJob::Ptr &job);
    // Paths begin with a slash, so "/a" becomes "out/a" in the temporary folder, and a path with
    // folders keeps them.
    QString fileFor(const QString &path) const { return m_dir->filePath(QStringLiteral("out") + path); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_statuses;
    // Declared before m_services, which keeps plain pointers to the network manager and the
    // settings: members go in reverse order, so the pointers go before what they point to.
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<INISettingsObject> m_settings;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    QList<NetJobRetryQuestion> m_questions;
    // Each question adds one answer callback. Tests take it out of the list before calling it, so
    // after an answer the first entry belongs to the next question, whereas m_questions keeps
    // growing.
    QList<std::function<void(bool)>> m_answers;
    int m_closed = 0; // questions closed without an answer
    bool m_closeAnswers = false; // closing answers "give up", as a dialog that is rejected would
};

void NetJobTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_network = std::make_unique<QNetworkAccessManager>();
    m_settings = std::make_unique<INISettingsObject>(m_dir->filePath(QStringLiteral("settings.cfg")));
    m_settings->registerSettingKey(QStringLiteral("RequestTimeout"), 60);
    m_settings->registerSettingKey(QStringLiteral("NumberOfConcurrentDownloads"), 6);
    // With one manual retry a test sees a single question unless it changes the setting: a yes
    // starts another round of attempts, and a failure of that round ends the job.
    m_settings->registerSettingKey(QStringLiteral("NumberOfManualRetries"), 1);
    m_services = std::make_unique<TestServices>();
    m_services->networkManager = m_network.get();
    m_services->settings = m_settings.get();
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY2(m_server->isListening(), qPrintable(m_server->errorString()));
    m_questions.clear();
    m_answers.clear();
    m_closed = 0;
    m_closeAnswers = false;
    // The prompt is set on the class, not on a job, and so outlives this fixture unless it is
    // taken away; cleanup() does that. It answers nothing itself: the job stays waiting until a
    // test calls the stored callback.
    NetJob::setRetryPrompt(
        [this](const NetJobRetryQuestion &question, std::function<void(bool)> answer) -> NetJob::ClosePrompt {
            m_questions.append(question);
            m_answers.append(answer);
            // The job calls this when the question loses its point, for example when it is
            // aborted. With m_closeAnswers set, the answer arrives from inside that call, before
            // the job has come back from closing.
            return [this, answer] {
                ++m_closed;
                if (m_closeAnswers)
                    answer(false);
            };
        });
}

void NetJobTest::cleanup()
{
    // This comes first because the installed function writes to this object's lists. The stored
    // answers go next. The services are reset before the settings and the network manager, to
    // which they hold plain pointers.
    NetJob::setRetryPrompt({});
    m_answers.clear();
    m_server.reset();
    m_services.reset();
    m_settings.reset();
    m_network.reset();
    m_dir.reset();
}

NetJob::Ptr NetJobTest::makeJob(const QStringList &paths, int limit)
{
    // With the default of -1 the job takes its limit from the settings, which init() puts at 6;
    // see limitFromConstructor().
    auto job = makeShared<NetJob>(QStringLiteral("Test download"), m_network.get(), limit);
    for (const QString &path : paths)
        job->addRequest(Request::makeFileDownload(m_server->url(path), fileFor(path)));
    return job;
}

// For jobs that end without help from the test. One that asks a question would sit in the wait
// until the timeout, so tests that expect one start the job themselves. The extra round of events
// gives a second end a chance to show in the recorder.
void NetJobTest::runToEnd(const NetJob::Ptr &job, TaskEndRecorder &recorder)
{
    job->start();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), 10000);
    QCoreApplication::processEvents(); // nothing may follow the end
}

void NetJobTest::allSucceedWithoutRetry()
{
    const QStringList paths{"/a", "/b", "/c"};
    for (const QString &path : paths)
        m_server->on(path, Reply::ok(path.toUtf8()));
    auto job = makeJob(paths);
    // The spy, the status list and the recorder are connected before the start, since signals sent
    // earlier would be lost.
    QSignalSpy progress(job.get(), &Task::progress);
    // The files were put in place without a sync each; the job syncs them before it succeeds.
    const QStringList &statusesBeforeEnd = statusesWhileRunning(job);
    TaskEndRecorder recorder(job.get());
    runToEnd(job, recorder);

    QCOMPARE(recorder.events, QStringList({"succeeded", "finished"}));
    for (const QString &path : paths)
        QCOMPARE(TestFiles::read(fileFor(path)), path.toUtf8());
    QVERIFY(statusesBeforeEnd.contains(QStringLiteral("Writing the downloaded files to disk")));
    QCOMPARE(job->attempt(), 1);
    QVERIFY(m_questions.isEmpty());
    QCOMPARE(progress.last(), QList<QVariant>({qint64(3), qint64(3)}));
    QCOMPARE(job->statusText(), QStringLiteral("Executing 0 task(s) (3 out of 3 are done)"));
}

void NetJobTest::retriesFailuresAutomatically_data()
{
    // A list of replies is used up one per hit, and its last reply is then given again. A single
    // 500 therefore fails each attempt, and three hits show the limit of the automatic series.
    QTest::addColumn<QList<Reply>>("replies");
    QTest::addColumn<QList<Reply>>("redirected"); // what "/flaky" redirects to answers
    QTest::addColumn<int>("hits");
    QTest::addColumn<bool>("succeeds");
    const Reply broken = Reply::withStatus(500, "oops");
    QTest::newRow("fails once") << QList<Reply>{broken, Reply::ok("x")} << QList<Reply>{} << 2 << true;
    QTest::newRow("fails twice") << QList<Reply>{broken, broken, Reply::ok("x")} << QList<Reply>{} << 3 << true;
    QTest::newRow("always fails") << QList<Reply>{broken} << QList<Reply>{} << 3 << false;
    // The reply holds ten bytes and ends after three: a status of 200 alone does not make it a
    // success.
    QTest::newRow("always cut short") << QList<Reply>{Reply::ok("0123456789").cutAfter(3)} << QList<Reply>{} << 3
                                      << false;
    // The address a redirect led to may be a signed one that has expired: a retry starts over.
    QTest::newRow("redirect target fails once") << QList<Reply>{Reply::redirect("/flaky/signed")}
                                                << QList<Reply>{broken, Reply::ok("x")} << 2 << true;
}

void NetJobTest::retriesFailuresAutomatically()
{
    QFETCH(QList<Reply>, replies);
    QFETCH(QList<Reply>, redirected);
    QFETCH(int, hits);
    QFETCH(bool, succeeds);
    m_server->on(QStringLiteral("/flaky"), replies);
    // Two hits on /flaky in the redirect row mean that the second attempt began at the first
    // address again. Had it gone straight to /flaky/signed, the count would be one.
    if (!redirected.isEmpty())
        m_server->on(QStringLiteral("/flaky/signed"), redirected);
    auto job = makeJob({"/flaky"});
    job->setAskRetry(false);
    TaskEndRecorder recorder(job.get());
    runToEnd(job, recorder);

    QCOMPARE(m_server->hits(QStringLiteral("/flaky")), hits);
    QCOMPARE(recorder.events, QStringList({succeeds ? "succeeded" : "failed", "finished"}));
    if (!succeeds) {
        // With a single failed request the job takes over that request's reason word for word;
        // several are gathered under a heading, as in reportsExactlyTheFailedUrls().
        QCOMPARE(job->failReason(), job->failedRequests().first()->failReason());
        QVERIFY(!job->failReason().isEmpty());
    }
}

void NetJobTest::reportsExactlyTheFailedUrls()
{
    m_server->on(QStringLiteral("/good"), Reply::ok("fine"));
    m_server->on(QStringLiteral("/bad"), Reply::withStatus(503));
    m_server->on(QStringLiteral("/gone"), Reply::withStatus(404));
    auto job = makeJob({"/good", "/bad", "/gone"});
    job->setAskRetry(false);
    TaskEndRecorder recorder(job.get());
    runToEnd(job, recorder);

    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    QStringList failed = job->failedUrls();
    // The downloads run side by side, so the order of the failures is not relied on. Sorting puts
    // "/bad" before "/gone" and makes the comparison steady.
    failed.sort();
    QCOMPARE(failed, QStringList({m_server->url("/bad").toString(), m_server->url("/gone").toString()}));
    QVERIFY2(job->failReason().startsWith(QStringLiteral("Multiple subtasks failed\n")), qPrintable(job->failReason()));
    QCOMPARE(TestFiles::read(fileFor("/good")), QByteArray("fine"));
}

// The request logs what went wrong; the request's and the job's own failure lines repeat it
// as warnings, so a user reading the log sees one error per failed download.
void NetJobTest::aFailedDownloadIsOneCriticalLine()
{
    m_server->on(QStringLiteral("/gone"), Reply::withStatus(404));
    auto job = makeJob({"/gone"});
    job->setAskRetry(false);
    TaskEndRecorder recorder(job.get());
    // Created after the job is built, so that the capture holds just what the run logs.
    LogCapture log;
    runToEnd(job, recorder);

    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    const QStringList critical = log.messages(QtCriticalMsg);
    QCOMPARE(critical.size(), 1);
    QVERIFY2(critical.first().contains(m_server->url("/gone").toString()), qPrintable(critical.first()));
    QVERIFY(log.messages(QtWarningMsg).join('\n').contains(QStringLiteral("failed:")));
}

void NetJobTest::refusalIsFinalAndAsksNobody_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("unauthorized") << 401;
    QTest::newRow("forbidden") << 403;
}

// A refused key or missing rights get the same answer however often they are sent: the request
// goes out once, nobody is asked to retry, and the job fails with the request's reason.
void NetJobTest::refusalIsFinalAndAsksNobody()
{
    QFETCH(int, status);
    m_server->on(QStringLiteral("/refused"), Reply::withStatus(status));
    auto job = makeJob({"/refused"});
    TaskEndRecorder recorder(job.get());
    // setAskRetry() is left alone here, so the job would be free to ask; a question would leave it
    // waiting in runToEnd() until the timeout.
    runToEnd(job, recorder);

    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    QCOMPARE(m_server->hits(QStringLiteral("/refused")), 1);
    QVERIFY(m_questions.isEmpty());
    QCOMPARE(job->failReason(), job->failedRequests().first()->failReason());
}

// A reply refused for its size comes again as it was: it is fetched once, not once per attempt.
void NetJobTest::replyPastItsCapIsFinal()
{
    m_server->on(QStringLiteral("/large"), Reply::ok(QByteArray(64 * 1024, 'x')));
    m_server->on(QStringLiteral("/flaky"), QList<Reply>{Reply::withStatus(503), Reply::ok("fine")});
    auto job = NetJob::Ptr(new NetJob(QStringLiteral("Test download"), m_network.get()));
    auto large = Request::makeFileDownload(m_server->url("/large"), fileFor("/large"));
    // The reply is 65536 bytes against a cap of 1024, so it is refused. The second request fails
    // once with 503 and then works, which makes the job go into another attempt; the large one has
    // to stay out of it.
    large->setSizeCap(1024);
    job->addRequest(large);
    job->addRequest(Request::makeFileDownload(m_server->url("/flaky"), fileFor("/flaky")));
    job->setAskRetry(false);
    TaskEndRecorder recorder(job.get());
    runToEnd(job, recorder);

    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    QCOMPARE(m_server->hits(QStringLiteral("/large")), 1);
    QCOMPARE(m_server->hits(QStringLiteral("/flaky")), 2); // other failures are still retried
    QVERIFY2(job->failReason().contains(QStringLiteral("1024 bytes")), qPrintable(job->failReason()));
}

void NetJobTest::notFoundIsFinalButPrompts()
{
    m_server->on(QStringLiteral("/gone"), Reply::withStatus(404));
    auto job = makeJob({"/gone"});
    TaskEndRecorder recorder(job.get());
    job->start();
    QTRY_COMPARE(m_questions.size(), 1);
    QCOMPARE(m_server->hits(QStringLiteral("/gone")), 1);
    QVERIFY(!recorder.ended()); // still running while the user decides

    const NetJobRetryQuestion question = m_questions.first();
    QCOMPARE(question.jobName, QStringLiteral("Test download"));
    // Two attempts are given although the address was hit once, so the number cannot be read as a
    // count of requests sent.
    QCOMPARE(question.attempts, 2);
    QCOMPARE(question.done, 1);
    QCOMPARE(question.failed, 1);
    QCOMPARE(question.failures.size(), 1);
    QCOMPARE(question.failures.first().first, m_server->url("/gone").toString());
    QVERIFY(question.failures.first().second.contains(QStringLiteral("Not Found")));

    // Read before the answer is given, to show that giving up keeps the request's own reason. The
    // answer ends the job within the call, so the events are compared without waiting.
    const QString reason = job->failedRequests().first()->failReason();
    m_answers.takeFirst()(false);
    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    QCOMPARE(job->failReason(), reason);
    QCOMPARE(m_server->hits(QStringLiteral("/gone")), 1);
}

void NetJobTest::promptCountFollowsSetting_data()
{
    QTest::addColumn<int>("allowed");
    QTest::newRow("never") << 0;
    QTest::newRow("once") << 1;
    QTest::newRow("twice") << 2;
}

void NetJobTest::promptCountFollowsSetting()
{
    QFETCH(int, allowed);
    m_settings->setValue(QStringLiteral("NumberOfManualRetries"), allowed);
    m_server->on(QStringLiteral("/down"), Reply::withStatus(502));
    auto job = makeJob({"/down"});
    TaskEndRecorder recorder(job.get());
    job->start();
    // Each yes uses up one manual retry and starts a round that fails again. With 2 allowed,
    // questions one and two are answered, and the failure after the second ends the job without a
    // third. With 0 the loop does not run and the job ends by itself.
    for (int asked = 1; asked <= allowed; ++asked) {
        QTRY_COMPARE(m_questions.size(), asked);
        m_answers.takeFirst()(true);
    }
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    QCOMPARE(m_questions.size(), allowed);
    QCOMPARE(job->manualRetries(), allowed);
}

void NetJobTest::retryInPromptStartsFreshSeries()
{
    // The first round takes three 500s from /a. After the yes it meets the fourth and then "a",
    // which gives 5 hits in total, while /b fails in both rounds for 3 + 3 = 6. A retry that gave
    // just one more attempt would leave /a failed.
    m_server->on(QStringLiteral("/a"), {Reply::withStatus(500), Reply::withStatus(500), Reply::withStatus(500),
                                        Reply::withStatus(500), Reply::ok("a")});
    m_server->on(QStringLiteral("/b"), Reply::withStatus(500));
    auto job = makeJob({"/a", "/b"});
    TaskEndRecorder recorder(job.get());
    job->start();
    QTRY_COMPARE(m_questions.size(), 1);
    QCOMPARE(m_server->hits(QStringLiteral("/a")), 3);
    QCOMPARE(m_questions.first().failures.size(), 2);

    m_answers.takeFirst()(true);
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    QCOMPARE(m_server->hits(QStringLiteral("/a")), 5);
    QCOMPARE(m_server->hits(QStringLiteral("/b")), 6);
    QCOMPARE(job->failedUrls(), QStringList({m_server->url("/b").toString()}));
    QCOMPARE(TestFiles::read(fileFor("/a")), QByteArray("a"));
}

void NetJobTest::noPromptWhenSwitchedOff()
{
    m_server->on(QStringLiteral("/down"), Reply::withStatus(500));
    auto job = makeJob({"/down"});
    job->setAskRetry(false);
    TaskEndRecorder recorder(job.get());
    runToEnd(job, recorder);
    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
    QVERIFY(m_questions.isEmpty());

    // Nor without an application.
    m_services.reset();
    // Without the services there is no application, though the prompt from init() is still
    // installed; the job must not use it.
    auto alone = makeJob({"/down"});
    TaskEndRecorder aloneRecorder(alone.get());
    runToEnd(alone, aloneRecorder);
    QCOMPARE(aloneRecorder.events, QStringList({"failed", "finished"}));
    QVERIFY(m_questions.isEmpty());
}

void NetJobTest::runsAtMostLimitAtOnce()
{
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        paths.append(QStringLiteral("/f%1").arg(i));
        m_server->on(paths.last(), Reply::ok("data").stalled());
    }
    auto job = makeJob(paths, 2);
    TaskEndRecorder recorder(job.get());
    job->start();
    // Stalled replies keep both transfers open, so the server sees exactly two requests and no
    // third until one is released.
    QTRY_COMPARE(m_server->requests().size(), 2);
    releaseFiveStalledTwoAtATime();
    // A failed check in the helper returns from the helper alone, so the test has to look for it
    // and stop here.
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, QStringList({"succeeded", "finished"}));
}

// A request whose body is still on its way to the disk holds no connection: the next one is sent
// meanwhile, and the job still ends only once every file is in place.
void NetJobTest::nextTransferStartsWhileFileIsWritten()
{
    m_server->on(QStringLiteral("/first"), Reply::ok("one"));
    m_server->on(QStringLiteral("/second"), Reply::ok("two"));
    auto disk = std::make_shared<BlockingValidator>();
    // A check that fails returns early; without this guard the validator would then stay closed
    // and hold up the first file.
    const auto openOnExit = qScopeGuard([&disk] { disk->open(); });
    auto job = makeShared<NetJob>(QStringLiteral("Test download"), m_network.get(), 1);
    auto first = Request::makeFileDownload(m_server->url("/first"), fileFor("/first"));
    first->sink()->attachValidator(disk);
    job->addRequest(first);
    job->addRequest(Request::makeFileDownload(m_server->url("/second"), fileFor("/second")));
    TaskEndRecorder recorder(job.get());
    job->start();

    // The limit is 1, so a second request can reach the server only after the first has given up
    // its place. At that point the first is still running, held in the validator, and the job must
    // not have ended.
    QTRY_COMPARE(m_server->requests().size(), 2);
    QVERIFY(first->isRunning());
    QVERIFY(!recorder.ended());
    disk->open();
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, QStringList({"succeeded", "finished"}));
    QCOMPARE(TestFiles::read(fileFor("/first")), QByteArray("one"));
    QCOMPARE(TestFiles::read(fileFor("/second")), QByteArray("two"));
}

void NetJobTest::limitFromConstructor_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("withApplication");
    QTest::addColumn<int>("limit");
    // The setting is 2 in these rows, while 6 is the built-in value. Zero therefore differs from a
    // negative number: 0 gives 6 whatever the setting says, and -1 asks the setting, or falls back
    // to 6 when there is no application.
    QTest::newRow("given") << 3 << true << 3;
    QTest::newRow("zero keeps six") << 0 << true << 6;
    QTest::newRow("negative follows setting") << -1 << true << 2;
    QTest::newRow("negative without application") << -1 << false << 6;
}

void NetJobTest::limitFromConstructor()
{
    QFETCH(int, maximum);
    QFETCH(bool, withApplication);
    QFETCH(int, limit);
    m_settings->setValue(QStringLiteral("NumberOfConcurrentDownloads"), 2);
    if (!withApplication)
        m_services.reset();
    NetJob job(QStringLiteral("job"), m_network.get(), maximum);
    QCOMPARE(job.limit(), limit);
}

void NetJobTest::abortWithQueueEndsOnceAborted()
{
    const QStringList paths{"/first", "/second", "/third"};
    for (const QString &path : paths)
        m_server->on(path, Reply::ok("data").stalled());
    auto job = makeJob(paths, 1);
    TaskEndRecorder recorder(job.get());
    job->start();
    QTRY_COMPARE(m_server->requests().size(), 1);
    QVERIFY(job->abort());
    QCOMPARE(recorder.events, QStringList({"aborted", "finished"}));
    // The two requests that were not sent count as failed as well, which is how an abort of three
    // with a limit of 1 gives 3.
    QCOMPARE(job->failedRequests().size(), 3);
    QCoreApplication::processEvents();
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(recorder.events.size(), 2);
    QVERIFY(m_questions.isEmpty());
}

void NetJobTest::abortRightAfterStartEndsOnce()
{
    m_server->on(QStringLiteral("/a"), Reply::ok("data"));
    m_server->on(QStringLiteral("/b"), Reply::ok("data"));
    auto job = makeJob({"/a", "/b"});
    TaskEndRecorder recorder(job.get());
    job->start();
    QVERIFY(job->abort());
    QCOMPARE(recorder.events, QStringList({"aborted", "finished"}));
    // Whatever the start had scheduled finds the job ended.
    QCoreApplication::processEvents();
    // The second round runs what the first may itself have queued.
    QCoreApplication::processEvents();
    QCOMPARE(recorder.events.size(), 2);
    QCOMPARE(job->attempt(), 1);
    QCOMPARE(m_server->requests().size(), 0);
    QVERIFY(m_questions.isEmpty());
}

void NetJobTest::abortWhilePromptOpenClosesTheQuestion_data()
{
    // closeAnswers has the prompt answer no from within its own closing, in the middle of abort().
    // lateAnswer is what the stored callback is given after the abort.
    QTest::addColumn<bool>("closeAnswers");
    QTest::addColumn<bool>("lateAnswer");
    QTest::newRow("late retry") << false << true;
    QTest::newRow("late give-up") << false << false;
    QTest::newRow("closing answers") << true << false;
}

// A page that replaces its search aborts the job: the question about it goes at once and the job
// ends aborted, whatever comes of the question afterwards.
void NetJobTest::abortWhilePromptOpenClosesTheQuestion()
{
    QFETCH(bool, closeAnswers);
    QFETCH(bool, lateAnswer);
    m_closeAnswers = closeAnswers;
    m_server->on(QStringLiteral("/down"), Reply::withStatus(500));
    auto job = makeJob({"/down"});
    TaskEndRecorder recorder(job.get());
    job->start();
    QTRY_COMPARE(m_questions.size(), 1);
    // Taken while the question is open; a late yes that started the job again would raise the
    // count.
    const int hits = m_server->hits(QStringLiteral("/down"));
    QVERIFY(job->abort());
    QCOMPARE(m_closed, 1);
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));

    m_answers.takeFirst()(lateAnswer);
    // A second abort of an ended job is accepted and changes nothing: no new event and no second
    // closing. The short wait gives a wrongly started retry time to show.
    QVERIFY(job->abort());
    QTest::qWait(50);
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
    QCOMPARE(m_closed, 1);
    QCOMPARE(m_server->hits(QStringLiteral("/down")), hits);
}

void NetJobTest::jobGoingWhilePromptOpenClosesTheQuestion()
{
    m_server->on(QStringLiteral("/down"), Reply::withStatus(500));
    auto job = makeJob({"/down"});
    job->start();
    QTRY_COMPARE(m_questions.size(), 1);
    // This drops the test's hold on the job. The closing is waited for because the job need not be
    // deleted at once. The stored callback outlives it and is then called with the job gone, which
    // must do nothing.
    job.reset();
    QTRY_COMPARE(m_closed, 1);
    m_answers.takeFirst()(true); // nobody is there to hear it
}

void NetJobTest::badFileEndsBatchOnceWithoutTemporaryFile_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<qint64>("declared"); // the size the request expects
    QTest::addColumn<bool>("abortMidway"); // else the job runs to its end
    QTest::addColumn<QString>("ending");
    // The body has the right length, 10 bytes, but is the expected "0123456789" backwards, so just
    // the checksum can tell them apart.
    QTest::newRow("checksum mismatch") << Reply::ok("9876543210") << qint64(10) << false << "failed";
    QTest::newRow("body larger than declared") << Reply::ok(QByteArray(64, 'x')) << qint64(10) << false << "failed";
    QTest::newRow("aborted with its body in memory")
        << Reply::ok("half of it").cutAfter(4).stalled() << qint64(10) << true << "aborted";
    // Its file is made and written while the rest of it is awaited.
    constexpr qint64 large = 4 * 1024 * 1024;
    QTest::newRow("aborted with its body on the disk")
        << Reply::ok(QByteArray(large, 'x')).cutAfter(256 * 1024).stalled() << large << true << "aborted";
}

// The checks of a file in a batch of many: the job ends once, a failure names the file, the good
// files are in place and no temporary file is left beside them.
void NetJobTest::badFileEndsBatchOnceWithoutTemporaryFile()
{
    QFETCH(Reply, reply);
    QFETCH(qint64, declared);
    QFETCH(bool, abortMidway);
    QFETCH(QString, ending);
    QStringList good;
    for (int i = 0; i < 8; ++i) {
        good.append(QStringLiteral("/good%1").arg(i));
        m_server->on(good.last(), Reply::ok(good.last().toUtf8()));
    }
    m_server->on(QStringLiteral("/bad"), reply);
    auto job = makeJob(good, 3);
    auto bad = Request::makeFileDownload(m_server->url("/bad"), fileFor("/bad"));
    bad->setExpectedSize(declared);
    bad->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(
        QCryptographicHash::Sha1, QCryptographicHash::hash("0123456789", QCryptographicHash::Sha1)));
    job->addRequest(bad);
    job->setAskRetry(false);
    TaskEndRecorder recorder(job.get());
    job->start();
    const QDir out(m_dir->filePath(QStringLiteral("out")));
    const QStringList temporary{QStringLiteral("*") + Net::DownloadFile::temporarySuffix()};
    if (abortMidway) {
        // A body going to the disk is aborted once its own file is there. The good files' temporary
        // files come and go while they are put in place: one seen by the wait may be gone when it
        // looks again, and the wait fails.
        const bool onDisk = declared > 1024 * 1024;
        const QStringList badTemporary{QStringLiteral("bad.*") + Net::DownloadFile::temporarySuffix()};
        // With 10 bytes declared, a hit on /bad is enough to abort; with 4194304 the wait goes on
        // until a temporary file of /bad is seen, so the abort meets a half-written file.
        QTRY_VERIFY2(m_server->hits(QStringLiteral("/bad")) == 1
                         && (!onDisk || !out.entryList(badTemporary, QDir::Files | QDir::Hidden).isEmpty()),
                     qPrintable(QStringLiteral("/bad asked for %1 times; in the folder: %2")
                                    .arg(m_server->hits(QStringLiteral("/bad")))
                                    .arg(out.entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')))));
        QVERIFY(job->abort());
    }
    QTRY_VERIFY(recorder.ended());
    QCoreApplication::processEvents();
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith(ending));
    // After an abort the good files may or may not be there, so they are checked just for the rows
    // that run to the end.
    if (!abortMidway) {
        QVERIFY2(job->failReason().contains(fileFor("/bad")) || job->failReason().contains(m_server->url("/bad").toString()),
                 qPrintable(job->failReason()));
        for (const QString &path : std::as_const(good))
            QCOMPARE(TestFiles::read(fileFor(path)), path.toUtf8());
    }
    // Waited for rather than checked at once, as the removal may come after the job has ended.
    QTRY_VERIFY2(out.entryList(temporary, QDir::Files | QDir::Hidden).isEmpty(),
                 qPrintable(out.entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' '))));
    QVERIFY(!QFileInfo::exists(fileFor("/bad")));
}

// main() stands in the middle of the file without effect on the tests below it: QTest finds the
// slots through the class's meta-object, which the moc file at the end supplies. It runs an event
// loop without a GUI.
QTEST_GUILESS_MAIN(NetJobTest)
void NetJobTest::questionNamesAFailedCheck()
{
    // The transfer itself succeeds; only the checksum fails: the question says so.
    m_server->on(QStringLiteral("/file"), Reply::ok("bytes"));
    auto job = makeShared<NetJob>(QStringLiteral("Test download"), m_network.get());
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/file")), fileFor(QStringLiteral("/file")));
    // SHA-1 values are 20 bytes long, so this one has the right length and a value the body does
    // not have. The failure comes from the comparison, not from a malformed checksum.
    request->sink()->attachValidator(
        std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, QByteArray(20, '\1')));
    job->addRequest(request);
    TaskEndRecorder recorder(job.get());
    job->start();
    QTRY_COMPARE(m_questions.size(), 1);
    QCOMPARE(m_questions.first().failures.size(), 1);
    const QString error = m_questions.first().failures.first().second;
    QVERIFY2(error.contains(QStringLiteral("Checksum"), Qt::CaseInsensitive), qPrintable(error));
    m_answers.takeFirst()(false);
    QTRY_VERIFY(recorder.ended());
}

// A disk that takes no more ends every attempt of an endless body; the question names the file,
// the reason and the disk, and no temporary file is left.
void NetJobTest::fullDiskEndsEachAttemptAndIsNamed()
{
    m_server->on(QStringLiteral("/full"), Reply::ok(QByteArray(64 * 1024, 'x')).endless());
    m_server->on(QStringLiteral("/small"), Reply::ok("small"));
    auto job = makeJob({"/full", "/small"});
    TaskEndRecorder recorder(job.get());
    // The limit on file size stands in for a full disk: a write past 2097152 bytes fails with
    // EFBIG. It is made before the start and lasts to the end of the test, so each of the three
    // attempts runs into it.
    FileSizeLimit limit(2 * 1024 * 1024);
    job->start();
    QTRY_COMPARE_WITH_TIMEOUT(m_questions.size(), 1, 20000);
    QCOMPARE(m_server->hits(QStringLiteral("/full")), 3);
    const NetJobRetryQuestion question = m_questions.first();
    QCOMPARE(question.failures.size(), 1);
    const QString error = question.failures.first().second;
    QVERIFY2(error.contains(fileFor(QStringLiteral("/full"))), qPrintable(error));
    QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
    QVERIFY2(error.contains(QStorageInfo(m_dir->path()).rootPath()), qPrintable(error));
    // The good file stands alone in the folder; hidden files are listed too, so that a temporary
    // one left behind would show.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
             QStringList({"small"}));

    m_answers.takeFirst()(false);
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, QStringList({"failed", "finished"}));
}

void NetJobTest::questionNamesTheDiskWithoutRoom_data()
{
    QTest::addColumn<bool>("largerThanFreeRoom");
    QTest::newRow("file larger than the free room") << true;
    // The write fails for another reason (here the largest file allowed): no disk is blamed.
    QTest::newRow("file the disk could hold") << false;
}

void NetJobTest::questionNamesTheDiskWithoutRoom()
{
    QFETCH(bool, largerThanFreeRoom);
    m_server->on(QStringLiteral("/big"), Reply::ok(QByteArray(64 * 1024, 'x')).endless());
    auto job = makeShared<NetJob>(QStringLiteral("Test download"), m_network.get());
    auto request = Request::makeFileDownload(m_server->url(QStringLiteral("/big")), fileFor(QStringLiteral("/big")));
    const QStorageInfo disk(m_dir->path());
    // The free room plus 1 GiB stays too large even if some space is freed while the test runs.
    // Both rows fail in the same way at the 2 MiB limit; what differs is whether an expected size
    // exceeds the free room, and that decides if the question names the disk.
    if (largerThanFreeRoom)
        request->setExpectedSize(disk.bytesAvailable() + 1024LL * 1024 * 1024);
    job->addRequest(request);
    TaskEndRecorder recorder(job.get());
    FileSizeLimit limit(2 * 1024 * 1024);
    job->start();
    QTRY_COMPARE_WITH_TIMEOUT(m_questions.size(), 1, 20000);
    const QString named = m_questions.first().diskWithoutRoom;
    if (largerThanFreeRoom)
        QVERIFY2(named.startsWith(disk.rootPath()), qPrintable(named));
    else
        QVERIFY2(named.isEmpty(), qPrintable(named));

    m_answers.takeFirst()(false);
    QTRY_VERIFY(recorder.ended());
}

Net::DownloadBatch::File NetJobTest::batchFile(const QString &path, qint64 size, const QByteArray &content) const
{
    // isNull() rather than isEmpty(): a null array leaves the checksum text empty for unknown,
    // while an empty but non-null one gets the checksum of zero bytes.
    const QString sha1 = content.isNull() ? QString()
                                          : QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
    return {m_server->url(path), fileFor(path), size, QCryptographicHash::Sha1, sha1};
}

NetJob::Ptr NetJobTest::makeBatchJob(const QStringList &paths, int limit, std::vector<Net::DownloadBatch::File> files)
{
    auto job = makeShared<NetJob>(QStringLiteral("Test download"), m_network.get(), limit);
    // The paths come after the files handed in, so a special file such as /bad is the first of the
    // batch. Each path is its own content: "/a" is declared as 2 bytes with the checksum of that
    // text.
    for (const QString &path : paths)
        files.push_back(batchFile(path, path.size(), path.toUtf8()));
    job->addFileBatch(std::move(files));
    return job;
}

QStringList NetJobTest::temporaryFiles() const
{
    QStringList found;
    // The search goes into subfolders and lists hidden files, as a temporary file may lie beside a
    // target such as "/sub1/f1".
    QDirIterator it(m_dir->filePath(QStringLiteral("out")), {QStringLiteral("*") + Net::DownloadFile::temporarySuffix()},
                    QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

void NetJobTest::releaseFiveStalledTwoAtATime()
{
    // With five files and a limit of two the server has seen 2 requests; releasing them frees both
    // places and makes 4, the next release leaves one file for 5, and the last lets that one
    // finish. Waiting for the exact count each time shows that no more than two go out at once.
    m_server->releaseStalled();
    QTRY_COMPARE(m_server->requests().size(), 4);
    m_server->releaseStalled();
    QTRY_COMPARE(m_server->requests().size(), 5);
    m_server->releaseStalled();
}

// The list is a member, so the returned reference goes on growing while the job runs, and a second
// call would empty it. Texts that come once the job has stopped running are left out, which lets
// tests show that a status came before the end. The lambda keeps a plain pointer, as a shared one
// stored in the job's own connection would keep the job alive.
const QStringList &NetJobTest::statusesWhileRunning(const NetJob::Ptr &job)
{
    m_statuses.clear();
    connect(job.get(), &Task::status, this, [this, job = job.get()](const QString &text) {
        if (job->isRunning())
            m_statuses.append(text);
    });
    return m_statuses;
}

// Many files as one batch: at most the job's limit of transfers at once, each file checked and in
// place, the progress counting files, and the files made durable before the job succeeds.
void NetJobTest::fileBatchPutsEveryFileInPlace()
{
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        // The targets are spread over two folders that do not exist yet, "sub0" and "sub1", so the
        // batch has to create them.
        paths.append(QStringLiteral("/sub%1/f%2").arg(i % 2).arg(i));
        m_server->on(paths.last(), Reply::ok(paths.last().toUtf8()).stalled());
    }
    auto job = makeBatchJob(paths, 2);
    QSignalSpy progress(job.get(), &Task::progress);
    const QStringList &statusesBeforeEnd = statusesWhileRunning(job);
    TaskEndRecorder recorder(job.get());
    job->start();
    QTRY_COMPARE(m_server->requests().size(), 2);
    QVERIFY(progress.size() > 0);
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(5)); // every file counts from the start
    releaseFiveStalledTwoAtATime();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(recorder.ended());
    QCoreApplication::processEvents(); // nothing may follow the end

    QCOMPARE(recorder.events, QStringList({"succeeded", "finished"}));
    for (const QString &path : std::as_const(paths))
        QCOMPARE(TestFiles::read(fileFor(path)), path.toUtf8());
    QVERIFY(statusesBeforeEnd.contains(QStringLiteral("Writing the downloaded files to disk")));
    QCOMPARE(progress.last(), QList<QVariant>({qint64(5), qint64(5)}));
    QCOMPARE(job->statusText(), QStringLiteral("Executing 0 task(s) (5 out of 5 are done)"));
    QVERIFY(temporaryFiles().isEmpty());
}

void NetJobTest::fileBatchFailure_data()
{
    QTest::addColumn<QList<Reply>>("replies"); // for "/bad", in turn
    QTest::addColumn<qint64>("declared");      // -1: unknown
    QTest::addColumn<QByteArray>("before");    // what stands at the target before; null: nothing
    QTest::addColumn<int>("hits");
    QTest::addColumn<QString>("ending");
    // The placeholders are filled in by the test, as the folder and the server's address are not
    // known when the rows are built.
    QTest::addColumn<QString>("reasonHas"); // of a failed job; "<file>" and "<url>" are those of /bad
    QTest::addColumn<bool>("checked");      // the batch knows the checksum of /bad
    QTest::addColumn<qint64>("stopsBelow"); // the body was stopped short of this many bytes; 0: not stopped
    const QByteArray right("0123456789"); // the content the batch expects, by its checksum
    // The length is right and the digits are reversed. A wrong checksum is not final: the file is
    // fetched three times, and "old" stays at the target.
    QTest::newRow("checksum mismatch, old file kept")
        << QList<Reply>{Reply::ok("9876543210")} << qint64(10) << QByteArray("old") << 3 << "failed"
        << "<file>" << true << qint64(0);
    QTest::newRow("not found is final") << QList<Reply>{Reply::withStatus(404)} << qint64(10) << QByteArray() << 1
                                        << "failed" << "<url>" << true << qint64(0);
    QTest::newRow("past its declared size is final")
        << QList<Reply>{Reply::ok(QByteArray(64 * 1024, 'x'))} << qint64(10) << QByteArray("old") << 1 << "failed"
        << "10 bytes long" << true << qint64(0);
    // This body does not end by itself, so the failure shows that the transfer is cut off.
    // stopsBelow sets how soon: the count in the reason must be over the declared size and under
    // 1048576 bytes.
    QTest::newRow("endless, past its declared size")
        << QList<Reply>{Reply::ok(QByteArray(64 * 1024, 'x')).endless()} << qint64(10) << QByteArray() << 1
        << "failed" << "10 bytes long" << true << qint64(1024 * 1024);
    // 200 * 1024 is the 204800 named in the expected reason.
    QTest::newRow("endless, past a declared size above the read buffer")
        << QList<Reply>{Reply::ok(QByteArray(64 * 1024, 'x')).endless()} << qint64(200 * 1024) << QByteArray() << 1
        << "failed" << "204800 bytes long" << true << qint64(1024 * 1024);
    QTest::newRow("past the ceiling of an undeclared size")
        << QList<Reply>{Reply::ok(QByteArray(64 * 1024, 'x')).endless()} << qint64(-1) << QByteArray() << 1
        << "failed" << "<url>" << true << qint64(0);
    QTest::newRow("a server error, then the file")
        << QList<Reply>{Reply::withStatus(503), Reply::ok(right)} << qint64(10) << QByteArray("old") << 2
        << "succeeded" << QString() << true << qint64(0);
    QTest::newRow("redirect followed") << QList<Reply>{Reply::redirect("/moved")} << qint64(10) << QByteArray() << 1
                                       << "succeeded" << QString() << true << qint64(0);
    // Unlike the final failures above, this one is tried three times; the reason names the address
    // the redirect pointed to, and the old file is untouched.
    QTest::newRow("redirect off the web refused")
        << QList<Reply>{Reply::redirect("file:///etc/passwd")} << qint64(10) << QByteArray("old") << 3 << "failed"
        << "file:///etc/passwd" << true << qint64(0);
    QTest::newRow("no content") << QList<Reply>{Reply::withStatus(204)} << qint64(10) << QByteArray() << 3 << "failed"
                                << "<file>" << true << qint64(0);
    // Without a checksum only the declared size tells a cut body from the file.
    QTest::newRow("shorter than its declared size")
        << QList<Reply>{Reply::ok("01234")} << qint64(10) << QByteArray("old") << 3 << "failed"
        << "<url> ended at 5 bytes" << false << qint64(0);
    // 33 hits are three attempts of 11 requests each: the first one and ten followed redirects.
    // The loop is counted within an attempt, and a new attempt starts the count again.
    QTest::newRow("redirect loop") << QList<Reply>{Reply::redirect("/bad")} << qint64(10) << QByteArray("old") << 33
                                   << "failed" << "Too many redirects" << true << qint64(0);
}

// One bad file of a batch: the job ends once, a failure names the file or its address, a final
// failure is not fetched again, the target keeps what it had, the good files are in place and no
// temporary file is left.
void NetJobTest::fileBatchFailure()
{
    QFETCH(QList<Reply>, replies);
    QFETCH(qint64, declared);
    QFETCH(QByteArray, before);
    QFETCH(int, hits);
    QFETCH(QString, ending);
    QFETCH(QString, reasonHas);
    QFETCH(bool, checked);
    QFETCH(qint64, stopsBelow);
    const QByteArray right("0123456789");
    QStringList good;
    for (int i = 0; i < 6; ++i) {
        good.append(QStringLiteral("/good%1").arg(i));
        m_server->on(good.last(), Reply::ok(good.last().toUtf8()));
    }
    m_server->on(QStringLiteral("/bad"), replies);
    m_server->on(QStringLiteral("/moved"), Reply::ok(right));
    if (!before.isNull())
        QVERIFY(TestFiles::write(fileFor("/bad"), before));
    // An unchecked row passes a null array, which makes batchFile() leave the checksum out.
    auto job = makeBatchJob(good, 3, {batchFile(QStringLiteral("/bad"), declared, checked ? right : QByteArray())});
    job->setAskRetry(false);
    TaskEndRecorder recorder(job.get());
    runToEnd(job, recorder);

    QCOMPARE(recorder.events, TaskEndRecorder::endedWith(ending));
    QCOMPARE(m_server->hits(QStringLiteral("/bad")), hits);
    for (const QString &path : std::as_const(good))
        QCOMPARE(TestFiles::read(fileFor(path)), path.toUtf8());
    if (ending == QLatin1String("succeeded")) {
        QCOMPARE(TestFiles::read(fileFor("/bad")), right);
    } else {
        reasonHas.replace(QLatin1String("<file>"), fileFor("/bad")).replace(QLatin1String("<url>"), m_server->url("/bad").toString());
        QVERIFY2(job->failReason().contains(reasonHas), qPrintable(job->failReason()));
        QCOMPARE(job->failedUrls(), QStringList{m_server->url("/bad").toString()});
        if (stopsBelow > 0) {
            // The text alone could name the declared size while the body ran to another limit.
            const auto stopped = QRegularExpression(QStringLiteral(" at (\\d+) bytes")).match(job->failReason());
            QVERIFY2(stopped.hasMatch(), qPrintable(job->failReason()));
            QVERIFY2(stopped.captured(1).toLongLong() > declared && stopped.captured(1).toLongLong() < stopsBelow,
                     qPrintable(job->failReason()));
        }
        // A failure must neither create the target nor remove it: the file is there exactly when
        // the row put one there.
        QCOMPARE(QFileInfo::exists(fileFor("/bad")), !before.isNull());
        if (!before.isNull())
            QCOMPARE(TestFiles::read(fileFor("/bad")), before);
    }
    QTRY_VERIFY2(temporaryFiles().isEmpty(), qPrintable(temporaryFiles().join(QLatin1Char(' '))));
}

// An abort while bodies are on their way ends the job once; nothing more is sent, written or
// left behind, and the files already in place stay.
void NetJobTest::fileBatchAbortEndsOnce()
{
    m_server->on(QStringLiteral("/a"), Reply::ok("/a"));
    m_server->on(QStringLiteral("/slow"), Reply::ok("/slow").cutAfter(2).stalled());
    QStringList rest;
    for (int i = 0; i < 4; ++i) {
        rest.append(QStringLiteral("/r%1").arg(i));
        m_server->on(rest.last(), Reply::ok(rest.last().toUtf8()).stalled());
    }
    auto job = makeBatchJob(QStringList{"/a", "/slow"} + rest, 2);
    TaskEndRecorder recorder(job.get());
    job->start();
    // The limit is 2: /a ends and makes room for the first of the stalled files, while /slow keeps
    // its place. That makes 3 requests, and the other three files stay unsent.
    QTRY_VERIFY(QFileInfo::exists(fileFor("/a")) && m_server->hits(QStringLiteral("/slow")) == 1);
    QTRY_COMPARE(m_server->requests().size(), 3);
    QVERIFY(job->abort());
    QCOMPARE(recorder.events, QStringList({"aborted", "finished"}));
    // Released after the abort, so that the held bodies get a chance to arrive late. The wait
    // gives them time to show as a new event, request or file.
    m_server->releaseStalled();
    QTest::qWait(50);
    QCOMPARE(recorder.events.size(), 2);
    QCOMPARE(m_server->requests().size(), 3);
    QCOMPARE(TestFiles::read(fileFor("/a")), QByteArray("/a"));
    for (const QString &path : std::as_const(rest))
        QVERIFY(!QFileInfo::exists(fileFor(path)));
    QVERIFY(!QFileInfo::exists(fileFor("/slow")));
    QTRY_VERIFY(temporaryFiles().isEmpty());
}

QPair<QString, qint64> NetJobTest::largestTemporaryFile() const
{
    QPair<QString, qint64> largest;
    for (const QString &file : temporaryFiles()) {
        // An empty name means that none has been taken yet, so a file of size 0 is kept as well. A
        // file that vanished since the listing reports size 0.
        if (const qint64 size = QFileInfo(file).size(); largest.first.isEmpty() || size > largest.second)
            largest = {file, size};
    }
    return largest;
}

// A large body is written while it comes: its temporary file holds more than a batch keeps in
// memory before the reply has ended, and an abort takes the file away.
void NetJobTest::fileBatchBodyGoesToDiskAsItComes()
{
    constexpr qint64 size = 8 * 1024 * 1024;
    constexpr qint64 sent = 3 * 1024 * 1024;
    // The server sends 3 MiB of 8 and then stalls. A temporary file larger than streamedFrom must
    // therefore have been written before the reply was complete.
    m_server->on(QStringLiteral("/large"), Reply::ok(QByteArray(size, 'l')).cutAfter(sent).stalled());
    auto job = makeBatchJob({}, -1, {batchFile(QStringLiteral("/large"), size)});
    TaskEndRecorder recorder(job.get());
    job->start();
    QTRY_VERIFY2(largestTemporaryFile().second > Net::DownloadBatch::streamedFrom,
                 qPrintable(largestTemporaryFile().first));
    QVERIFY(!recorder.ended());
    QVERIFY(job->abort());
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
    QTRY_VERIFY2(temporaryFiles().isEmpty(), qPrintable(temporaryFiles().join(QLatin1Char(' '))));
    QVERIFY(!QFileInfo::exists(fileFor("/large")));
}

void NetJobTest::fileBatchLargeBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("endless");
    QTest::addColumn<qint64>("declared"); // -1: unknown
    QTest::addColumn<bool>("matches");    // the batch's checksum is the body's
    QTest::addColumn<qint64>("room");     // the largest file the disk takes; 0: any
    QTest::addColumn<QString>("reasonHas"); // of a failure; "<file>" is the target
    // 3 MiB and 5 bytes, 3145733 in total, so the body does not end on a round block.
    const QByteArray large(3 * 1024 * 1024 + 5, 'b');
    QTest::newRow("declared size") << large << false << qint64(large.size()) << true << qint64(0) << QString();
    QTest::newRow("unknown size") << large << false << qint64(-1) << true << qint64(0) << QString();
    QTest::newRow("checksum mismatch") << large << false << qint64(large.size()) << false << qint64(0)
                                       << "<file>";
    // Stopped when the disk refuses it, long before its declared size.
    QTest::newRow("endless, the disk refuses it")
        << QByteArray(64 * 1024, 'x') << true << qint64(32 * 1024 * 1024) << true << qint64(2 * 1024 * 1024)
        << QString::fromLocal8Bit(std::strerror(EFBIG));
}

// A body past what a batch keeps in memory is checked and put in place as a small one is; a
// failure leaves the old file and no temporary file.
void NetJobTest::fileBatchLargeBody()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, endless);
    QFETCH(qint64, declared);
    QFETCH(bool, matches);
    QFETCH(qint64, room);
    QFETCH(QString, reasonHas);
    m_server->on(QStringLiteral("/large"), endless ? Reply::ok(body).endless() : Reply::ok(body));
    m_server->on(QStringLiteral("/small"), Reply::ok("/small"));
    QVERIFY(TestFiles::write(fileFor("/large"), "old"));
    // "other" gives a well-formed checksum of different content, so the large body arrives whole
    // and fails at the comparison.
    auto job = makeBatchJob({"/small"}, -1,
                            {batchFile(QStringLiteral("/large"), declared, matches ? body : QByteArray("other"))});
    job->setAskRetry(false);
    TaskEndRecorder recorder(job.get());
    {
        // The limit lives in this block, so it is lifted again before the files are compared; the
        // old file was written before it began. With a room of 0 the optional stays empty and
        // nothing is limited.
        std::optional<FileSizeLimit> limit;
        if (room > 0)
            limit.emplace(rlim_t(room));
        job->start();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), 20000);
    }
    QCOMPARE(TestFiles::read(fileFor("/small")), QByteArray("/small"));
    // An empty reasonHas marks the rows that should succeed.
    if (reasonHas.isEmpty()) {
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(TestFiles::read(fileFor("/large")), body);
    } else {
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
        reasonHas.replace(QLatin1String("<file>"), fileFor("/large"));
        QVERIFY2(job->failReason().contains(reasonHas), qPrintable(job->failReason()));
        QVERIFY2(job->failReason().contains(fileFor("/large")), qPrintable(job->failReason()));
        QCOMPARE(TestFiles::read(fileFor("/large")), QByteArray("old"));
    }
    QTRY_VERIFY2(temporaryFiles().isEmpty(), qPrintable(temporaryFiles().join(QLatin1Char(' '))));
}

void NetJobTest::fileBatchEndsOnceWhileItsWriterIsBusy_data()
{
    QTest::addColumn<QString>("end"); // "abort", "release" (the batch goes) or "run" (to its end)
    QTest::addColumn<Reply>("bad");   // what "/bad" answers meanwhile
    QTest::addColumn<int>("waiting"); // transfers left waiting for the writer
    QTest::addColumn<QString>("ending");
    // Its body goes to the disk as it comes, and waits for the writer too.
    const Reply large = Reply::ok(QByteArray(2 * 1024 * 1024, 'l'));
    QTest::newRow("aborted") << "abort" << large << 1 << "aborted";
    QTest::newRow("released") << "release" << large << 1 << "";
    QTest::newRow("a file not found") << "run" << Reply::withStatus(404) << 0 << "failed";
    QTest::newRow("a redirect loop") << "run" << Reply::redirect("/bad") << 0 << "failed";
    QTest::newRow("a file past its size") << "run" << Reply::ok(QByteArray(64 * 1024, 'x')).endless() << 1
                                          << "failed";
}

// Bodies wait for a writer that is busy with other work: an abort, the batch's end or a failed
// file meanwhile ends the batch once, and the writer's late work leaves nothing behind.
void NetJobTest::fileBatchEndsOnceWhileItsWriterIsBusy()
{
    QFETCH(QString, end);
    QFETCH(Reply, bad);
    QFETCH(int, waiting);
    QFETCH(QString, ending);
    auto writer = std::make_shared<Net::FileWriter>();
    QSemaphore busy;
    // Frees the worker if a check returns early; otherwise its task would wait in acquire() for
    // good and hold the writer up.
    auto release = qScopeGuard([&busy] { busy.release(); });
    // Posted before the batch starts, so this task holds the worker and the batch's writes queue
    // up behind it.
    writer->worker().post([&busy] { busy.acquire(); });

    QStringList good;
    for (int i = 0; i < 4; ++i) {
        good.append(QStringLiteral("/good%1").arg(i));
        m_server->on(good.last(), Reply::ok(good.last().toUtf8()));
    }
    m_server->on(QStringLiteral("/bad"), bad);
    auto batch = makeShared<Net::DownloadBatch>(QStringLiteral("Test batch"), m_network.get(), writer);
    for (const QString &path : std::as_const(good))
        batch->add(batchFile(path, path.size(), path.toUtf8()));
    // Declared as 2 MiB and without a checksum. The large reply fits that size exactly, while the
    // endless one runs past it.
    batch->add(batchFile(QStringLiteral("/bad"), 2 * 1024 * 1024));
    TaskEndRecorder recorder(batch.get());
    batch->start();
    QTRY_VERIFY(m_server->hits(QStringLiteral("/bad")) > 0 && m_server->requests().size() > good.size());
    // Small bodies are handed over and hold no transfer while the writer is busy, so the count
    // settles at the large or endless body of /bad alone, or at 0 when /bad failed by its status
    // or redirects.
    QTRY_COMPARE(batch->transferCount(), waiting);
    // Even where /bad has failed already, the batch has to wait for the good files still with the
    // writer.
    QVERIFY(!recorder.ended());
    if (end == QLatin1String("abort")) {
        QVERIFY(batch->abort());
    } else if (end == QLatin1String("release")) {
        batch.reset();
        // Letting go of the batch may just schedule its deletion; sending the deferred deletes
        // makes sure that it is gone before the writer starts again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The worker is let go here, so the guard is no longer needed. This must come before
    // waitForIdle(), which would otherwise wait for a task that waits for the semaphore.
    release.dismiss();
    busy.release();
    writer->worker().waitForIdle();
    if (batch)
        QTRY_VERIFY(recorder.ended());
    QCoreApplication::processEvents();
    // A batch that was released reports nothing more: no end event is expected from it.
    QCOMPARE(recorder.events, ending.isEmpty() ? QStringList() : TaskEndRecorder::endedWith(ending));
    // The good files reach their targets just in the rows that run to the end; after an abort or a
    // release the queued writes must not put them there.
    for (const QString &path : std::as_const(good))
        QCOMPARE(QFileInfo::exists(fileFor(path)), end == QLatin1String("run"));
    QVERIFY(!QFileInfo::exists(fileFor("/bad")));
    QTRY_VERIFY2(temporaryFiles().isEmpty(), qPrintable(temporaryFiles().join(QLatin1Char(' '))));
}

// The retry question of a job with a batch names each file that failed and counts files; a retry
// fetches only what failed.
void NetJobTest::fileBatchQuestionNamesItsFiles()
{
    const Reply error = Reply::withStatus(500);
    // The three 500s use up the automatic attempts, which brings the question. The yes then meets
    // the fourth reply.
    m_server->on(QStringLiteral("/flaky"), QList<Reply>{error, error, error, Reply::ok("/flaky")});
    m_server->on(QStringLiteral("/a"), Reply::ok("/a"));
    m_server->on(QStringLiteral("/b"), Reply::ok("/b"));
    auto job = makeBatchJob({"/a", "/b"}, -1, {batchFile(QStringLiteral("/flaky"), -1, "/flaky")});
    TaskEndRecorder recorder(job.get());
    job->start();
    QTRY_COMPARE(m_questions.size(), 1);
    QVERIFY(!recorder.ended());
    const NetJobRetryQuestion question = m_questions.first();
    // Files are counted, not batches: of three in the one batch, two are in place and one failed.
    QCOMPARE(question.done, 2);
    QCOMPARE(question.failed, 1);
    QCOMPARE(question.failures.size(), 1);
    QCOMPARE(question.failures.first().first, m_server->url("/flaky").toString());
    QVERIFY2(question.failures.first().second.contains(QStringLiteral("Internal Server Error")),
             qPrintable(question.failures.first().second));
    QCOMPARE(m_server->hits(QStringLiteral("/flaky")), 3);

    m_answers.takeFirst()(true);
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, QStringList({"succeeded", "finished"}));
    QCOMPARE(m_server->hits(QStringLiteral("/flaky")), 4);
    QCOMPARE(m_server->hits(QStringLiteral("/a")), 1);
    QCOMPARE(TestFiles::read(fileFor("/flaky")), QByteArray("/flaky"));
}

#include "NetJobTest.moc"
