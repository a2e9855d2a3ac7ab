#pragma once

#include "minecraft/modindex/Murmur2.h"

class QIODevice;

namespace Hashing {

// The fingerprint's byte source over a Qt device, which it does not own.
class QIODeviceReader : public Murmur2::Reader {
public:
    explicit QIODeviceReader(QIODevice *device) : m_device(device) {}

    qint64 read(char *buffer, qint64 maxCount) override;
    bool atEnd() const override;
    bool rewind() override;
    void close() override;

private:
    QIODevice *m_device; // not owned
};

} // namespace Hashing
