/*
 * Asks the resolver for the host's SRV record and ends the step from the answer. executeTask
 * starts the lookup, the resolver's finished signal leads to on_dnsLookupFinished, and each
 * outcome accepted there goes through resolve, which fills the join target and ends the step. The
 * host has to be set before the step runs, the target before the answer arrives.
 */
#include "minecraft/launch/steps/server/LookupServerAddress.h"

#include "minecraft/launch/steps/server/DnsSrvResolver.h"

#include <utility>

LookupServerAddress::LookupServerAddress(LaunchTask *parent, SrvResolver *resolver)
    : LaunchStep(parent), m_resolver(resolver ? resolver : new DnsSrvResolver)
{
    m_resolver->setParent(this);
    connect(m_resolver.data(), &SrvResolver::finished, this, &LookupServerAddress::on_dnsLookupFinished);
}

void LookupServerAddress::setHostToResolve(const QString &host)
{
    m_host = host;
}

void LookupServerAddress::setResultTarget(MinecraftTarget::Ptr target)
{
    m_target = std::move(target);
}

void LookupServerAddress::executeTask()
{
    // The resolver is gone once an address was resolved; a run after that keeps the target as it
    // is.
    if (!m_resolver) {
        emitSucceeded();
        return;
    }
    m_resolver->lookup(lookupName());
}

bool LookupServerAddress::abort()
{
    if (m_resolver)
        m_resolver->abort();
    if (isRunning())
        emitAborted();
    return true;
}

void LookupServerAddress::on_dnsLookupFinished(const SrvResolver::Answer &answer)
{
    // A late answer after an abort or the end changes nothing.
    if (runState() != RunState::Idle && !isRunning())
        return;

    if (!answer.error.isEmpty()) {
        emit logLine(QStringLiteral("Failed to resolve server address (this is NOT an error!) %1: %2\n")
                         .arg(lookupName(), answer.error),
                     MessageLevel::Launcher);
        resolve(m_host, MinecraftTarget::defaultPort);
        return;
    }
    if (answer.records.isEmpty()) {
        emit logLine(QStringLiteral("Failed to resolve server address %1: the DNS lookup succeeded, but no records "
                                    "were returned.\n")
                         .arg(lookupName()),
                     MessageLevel::Warning);
        resolve(m_host, MinecraftTarget::defaultPort);
        return;
    }
    // Only the first record is used; the game gets no fallback to the others.
    const SrvResolver::Record &record = answer.records.constFirst();
    emit logLine(QStringLiteral("Resolved server address %1 to %2 with port %3\n")
                     .arg(lookupName(), record.target)
                     .arg(record.port),
                 MessageLevel::Launcher);
    resolve(record.target, record.port);
}

void LookupServerAddress::resolve(const QString &address, quint16 port)
{
    if (m_target) {
        m_target->address = address;
        m_target->port = port;
    }
    // This can run inside the resolver's own signal, so the resolver must outlive the call.
    if (m_resolver)
        m_resolver->deleteLater();
    // An answer accepted while the step is still idle fills the target but must not end a step
    // that has not begun.
    if (isRunning())
        emitSucceeded();
}
