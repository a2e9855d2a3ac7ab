/*
 * Builds and reads the byte sequences of a status query without touching a socket. The packet
 * builders return bare packets made mostly of VarInts, and framed puts the length in front, so a
 * packet has to pass through framed once before it is sent.
 */
#include "minecraft/servers/McProtocol.h"

#include <QCoreApplication>
#include <QtEndian>

namespace McProtocol {

// Both failures consume the bytes read so far as well, so a number cut off at the end of the
// buffer cannot be resumed by appending the rest and calling again.
Expected<qint32> readVarInt(QByteArray &buffer)
{
    // Gathered unsigned: the fifth group lands partly beyond bit 31, which must be cut off
    // rather than overflow a signed number.
    quint32 result = 0;
    int shift = 0;
    qsizetype used = 0;
    while (true) {
        if (used >= buffer.size()) {
            buffer.remove(0, used);
            return Unexpected(QCoreApplication::translate("McClient", "No more bytes to read"));
        }
        const auto byte = quint8(buffer.at(used++));
        result |= quint32(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
        shift += 7;
        // Five groups use the shifts 0, 7, 14, 21 and 28; a continuation bit in the fifth byte
        // brings the shift to 35 and ends here.
        if (shift >= 32) {
            buffer.remove(0, used);
            return Unexpected(QCoreApplication::translate("McClient", "VarInt is too big"));
        }
    }
    buffer.remove(0, used);
    return qint32(result);
}

void appendVarInt(QByteArray &target, qint32 value)
{
    auto rest = quint32(value);
    // The body runs at least once, so 0 still gives one byte. 300 gives 0xAC (low bits 0x2C plus
    // the continuation bit), then 0x02. The unsigned shift lets a negative value end after five
    // bytes.
    do {
        auto byte = quint8(rest & 0x7F);
        rest >>= 7;
        if (rest)
            byte |= 0x80;
        target.append(char(byte));
    } while (rest);
}

QByteArray framed(const QByteArray &packet)
{
    QByteArray frame;
    appendVarInt(frame, qint32(packet.size()));
    frame.append(packet);
    return frame;
}

QByteArray handshake(const QString &domain, quint16 port)
{
    QByteArray packet;
    appendVarInt(packet, 0);
    appendVarInt(packet, protocolVersion);
    const QByteArray name = domain.toUtf8();
    appendVarInt(packet, qint32(name.size()));
    packet.append(name);
    char portBytes[2];
    qToBigEndian(port, portBytes);
    packet.append(portBytes, 2);
    appendVarInt(packet, 1);
    return packet;
}

QByteArray statusRequest()
{
    QByteArray packet;
    appendVarInt(packet, 0);
    return packet;
}

} // namespace McProtocol
