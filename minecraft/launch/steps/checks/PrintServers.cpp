/*
 * Starts one lookup for each distinct host, keeps the answers by host name and writes them when
 * the last one has arrived. Each lookup gets a callback into resolved(), which stores the text and
 * checks whether a host is still open. The log therefore follows the order of the given hosts, not
 * that of the answers.
 */
#include "minecraft/launch/steps/checks/PrintServers.h"

#include <utility>

namespace {

PrintServers::HostLookup &defaultHostLookup()
{
    static PrintServers::HostLookup lookup;
    return lookup;
}

} // namespace

PrintServers::PrintServers(LaunchTask *parent, const QStringList &hosts, HostLookup lookup)
    : LaunchStep(parent), m_hosts(hosts), m_lookup(std::move(lookup))
{
    // The step's own lookup comes first, then the default, then Qt's resolver. The default is
    // copied here, so a later setDefaultLookup() does not change this step.
    if (!m_lookup)
        m_lookup = defaultHostLookup();
    if (!m_lookup) {
        m_lookup = [](const QString &host, QObject *context, std::function<void(const QHostInfo &)> done) {
            QHostInfo::lookupHost(host, context, std::move(done));
        };
    }
}

void PrintServers::setDefaultLookup(HostLookup lookup)
{
    defaultHostLookup() = std::move(lookup);
}

QString PrintServers::describe(const QHostInfo &info)
{
    QStringList addresses;
    const QList<QHostAddress> list = info.addresses();
    for (const QHostAddress &address : list)
        addresses.append(address.toString());
    const QString joined = addresses.isEmpty() ? QStringLiteral("N/A") : addresses.join(QStringLiteral(", "));
    return info.hostName() + QStringLiteral(" resolves to:\n  ") + joined + QLatin1Char('\n');
}

void PrintServers::executeTask()
{
    m_results.clear();
    // A host named twice is looked up once; the count of answers could otherwise never match.
    QStringList hosts = m_hosts;
    hosts.removeDuplicates();
    // Without hosts no answer would ever come to end the step.
    if (hosts.isEmpty()) {
        emitSucceeded();
        return;
    }
    for (const QString &host : hosts)
        m_lookup(host, this, [this, host](const QHostInfo &info) { resolved(host, info); });
}

void PrintServers::resolved(const QString &host, const QHostInfo &info)
{
    // An answer may arrive after an abort; it is dropped, as the step has already ended.
    if (!isRunning())
        return;
    m_results.insert(host, describe(info));
    for (const QString &name : std::as_const(m_hosts)) {
        if (!m_results.contains(name))
            return;
    }
    // This walks the list with its duplicates: for hosts a, b, a the text of a is written twice,
    // before and after that of b.
    for (const QString &name : std::as_const(m_hosts))
        emit logLine(m_results.value(name), MessageLevel::Launcher);
    emitSucceeded();
}
