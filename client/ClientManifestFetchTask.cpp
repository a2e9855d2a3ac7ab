/*
 * Ends at once with a recently fetched manifest when the reuse window allows it; otherwise
 * downloads one, parses it and hands it to ClientManager for later callers. The running transfer
 * lives in m_download, and each handler of its end clears that before the task reports its own
 * end. Abort and destruction share one path that silences the transfer first.
 */
#include "client/ClientManifestFetchTask.h"

#include "client/ClientDownload.h"
#include "client/ClientManager.h"

ClientManifestFetchTask::ClientManifestFetchTask(qint64 reuseWithinMs) : Task(false), m_reuseWithinMs(reuseWithinMs) {}

ClientManifestFetchTask::~ClientManifestFetchTask()
{
    dropDownload();
}

void ClientManifestFetchTask::dropDownload()
{
    if (!m_download)
        return;
    // Disconnected before the abort, so that the aborted handler cannot run from inside this call,
    // reset m_download under it and report an end that abort() reports itself.
    disconnect(m_download.get(), nullptr, this, nullptr);
    m_download->abort();
    m_download.reset();
}

bool ClientManifestFetchTask::abort()
{
    if (!isRunning())
        return true;
    dropDownload();
    emitAborted();
    return true;
}

void ClientManifestFetchTask::executeTask()
{
    const QString address = ClientManager::manifestAddress();
    if (address.isEmpty()) {
        emitFailed(tr("No Veltrane manifest address is configured."));
        return;
    }
    if (m_reuseWithinMs > 0) {
        if (std::optional<ClientManifest> recent = ClientManager::fetchedManifest(m_reuseWithinMs)) {
            m_manifest = *recent;
            emitSucceeded();
            return;
        }
    }
    setStatus(tr("Fetching the Veltrane manifest"));
    const QUrl url(address, QUrl::TolerantMode);
    if (!ClientDownload::isAllowed(url)) {
        emitFailed(tr("Invalid Veltrane download URL: %1").arg(url.toString()));
        return;
    }
    m_download = makeShared<ClientDownload>(url, manifestSizeCap);
    ClientDownload *download = m_download.get();
    connect(download, &Task::succeeded, this, [this, download] {
        // Taken before the reset, which may destroy the download.
        const QByteArray bytes = download->bytes();
        m_download.reset();
        QString error;
        if (!ClientManager::parseManifest(bytes, m_manifest, &error)) {
            emitFailed(error);
            return;
        }
        // Reached only after a successful parse, so a malformed manifest is not remembered.
        ClientManager::rememberFetchedManifest(m_manifest);
        emitSucceeded();
    });
    connect(download, &Task::failed, this, [this, url](const QString &reason) {
        m_download.reset();
        emitFailed(tr("Download failed: %1: %2").arg(url.toString(), reason));
    });
    connect(download, &Task::aborted, this, [this] {
        m_download.reset();
        if (isRunning())
            emitAborted();
    });
    download->start();
}
