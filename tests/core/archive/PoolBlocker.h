/*
 * Parks one task in the global thread pool between two semaphores: the constructor returns only
 * once that task has signalled its start, and the destructor lets it finish and puts the old
 * thread limit back.
 */
#pragma once

#include <QSemaphore>
#include <QThreadPool>

// Holds the only thread of the global pool, so that a task's worker stays queued until
// release().
class PoolBlocker {
public:
    PoolBlocker() : m_oldCount(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] {
            m_started.release();
            m_release.acquire();
        });
        m_started.acquire();
    }
    ~PoolBlocker()
    {
        release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_oldCount);
    }
    PoolBlocker(const PoolBlocker &) = delete;
    PoolBlocker &operator=(const PoolBlocker &) = delete;

    void release()
    {
        // Guards against a second permit, since the destructor calls this again after an explicit
        // release.
        if (!m_released)
            m_release.release();
        m_released = true;
    }

private:
    int m_oldCount;
    bool m_released = false;
    QSemaphore m_started;
    QSemaphore m_release;
};
