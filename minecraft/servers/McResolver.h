#pragma once

#include <QHostInfo>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// Turns the host of a server address into an address to connect to: the game's service record
// "_minecraft._tcp.<host>" when there is one (its target and port), else the host itself with
// the port the user typed. Emits exactly one of succeeded or failed, then finished.
class McResolver : public QObject {
    Q_OBJECT

public:
    struct SrvRecord {
        QString target;
        quint16 port = 0;
    };
    // The name lookups it uses. Each calls done once, on this thread, unless context is gone
    // first. A failed service lookup hands over its error text and no records.
    struct Lookups {
        using SrvDone = std::function<void(const QString &error, const QList<SrvRecord> &records)>;
        using HostDone = std::function<void(const QHostInfo &info)>;
        std::function<void(const QString &name, QObject *context, SrvDone done)> lookupSrv;
        std::function<void(const QString &host, QObject *context, HostDone done)> lookupHost;

        // The system's resolver.
        static Lookups system();
    };

    McResolver(const QString &domain, quint16 port, Lookups lookups = Lookups::system(), QObject *parent = nullptr);

    void resolve();

signals:
    void succeeded(const QString &address, int port);
    void failed(const QString &error);
    void finished();

private:
    void srvFinished(const QString &error, const QList<SrvRecord> &records);
    void lookupHost(const QString &host, quint16 port);
    void emitFail(const QString &error);

    QString m_domain;
    quint16 m_port;
    Lookups m_lookups;
};
