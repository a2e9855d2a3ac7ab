/*
 * Holds one choice of pack and version, and a serial that outdates replies to earlier choices.
 * Choosing and clearing share one reset, which changes the serial, then the state, then aborts the
 * old requests and withdraws the offer last.
 */
#include "ui/pages/modplatform/PackChoice.h"

PackChoice::PackChoice(std::function<void()> withdraw) : m_withdraw(std::move(withdraw)) {}

PackChoice::~PackChoice()
{
    ++m_serial;
    cancelRequests();
}

void PackChoice::choose(const QString &pack)
{
    renew(true, pack);
}

void PackChoice::clear()
{
    renew(false, QString());
}

void PackChoice::renew(bool hasPack, const QString &pack)
{
    // The serial first: an abort may deliver its end at once, and that end must find itself late.
    ++m_serial;
    m_hasPack = hasPack;
    m_pack = pack;
    m_version = QVariant();
    cancelRequests();
    m_withdraw();
}

void PackChoice::addRequest(const Task::Ptr &request)
{
    if (!request)
        return;
    m_requests.removeIf([](const Task::Ptr &kept) { return kept->isFinished(); });
    m_requests.append(request);
}

void PackChoice::chooseVersion(const QVariant &version)
{
    m_version = version;
    if (!hasVersion())
        m_withdraw();
}

bool PackChoice::hasVersion() const
{
    // A valid QVariant holding an empty string still counts as no version.
    return m_version.isValid() && !m_version.toString().isEmpty();
}

void PackChoice::cancelRequests()
{
    // The member list is emptied before the first abort, so a handler that adds or cancels
    // requests cannot disturb this loop.
    const QList<Task::Ptr> requests = std::exchange(m_requests, {});
    for (const Task::Ptr &request : requests) {
        if (request->isRunning())
            request->abort();
    }
}
