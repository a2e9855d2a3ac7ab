#pragma once

#include <QList>
#include <QObject>
#include <QString>

// One DNS SRV lookup at a time, answered through finished. The launch uses the system's DNS
// (DnsSrvResolver); tests answer with records of their own.
class SrvResolver : public QObject {
    Q_OBJECT

public:
    struct Record {
        QString target;
        quint16 port = 0;
    };
    struct Answer {
        QString error; // empty when the lookup worked
        QList<Record> records;
    };

    using QObject::QObject;

    // Starts a lookup of the name ("_minecraft._tcp.example.org").
    virtual void lookup(const QString &name) = 0;
    // After this the running lookup reports nothing.
    virtual void abort() = 0;

signals:
    void finished(const SrvResolver::Answer &answer);
};
