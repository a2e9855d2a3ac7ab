#pragma once

#include "core/Expected.h"
#include "net/Validator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QNetworkReply;
class QNetworkRequest;

namespace Net {

// The destination of one transfer's body: it decides what happens to the bytes and whether the
// transfer counts as a success. The request drives it in this order for every transfer:
// init() once before anything is sent; write() with each chunk; finalize() once when the
// transfer ended without an error; abort() after any failure, abort or accepted local copy
// that follows a successful init(). Driven from the request's thread; a sink that writes files
// does the writing, hashing and renaming on workers.
class Sink {
public:
    enum class InitOutcome {
        Proceed = 0,   // run the transfer
        Satisfied = 1, // the local copy is current; the request succeeds without a transfer
    };
    using Completion = std::function<void(Expected<void> verdict)>;

    virtual ~Sink() = default;

    // May add headers to the request (a cache sink adds conditional ones).
    virtual Expected<InitOutcome> init(QNetworkRequest &request) = 0;
    // A sink that writes on a worker queues the chunk and reports a failure of an earlier one
    // here or at finalize().
    virtual Expected<void> write(const QByteArray &chunk) = 0;
    // Ends a transfer that finished without an error. `done` gets the verdict once: at once from
    // a sink that keeps the body in memory, later (through the event loop of this thread) from
    // one that writes on a worker; never after abort() or the sink's end. The reply is not used
    // after this returns.
    virtual void finalize(QNetworkReply &reply, Completion done) = 0;
    virtual void abort() = 0;
    // Asked only when a transfer failed and the request accepts local files.
    virtual bool hasLocalData() { return false; }

    // Whether the sink is behind with the chunks it was given. The request then reads no more
    // until the sink calls the catch-up hook, so a slow disk holds back the network instead of
    // filling memory. A sink that writes on a worker calls the hook also when a write failed
    // there, so the transfer stops at once instead of with the next chunk.
    virtual bool isBehind() const { return false; }
    // Asked before each read: true when the sink takes nothing now, for whatever it would take
    // waits behind others' work (a shared writer's backlog past its bound). It then calls the
    // catch-up hook once it takes more, as after isBehind().
    virtual bool holdsBack() { return isBehind(); }
    void setCatchUpHook(std::function<void()> hook) { m_catchUp = std::move(hook); }
    // Why writing the body failed on a worker; empty while it has not.
    virtual QString writeFailure() const { return {}; }
    // The disk (its root, and device when known) that had no room left for the body when
    // writing or putting it in place failed; empty otherwise. Read before abort().
    virtual QString diskWithoutRoom() const { return {}; }
    // The size the whole body will have, when the reply or a manifest tells it; a sink that
    // writes to a disk says how much room is missing when a write fails.
    virtual void expectTotal(qint64 bytes) { Q_UNUSED(bytes) }
    // Runs `then` on this thread once everything abort() dropped is gone from the disk: at once
    // for a sink that keeps nothing there, later for one that removes its file on a worker.
    // Never after the sink's end.
    virtual void whenDiscarded(std::function<void()> then) { then(); }

    // The file this sink put in place without a sync since it was last initialised; empty when
    // none. Whoever ran the transfer makes it durable before reporting success.
    virtual QString unsyncedFile() const { return {}; }

    // Appends a validator that sees the same bytes; the sink shares its ownership, so the
    // caller may keep the pointer to read a result afterwards. A null validator, or one that is
    // attached already, is ignored: feeding a digest twice would spoil it.
    void attachValidator(std::shared_ptr<Validator> validator);

    // Statuses whose reply carries no body by definition: no content, reset content, not
    // modified.
    static bool isBodyless(int status) { return status == 204 || status == 205 || status == 304; }
    // Whether the body is kept in memory rather than written to the disk; such a body gets a
    // smaller ceiling when nobody declared its size.
    virtual bool keepsBodyInMemory() const { return false; }

protected:
    void caughtUp()
    {
        if (m_catchUp)
            m_catchUp();
    }

    void initValidators();
    void writeValidators(const QByteArray &chunk);
    void abortValidators();
    // The first failing verdict, in the order attached; the rest are not asked.
    Expected<void> finalizeValidators();

    const QList<std::shared_ptr<Validator>> &validators() const { return m_validators; }

private:
    QList<std::shared_ptr<Validator>> m_validators;
    std::function<void()> m_catchUp;
};

} // namespace Net
