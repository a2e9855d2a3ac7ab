/*
 * Turns pairs of source and destination paths into a flat list of links and makes them, either
 * directly in this process or through a helper program joined over a local socket. Both ways first
 * fill m_linksToMake; the direct one works through it and stops at the first failure. The
 * privileged one sends the whole list, checks the answers against it by position, and normally
 * ends once the helper has exited. It is driven by signals, so the object's thread needs a running
 * event loop, which waitForPrivileged supplies for callers that want to block.
 */
#include "core/files/links/FileLink.h"

#include "core/BuildInfo.h"
#include "core/files/links/ExternalLinkFileProcess.h"
#include "core/files/FileSystem.h"
#include "platform/FileLinks.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace FS {

namespace {

// Guards options, which is copied whole under the lock both ways, so a run on a worker thread
// never sees a half-changed set.
QMutex optionsMutex;
PrivilegedLinkOptions options;

QStringList folderParts(const QString &path)
{
    return QFileInfo(path).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool onInterfaceThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void setPrivilegedLinkOptions(const PrivilegedLinkOptions &newOptions)
{
    const QMutexLocker locker(&optionsMutex);
    options = newOptions;
}

PrivilegedLinkOptions privilegedLinkOptions()
{
    const QMutexLocker locker(&optionsMutex);
    return options;
}

// Counts the folders above the last part: "a/b/c.txt" gives 2 and "c.txt" gives 0, as its folder
// is ".". A ".." takes back itself and the folder before it, so "a/../c.txt" gives 0 too.
int pathDepth(const QString &path)
{
    if (path.isEmpty())
        return 0;
    int depth = 0;
    for (const QString &part : folderParts(path)) {
        ++depth;
        if (part == QLatin1String("."))
            depth -= 1;
        else if (part == QLatin1String(".."))
            depth -= 2;
    }
    return depth;
}

// Steps up one folder at a time until the result has the wanted depth by pathDepth's count. For
// "a/b/c/d.txt" and depth 1, the folder "a/b/c" has depth 2, so the call repeats on it and returns
// "a/b". Meant for paths deeper than depth, since at least the last part is always dropped.
QString pathTruncate(const QString &path, int depth)
{
    if (path.isEmpty() || depth < 0)
        return {};
    const QString folder = QFileInfo(path).path();
    if (depth < pathDepth(folder))
        return pathTruncate(folder, depth);

    QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first() == QLatin1String(".") && !path.startsWith(QLatin1Char('.')))
        parts.removeFirst();
    QString result = parts.join(QDir::separator());
    if (path.startsWith(QLatin1Char('/')))
        result.prepend(QDir::separator());
    return result;
}

create_link::create_link(const QList<QPair<QString, QString>> &pathPairs) : m_pathPairs(pathPairs)
{
}

create_link::create_link(const QString &source, const QString &destination)
    : create_link(QList<QPair<QString, QString>>{{source, destination}})
{
}

// The helper's thread is a child: deleting it stops the helper and waits for the thread.
create_link::~create_link() = default;

// Leaves m_pathPairs alone, so the list can be collected afresh, and m_gotResults too, which the
// privileged entry points clear themselves.
void create_link::resetRun()
{
    m_linked = 0;
    m_results.clear();
    m_linksToMake.clear();
}

bool create_link::run(const QString &offset, bool dryRun)
{
    resetRun();
    collectPairs(offset);
    // A dry run ends with m_linksToMake filled and nothing on disk touched.
    if (dryRun)
        return true;
    // runPrivileged resets and collects again, so the list built above is replaced, not doubled.
    if (privilegedLinkOptions().alwaysPrivileged)
        return waitForPrivileged(offset);
    return linkPairs();
}

void create_link::collectPairs(const QString &offset)
{
    for (const auto &[first, second] : std::as_const(m_pathPairs)) {
        // Made absolute here because the helper is another process, whose working folder need not
        // be ours.
        const QString source = joinPaths(QFileInfo(first).absoluteFilePath(), offset);
        const QString destination = joinPaths(QFileInfo(second).absoluteFilePath(), offset);
        collectPair(source, destination);
    }
}

void create_link::collectPair(const QString &source, const QString &destination)
{
    // Hard links cannot point at folders, so folders are always walked for them.
    if (m_useHardLinks)
        m_recursive = true;

    if (!m_recursive || !QFileInfo(source).isDir()) {
        // A pair linked as a whole has no path below its root, so the matcher is asked about the
        // empty string. With a whitelist, the pair is taken only if the matcher accepts that.
        if (!matcherTakes(m_matcher, m_whitelist, QString())) {
            qDebug() << "path" << QString() << "in black list or not in whitelist";
            return;
        }
        m_linksToMake.append({source, destination});
        return;
    }

    QSet<QString> seen;
    forEachFile(source, [&](const QString &path, const QString &relative) {
        QString linkedPath = path;
        QString linkedRelative = relative;
        // With m_maxDepth 1, "a/x.txt" has depth 1 and is linked itself, while "a/b/c.txt" has
        // depth 2 and becomes a link to the folder "a/b". A negative m_maxDepth sets no limit.
        if (m_maxDepth >= 0 && pathDepth(relative) > m_maxDepth) {
            // Deeper files are covered by their ancestor folder at maxDepth, linked once.
            linkedRelative = pathTruncate(relative, m_maxDepth);
            linkedPath = joinPaths(source, linkedRelative);
            if (seen.contains(linkedPath))
                return;
        }
        // Entered before the matcher is asked, so a refused folder is judged once, not again for
        // each file in it.
        seen.insert(linkedPath);
        if (!matcherTakes(m_matcher, m_whitelist, linkedRelative)) {
            qDebug() << "path" << linkedRelative << "in black list or not in whitelist";
            return;
        }
        m_linksToMake.append({linkedPath, joinPaths(destination, linkedRelative)});
    });
}

// Links made before a failure stay on disk and stay counted in m_linked; the pairs after it are
// not tried.
bool create_link::linkPairs()
{
    for (const auto &[source, link] : std::as_const(m_linksToMake)) {
        makeParentFolder(link);
        // Windows has separate kinds of symbolic link for files and folders, so the symbolic call
        // is told which one the source is.
        m_lastError = m_useHardLinks ? FileLinks::makeHardLink(source, link)
                                     : FileLinks::makeSymbolicLink(source, link, QFileInfo(source).isDir());
        if (m_lastError) {
            const QString message = QString::fromStdString(m_lastError.message());
            qWarning() << "Failed to link files:" << message;
            qDebug() << "Source file:" << source;
            qDebug() << "Destination file:" << link;
            qDebug() << "Error category:" << m_lastError.category().name();
            qDebug() << "Error code:" << m_lastError.value();
            emit linkFailed(source, link, message, m_lastError.value());
            return false;
        }
        ++m_linked;
        emit fileLinked(source, link);
    }
    return true;
}

// Must be called on the thread this object lives in, as the server made during the run becomes its
// child.
bool create_link::waitForPrivileged(const QString &offset)
{
    if (onInterfaceThread()) {
        resetRun();
        m_gotResults = false;
        m_privilegedError = tr("A privileged link run cannot be waited for on the interface thread");
        qWarning() << "Refusing to wait for a privileged link run on the interface thread";
        return false;
    }
    // A worker thread runs no event loop of its own: this one serves the run's server, its
    // connection and the helper's end until the run is over.
    QEventLoop loop;
    // Connected before the run starts. Even a failed start reports through the event queue, so the
    // signal finds the loop running; a quit before exec() would be lost and the wait would not
    // end.
    connect(this, &create_link::finishedPrivileged, &loop, &QEventLoop::quit);
    runPrivileged(offset);
    loop.exec();
    return privilegedSucceeded();
}

// An empty result list counts as success only when m_gotResults says that an answer did arrive.
bool create_link::privilegedSucceeded() const
{
    return m_gotResults && std::none_of(m_results.cbegin(), m_results.cend(),
                                        [](const LinkResult &result) { return result.errValue != 0; });
}

void create_link::runPrivileged(const QString &offset)
{
    if (m_privilegedRunning) {
        // The run under way keeps its pairs and results; only this call is refused.
        qWarning() << "A privileged link run is already under way";
        QMetaObject::invokeMethod(this, [this] { emit finishedPrivileged(false); }, Qt::QueuedConnection);
        return;
    }
    resetRun();
    m_gotResults = false;
    // Set before anything can fail: finishPrivileged returns at once while this is false, and a
    // failed start would then go unreported.
    m_privilegedRunning = true;
    m_privilegedError.clear();
    m_helperError.clear();
    collectPairs(offset);

    // The UUID gives each run a name of its own, and Id128 writes it as 32 hex digits without
    // braces or dashes.
    const QString serverName = BuildInfo::current().applicationName + QStringLiteral("_filelink_server")
                               + QUuid::createUuid().toString(QUuid::Id128);
    // The server has to listen before the helper starts, which is told to join it by name. On
    // failure the end of the run is already queued.
    if (!startServer(serverName))
        return;

    const PrivilegedLinkOptions current = privilegedLinkOptions();
    auto *helper = new ExternalLinkFileProcess(serverName, m_useHardLinks, current.helperPath,
                                               current.helperTimeoutMs, this);
    // Emitted on the worker thread; queued so that onHelperExited touches the members on this
    // object's thread.
    connect(helper, &ExternalLinkFileProcess::processExited, this, &create_link::onHelperExited, Qt::QueuedConnection);
    // QThread emits finished after run() has returned, so processExited is queued first and
    // onHelperExited can still ask the helper for its error.
    connect(helper, &QThread::finished, helper, &QObject::deleteLater);
    m_helper = helper;
    helper->start(QThread::InheritPriority);
}

bool create_link::startServer(const QString &serverName)
{
    qDebug() << "Listening on pipe" << serverName;
    if (m_server) {
        // The server of the first run is spent; a run needs a server nobody else has joined.
        qDebug() << "Unable to start local pipe server on" << serverName << ":" << "a link operation makes one privileged run";
        failPrivilegedSoon(tr("This link operation already made its privileged run"));
        return false;
    }
    m_server = new QLocalServer(this);
    // Only processes of the current user may connect, and only one of them ever does.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(1);
    connect(m_server, &QLocalServer::newConnection, this, &create_link::sendPathPairs);
    if (!m_server->listen(serverName)) {
        qDebug() << "Unable to start local pipe server on" << serverName << ":" << m_server->errorString();
        failPrivilegedSoon(tr("Cannot listen for the link helper on %1: %2").arg(serverName, m_server->errorString()));
        return false;
    }
    return true;
}

// finishPrivileged fills in a reason only where none is set, so the one given here is kept.
void create_link::failPrivilegedSoon(const QString &why)
{
    m_privilegedError = why;
    // Through the event queue: the run ends after runPrivileged has returned, as every run does.
    QMetaObject::invokeMethod(this, &create_link::finishPrivileged, Qt::QueuedConnection);
}

void create_link::sendPathPairs()
{
    QLocalSocket *connection = m_server->nextPendingConnection();
    if (!connection)
        return;
    // Stop listening: no second process gets the request or a say in the results.
    m_server->close();
    if (m_connection) {
        connection->abort();
        connection->deleteLater();
        return;
    }
    qDebug() << "Client connected, sending out pairs";
    const qint32 sizeField = LinkProtocol::requestSizeField(m_linksToMake);
    qDebug() << "About to write block of size:" << sizeField;
    const QByteArray block = LinkProtocol::requestBlock(m_linksToMake);

    m_connection = connection;
    // The reader is told how many pairs were asked, because takeResults uses each record's index
    // to look into m_linksToMake.
    m_reader = LinkBlockReader(LinkBlockReader::Kind::Outcome, m_linksToMake.size());
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    connect(connection, &QLocalSocket::readyRead, this, &create_link::readPathResults);

    const qint64 written = connection->write(block);
    const bool flushed = connection->flush();
    qDebug() << "block flushed" << written << flushed;
}

void create_link::readPathResults()
{
    if (!m_connection || m_reader.state() != LinkBlockReader::State::Incomplete)
        return;
    qDebug() << "Reading path results from client";
    qDebug() << "bytes available" << m_connection->bytesAvailable();
    // A block may arrive in several pieces; the reader keeps what it has, and the next readyRead
    // continues from there.
    const LinkBlockReader::State state = m_reader.feed(m_connection->readAll());
    if (state == LinkBlockReader::State::Incomplete)
        return;
    if (takeResults())
        qDebug() << "results received, closing connection";
    else
        qWarning() << "Link helper results refused:" << m_privilegedError;
    // Closing is the helper's signal to end.
    m_connection->close();
}

// Takes the outcomes of a complete block, which must answer the request pair by pair.
bool create_link::takeResults()
{
    if (m_reader.state() == LinkBlockReader::State::Garbled) {
        m_privilegedError = tr("The link helper sent malformed results: %1").arg(m_reader.error());
        return false;
    }
    const QList<LinkResult> &records = m_reader.records();
    // The whole block is checked before any outcome is counted or signalled, so a mismatch at the
    // last pair leaves m_linked and m_results untouched.
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i].srcName != m_linksToMake[i].first || records[i].dstName != m_linksToMake[i].second) {
            m_privilegedError = tr("The link helper answered for %1 where %2 was asked")
                                    .arg(records[i].dstName, m_linksToMake[i].second);
            return false;
        }
    }
    qDebug() << "numResults" << records.size();
    // Unlike linkPairs, a failed pair does not end the loop, so each pair gets its own signal.
    for (const LinkResult &result : records) {
        if (result.errValue != 0) {
            qDebug() << "privileged link fail" << result.srcName << "to" << result.dstName << "code" << result.errValue
                     << result.errMsg;
            emit linkFailed(result.srcName, result.dstName, result.errMsg, result.errValue);
        } else {
            qDebug() << "privileged link success" << result.srcName << "to" << result.dstName;
            ++m_linked;
            emit fileLinked(result.srcName, result.dstName);
        }
        m_results.append(result);
    }
    m_gotResults = true;
    return true;
}

