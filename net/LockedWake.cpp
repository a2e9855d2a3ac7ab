/*
 * Carries a wake across threads as a posted Qt event: make() under the mutex, send() after
 * releasing it, then event() runs the callback on this object's thread.
 */
#include "net/LockedWake.h"

#include <QCoreApplication>
#include <QEvent>

namespace Net {

namespace {

QEvent::Type wakeType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

LockedWake::LockedWake(std::mutex &mutex, std::function<void()> onWake) : m_mutex(mutex), m_onWake(std::move(onWake)) {}

QEvent *LockedWake::make() const
{
    return new QEvent(wakeType());
}

void LockedWake::send(QEvent *wake)
{
    QCoreApplication::postEvent(this, wake);
}

bool LockedWake::event(QEvent *event)
{
    {
        // Released before the callback runs, which may therefore lock the same mutex.
        const std::lock_guard lock(m_mutex);
        if (event->type() != wakeType())
            return QObject::event(event);
    }
    // May destroy this object: nothing of it is used after.
    m_onWake();
    return true;
}

} // namespace Net
