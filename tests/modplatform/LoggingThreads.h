#pragma once

#include "core/tasks/Task.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QString>
#include <QTest>
#include <QThread>
#include <QtGlobal>

#include <utility>

// The log's record, with a hold: a reply's reader logs what it could not read, so the threads
// of those lines show where a reply was read; the worker that logs the held text first waits in
// the log until released, which catches a reading in the middle of its reply.
class LoggingThreads : public LogCapture {
public:
    // held: a text whose first message from a worker is held; empty: nothing is.
    explicit LoggingThreads(QString held = QString()) : m_held(std::move(held)) {}
    ~LoggingThreads() override { release(); }

    // Whether messages with the text were logged, none of them on the interface thread.
    bool loggedOnlyOffTheInterfaceThread(const QString &text) const
    {
        const QList<QThread *> threads = threadsLogging(text);
        return !threads.isEmpty() && !threads.contains(QCoreApplication::instance()->thread());
    }

    // Whether a worker is held in the log now.
    bool holding() const
    {
        QMutexLocker lock(&m_mutex);
        return m_holding;
    }
    void release()
    {
        QMutexLocker lock(&m_mutex);
        if (m_holding) {
            m_holding = false;
            m_releaseSignal.release();
        }
    }

    // Starts the task, aborts it while a worker is held in the log, then lets the worker go on;
    // the task's ending signals, including any that came late.
    QStringList abortWhileHolding(Task &task)
    {
        TaskEndRecorder recorder(&task);
        task.start();
        if (!QTest::qWaitFor([this] { return holding(); }, 5000))
            return {QStringLiteral("no reading was held")};
        const bool aborted = task.abort();
        release();
        if (!aborted || !QTest::qWaitFor([&recorder] { return recorder.ended(); }, 5000))
            return {QStringLiteral("no end after the abort")};
        QTest::qWait(100); // what the reading would apply would come now
        return recorder.events;
    }

protected:
    void logged(const QString &message) override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            return;
        {
            QMutexLocker lock(&m_mutex);
            if (m_held.isEmpty() || m_heldOnce || !message.contains(m_held))
                return;
            m_heldOnce = true;
            m_holding = true;
        }
        m_releaseSignal.acquire();
    }

private:
    mutable QMutex m_mutex;
    QString m_held;
    bool m_heldOnce = false;
    bool m_holding = false;
    QSemaphore m_releaseSignal;
};