void create_link::onHelperExited()
{
    if (m_helper)
        m_helperError = m_helper->error();
    // What the helper wrote before it ended may not have been read yet. Its end of the
    // connection is closed now, so the rest arrives, then the disconnect, which ends the run.
    if (m_connection && m_connection->state() == QLocalSocket::ConnectedState
        && m_reader.state() == LinkBlockReader::State::Incomplete) {
        // Connected before the read, since readPathResults may itself close the connection and so
        // bring about the disconnect.
        connect(m_connection, &QLocalSocket::disconnected, this, &create_link::finishPrivileged);
        readPathResults();
        return;
    }
    finishPrivileged();
}

void create_link::finishPrivileged()
{
    // The helper's exit, the disconnect and a failed start can all lead here; the first to come
    // ends the run and later calls do nothing.
    if (!m_privilegedRunning)
        return;
    m_privilegedRunning = false;
    if (m_connection) {
        // abort() can emit disconnected, which must not call back into this object. The
        // connection's own deleteLater stays connected.
        disconnect(m_connection, nullptr, this, nullptr);
        m_connection->abort();
    }
    if (m_server)
        m_server->close();

    // The most specific reason wins: one already recorded, then the helper's own error, then
    // whether any part of an answer had come.
    if (!m_gotResults && m_privilegedError.isEmpty()) {
        if (!m_helperError.isEmpty())
            m_privilegedError = m_helperError;
        else if (m_reader.started())
            m_privilegedError = tr("The link helper ended before its results were complete");
        else
            m_privilegedError = tr("The link helper ended without sending results");
    }
    if (!m_gotResults)
        qDebug() << "Privileged run exited without results!";
    else if (!privilegedSucceeded())
        qDebug() << "errors encountered while trying to link files";
    // True means that an answer was accepted, not that every link was made; privilegedSucceeded
    // tells that. Emitted last, so receivers see the run as over.
    emit finishedPrivileged(m_gotResults);
}

} // namespace FS
