#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QString>

// The few pieces of the game's network protocol that a status query needs: VarInts, the
// length framing of packets and the handshake that asks for the status state.
namespace McProtocol {

// The protocol version the handshake announces; a status reply does not depend on it.
constexpr int protocolVersion = 763;

// The longest status reply accepted. Real replies (the description, the player sample and a
// Base64 icon) stay far below it; a larger claim is a broken or hostile server, and buffering
// it would only fill memory.
constexpr qint32 maxReplyLength = 4 * 1024 * 1024;

// Takes one VarInt (at most five bytes, least significant group first) from the front of the
// buffer and removes the bytes it read. A value with the top bit set comes back negative, as
// the protocol's two's complement; callers check the range.
Expected<qint32> readVarInt(QByteArray &buffer);
void appendVarInt(QByteArray &target, qint32 value);

// The VarInt length of the packet followed by the packet.
QByteArray framed(const QByteArray &packet);

// The handshake packet (unframed) announcing the name as the user typed it and the port
// being connected to, asking for the status state.
QByteArray handshake(const QString &domain, quint16 port);
// The status request packet (unframed): its id alone.
QByteArray statusRequest();

} // namespace McProtocol
