/*
 * Connects to the local server named on the command line, receives a request block of path pairs,
 * creates the links and writes the outcomes back. The constructor just starts the connection;
 * after that the socket's signals drive everything. Incoming data goes to m_reader until the block
 * is complete, then all links are made and answered within that same call. The run ends with code
 * 0 when the peer disconnects and with 1 after another socket error or an unreadable request.
 * m_status carries a failure that happens before the event loop runs.
 */
#include "filelink/FileLinkApp.h"

#include "core/BuildInfo.h"
#include "platform/FileLinks.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QVariant>

#include <filesystem>

FileLinkApp::FileLinkApp(int &argc, char **argv) : QCoreApplication(argc, argv), m_socket(new QLocalSocket(this))
{
    // Must come before parsing: the version option prints the name and version set here, and
    // process() then ends the program.
    setIdentity();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("a batch MKLINK helper for Windows used by Veltrane Client"));
    parser.addOption({{QStringLiteral("s"), QStringLiteral("server")}, QStringLiteral("Join the specified server on launch"),
                      QStringLiteral("pipe name")});
    parser.addOption({{QStringLiteral("H"), QStringLiteral("hard")}, QStringLiteral("use hard links instead of symbolic"),
                      QStringLiteral("true/false")});
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(arguments());

    const QString serverName = parser.value(QStringLiteral("server"));
    // An absent option yields an empty text, which converts to false like "false" and "0", so
    // symbolic links are the default; other texts count as true.
    m_useHardLinks = QVariant(parser.value(QStringLiteral("hard"))).toBool();
    qDebug() << "link program launched";

    if (serverName.isEmpty()) {
        qDebug() << "no server to join";
        // The event loop is not running yet, so exit() would have no effect here. main() reads
        // this status and skips exec().
        m_status = Status::Failed;
        return;
    }
    qDebug() << "joining server" << serverName;
    connectToLauncher(serverName);
}

FileLinkApp::~FileLinkApp()
{
    qDebug() << "link program shutting down";
}

void FileLinkApp::setIdentity()
{
    const BuildInfo &build = BuildInfo::current();
    setOrganizationName(build.applicationName);
    setOrganizationDomain(build.organisationDomain);
    setApplicationName(build.applicationName + QStringLiteral("FileLink"));
    setApplicationVersion(build.versionText() + QLatin1Char('\n') + build.gitCommit);
}

void FileLinkApp::connectToLauncher(const QString &serverName)
{
    m_reader = LinkBlockReader(LinkBlockReader::Kind::Request);
    connect(m_socket, &QLocalSocket::connected, this, [] { qDebug() << "connected to server"; });
    connect(m_socket, &QLocalSocket::readyRead, this, &FileLinkApp::onPathPairsReady);
    connect(m_socket, &QLocalSocket::errorOccurred, this, &FileLinkApp::onSocketError);
    connect(m_socket, &QLocalSocket::disconnected, this, &FileLinkApp::onDisconnected);
    // The handlers are connected first because this call can report success or failure before it
    // returns. An error that early leaves the status at Failed, and main() then returns 1 without
    // entering the loop.
    m_socket->connectToServer(serverName, QIODevice::ReadWrite);
}

void FileLinkApp::onSocketError(QLocalSocket::LocalSocketError error)
{
    // Provisional: onDisconnected() replaces it when the error was just the peer closing the
    // connection.
    m_status = Status::Failed;
    switch (error) {
    case QLocalSocket::ConnectionRefusedError:
        qDebug() << "The connection was refused by the peer. Make sure the server is running, and check that the "
                    "server name is correct.";
        break;
    case QLocalSocket::PeerClosedError:
        qDebug() << "The connection was closed by the peer. ";
        break;
    case QLocalSocket::ServerNotFoundError:
        qDebug() << "The host was not found. Please make sure that the server is running and that the server name "
                    "is correct.";
        break;
    default:
        qDebug() << "The following error occurred:" << m_socket->errorString();
    }
    // A closing peer also reports an error, followed at once by the disconnection that ends the
    // run normally. Any other error leaves nothing to wait for: end after the events already
    // queued, unless that disconnection came meanwhile.
    QTimer::singleShot(0, this, &FileLinkApp::failAfterError);
}

void FileLinkApp::failAfterError()
{
    // The status is looked at again because a disconnection handled since the error has set
    // Succeeded and already asked for exit code 0.
    if (m_status == Status::Failed)
        exit(1);
}

