/*
 * Resolves a typed host in up to two asynchronous steps: a service record lookup, then a lookup of
 * the host that step settled on. The port travels with the host, because a service record replaces
 * both. An address literal skips both steps, and a failed or empty service lookup is no error but
 * falls back to the typed name and port.
 */
#include "minecraft/servers/McResolver.h"

#include <QDebug>
#include <QDnsLookup>
#include <QHostAddress>

McResolver::Lookups McResolver::Lookups::system()
{
    Lookups lookups;
    lookups.lookupSrv = [](const QString &name, QObject *context, SrvDone done) {
        auto *lookup = new QDnsLookup(QDnsLookup::SRV, name, context);
        // Passing context as the receiver drops the callback when context is destroyed, so done
        // never runs against a dead caller.
        QObject::connect(lookup, &QDnsLookup::finished, context, [lookup, done = std::move(done)] {
            // The lookup is still emitting its signal here, so it is deleted later; its records
            // stay readable for the rest of the handler.
            lookup->deleteLater();
            if (lookup->error() != QDnsLookup::NoError) {
                done(lookup->errorString(), {});
                return;
            }
            QList<SrvRecord> records;
            const QList<QDnsServiceRecord> found = lookup->serviceRecords();
            for (const QDnsServiceRecord &record : found)
                records.append({record.target(), record.port()});
            done({}, records);
        });
        lookup->lookup();
    };
    lookups.lookupHost = [](const QString &host, QObject *context, HostDone done) {
        QHostInfo::lookupHost(host, context, std::move(done));
    };
    return lookups;
}

McResolver::McResolver(const QString &domain, quint16 port, Lookups lookups, QObject *parent)
    : QObject(parent), m_domain(domain), m_port(port), m_lookups(std::move(lookups))
{
}

void McResolver::resolve()
{
    // An address typed as such names no host: a name server asked about it would only learn
    // where the user plays, and service records are never kept for addresses.
    const QHostAddress literal(m_domain);
    if (!literal.isNull()) {
        // Queued, so the signals come after resolve() has returned, as they do after a real
        // lookup, and not at all if the resolver is deleted first.
        QMetaObject::invokeMethod(
            this,
            [this, address = literal.toString()] {
                emit succeeded(address, m_port);
                emit finished();
            },
            Qt::QueuedConnection);
        return;
    }
    m_lookups.lookupSrv(QStringLiteral("_minecraft._tcp.%1").arg(m_domain), this,
                        [this](const QString &error, const QList<SrvRecord> &records) { srvFinished(error, records); });
}

void McResolver::srvFinished(const QString &error, const QList<SrvRecord> &records)
{
    // Most servers have no service record; the name itself is the usual way in.
    if (!error.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Warning: SRV record lookup failed (%1), trying A record lookup").arg(error);
        lookupHost(m_domain, m_port);
        return;
    }
    if (records.isEmpty()) {
        qWarning() << "Warning: no SRV entries found for domain, trying A record lookup";
        lookupHost(m_domain, m_port);
        return;
    }
    // One record is tried and the others are ignored, even if its target fails to resolve. Its
    // port wins over the typed one: with 25565 typed and 25570 in the record, succeeded reports
    // 25570.
    const SrvRecord &record = records.first();
    lookupHost(record.target, record.port);
}

void McResolver::lookupHost(const QString &host, quint16 port)
{
    // The port is captured because it may come from the service record and then differs from
    // m_port.
    m_lookups.lookupHost(host, this, [this, port](const QHostInfo &info) {
        if (info.error() != QHostInfo::NoError) {
            emitFail(tr("A record lookup failed"));
            return;
        }
        const QList<QHostAddress> addresses = info.addresses();
        if (addresses.isEmpty()) {
            emitFail(tr("No A entries found for domain"));
            return;
        }
        emit succeeded(addresses.first().toString(), port);
        emit finished();
    });
}

void McResolver::emitFail(const QString &error)
{
    qWarning() << "DNS resolver error:" << error;
    emit failed(error);
    emit finished();
}
