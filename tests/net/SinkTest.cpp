#include "net/sinks/ByteArraySink.h"
#include "net/ChecksumValidator.h"
#include "net/sinks/FileSink.h"
#include "net/sinks/RpcSink.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/net/BlockingValidator.h"
#include "tests/net/SinkTransfer.h"

#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTest>
#include <QByteArrayList>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>


namespace {

const QByteArray previous("previous content");


} // namespace

class SinkTest : public QObject {
    Q_OBJECT

private slots:
    void fileSinkFinalize_data();
    void fileSinkFinalize();
    void fileSinkWritesOnItsWorker();
    void writerMakesTheFile_data();
    void writerMakesTheFile();
    void slowDiskHoldsTheReaderBack();
    void bodyKnownToBeLargeGoesToTheDiskAsItComes();
    void sharedWriterHoldsBackEveryTransferOnce();
    void sharedWriterKeepsAJobsBacklogSmall_data();
    void sharedWriterKeepsAJobsBacklogSmall();
    void failedCommitKeepsPreviousContent();
    void failedWriteKeepsPreviousContent();
    void initFailsBeforeAnyTransfer_data();
    void initFailsBeforeAnyTransfer();
    void sharedWriterStillRefusesItsOwnFolders_data();
    void sharedWriterStillRefusesItsOwnFolders();
    void hasLocalData_data();
    void hasLocalData();
    void byteArraySinkCollectsEachBody();
    void rpcSink_data();
    void rpcSink();
    void rpcSinkParsesWhereAsked_data();
    void rpcSinkParsesWhereAsked();
    void rpcSinkGivesNoVerdictAfterItsEnd_data();
    void rpcSinkGivesNoVerdictAfterItsEnd();

private:
    TestServices m_services; // the save files register their paths here
};

void SinkTest::fileSinkFinalize_data()
{
    QTest::addColumn<bool>("hadFile");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QString>("expectedSha1"); // empty: no validator
    QTest::addColumn<QByteArray>("content");   // the target afterwards; empty: absent
    QTest::addColumn<QString>("error");        // a prefix of the failure; empty: succeeds

    const QByteArrayList body {"new ", "body"};
    const QString bodySha1 = QString::fromLatin1(QCryptographicHash::hash("new body", QCryptographicHash::Sha1).toHex());
    const QString wrongSha1 = QString(40, QLatin1Char('0'));

    QTest::newRow("200 replaces the file") << true << 200 << body << QString() << QByteArray("new body") << QString();
    QTest::newRow("200 creates a missing file") << false << 200 << body << QString() << QByteArray("new body") << QString();
    QTest::newRow("203 replaces the file") << true << 203 << body << QString() << QByteArray("new body") << QString();
    QTest::newRow("206 with a body is committed") << true << 206 << body << QString() << QByteArray("new body") << QString();
    // Without a body nothing fills the target or passes its checksum; only a copy the server
    // was asked about can be confirmed (a cache sink's 304).
    const QString noContent = QStringLiteral("The server sent no content for ");
    QTest::newRow("204 fails and keeps the file") << true << 204 << QByteArrayList {} << QString() << previous << noContent;
    QTest::newRow("205 fails and keeps the file") << true << 205 << QByteArrayList {} << QString() << previous << noContent;
    QTest::newRow("204 with a checksum fails") << true << 204 << QByteArrayList {} << bodySha1 << previous << noContent;
    QTest::newRow("304 never asked for fails") << true << 304 << QByteArrayList {} << QString() << previous << noContent;
    QTest::newRow("304 with no file leaves none") << false << 304 << QByteArrayList {} << QString() << QByteArray() << noContent;
    QTest::newRow("matching checksum replaces the file") << true << 200 << body << bodySha1 << QByteArray("new body") << QString();
    QTest::newRow("checksum mismatch keeps the file")
        << true << 200 << body << wrongSha1 << previous << QStringLiteral("<file>: Checksum mismatch: expected 0000");
    QTest::newRow("checksum mismatch creates no file")
        << false << 200 << body << wrongSha1 << QByteArray() << QStringLiteral("<file>: Checksum mismatch");
    // Parts of a size nobody announced are kept until they outgrow memory, then go to the disk
    // as they come: every part lands once, in order.
    QByteArrayList large;
    for (char part = 'a'; part < 'g'; ++part)
        large.append(QByteArray(300 * 1024, part));
    const QByteArray largeBody = large.join();
    const QString largeSha1 = QString::fromLatin1(QCryptographicHash::hash(largeBody, QCryptographicHash::Sha1).toHex());
    QTest::newRow("body past the memory bound, in order") << true << 200 << large << largeSha1 << largeBody << QString();
    QTest::newRow("body within the memory bound, in order")
        << false << 200 << large.mid(0, 3) << QString() << large.mid(0, 3).join() << QString();
}

