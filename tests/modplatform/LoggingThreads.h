#pragma once

#include "core/tasks/Task.h"
#include "tests/common/TaskEndRecorder.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QSemaphore>
#include <QString>
#include <QTest>
#include <QThread>
#include <QtGlobal>

#include <utility>

// Records the thread each message that reaches the log comes from, passing the message on to the
// handler before it. A reply's reader logs what it could not read, so the record shows where a
// reply was read; with a hold, the worker that logs the held text first waits in the log until
// released, which catches a reading in the middle of its reply.
class LoggingThreads {
public:
    // held: a text whose first message from a worker is held; empty: nothing is.
    explicit LoggingThreads(QString held = QString()) : m_held(std::move(held))
    {
        instance() = this;
        m_previous = qInstallMessageHandler(&LoggingThreads::handle);
    }
    ~LoggingThreads()
    {
        release();
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    LoggingThreads(const LoggingThreads &) = delete;
    LoggingThreads &operator=(const LoggingThreads &) = delete;

    // The threads of the messages that contain the text, one per message.
    QList<QThread *> threadsLogging(const QString &text) const
    {
        QMutexLocker lock(&m_mutex);
        QList<QThread *> threads;
        for (const auto &[message, thread] : m_lines)
            if (message.contains(text))
                threads.append(thread);
        return threads;
    }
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

private:
    static LoggingThreads *&instance()
    {
        static LoggingThreads *record = nullptr;
        return record;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LoggingThreads *record = instance();
        if (!record)
            return;
        QThread *thread = QThread::currentThread();
        bool hold = false;
        {
            QMutexLocker lock(&record->m_mutex);
            record->m_lines.append({message, thread});
            if (!record->m_held.isEmpty() && !record->m_heldOnce && message.contains(record->m_held) &&
                thread != QCoreApplication::instance()->thread()) {
                record->m_heldOnce = true;
                record->m_holding = true;
                hold = true;
            }
        }
        if (record->m_previous)
            record->m_previous(type, context, message);
        if (hold)
            record->m_releaseSignal.acquire();
    }

    mutable QMutex m_mutex;
    QList<QPair<QString, QThread *>> m_lines;
    QString m_held;
    bool m_heldOnce = false;
    bool m_holding = false;
    QSemaphore m_releaseSignal;
    QtMessageHandler m_previous = nullptr;
};
