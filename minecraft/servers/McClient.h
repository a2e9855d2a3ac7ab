#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QTcpSocket;

// Asks one server for its status over TCP: the handshake into the status state, the status
// request, then the framed JSON reply. Emits exactly one of succeeded or failed, then finished;
// nothing more arrives after that. The connection closes when the client is deleted.
class McClient : public QObject {
    Q_OBJECT

public:
    // domain: the name as the user typed it, sent in the handshake; address and port: where to
    // connect.
    McClient(const QString &domain, const QString &address, quint16 port, QObject *parent = nullptr);

    void queryStatus();

signals:
    void succeeded(const QJsonObject &data);
    void failed(const QString &error);
    void finished();

private:
    enum class ResponseState { WaitingForLength, WaitingForBody, Done };

    void sendRequest();
    void readRawResponse();
    void parseResponse(QByteArray packet);
    void writePacket(QByteArray &packet);
    void emitFail(const QString &error);
    void emitSucceed(const QJsonObject &data);

    QString m_domain;
    QString m_address;
    quint16 m_port;
    QTcpSocket *m_socket; // child
    ResponseState m_responseState = ResponseState::WaitingForLength;
    qint32 m_expectedLength = 0;
    QByteArray m_buffer;
};