void SinkTest::fileSinkFinalize()
{
    QFETCH(bool, hadFile);
    QFETCH(int, status);
    QFETCH(QByteArrayList, chunks);
    QFETCH(QString, expectedSha1);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    const QString path = dir.filePath(QStringLiteral("sub/file.bin"));
    if (hadFile)
        QVERIFY(TestFiles::write(path, previous));

    Net::FileSink sink(path);
    if (!expectedSha1.isEmpty())
        sink.attachValidator(std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, expectedSha1));
    const auto result = transferThroughSink(sink, chunks, status);

    QVERIFY2(result.has_value() == error.isEmpty(), qPrintable(result.error()));
    // A failed check names the file it was about.
    QVERIFY2(result.error().startsWith(QString(error).replace(QStringLiteral("<file>"), path)), qPrintable(result.error()));
    QCOMPARE(QFileInfo::exists(path), !content.isEmpty());
    QCOMPARE(TestFiles::read(path), content);
    // No temporary file stays behind, whatever happened (the worker removes it).
    const QStringList expectedEntries = content.isEmpty() ? QStringList() : QStringList {QStringLiteral("file.bin")};
    QTRY_COMPARE(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden), expectedEntries);
}

// Writing and hashing stay off the caller's (the interface) thread; the verdict is asked there,
// where a validator may touch that thread's objects. The file is left for its owner to sync.
void SinkTest::fileSinkWritesOnItsWorker()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.bin"));
    Net::FileSink sink(path);
    auto recorder = std::make_shared<BlockingValidator>(true);
    sink.attachValidator(recorder);
    const auto result = transferThroughSink(sink, {"one ", "two"}, 200);

    QVERIFY2(result, qPrintable(result.error()));
    QCOMPARE(TestFiles::read(path), QByteArray("one two"));
    QVERIFY(!recorder->writeThreads().isEmpty());
    QVERIFY(!recorder->writeThreads().contains(QThread::currentThread()));
    QCOMPARE(recorder->validateThread(), QThread::currentThread());
    QCOMPARE(sink.unsyncedFile(), path);
}

void SinkTest::writerMakesTheFile_data()
{
    QTest::addColumn<qint64>("bodySize");
    QTest::addColumn<bool>("folderGoes"); // removed between init and the body
    for (const qint64 size : {qint64(64 * 1024), qint64(3 * 1024 * 1024)}) {
        const QString body = size > 1024 * 1024 ? QStringLiteral("streamed body") : QStringLiteral("small body");
        QTest::addRow("%s", qPrintable(body)) << size << false;
        QTest::addRow("%s, folder gone", qPrintable(body)) << size << true;
    }
}

// The request's thread makes no file: the writer makes it with the first data it takes. A file
// it cannot make fails the transfer with the file named and leaves nothing behind.
void SinkTest::writerMakesTheFile()
{
    QFETCH(qint64, bodySize);
    QFETCH(bool, folderGoes);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("sub"));
    const QString path = folder + QStringLiteral("/file.bin");
    Net::FileSink sink(path);
    sink.attachValidator(std::make_shared<Net::ChecksumValidator>(
        QCryptographicHash::Sha1, QCryptographicHash::hash(QByteArray(bodySize, 'x'), QCryptographicHash::Sha1)));
    QNetworkRequest request;
    QVERIFY(sink.init(request));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    if (folderGoes)
        QVERIFY(QDir(folder).removeRecursively());

    sink.expectTotal(bodySize);
    const QByteArray part(256 * 1024, 'x');
    Expected<void> result;
    for (qint64 given = 0; given < bodySize && result; given += part.size())
        result = sink.write(part.left(bodySize - given));
    if (result) {
        StatusReply reply(200);
        result = finalizeSink(sink, reply);
    }
    if (!result)
        sink.abort();

    QCOMPARE(bool(result), !folderGoes);
    if (folderGoes) {
        QVERIFY2(result.error().startsWith(QStringLiteral("Could not open %1 for writing: ").arg(path)),
                 qPrintable(result.error()));
        QVERIFY(!QFileInfo::exists(folder));
        return;
    }
    QCOMPARE(QFileInfo(path).size(), bodySize);
    QTRY_COMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("file.bin")});
}

