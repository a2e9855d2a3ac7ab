#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

// Records every message that reaches the log while it lives, with its type and category, and
// passes it on to the handler before it (so QTest::ignoreMessage keeps working). Messages of a
// category whose level is off never get here, as they never reach the log file either. Workers
// may log too, so the record is guarded.
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString message;
        QThread *thread; // that logged it
    };

    LogCapture()
    {
        instance() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    virtual ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Line> entries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    // The messages as they were logged.
    QStringList messages() const
    {
        QStringList result;
        for (const Line &line : entries())
            result.append(line.message);
        return result;
    }
    // The messages of one type only.
    QStringList messages(QtMsgType type) const
    {
        QStringList result;
        for (const Line &line : entries()) {
            if (line.type == type)
                result.append(line.message);
        }
        return result;
    }
    // Each message behind its category: "[category] message".
    QStringList lines() const
    {
        QStringList result;
        for (const Line &line : entries())
            result.append(QStringLiteral("[%1] %2").arg(line.category, line.message));
        return result;
    }
    // Every line that contains the text.
    QStringList linesWith(const QString &text) const { return lines().filter(text); }
    // The threads that logged a message containing the text, once per message.
    QList<QThread *> threadsLogging(const QString &text) const
    {
        QList<QThread *> threads;
        for (const Line &line : entries()) {
            if (line.message.contains(text))
                threads.append(line.thread);
        }
        return threads;
    }

protected:
    // After a message was recorded and passed on, on the thread that logged it.
    virtual void logged(const QString &message) { Q_UNUSED(message); }

private:
    static LogCapture *&instance()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogCapture *capture = instance();
        if (!capture)
            return;
        {
            QMutexLocker lock(&capture->m_mutex);
            capture->m_entries.append(
                {type, QString::fromLatin1(context.category), message, QThread::currentThread()});
        }
        if (capture->m_previous)
            capture->m_previous(type, context, message);
        capture->logged(message);
    }

    mutable QMutex m_mutex;
    QList<Line> m_entries;
    QtMessageHandler m_previous = nullptr;
};
