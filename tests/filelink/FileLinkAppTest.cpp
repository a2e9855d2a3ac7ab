/*
 * Runs the built link helper as a separate process and plays the other end of its local socket. A
 * HelperRun listens, starts the helper with the server's name, accepts its connection, sends a
 * block of path pairs and reads back a block of outcomes. A test has to accept before it sends or
 * reads, because the connection pointer is null until then. Links are made in temporary folders,
 * so the reported outcomes can be compared with what is on disk.
 */
#include "core/files/links/LinkBlockReader.h"
#include "core/files/links/LinkProtocol.h"
#include "platform/FileSystemQueries.h"
#include "tests/common/TestFiles.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QUuid>
#include <QTest>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProcess>

#ifndef VELTRANE_FILELINK_PATH
#error "VELTRANE_FILELINK_PATH must name the built link helper"
#endif

namespace {

using Pairs = QList<LinkProtocol::PathPair>;

// The main program's side of one run, played by the test: a local server, the helper started
// on it, and the helper's connection.
class HelperRun {
public:
    // The server listens before the helper starts, since the helper would otherwise find nobody to
    // connect to. The random part of the name keeps runs from meeting on one socket.
    explicit HelperRun(bool hard)
        : m_name(QStringLiteral("filelink_test_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        m_server.listen(m_name);
        m_helper.setProgram(QStringLiteral(VELTRANE_FILELINK_PATH));
        m_helper.setArguments({QStringLiteral("-s"), m_name, QStringLiteral("-H"),
                               hard ? QStringLiteral("true") : QStringLiteral("false")});
        m_helper.start();
    }
    // A failed QVERIFY or QCOMPARE returns from the test at once, so a helper may still be running
    // here. Waiting after the kill lets the process end before its QProcess is destroyed.
    ~HelperRun()
    {
        if (m_helper.state() != QProcess::NotRunning) {
            m_helper.kill();
            m_helper.waitForFinished();
        }
    }

    bool accept()
    {
        // The helper may already have connected, so the queue is looked at before waiting up to
        // ten seconds.
        if (!m_server.hasPendingConnections() && !m_server.waitForNewConnection(10000))
            return false;
        m_connection = m_server.nextPendingConnection();
        return m_connection != nullptr;
    }

    void send(const QByteArray &bytes)
    {
        m_connection->write(bytes);
        // write may only buffer the bytes; flush passes on what it can without waiting for the
        // event loop.
        m_connection->flush();
    }

    // Waits for the outcome block; empty when none arrives whole.
    QList<FS::LinkResult> outcomes(qsizetype expected)
    {
        // The reader is told how many records to expect and is fed whatever arrives until it
        // leaves Incomplete or ten seconds are over. A reader that ends in a state other than
        // Complete also gives the empty list.
        LinkBlockReader reader(LinkBlockReader::Kind::Outcome, expected);
        QDeadlineTimer deadline(10000);
        while (reader.state() == LinkBlockReader::State::Incomplete && !deadline.hasExpired()) {
            // Buffered bytes are checked first because waitForReadyRead waits for new ones. The
            // 100 ms slices bring the loop back to its deadline.
            if (m_connection->bytesAvailable() == 0 && !m_connection->waitForReadyRead(100))
                continue;
            reader.feed(m_connection->readAll());
        }
        return reader.state() == LinkBlockReader::State::Complete ? reader.records() : QList<FS::LinkResult>{};
    }

    int finish()
    {
        if (m_connection)
            m_connection->disconnectFromServer();
        // -1 stands for a helper that is still running ten seconds after its connection was
        // closed.
        if (!m_helper.waitForFinished(10000))
            return -1;
        return m_helper.exitCode();
    }

    // Whether the helper has logged the text so far.
    bool logged(const QByteArray &text)
    {
        // Each read hands out only what is new, so the text is gathered in m_log. Repeated calls
        // can then find a message that came earlier or was split over two reads.
        m_log += m_helper.readAllStandardError();
        return m_log.contains(text);
    }

    QProcess &helper() { return m_helper; }
    QLocalSocket *connection() { return m_connection; }

private:
    QString m_name;
    QLocalServer m_server;
    QProcess m_helper;
    QLocalSocket *m_connection = nullptr; // owned by the server
    QByteArray m_log;
};

int runHelper(const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess helper;
    // With the channels merged, the output holds a message whether it went to standard output or
    // standard error. On a timeout the caller's buffer is left untouched.
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QStringLiteral(VELTRANE_FILELINK_PATH), arguments);
    if (!helper.waitForFinished(10000))
        return -1;
    if (output)
        *output = helper.readAll();
    return helper.exitCode();
}

} // namespace

class FileLinkAppTest : public QObject {
    Q_OBJECT

private slots:
    void withoutServerEndsWithOne()
    {
        QByteArray output;
        QCOMPARE(runHelper({}, &output), 1);
        QVERIFY2(output.contains("no server to join"), output.constData());
    }