// Chunks the disk has not taken yet pile up only so far: then the sink says it is behind, and
// calls back once it has caught up.
void SinkTest::slowDiskHoldsTheReaderBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.bin"));
    Net::FileSink sink(path);
    auto disk = std::make_shared<BlockingValidator>();
    sink.attachValidator(disk);
    const auto openOnExit = qScopeGuard([&disk] { disk->open(); });
    int caughtUp = 0;
    sink.setCatchUpHook([&caughtUp] { ++caughtUp; });

    QNetworkRequest request;
    QVERIFY(sink.init(request));
    const QByteArray chunk(512 * 1024, 'x');
    int given = 0;
    while (!sink.isBehind() && given < 1000) {
        QVERIFY(sink.write(chunk));
        ++given;
    }
    QVERIFY(sink.isBehind());
    QVERIFY2(given < 1000, "the sink took everything while its disk stood still");
    QCOMPARE(caughtUp, 0);

    disk->open();
    QTRY_COMPARE(caughtUp, 1);
    QVERIFY(!sink.isBehind());
    StatusReply reply(200);
    const auto result = finalizeSink(sink, reply);
    QVERIFY2(result, qPrintable(result.error()));
    QCOMPARE(QFileInfo(path).size(), qint64(given) * chunk.size());
}

// A body whose declared size is past what is kept in memory is not gathered first: its first
// part is on the disk while the transfer still runs.
void SinkTest::bodyKnownToBeLargeGoesToTheDiskAsItComes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.bin"));
    Net::FileSink sink(path);
    auto disk = std::make_shared<BlockingValidator>(true);
    sink.attachValidator(disk);

    QNetworkRequest request;
    QVERIFY(sink.init(request));
    const QByteArray part(256 * 1024, 'x');
    sink.expectTotal(8 * part.size());
    QVERIFY(sink.write(part));
    QTRY_VERIFY(!disk->writeThreads().isEmpty());

    for (int i = 1; i < 8; ++i)
        QVERIFY(sink.write(part));
    StatusReply reply(200);
    const auto result = finalizeSink(sink, reply);
    QVERIFY2(result, qPrintable(result.error()));
    QCOMPARE(QFileInfo(path).size(), 8 * part.size());
}

// The transfers of a job share one writer, and what waits for it is bounded for all of them
// together: once one transfer filled the backlog, another is held back before its first chunk
// instead of piling up as much again. Both read on once the disk has caught up.
void SinkTest::sharedWriterHoldsBackEveryTransferOnce()
{
    QTemporaryDir dir;
    auto writer = std::make_shared<Net::FileWriter>();
    auto disk = std::make_shared<BlockingValidator>();
    const auto openOnExit = qScopeGuard([&disk] { disk->open(); });
    Net::FileSink first(dir.filePath(QStringLiteral("first.bin")));
    Net::FileSink second(dir.filePath(QStringLiteral("second.bin")));
    first.attachValidator(disk);
    int caughtUp[2] = {0, 0};
    int index = 0;
    const QByteArray chunk(512 * 1024, 'x');
    qint64 given[2] = {0, 0};
    for (Net::FileSink *sink : {&first, &second}) {
        sink->setWriter(writer);
        sink->setCatchUpHook([&caughtUp, index] { ++caughtUp[index]; });
        QNetworkRequest request;
        QVERIFY(sink->init(request));
        sink->expectTotal(64 * chunk.size()); // streamed from the first chunk
        ++index;
    }

    while (!first.isBehind() && given[0] < 64 * chunk.size()) {
        QVERIFY(first.write(chunk));
        given[0] += chunk.size();
    }
    QVERIFY2(first.isBehind(), "the sink took everything while its disk stood still");
    QVERIFY(second.holdsBack());

    disk->open();
    QTRY_COMPARE(caughtUp[0], 1);
    QTRY_COMPARE(caughtUp[1], 1);
    QVERIFY(!first.holdsBack());
    QVERIFY(!second.holdsBack());
    QVERIFY(second.write(chunk));
    given[1] += chunk.size();
    index = 0;
    for (Net::FileSink *sink : {&first, &second}) {
        StatusReply reply(200);
        const auto result = finalizeSink(*sink, reply);
        QVERIFY2(result, qPrintable(result.error()));
        QCOMPARE(QFileInfo(sink->filename()).size(), given[index++]);
    }
    QCOMPARE(caughtUp[0], 1);
    QCOMPARE(caughtUp[1], 1);
}

