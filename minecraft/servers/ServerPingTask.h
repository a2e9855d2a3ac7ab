#pragma once

#include "core/tasks/Task.h"
#include "minecraft/servers/McResolver.h"

#include <QJsonObject>
#include <QPointer>

#include <chrono>

class McClient;
class QTimer;

// Finds how many players are online on one server: resolves the name (service record, then the
// host), asks the server for its status and reads "players"/"online" from the reply. Ends within
// its time limit and can be aborted; either way the lookups and the connection stop with it.
class ServerPingTask : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<ServerPingTask>;

    static constexpr std::chrono::milliseconds defaultTimeLimit{10000};

    ServerPingTask(const QString &domain, quint16 port, McResolver::Lookups lookups = McResolver::Lookups::system());
    ~ServerPingTask() override;

    // The time from the start within which the server must have answered.
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

    QString domain() const { return m_domain; }
    quint16 port() const { return m_port; }
    // The players online after a reply was read; -1 until then.
    int onlinePlayers() const { return m_onlinePlayers; }

protected:
    void executeTask() override;
    void emitSucceeded() override;
    void emitFailed(const QString &reason = QString()) override;
    void emitAborted() override;

private:
    void onResolved(const QString &address, int port);
    void processResponse(const QJsonObject &data);
    // Drops the lookups, the connection and the timer, so nothing reaches an ended task.
    void stopWork();

    QString m_domain;
    quint16 m_port;
    McResolver::Lookups m_lookups;
    std::chrono::milliseconds m_timeLimit = defaultTimeLimit;
    int m_onlinePlayers = -1;
    QPointer<McResolver> m_resolver; // child while it runs
    QPointer<McClient> m_client;     // child while it runs
    QTimer *m_timer = nullptr;       // child
};
