#pragma once

#include "net/Sink.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class TSaveFile;

namespace Net {

// Writes the body to a file atomically: the chunks go to a temporary file beside the target,
// which replaces the target only when the transfer and every validator succeeded. Any failure
// leaves the target with its previous content.
class FileSink : public Sink {
    Q_DECLARE_TR_FUNCTIONS(Net::FileSink)

public:
    explicit FileSink(QString filename);
    ~FileSink() override;

    Expected<InitOutcome> init(QNetworkRequest &request) override;
    Expected<void> write(const QByteArray &chunk) override;
    Expected<void> finalize(QNetworkReply &reply) override;
    void abort() override;
    // The target exists and is not empty.
    bool hasLocalData() override;

    const QString &filename() const { return m_filename; }

protected:
    // Hooks for a cache sink: asked first by init() and last by finalize().
    virtual Expected<InitOutcome> initCache(QNetworkRequest &request);
    virtual Expected<void> finalizeCache(QNetworkReply &reply);

    bool wroteAnyData() const { return m_wroteAnyData; }

private:
    Expected<void> commit();
    void dropOutput();

    QString m_filename;
    bool m_wroteAnyData = false;
    std::unique_ptr<TSaveFile> m_output;
};

} // namespace Net
