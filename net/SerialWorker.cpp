#include "net/SerialWorker.h"

#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <deque>

namespace Net {

namespace {

// File work of downloads has a pool of its own: long archive or copy jobs on the global pool
// must not hold back the writes of a running download, nor the other way round.
QThreadPool &filePool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        return true;
    }();
    Q_UNUSED(configured)
    return pool;
}

} // namespace

struct SerialWorker::Queue {
    QMutex mutex;
    QWaitCondition idle;
    std::deque<std::function<void()>> tasks;
    bool running = false;

    // Runs on a pool thread until the queue is empty.
    void drain()
    {
        QMutexLocker lock(&mutex);
        while (!tasks.empty()) {
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            task();
            task = nullptr; // what it captured goes before the owner may look again
            lock.relock();
        }
        running = false;
        idle.wakeAll();
    }
};

SerialWorker::SerialWorker() : m_queue(std::make_shared<Queue>()), m_receiver(std::make_unique<QObject>()) {}

SerialWorker::~SerialWorker()
{
    cancel();
    waitForIdle();
}

void SerialWorker::post(std::function<void()> task)
{
    QMutexLocker lock(&m_queue->mutex);
    m_queue->tasks.push_back(std::move(task));
    if (m_queue->running)
        return;
    m_queue->running = true;
    filePool().start([queue = m_queue] { queue->drain(); });
}

void SerialWorker::cancel()
{
    ++m_generation;
    std::deque<std::function<void()>> dropped;
    {
        QMutexLocker lock(&m_queue->mutex);
        dropped.swap(m_queue->tasks);
    }
    // Their captures are released here, outside the lock.
}

void SerialWorker::waitForIdle()
{
    QMutexLocker lock(&m_queue->mutex);
    while (m_queue->running)
        m_queue->idle.wait(&m_queue->mutex);
}

void SerialWorker::deliver(std::function<void()> answer, quint64 generation)
{
    if (generation == m_generation)
        answer();
}

} // namespace Net
