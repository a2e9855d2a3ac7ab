// A link helper that misbehaves on purpose, for the tests of the privileged link run. It takes
// the real helper's command line; the environment variable VELTRANE_FAKE_HELPER_MODE picks the
// misbehaviour and VELTRANE_FAKE_HELPER_REPORT names a file for what it observed.
#include "core/files/links/LinkBlockReader.h"
#include "core/files/links/LinkProtocol.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

namespace {

// Returns the argument after "-s", or an empty string when the flag is absent or comes last;
// main() then exits with 1.
QString serverName(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("-s"));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

// Appends one line per call, so several observations from a run are kept in order. When the file
// cannot be opened the text is dropped.
void report(const QByteArray &text)
{
    QFile file(qEnvironmentVariable("VELTRANE_FAKE_HELPER_REPORT"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(text + '\n');
}

// Three integers of four bytes each, big-endian by QDataStream's default, followed by three plain
// characters: 15 bytes in all.
QByteArray garbledBlock()
{
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << qint32(8) << qint32(1) << quint32(3);
    return block + "xyz";
}

// What the helper sends once it has read the request, by mode.
QByteArray answer(const QByteArray &mode, const QList<LinkProtocol::PathPair> &pairs)
{
    QList<FS::LinkResult> outcomes;
    // The ordinary answer echoes the requested pairs in their order, with an empty text and 0 for
    // each.
    for (const auto &[source, destination] : pairs)
        outcomes.append({source, destination, QString(), 0});
    if (mode == "empty")
        return LinkProtocol::outcomeBlock({});
    if (mode == "garbled")
        return garbledBlock();
    // An empty request has no first outcome to alter and so gets the ordinary answer.
    if (mode == "wrong-pair" && !outcomes.isEmpty())
        outcomes.first().dstName += QStringLiteral(".elsewhere");
    return LinkProtocol::outcomeBlock(outcomes);
}

// Tries a further connection while the first one is still open, and blocks for at most a second.
void checkSecondClient(const QString &name)
{
    QLocalSocket second;
    second.connectToServer(name);
    report(second.waitForConnected(1000) ? "second client connected" : "second client refused");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = qgetenv("VELTRANE_FAKE_HELPER_MODE");
    const QString name = serverName(app.arguments());
    if (mode == "never-connect" || name.isEmpty())
        return 1;
    // Keeps the process alive without connecting; nothing set up before this point ends the loop.
    if (mode == "hang")
        return app.exec();

    const QString socketFile = QDir(QDir::tempPath()).filePath(name);
    // Read before connecting. Qt's permission flags line up with hex digits: read and write for
    // the owner show as 6 in the fourth digit from the right.
    report("socket permissions " + QByteArray::number(int(QFileInfo(socketFile).permissions()), 16));

    QLocalSocket socket;
    LinkBlockReader reader(LinkBlockReader::Kind::Request);
    QObject::connect(&socket, &QLocalSocket::disconnected, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&socket, &QLocalSocket::readyRead, &app, [&] {
        // One readyRead may bring just a part of the request, so the reader keeps what it has
        // until the block is complete.
        if (reader.feed(socket.readAll()) != LinkBlockReader::State::Complete)
            return;
        if (mode == "two-clients")
            checkSecondClient(name);
        const QByteArray block = answer(mode, reader.pairs());
        if (mode == "short") {
            socket.write(block.chopped(3));
            // Leaving the event loop would otherwise end the process with bytes still in the
            // socket's buffer.
            socket.waitForBytesWritten();
            QCoreApplication::exit(0);
            return;
        }
        if (mode == "split") {
            socket.write(block.left(4));
            socket.flush();
            // The lambda copies the block because the handler has returned by the time the timer
            // fires. The pause makes the first four bytes likely to arrive on their own.
            QTimer::singleShot(50, &socket, [&socket, block] { socket.write(block.mid(4)); socket.flush(); });
            return;
        }
        socket.write(block);
        socket.flush();
    });
    socket.connectToServer(name);
    if (!socket.waitForConnected(5000))
        return 1;
    return app.exec();
}
