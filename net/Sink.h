#pragma once

#include "core/Expected.h"
#include "net/Validator.h"

#include <QByteArray>
#include <QList>

#include <memory>

class QNetworkReply;
class QNetworkRequest;

namespace Net {

// The destination of one transfer's body: it decides what happens to the bytes and whether the
// transfer counts as a success. The request drives it in this order for every transfer:
// init() once before anything is sent; write() with each chunk; finalize() once when the
// transfer ended without an error; abort() after any failure, abort or accepted local copy
// that follows a successful init(). Used on the GUI thread only.
class Sink {
public:
    enum class InitOutcome {
        Proceed = 0,   // run the transfer
        Satisfied = 1, // the local copy is current; the request succeeds without a transfer
    };

    virtual ~Sink() = default;

    // May add headers to the request (a cache sink adds conditional ones).
    virtual Expected<InitOutcome> init(QNetworkRequest &request) = 0;
    virtual Expected<void> write(const QByteArray &chunk) = 0;
    virtual Expected<void> finalize(QNetworkReply &reply) = 0;
    virtual void abort() = 0;
    // Asked only when a transfer failed and the request accepts local files.
    virtual bool hasLocalData() { return false; }

    // Appends a validator that sees the same bytes; the sink shares its ownership, so the
    // caller may keep the pointer to read a result afterwards. A null validator, or one that is
    // attached already, is ignored: feeding a digest twice would spoil it.
    void attachValidator(std::shared_ptr<Validator> validator);

protected:
    void initValidators();
    void writeValidators(const QByteArray &chunk);
    void abortValidators();
    // The first failing verdict, in the order attached; the rest are not asked.
    Expected<void> finalizeValidators();

private:
    QList<std::shared_ptr<Validator>> m_validators;
};

} // namespace Net
