#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Net {

class LockedWake;

// Runs the file work of one owner (writing, hashing, renaming, syncing) on a pool thread, one
// task after another in the order posted, and brings answers back to the thread that made it,
// so that thread never waits on the disk. Answers that come while that thread is busy wait for
// it together: it is woken once for them, not once for each. Destroying it drops the tasks that
// have not started and waits for the one that runs: no task outlives its owner's data. Tasks
// capture what they need by value; an answer runs on the owner's thread, so it may use the
// owner.
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();

    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    // Runs after every task posted before it.
    void post(std::function<void()> task);
    // The same, then `answer` gets the task's result on this object's thread, unless cancel()
    // or the destructor came first.
    template <typename Work, typename Answer>
    void post(Work work, Answer answer);
    // The same for work that tells whether there is anything to answer: `answer` (taking
    // nothing) is queued only when it returned true, which spares the owner's thread a wake-up
    // for every task that has nothing to say.
    template <typename Work, typename Answer>
    void postAnsweringIf(Work work, Answer answer);

    // Drops the tasks not yet started and the answers not yet delivered; a running task ends
    // on its own.
    void cancel();
    // Waits until every task posted so far has run. For the owner's last work at shut-down.
    void waitForIdle();

private:
    struct Queue;

    // From a task: queues `answer` to the owner's thread, where it runs unless cancel() or the
    // destructor came first.
    void queueAnswer(quint64 generation, std::function<void()> answer);
    // Owner's thread: runs every answer queued so far, in order.
    void deliverAnswers();
    // Counted up by cancel() and the destructor; the owner's thread only.
    quint64 generation() const;

    std::shared_ptr<Queue> m_queue;
    std::unique_ptr<LockedWake> m_receiver; // lives on the owner's thread; wakes it for answers
};

template <typename Work, typename Answer>
void SerialWorker::post(Work work, Answer answer)
{
    post([work = std::move(work), answer = std::move(answer), generation = generation(), this]() mutable {
        queueAnswer(generation,
                    [answer = std::move(answer), result = work()]() mutable { answer(std::move(result)); });
    });
}

template <typename Work, typename Answer>
void SerialWorker::postAnsweringIf(Work work, Answer answer)
{
    post([work = std::move(work), answer = std::move(answer), generation = generation(), this]() mutable {
        if (work())
            queueAnswer(generation, std::move(answer));
    });
}

} // namespace Net
