#pragma once

#include "core/Expected.h"

#include <QByteArray>

namespace Net {

// Sees the same body bytes as the sink it is attached to and gives a verdict when the transfer
// completes; a failing verdict fails the request and keeps the sink from committing.
// Used on the GUI thread only, from the request that owns the sink.
class Validator {
public:
    virtual ~Validator() = default;

    // A new body starts.
    virtual void init() = 0;
    // The next part of the body.
    virtual void write(const QByteArray &chunk) = 0;
    // The body seen so far is dropped.
    virtual void abort() = 0;
    // The verdict on the whole body.
    virtual Expected<void> validate() = 0;
    // Whether a failing verdict says which file it is about; where not, the sink says it.
    virtual bool verdictNamesFile() const { return false; }
};

} // namespace Net