void SinkTest::sharedWriterKeepsAJobsBacklogSmall_data()
{
    QTest::addColumn<int>("chunkSize"); // what one transfer hands over at a time
    QTest::newRow("small parts") << 16 * 1024;
    QTest::newRow("parts of a full read buffer") << 128 * 1024;
    // The network layer hands over what arrived meanwhile at once, at times far past its buffer.
    QTest::newRow("parts of a megabyte") << 1024 * 1024;
}

// A pack install runs six transfers through one writer while the whole program has to stay
// within about 40 MiB, of which the libraries and their start take some 32: what waits for a
// disk that stands still, over all six, is held to a small part of what is left.
void SinkTest::sharedWriterKeepsAJobsBacklogSmall()
{
    QFETCH(int, chunkSize);
    constexpr qint64 jobBudget = 2 * 1024 * 1024;
    constexpr int transfers = 6;

    QTemporaryDir dir;
    auto writer = std::make_shared<Net::FileWriter>();
    auto disk = std::make_shared<BlockingValidator>();
    const auto openOnExit = qScopeGuard([&disk] { disk->open(); });
    std::vector<std::unique_ptr<Net::FileSink>> sinks;
    for (int i = 0; i < transfers; ++i) {
        auto sink = std::make_unique<Net::FileSink>(dir.filePath(QStringLiteral("file-%1.bin").arg(i)));
        sink->attachValidator(disk);
        sink->setWriter(writer);
        QNetworkRequest request;
        QVERIFY(sink->init(request));
        sink->expectTotal(jobBudget); // streamed from the first part
        sinks.push_back(std::move(sink));
    }

    const QByteArray chunk(chunkSize, 'x');
    qint64 waiting = 0;
    // Each transfer reads on for as long as the writer lets it, one after the other, asking
    // before each read as a request does.
    for (const auto &sink : sinks) {
        while (!sink->holdsBack() && waiting <= jobBudget) {
            QVERIFY(sink->write(chunk));
            waiting += chunk.size();
        }
        QVERIFY2(sink->isBehind(), qPrintable(QStringLiteral("%1 bytes wait for the disk").arg(waiting)));
    }
    QVERIFY2(waiting <= jobBudget, qPrintable(QStringLiteral("%1 bytes wait for the disk").arg(waiting)));

    disk->open();
    for (const auto &sink : sinks)
        QTRY_VERIFY(!sink->isBehind());
    for (const auto &sink : sinks) {
        StatusReply reply(200);
        const auto result = finalizeSink(*sink, reply);
        QVERIFY2(result, qPrintable(result.error()));
    }
}

void SinkTest::failedCommitKeepsPreviousContent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.bin"));
    QVERIFY(TestFiles::write(path, previous));

    // The chunk stays in the file's buffer until the commit, which then hits the limit.
    Net::FileSink sink(path);
    Expected<void> result;
    {
        FileSizeLimit limit(4);
        result = transferThroughSink(sink, {QByteArray(256, 'x')}, 200);
    }
    QVERIFY(!result);
    QVERIFY2(result.error().startsWith(QStringLiteral("Failed to commit changes to %1: ").arg(path)),
             qPrintable(result.error()));
    QCOMPARE(TestFiles::read(path), previous);
    QTRY_COMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("file.bin")});
}

void SinkTest::failedWriteKeepsPreviousContent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.bin"));
    QVERIFY(TestFiles::write(path, previous));

    Net::FileSink sink(path);
    QNetworkRequest request;
    QVERIFY(sink.init(request));
    Expected<void> result;
    {
        // A chunk larger than the file's buffer is written at once and fails halfway. The
        // worker writes it; the failure comes back at the end of the transfer.
        FileSizeLimit limit(1024);
        QVERIFY(sink.write(QByteArray(256 * 1024, 'x')));
        StatusReply reply(200);
        result = finalizeSink(sink, reply);
    }
    QVERIFY(!result);
    QVERIFY2(result.error().startsWith(QStringLiteral("Failed writing into %1: ").arg(path)), qPrintable(result.error()));
    // Chunks that still arrive have nowhere to go.
    QVERIFY(!sink.write("more"));
    sink.abort();
    QCOMPARE(TestFiles::read(path), previous);
    QTRY_COMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("file.bin")});
}

