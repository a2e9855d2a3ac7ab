#include "net/SerialWorker.h"

#include "core/PoolHandOff.h"
#include "net/LockedWake.h"

#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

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
    struct Answer {
        quint64 generation;
        std::function<void()> run;
    };

    // The standard ones, not Qt's: a thread checker sees their every acquisition, where Qt's
    // contended locks and waits happen inside a library it does not watch.
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> tasks;
    bool running = false;
    // Answers not yet taken by the owner's thread: it is woken for the first of them only and
    // takes all that came meanwhile in the same turn.
    std::vector<Answer> answers;
    // Of the answers that may still run; kept here, not by the owner, as an answer may end the
    // owner while the answers after it wait. The owner's thread only.
    quint64 generation = 0;

    // Runs on a pool thread until the queue is empty.
    void drain()
    {
        std::unique_lock lock(mutex);
        while (!tasks.empty()) {
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            task();
            task = nullptr; // what it captured goes before the owner may look again
            lock.lock();
        }
        running = false;
        idle.notify_all();
    }
};

SerialWorker::SerialWorker()
    : m_queue(std::make_shared<Queue>()), m_receiver(std::make_unique<LockedWake>(m_queue->mutex, [this] { deliverAnswers(); }))
{
}

SerialWorker::~SerialWorker()
{
    cancel();
    waitForIdle();
    // What the last task answered goes here, on the owner's thread, with what it captured.
    cancel();
}

void SerialWorker::post(std::function<void()> task)
{
    const std::lock_guard lock(m_queue->mutex);
    m_queue->tasks.push_back(std::move(task));
    if (m_queue->running)
        return;
    m_queue->running = true;
    PoolHandOff::start(filePool(), [queue = m_queue] { queue->drain(); });
}

void SerialWorker::cancel()
{
    ++m_queue->generation;
    std::deque<std::function<void()>> dropped;
    std::vector<Queue::Answer> unanswered;
    {
        const std::lock_guard lock(m_queue->mutex);
        dropped.swap(m_queue->tasks);
        unanswered.swap(m_queue->answers);
    }
    // Their captures are released here, outside the lock.
}

void SerialWorker::waitForIdle()
{
    std::unique_lock lock(m_queue->mutex);
    m_queue->idle.wait(lock, [this] { return !m_queue->running; });
}

// The receiver outlives every task (the destructor waits for them), so a task may queue the
// delivery to it; a delivery left queued when the receiver goes goes with it.
void SerialWorker::queueAnswer(quint64 generation, std::function<void()> answer)
{
    QEvent *wake = nullptr;
    {
        const std::lock_guard lock(m_queue->mutex);
        if (m_queue->answers.empty())
            wake = m_receiver->make();
        m_queue->answers.push_back({generation, std::move(answer)});
    }
    if (wake)
        m_receiver->send(wake);
}

void SerialWorker::deliverAnswers()
{
    // Held here: an answer may destroy this object, whose destructor cancels the ones after it.
    const std::shared_ptr<Queue> queue = m_queue;
    std::vector<Queue::Answer> answers;
    {
        const std::lock_guard lock(queue->mutex);
        answers.swap(queue->answers);
    }
    for (auto &answer : answers) {
        if (answer.generation == queue->generation)
            answer.run();
    }
}

quint64 SerialWorker::generation() const
{
    return m_queue->generation;
}

} // namespace Net
