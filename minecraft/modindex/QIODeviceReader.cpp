/*
 * Forwards each call to the wrapped device. Rewinding is a seek to 0, so a sequential device
 * cannot be fingerprinted.
 */
#include "minecraft/modindex/QIODeviceReader.h"

#include <QIODevice>

namespace Hashing {

qint64 QIODeviceReader::read(char *buffer, qint64 maxCount)
{
    return m_device->read(buffer, maxCount);
}

bool QIODeviceReader::atEnd() const
{
    return m_device->atEnd();
}

bool QIODeviceReader::rewind()
{
    return m_device->seek(0);
}

void QIODeviceReader::close()
{
    m_device->close();
}

} // namespace Hashing
