#include "net/FileSink.h"

#include "core/files/FileSystem.h"
#include "core/files/TSaveFile.h"
#include "net/NetLogging.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace Net {

FileSink::FileSink(QString filename) : m_filename(std::move(filename)) {}

FileSink::~FileSink() = default;

Expected<Sink::InitOutcome> FileSink::init(QNetworkRequest &request)
{
    auto outcome = initCache(request);
    if (!outcome || *outcome == InitOutcome::Satisfied)
        return outcome;

    if (!FS::makeParentFolder(m_filename)) {
        qCCritical(taskNetLogC) << "Could not create folder for " + m_filename;
        return Unexpected(tr("Could not create folder"));
    }

    m_wroteAnyData = false;
    m_output = std::make_unique<TSaveFile>(m_filename);
    if (!m_output->open(QIODevice::WriteOnly)) {
        const QString error = tr("Could not open %1 for writing: %2").arg(m_filename, m_output->errorString());
        qCCritical(taskNetLogC) << error;
        m_output.reset();
        return Unexpected(error);
    }
    initValidators();
    return InitOutcome::Proceed;
}

Expected<void> FileSink::write(const QByteArray &chunk)
{
    // After a failed write the request keeps delivering chunks until the reply ends; they have
    // nowhere to go and must not count as written.
    if (!m_output)
        return Unexpected(tr("Failed writing into %1: %2").arg(m_filename, tr("the file is not open")));

    writeValidators(chunk);
    if (m_output->write(chunk) < chunk.size()) {
        const QString reason = m_output->error() != QFileDevice::NoError ? m_output->errorString()
                                                                          : tr("Validators failed");
        const QString error = tr("Failed writing into %1: %2").arg(m_filename, reason);
        qCCritical(taskNetLogC) << error;
        dropOutput();
        return Unexpected(error);
    }
    m_wroteAnyData = true;
    return {};
}

Expected<void> FileSink::finalize(QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without a new body (304 Not Modified, 204 No Content) leaves the target as it is.
    if (status == 200 || status == 203 || m_wroteAnyData) {
        if (auto verdict = finalizeValidators(); !verdict)
            return verdict; // the following abort drops the temporary file
        if (auto committed = commit(); !committed)
            return committed;
    }
    m_output.reset();
    return finalizeCache(reply);
}

Expected<void> FileSink::commit()
{
    if (!m_output)
        return Unexpected(tr("Failed to commit changes to %1: %2").arg(m_filename, tr("the file is not open")));
    // The last buffered bytes reach the disk here. The save file's commit does not look at a
    // failure of that final flush and would put a truncated file in place (disk full), so the
    // flush is made and checked first.
    if (!m_output->flush() || !m_output->commit()) {
        const QString error = tr("Failed to commit changes to %1: %2").arg(m_filename, m_output->errorString());
        qCCritical(taskNetLogC) << error;
        m_output->cancelWriting();
        return Unexpected(error);
    }
    return {};
}

void FileSink::abort()
{
    dropOutput();
    abortValidators();
}

void FileSink::dropOutput()
{
    // An uncommitted save file removes its temporary file; the target is never touched.
    if (m_output)
        m_output->cancelWriting();
    m_output.reset();
    m_wroteAnyData = false;
}

bool FileSink::hasLocalData()
{
    const QFileInfo info(m_filename);
    return info.exists() && info.size() > 0;
}

Expected<Sink::InitOutcome> FileSink::initCache(QNetworkRequest &)
{
    return InitOutcome::Proceed;
}

Expected<void> FileSink::finalizeCache(QNetworkReply &)
{
    return {};
}

} // namespace Net
