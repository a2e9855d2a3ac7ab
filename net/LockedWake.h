#pragma once

#include <QObject>

#include <functional>
#include <mutex>

class QEvent;

namespace Net {

// Wakes the thread it was made on from any other thread, to run one callback there. The wake
// is a plain event made while the caller holds `mutex` and looked at under that mutex again on
// arrival: a thread checker sees the hand-off, where through a queued functor it could not, as
// Qt's own locks are hidden from it and the functor is made and freed on different threads.
// Wakes not yet delivered go with this object.
class LockedWake : public QObject {
public:
    LockedWake(std::mutex &mutex, std::function<void()> onWake);

    // With `mutex` held: the wake to send once it is released.
    QEvent *make() const;
    // Without the mutex held: sends a wake from make().
    void send(QEvent *wake);

protected:
    bool event(QEvent *event) override;

private:
    std::mutex &m_mutex;
    std::function<void()> m_onWake;
};

} // namespace Net
