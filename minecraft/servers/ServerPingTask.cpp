/*
 * Runs one status query as a chain: executeTask starts the timer and the resolver, onResolved
 * starts the client, and processResponse reads the count and ends the task. A failure in either
 * helper or the timeout ends it early. The three emit overrides are the common way out, and each
 * calls stopWork before the base class so that no late signal can end the task a second time.
 */
#include "minecraft/servers/ServerPingTask.h"

#include "core/text/Json.h"
#include "minecraft/servers/McClient.h"

#include <QDebug>
#include <QTimer>

ServerPingTask::ServerPingTask(const QString &domain, quint16 port, McResolver::Lookups lookups)
    : m_domain(domain), m_port(port), m_lookups(std::move(lookups)), m_timer(new QTimer(this))
{
    setAbortable(true);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The limit is shown as a fraction where needed: 10000 ms reads as 10 seconds, 1500 ms as
        // 1.5.
        emitFailed(tr("The server did not answer within %1 seconds")
                       .arg(std::chrono::duration<double>(m_timeLimit).count()));
    });
}

// The children are destroyed later, by the QObject base, so stopWork can still use them here.
ServerPingTask::~ServerPingTask()
{
    // Whoever waits for the count (the server list) must hear of its end.
    if (isRunning())
        emitAborted();
}

void ServerPingTask::executeTask()
{
    m_onlinePlayers = -1;
    qDebug().noquote() << "Querying status of" << QStringLiteral("%1:%2").arg(m_domain).arg(m_port);
    // Started before the lookup, so the one limit covers resolving, connecting and waiting for the
    // reply together.
    m_timer->start(m_timeLimit);
    m_resolver = new McResolver(m_domain, m_port, m_lookups, this);
    connect(m_resolver, &McResolver::succeeded, this, &ServerPingTask::onResolved);
    connect(m_resolver, &McResolver::failed, this, [this](const QString &error) { emitFailed(error); });
    connect(m_resolver, &McResolver::finished, m_resolver, &QObject::deleteLater);
    m_resolver->resolve();
}

void ServerPingTask::onResolved(const QString &address, int port)
{
    qDebug().noquote() << "Resolved address for " + m_domain + ": " + address + ":" + QString::number(port);
    // The client gets both names: it connects to the resolved address but announces the typed
    // domain in the handshake.
    m_client = new McClient(m_domain, address, quint16(port), this);
    connect(m_client, &McClient::succeeded, this, &ServerPingTask::processResponse);
    connect(m_client, &McClient::failed, this, [this](const QString &error) { emitFailed(error); });
    connect(m_client, &McClient::finished, m_client, &QObject::deleteLater);
    qDebug() << "Connecting to socket..";
    m_client->queryStatus();
}

void ServerPingTask::processResponse(const QJsonObject &data)
{
    const auto players = Json::objectMemberOrError(data, QStringLiteral("players"));
    // An error about "players" is passed on as the error of the count, so one branch below handles
    // both.
    const auto online = players ? Json::integerMemberOrError(*players, QStringLiteral("online"))
                                : Expected<qint32>(Unexpected(players.error()));
    if (online) {
        m_onlinePlayers = *online;
    } else {
        qWarning() << "server ping failed to parse response" << online.error();
        // The server did answer, so the task succeeds with 0 rather than leaving the -1 that
        // stands for no reply.
        m_onlinePlayers = 0;
    }
    qDebug() << "Online players:" << m_onlinePlayers;
    emitSucceeded();
}

void ServerPingTask::stopWork()
{
    m_timer->stop();
    // Deleting them ends their lookups and closes the connection; their late signals are gone.
    if (m_resolver) {
        // Cuts only the connections to this task; the resolver's own link from finished to
        // deleteLater stays, and a second deleteLater does no harm. Deletion is deferred because
        // this may run inside one of the resolver's signals.
        m_resolver->disconnect(this);
        m_resolver->deleteLater();
    }
    if (m_client) {
        m_client->disconnect(this);
        m_client->deleteLater();
    }
}

void ServerPingTask::emitSucceeded()
{
    stopWork();
    Task::emitSucceeded();
}

void ServerPingTask::emitFailed(const QString &reason)
{
    stopWork();
    Task::emitFailed(reason);
}

void ServerPingTask::emitAborted()
{
    stopWork();
    Task::emitAborted();
}