void SinkTest::initFailsBeforeAnyTransfer_data()
{
    QTest::addColumn<QString>("target"); // below the temporary folder, which holds a file "blocker"
    QTest::addColumn<QString>("error");

    QTest::newRow("folder cannot be created") << "blocker/file.bin" << "Could not create folder";
    QTest::newRow("target is a folder") << "folder" << "Could not open %1 for writing: ";
}

void SinkTest::initFailsBeforeAnyTransfer()
{
    QFETCH(QString, target);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("blocker")), "a file, not a folder"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString path = dir.filePath(target);

    Net::FileSink sink(path);
    QNetworkRequest request;
    const auto outcome = sink.init(request);
    QVERIFY(!outcome);
    const QString expected = error.contains(QLatin1String("%1")) ? error.arg(path) : error;
    QVERIFY2(outcome.error().startsWith(expected), qPrintable(outcome.error()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("blocker"), QStringLiteral("folder")}));
}

// A job's writer looks at each folder once and skips the look at a target in a folder it made
// itself; a folder it made for an earlier file is still no place for a file.
void SinkTest::sharedWriterStillRefusesItsOwnFolders_data()
{
    QTest::addColumn<QStringList>("earlier"); // opened first through the same writer
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("opens");

    QTest::newRow("file beside an earlier one") << QStringList{"fresh/a.bin"} << "fresh/b.bin" << true;
    QTest::newRow("same file again") << QStringList{"fresh/a.bin"} << "fresh/a.bin" << true;
    QTest::newRow("folder made for an earlier file")
        << QStringList{"fresh/a.bin", "fresh/sub/b.bin"} << "fresh/sub" << false;
    QTest::newRow("folder made on the way to an earlier file")
        << QStringList{"fresh/a.bin", "fresh/sub/deeper/b.bin"} << "fresh/sub" << false;
}

void SinkTest::sharedWriterStillRefusesItsOwnFolders()
{
    QFETCH(QStringList, earlier);
    QFETCH(QString, target);
    QFETCH(bool, opens);

    QTemporaryDir dir;
    auto writer = std::make_shared<Net::FileWriter>();
    std::vector<std::unique_ptr<Net::FileSink>> sinks;
    for (const QString &name : std::as_const(earlier)) {
        sinks.push_back(std::make_unique<Net::FileSink>(dir.filePath(name)));
        sinks.back()->setWriter(writer);
        QNetworkRequest request;
        QVERIFY(sinks.back()->init(request));
    }
    Net::FileSink sink(dir.filePath(target));
    sink.setWriter(writer);
    QNetworkRequest request;
    const auto outcome = sink.init(request);
    QCOMPARE(bool(outcome), opens);
    if (!outcome)
        QVERIFY2(outcome.error().startsWith(QStringLiteral("Could not open %1 for writing: ").arg(dir.filePath(target))),
                 qPrintable(outcome.error()));
    sink.abort();
    for (const auto &made : sinks)
        made->abort();
}

void SinkTest::hasLocalData_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<bool>("hasData");

    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("file with data") << QByteArray("data") << true;
}

void SinkTest::hasLocalData()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, hasData);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.bin"));
    if (!content.isNull())
        QVERIFY(TestFiles::write(path, content));
    Net::FileSink sink(path);
    QCOMPARE(sink.hasLocalData(), hasData);
}

void SinkTest::byteArraySinkCollectsEachBody()
{
    Net::ByteArraySink sink;
    const auto output = sink.output();
    QVERIFY(transferThroughSink(sink, {"first ", "body"}, 200));
    QCOMPARE(*output, QByteArray("first body"));

    // A second transfer (a retry) starts from an empty array.
    QVERIFY(transferThroughSink(sink, {"second"}, 200));
    QCOMPARE(*output, QByteArray("second"));

    sink.attachValidator(std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Md5, QByteArray(16, '\0')));
    const auto vetoed = transferThroughSink(sink, {"third"}, 200);
    QVERIFY(!vetoed);
    QVERIFY2(vetoed.error().startsWith(QStringLiteral("Checksum mismatch")), qPrintable(vetoed.error()));
}

void SinkTest::rpcSink_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("validatorPasses");
    QTest::addColumn<int>("result"); // when it succeeds
    QTest::addColumn<QString>("error");

    QTest::newRow("parsed") << QByteArray("42") << true << 42 << QString();
    QTest::newRow("parser error is the failure") << QByteArray("forty-two") << true << 0 << QStringLiteral("not a number");
    QTest::newRow("validator runs before the parser") << QByteArray("42") << false << 0 << QStringLiteral("Checksum mismatch");
}