    void unknownServerEndsWithOne()
    {
        QByteArray output;
        QCOMPARE(runHelper({QStringLiteral("-s"), QStringLiteral("filelink_test_nobody_listens")}, &output), 1);
        QVERIFY2(output.contains("The host was not found."), output.constData());
    }

    void makesLinksFromARequestInPieces()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("file")), "x"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder/inner")));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("out/taken")), "in the way"));
        // Four cases in one request: a target in a folder that does not exist yet, a folder as
        // source, a target already taken, and a missing source. The outcomes are checked by index,
        // so the order of the pairs matters.
        const Pairs pairs{{dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("out/deep/file"))},
                          {dir.filePath(QStringLiteral("folder")), dir.filePath(QStringLiteral("out/folder"))},
                          {dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("out/taken"))},
                          {dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("out/dangling"))}};
        HelperRun run(false);
        QVERIFY(run.accept());
        const QByteArray block = LinkProtocol::requestBlock(pairs);
        // The size field's lower bound is met long before the block is whole.
        run.send(block.left(block.size() / 2));
        // The logged size proves that the first half has arrived. Only then do the next checks
        // mean something: no link begun, no reply sent and no folder made while the block is
        // incomplete.
        QTRY_VERIFY(run.logged("blocksize is"));
        QVERIFY(!run.logged("creating links"));
        QCOMPARE(run.connection()->bytesAvailable(), 0);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out/deep"))));
        run.send(block.mid(block.size() / 2));

        const QList<FS::LinkResult> outcomes = run.outcomes(pairs.size());
        QCOMPARE(outcomes.size(), 4);
        QCOMPARE(outcomes[0].errValue, 0);
        QCOMPARE(outcomes[1].errValue, 0);
        QCOMPARE(outcomes[2].errValue, int(EEXIST));
        QVERIFY(!outcomes[2].errMsg.isEmpty());
        // A symbolic link may point at nothing, so the missing source counts as success. It also
        // shows that the failure on the taken target did not stop the pairs after it.
        QCOMPARE(outcomes[3].errValue, 0);
        QCOMPARE(outcomes[3].dstName, pairs[3].second);
        QCOMPARE(QFile::symLinkTarget(dir.filePath(QStringLiteral("out/deep/file"))), dir.filePath(QStringLiteral("file")));
        // "inner" was made only in the source folder, so finding it here means the path leads
        // through the link.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out/folder/inner"))).isDir());
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("out/taken"))), QByteArray("in the way"));
        // isSymLink looks at the link itself; exists would follow it and be false for a dangling
        // one.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out/dangling"))).isSymLink());
        QCOMPARE(run.finish(), 0);
    }

    void makesHardLinks()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("file")), "x"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
        const Pairs pairs{{dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("hard"))},
                          {dir.filePath(QStringLiteral("folder")), dir.filePath(QStringLiteral("hard-folder"))}};
        HelperRun run(true);
        QVERIFY(run.accept());
        run.send(LinkProtocol::requestBlock(pairs));
        const QList<FS::LinkResult> outcomes = run.outcomes(pairs.size());
        QCOMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes[0].errValue, 0);
        // The count is 2 because "file" and "hard" now name the same file.
        QCOMPARE(FileSystemQueries::hardLinkCount(dir.filePath(QStringLiteral("hard"))), quint64(2));
        QVERIFY(outcomes[1].errValue != 0); // folders take no hard links
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("hard-folder"))));
        QCOMPARE(run.finish(), 0);
    }

    void answersAnEmptyRequest()
    {
        HelperRun run(false);
        QVERIFY(run.accept());
        run.send(LinkProtocol::requestBlock({}));
        LinkBlockReader reader(LinkBlockReader::Kind::Outcome, 0);
        // The expression is evaluated again on each try, so every pass feeds the bytes that have
        // come since. A request without pairs must still be answered with a complete block.
        QTRY_COMPARE(reader.feed(run.connection()->readAll()), LinkBlockReader::State::Complete);
        QCOMPARE(run.finish(), 0);
    }

    void garbledRequestEndsWithOne()
    {
        QTemporaryDir dir;
        HelperRun run(false);
        QVERIFY(run.accept());
        QByteArray block;
        QDataStream out(&block, QIODevice::WriteOnly);
        // The fields are written by hand instead of through requestBlock, so the block need not be
        // well formed.
        out << qint32(4) << qint32(1) << quint32(3);
        run.send(block + "xyz" + QByteArray(32, '\0'));
        // The test keeps its connection open and does not call finish, so the helper has to end by
        // itself on such a request.
        QVERIFY(run.helper().waitForFinished(10000));
        QCOMPARE(run.helper().exitCode(), 1);
    }
};

QTEST_GUILESS_MAIN(FileLinkAppTest)
#include "FileLinkAppTest.moc"
