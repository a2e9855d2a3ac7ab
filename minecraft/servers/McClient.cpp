/*
 * Asks a Minecraft server for its status over one TCP connection and reports the outcome by
 * signals. queryStatus() connects, sendRequest() writes the handshake and the request, and
 * readRawResponse() gathers bytes in m_buffer until the announced length has arrived, then passes
 * that packet to parseResponse(). m_responseState goes from waiting for the length to waiting for
 * the body to Done. Either end, emitSucceed() or emitFail(), cuts the socket's signals first and
 * emits finished() last.
 */
#include "minecraft/servers/McClient.h"

#include "core/text/Json.h"
#include "minecraft/servers/McProtocol.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpSocket>

McClient::McClient(const QString &domain, const QString &address, quint16 port, QObject *parent)
    : QObject(parent), m_domain(domain), m_address(address), m_port(port), m_socket(new QTcpSocket(this))
{
}

void McClient::queryStatus()
{
    connect(m_socket, &QTcpSocket::connected, this, &McClient::sendRequest);
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this] { emitFail(tr("Socket disconnected: %1").arg(m_socket->errorString())); });
    m_socket->connectToHost(m_address, m_port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void McClient::sendRequest()
{
    qDebug() << "Connected to socket successfully";
    QByteArray handshake = McProtocol::handshake(m_domain, m_port);
    writePacket(handshake);
    QByteArray request = McProtocol::statusRequest();
    writePacket(request);
    connect(m_socket, &QTcpSocket::readyRead, this, &McClient::readRawResponse);
}

// Leaves the caller's array empty once its framed bytes are handed to the socket.
void McClient::writePacket(QByteArray &packet)
{
    m_socket->write(McProtocol::framed(packet));
    m_socket->flush();
    packet.clear();
}

void McClient::readRawResponse()
{
    if (m_responseState == ResponseState::Done)
        return;
    m_buffer.append(m_socket->readAll());

    // A length VarInt has at most five bytes; a shorter reply waits for more.
    if (m_responseState == ResponseState::WaitingForLength && m_buffer.size() >= 5) {
        // Takes the length off the front of m_buffer, so what stays is body. For a packet of 300
        // bytes the length fills two bytes; of the first five received, three already belong to
        // the body.
        const auto length = McProtocol::readVarInt(m_buffer);
        if (!length) {
            emitFail(length.error());
            return;
        }
        // A negative length would pass the size test below at once, with no body received.
        if (*length <= 0 || *length > McProtocol::maxReplyLength) {
            emitFail(tr("The server announced a reply of %1 bytes").arg(*length));
            return;
        }
        m_expectedLength = *length;
        m_responseState = ResponseState::WaitingForBody;
    }
    // Not an else branch: one read may bring length and body together, and no further readyRead
    // need follow.
    if (m_responseState == ResponseState::WaitingForBody && m_buffer.size() >= m_expectedLength) {
        if (m_buffer.size() > m_expectedLength)
            qWarning().nospace() << "Warning: Packet length doesn't match actual packet size (" << m_expectedLength
                                 << " expected vs " << m_buffer.size() << " received)";
        // The packet is exactly the bytes its length counts, however the network split them.
        parseResponse(m_buffer.left(m_expectedLength));
    }
}

// Works on its own copy, as each readVarInt() shortens it. A 300-byte packet loses one byte to the
// id and two to the text length, which must then be 297.
void McClient::parseResponse(QByteArray packet)
{
    m_responseState = ResponseState::Done;
    qDebug() << "Received response successfully";
    const auto packetId = McProtocol::readVarInt(packet);
    if (!packetId) {
        emitFail(packetId.error());
        return;
    }
    if (*packetId != 0) {
        emitFail(tr("Packet ID doesn't match expected value (0x00 vs 0x%1)").arg(quint32(*packetId), 0, 16));
        return;
    }
    const auto jsonLength = McProtocol::readVarInt(packet);
    if (!jsonLength) {
        emitFail(jsonLength.error());
        return;
    }
    if (*jsonLength < 0 || *jsonLength != packet.size()) {
        emitFail(tr("The server's reply announced a text of %1 bytes, but its packet holds %2")
                     .arg(*jsonLength)
                     .arg(packet.size()));
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = Json::parseUntilGarbage(packet, error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "Failed to parse JSON:" << error.errorString();
        emitFail(error.errorString());
        return;
    }
    // A reply that is valid JSON but no object, such as an array, succeeds with an empty object.
    emitSucceed(document.object());
}

void McClient::emitSucceed(const QJsonObject &data)
{
    m_responseState = ResponseState::Done;
    m_socket->disconnect(this);
    emit succeeded(data);
    emit finished();
}

void McClient::emitFail(const QString &error)
{
    // The socket reports the server's hang-up after a reply too; one end is all there is.
    m_responseState = ResponseState::Done;
    m_socket->disconnect(this);
    qWarning() << "Minecraft server ping for status error:" << error;
    emit failed(error);
    emit finished();
}
