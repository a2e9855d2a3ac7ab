#pragma once

#include "net/Validator.h"

#include <QMutex>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

// Holds every chunk until opened, like a disk that cannot keep up, and remembers the threads it
// was fed and asked on. Open it before the sink that feeds it goes (a scope guard), or the
// sink's end waits forever.
class BlockingValidator : public Net::Validator {
public:
    explicit BlockingValidator(bool open = false) : m_open(open) {}

    void init() override {}
    void write(const QByteArray &) override
    {
        QMutexLocker lock(&m_mutex);
        m_writeThreads.insert(QThread::currentThread());
        ++m_blocked;
        while (!m_open)
            m_opened.wait(&m_mutex);
        --m_blocked;
    }
    void abort() override {}
    Expected<void> validate() override
    {
        QMutexLocker lock(&m_mutex);
        m_validateThread = QThread::currentThread();
        return {};
    }

    void open()
    {
        QMutexLocker lock(&m_mutex);
        m_open = true;
        m_opened.wakeAll();
    }
    // Chunks waiting right now.
    int blocked() const
    {
        QMutexLocker lock(&m_mutex);
        return m_blocked;
    }
    QSet<QThread *> writeThreads() const
    {
        QMutexLocker lock(&m_mutex);
        return m_writeThreads;
    }
    QThread *validateThread() const
    {
        QMutexLocker lock(&m_mutex);
        return m_validateThread;
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_opened;
    bool m_open;
    int m_blocked = 0;
    QSet<QThread *> m_writeThreads;
    QThread *m_validateThread = nullptr;
};