void FileLinkApp::onDisconnected()
{
    qDebug() << "disconnected from server, should exit";
    // Succeeded means the connection ended in the expected way, not that each link was made;
    // failed links are told in the outcomes.
    m_status = Status::Succeeded;
    exit(0);
}

void FileLinkApp::onPathPairsReady()
{
    qDebug() << "Reading path pairs from server";
    qDebug() << "bytes available" << m_socket->bytesAvailable();
    // One request is served per run. Data after a complete or garbled block is read and dropped,
    // so no link is made twice.
    if (m_reader.state() != LinkBlockReader::State::Incomplete) {
        m_socket->readAll();
        return;
    }
    // A block may arrive in several pieces. The reader keeps what it has got, and an incomplete
    // state just waits for the next readyRead.
    const LinkBlockReader::State state = m_reader.feed(m_socket->readAll());
    if (m_reader.sizeField())
        qDebug() << "blocksize is" << quint32(*m_reader.sizeField());
    if (state == LinkBlockReader::State::Incomplete)
        return;
    if (state == LinkBlockReader::State::Garbled) {
        // Nothing sensible can be linked from it, and no more data will make it readable.
        qWarning() << "Unreadable request:" << m_reader.error();
        m_status = Status::Failed;
        // Disconnecting the signals comes before abort(), which would otherwise reach
        // onDisconnected() and end the run with Succeeded and code 0.
        m_socket->disconnect(this);
        m_socket->abort();
        exit(1);
        return;
    }

    m_pairs.clear();
    const QList<LinkProtocol::PathPair> pairs = m_reader.pairs();
    qDebug() << "numLinks" << pairs.size();
    for (const auto &[source, destination] : pairs) {
        qDebug() << "link" << source << "to" << destination;
        m_pairs.append({source, destination});
    }
    makeLinks();
}

// A failed pair does not stop the others. Outcomes are appended in the order of the pairs and sent
// as one block after the last link, so the peer hears nothing before that.
void FileLinkApp::makeLinks()
{
    qDebug() << "creating links";
    m_outcomes.clear();
    for (const PathPair &pair : std::as_const(m_pairs))
        m_outcomes.append(makeLink(pair));
    sendLinkOutcomes();
    qDebug() << "done, should exit soon";
}

FileLinkApp::LinkOutcome FileLinkApp::makeLink(const PathPair &pair) const
{
    // A failure here shows in the link step.
    QDir().mkpath(QFileInfo(pair.destination).absolutePath());

    std::error_code error;
    if (m_useHardLinks) {
        qDebug() << "making hard link:" << pair.source << "to" << pair.destination;
        error = FileLinks::makeHardLink(pair.source, pair.destination);
    } else {
        // The type of the source is needed because Windows distinguishes symbolic links to
        // directories from those to files. Hard links skip this check.
        const std::filesystem::file_status status =
            std::filesystem::status(QFile::encodeName(pair.source).toStdString(), error);
        // An error that isAbsentError() accepts is dropped; the status is then no directory, so a
        // file link is tried. Any other error skips both branches and becomes the outcome of this
        // pair.
        if (error && FileLinks::isAbsentError(error))
            error.clear();
        if (!error && std::filesystem::is_directory(status)) {
            qDebug() << "making directory_symlink:" << pair.source << "to" << pair.destination;
            error = FileLinks::makeSymbolicLink(pair.source, pair.destination, true);
        } else if (!error) {
            qDebug() << "making symlink:" << pair.source << "to" << pair.destination;
            error = FileLinks::makeSymbolicLink(pair.source, pair.destination, false);
        }
    }
    // An empty message with code 0 stands for success; a failure carries the system's text and
    // number.
    if (!error)
        return {pair.source, pair.destination, QString(), 0};

    const QString message = QString::fromStdString(error.message());
    qWarning() << "Failed to link files:" << message;
    qDebug() << "Source file:" << pair.source;
    qDebug() << "Destination file:" << pair.destination;
    qDebug() << "Error category:" << error.category().name();
    qDebug() << "Error code:" << error.value();
    return {pair.source, pair.destination, message, error.value()};
}

void FileLinkApp::sendLinkOutcomes()
{
    qDebug() << "About to write block of size:" << LinkProtocol::outcomeSizeField(m_outcomes);
    const qint64 written = m_socket->write(LinkProtocol::outcomeBlock(m_outcomes));
    // Pushes the block out now instead of at the next turn of the event loop. The program then
    // stays alive until the peer closes the connection.
    const bool flushed = m_socket->flush();
    qDebug() << "block flushed" << written << flushed;
}
