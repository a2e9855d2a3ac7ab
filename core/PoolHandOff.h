#pragma once

#include <QRunnable>
#include <QThreadPool>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define VELTRANE_THREAD_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELTRANE_THREAD_CHECKER 1
#endif
#endif

#ifdef VELTRANE_THREAD_CHECKER
#include <sanitizer/tsan_interface.h>
#endif

// Hands work to a Qt thread pool so that a thread checker sees the hand-off. The pool passes a
// task to a thread that is already running under its own lock, in Qt's code, which is built
// without the checker: the checker then sees what the task captured written on one thread and
// read on another with nothing ordering the two, and reports a race that is not there, hiding
// real ones among such reports. Under the checker the posting thread releases the task's
// address before the pool has it and the pool thread acquires it before touching anything;
// in other builds this is the pool's own start().
namespace PoolHandOff {

template <typename Work>
class Runnable final : public QRunnable {
public:
    explicit Runnable(Work work) : m_work(std::move(work)) {}

    void run() override
    {
#ifdef VELTRANE_THREAD_CHECKER
        __tsan_acquire(this);
#endif
        m_work();
    }

private:
    Work m_work;
};

// The pool deletes the task once it has run.
template <typename Work>
void start(QThreadPool &pool, Work work)
{
    auto *runnable = new Runnable<Work>(std::move(work));
#ifdef VELTRANE_THREAD_CHECKER
    __tsan_release(runnable);
#endif
    pool.start(runnable);
}

} // namespace PoolHandOff