void SinkTest::rpcSink()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, validatorPasses);
    QFETCH(int, result);
    QFETCH(QString, error);

    int parserCalls = 0;
    Net::RPC::Sink<int> sink([&parserCalls](const QByteArray &bytes) -> Expected<int> {
        ++parserCalls;
        bool ok = false;
        const int value = bytes.toInt(&ok);
        if (!ok)
            return Unexpected(QStringLiteral("not a number"));
        return value;
    });
    const QByteArray digest = QCryptographicHash::hash(validatorPasses ? body : "other", QCryptographicHash::Sha1);
    sink.attachValidator(std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, digest));

    const auto outcome = transferThroughSink(sink, {body}, 200);
    QVERIFY2(outcome.has_value() == error.isEmpty(), qPrintable(outcome.error()));
    QVERIFY2(outcome.error().startsWith(error), qPrintable(outcome.error()));
    QCOMPARE(parserCalls, validatorPasses ? 1 : 0);
    if (outcome)
        QCOMPARE(*sink.result(), result);
}

// A parser that fills objects it shares with the request's thread runs there; any other may run
// on a worker, as a long reply's must.
void SinkTest::rpcSinkParsesWhereAsked_data()
{
    QTest::addColumn<QString>("parser");
    QTest::addColumn<bool>("onWorker");
    QTest::newRow("at once") << "at once" << false;
    QTest::newRow("on a worker") << "on a worker" << true;
    QTest::newRow("stoppable") << "stoppable" << true;
}

void SinkTest::rpcSinkParsesWhereAsked()
{
    QFETCH(QString, parser);
    QFETCH(bool, onWorker);
    using IntSink = Net::RPC::Sink<int>;
    std::atomic<QThread *> parsedOn = nullptr;
    const auto parse = [&parsedOn](const QByteArray &bytes) -> Expected<int> {
        parsedOn = QThread::currentThread();
        return bytes.toInt();
    };
    std::unique_ptr<IntSink> sink;
    if (parser == QLatin1String("stoppable"))
        sink = std::make_unique<IntSink>(IntSink::StoppableParser(
            [&parse](const QByteArray &bytes, const std::atomic_bool &) { return parse(bytes); }));
    else
        sink = std::make_unique<IntSink>(parse, std::make_shared<int>(),
                                         onWorker ? IntSink::Parsing::OnWorker : IntSink::Parsing::AtOnce);

    const auto outcome = transferThroughSink(*sink, {"4", "2"}, 200);
    QVERIFY2(outcome, qPrintable(outcome.error()));
    QCOMPARE(*sink->result(), 42);
    QCOMPARE(parsedOn.load() != QThread::currentThread(), onWorker);
}

// Once the transfer is aborted, started again or the sink is gone, a parse under way is told to
// stop and its answer never arrives.
void SinkTest::rpcSinkGivesNoVerdictAfterItsEnd_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("aborted") << "aborted";
    QTest::newRow("started again") << "started again";
    QTest::newRow("destroyed") << "destroyed";
}

void SinkTest::rpcSinkGivesNoVerdictAfterItsEnd()
{
    QFETCH(QString, ending);
    using IntSink = Net::RPC::Sink<int>;
    auto started = std::make_shared<std::atomic_bool>(false);
    auto sawStop = std::make_shared<std::atomic_bool>(false);
    auto sink = std::make_unique<IntSink>(IntSink::StoppableParser(
        [started, sawStop](const QByteArray &, const std::atomic_bool &stop) -> Expected<int> {
            *started = true;
            QDeadlineTimer deadline(10000);
            while (!stop && !deadline.hasExpired())
                QThread::msleep(1);
            *sawStop = bool(stop);
            return 1;
        }));
    QNetworkRequest request;
    QVERIFY(sink->init(request));
    QVERIFY(sink->write("1"));
    StatusReply reply(200);
    int verdicts = 0;
    sink->finalize(reply, [&verdicts](const Expected<void> &) { ++verdicts; });
    QTRY_VERIFY(started->load());

    if (ending == QLatin1String("aborted"))
        sink->abort();
    else if (ending == QLatin1String("started again"))
        QVERIFY(sink->init(request));
    else
        sink.reset();
    QTRY_VERIFY(sawStop->load());
    QTest::qWait(50); // a late answer would come now
    QCOMPARE(verdicts, 0);
    if (sink)
        QCOMPARE(*sink->result(), 0);
}

QTEST_GUILESS_MAIN(SinkTest)
#include "SinkTest.moc"
