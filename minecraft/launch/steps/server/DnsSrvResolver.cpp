/*
 * Wraps one QDnsLookup fixed to SRV queries: lookup starts it, onFinished turns its result into a
 * single Answer, and abort raises a flag that keeps that result back.
 */
#include "minecraft/launch/steps/server/DnsSrvResolver.h"

DnsSrvResolver::DnsSrvResolver(QObject *parent) : SrvResolver(parent)
{
    m_lookup.setType(QDnsLookup::SRV);
    connect(&m_lookup, &QDnsLookup::finished, this, &DnsSrvResolver::onFinished);
}

void DnsSrvResolver::lookup(const QString &name)
{
    m_aborted = false;
    m_lookup.setName(name);
    m_lookup.lookup();
}

void DnsSrvResolver::abort()
{
    // QDnsLookup emits finished for an aborted lookup too, so the flag has to be up before the
    // call.
    m_aborted = true;
    m_lookup.abort();
}

void DnsSrvResolver::onFinished()
{
    if (m_aborted)
        return;
    Answer answer;
    if (m_lookup.error() != QDnsLookup::NoError)
        answer.error = m_lookup.errorString();
    const QList<QDnsServiceRecord> records = m_lookup.serviceRecords();
    // Qt delivers the records sorted by priority and weight, and this loop keeps that order.
    for (const QDnsServiceRecord &record : records)
        answer.records.append({record.target(), record.port()});
    emit finished(answer);
}
