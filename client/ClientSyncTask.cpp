#include "client/ClientSyncTask.h"

#include "client/ClientDownload.h"
#include "client/ClientManager.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

ClientSyncTask::ClientSyncTask(BaseInstance *instance, Mode mode) : Task(false), m_instance(instance), m_mode(mode)
{
    connect(&m_hashing, &QFutureWatcher<QHash<QString, QByteArray>>::finished, this, [this] {
        if (!isRunning() || m_hashingCancelled->load())
            return;
        m_presentDigests = m_hashing.result();
        nextFile();
    });
}

// The worker reads the instance's files: it must be over before they belong to anyone else.
void ClientSyncTask::stopHashing()
{
    m_hashingCancelled->store(true);
    m_hashing.waitForFinished();
}

ClientSyncTask::~ClientSyncTask()
{
    stopHashing();
    if (m_download) {
        disconnect(m_download.get(), nullptr, this, nullptr);
        m_download->abort();
    }
}

bool ClientSyncTask::abort()
{
    if (!isRunning())
        return true;
    stopHashing();
    if (m_download) {
        disconnect(m_download.get(), nullptr, this, nullptr);
        m_download->abort();
        m_download.reset();
    }
    emitAborted();
    return true;
}

void ClientSyncTask::executeTask()
{
    if (!m_instance) {
        emitFailed(tr("No Minecraft instance was selected."));
        return;
    }
    if (m_mode == Mode::BeforeLaunch &&
        !m_instance->settingsObject()->value(QStringLiteral("VeltraneManaged")).toBool()) {
        emitSucceeded();
        return;
    }
    setStatus(tr("Checking the Veltrane client files"));
    const QString address = ClientManager::manifestAddress();
    if (!address.isEmpty()) {
        fetchManifest(address);
        return;
    }
    ClientManifest manifest;
    QString error;
    if (!ClientManager::loadManifest(manifest, &error)) {
        emitFailed(error);
        return;
    }
    syncChannel(manifest);
}

void ClientSyncTask::startDownload(const QUrl &url, qint64 sizeCap, std::function<void(const QByteArray &)> done,
                                   std::function<void(const QString &)> failed)
{
    if (!ClientDownload::isAllowed(url)) {
        failed(tr("Invalid Veltrane download URL: %1").arg(url.toString()));
        return;
    }
    m_download = makeShared<ClientDownload>(url, sizeCap);
    ClientDownload *download = m_download.get();
    connect(download, &Task::succeeded, this, [this, download, done] {
        const QByteArray bytes = download->bytes();
        m_download.reset();
        done(bytes);
    });
    connect(download, &Task::failed, this, [this, url, failed](const QString &reason) {
        m_download.reset();
        failed(tr("Download failed: %1: %2").arg(url.toString(), reason));
    });
    connect(download, &Task::aborted, this, [this] {
        m_download.reset();
        if (isRunning())
            emitAborted();
    });
    download->start();
}

void ClientSyncTask::fetchManifest(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    startDownload(
        url, manifestSizeCap,
        [this](const QByteArray &bytes) {
            ClientManifest manifest;
            QString error;
            if (!ClientManager::parseManifest(bytes, manifest, &error)) {
                emitFailed(error);
                return;
            }
            ClientManager::rememberFetchedManifest(manifest);
            syncChannel(manifest);
        },
        [this](const QString &reason) { emitFailed(reason); });
}

void ClientSyncTask::syncChannel(const ClientManifest &manifest)
{
    auto *instance = qobject_cast<MinecraftInstance *>(m_instance.data());
    if (!instance) {
        emitFailed(tr("No Minecraft instance was selected."));
        return;
    }
    QString channelId = instance->settingsObject()->value(QStringLiteral("VeltraneChannel")).toString();
    if (channelId.isEmpty())
        channelId = manifest.defaultChannel;
    m_channel = ClientManager::channelFor(manifest, channelId);
    QString error;
    if (!ClientManager::applyChannel(instance, manifest, m_channel.minecraft, m_channel.id, &error)) {
        emitFailed(error);
        return;
    }
    m_gameFolder = instance->gameFolder();
    m_previousState = ClientManager::readState(instance);
    m_next = 0;
    m_installed.clear();
    m_kept.clear();
    m_presentDigests.clear();
    hashPresentFiles();
}

void ClientSyncTask::hashPresentFiles()
{
    // A repair fetches every file whatever is in place.
    if (m_mode == Mode::Repair) {
        nextFile();
        return;
    }
    QList<QPair<QString, QString>> present; // entry path, target
    for (const ClientFileEntry &entry : std::as_const(m_channel.files)) {
        QString target;
        if (ClientManager::containedPath(m_gameFolder, entry.path, target) && QFileInfo::exists(target))
            present.append({entry.path, target});
    }
    m_hashingCancelled->store(false);
    m_hashing.setFuture(QtConcurrent::run([present, cancelled = m_hashingCancelled] {
        QHash<QString, QByteArray> digests;
        for (const auto &[path, target] : present) {
            if (cancelled->load())
                break;
            digests.insert(path, ClientManager::fileSha256(target));
        }
        return digests;
    }));
}

void ClientSyncTask::nextFile()
{
    if (!isRunning())
        return;
    if (m_next >= m_channel.files.size()) {
        finish();
        return;
    }
    const ClientFileEntry entry = m_channel.files.at(m_next);
    setProgress(m_next, m_channel.files.size());

    QString target;
    QString error;
    if (!ClientManager::containedPath(m_gameFolder, entry.path, target, &error)) {
        fileFailed(entry, error);
        return;
    }
    const QByteArray expected = ClientManager::expectedSha256(entry);
    if (m_mode != Mode::Repair && m_presentDigests.contains(entry.path)) {
        const QByteArray present = m_presentDigests.value(entry.path);
        if (expected.isEmpty() || present == expected) {
            m_installed.append({entry.path, present});
            ++m_next;
            nextFile();
            return;
        }
    }
    if (!entry.source.isEmpty()) {
        QByteArray content;
        if (!ClientManager::readClientFolderFile(entry.source, content, &error)) {
            fileFailed(entry, error);
            return;
        }
        install(entry, content);
        return;
    }
    if (entry.url.isEmpty()) {
        fileFailed(entry, tr("No source URL was supplied for %1").arg(entry.path));
        return;
    }
    // A downloaded file is code the game runs: without a digest nothing vouches for it.
    if (expected.isEmpty()) {
        fileFailed(entry, tr("No SHA-256 was supplied for %1").arg(entry.path));
        return;
    }
    downloadFile(entry);
}

void ClientSyncTask::downloadFile(const ClientFileEntry &entry)
{
    setStatus(tr("Downloading %1").arg(entry.path));
    startDownload(
        QUrl(entry.url, QUrl::TolerantMode), fileSizeCap,
        [this, entry](const QByteArray &bytes) { install(entry, bytes); },
        [this, entry](const QString &reason) { fileFailed(entry, reason); });
}

void ClientSyncTask::install(const ClientFileEntry &entry, const QByteArray &content)
{
    QString error;
    QByteArray digest;
    if (!ClientManager::installFile(m_gameFolder, entry, content, m_previousState, &error, &digest)) {
        fileFailed(entry, error);
        return;
    }
    m_installed.append({entry.path, digest});
    ++m_next;
    nextFile();
}

void ClientSyncTask::fileFailed(const ClientFileEntry &entry, const QString &reason)
{
    if (entry.required) {
        emitFailed(reason);
        return;
    }
    // The copy already in place stays and stays recorded: a failed fetch is no reason to take
    // away what worked before.
    QString target;
    if (ClientManager::containedPath(m_gameFolder, entry.path, target) && QFileInfo::exists(target)) {
        m_kept.append(entry.path);
        const QJsonObject digests = m_previousState.value(QStringLiteral("sha256")).toObject();
        const QByteArray recorded = digests.value(entry.path).toString().toLatin1();
        if (!recorded.isEmpty() && ClientManager::fileSha256(target) == recorded)
            m_installed.append({entry.path, recorded});
    }
    ++m_next;
    nextFile();
}

void ClientSyncTask::finish()
{
    // The instance may have been removed while files were fetched.
    if (!m_instance) {
        emitFailed(tr("No Minecraft instance was selected."));
        return;
    }
    QStringList kept = m_kept;
    for (const auto &installed : std::as_const(m_installed))
        kept.append(installed.first);
    ClientManager::removeStaleFiles(m_instance, m_previousState, kept);
    if (!ClientManager::writeState(m_instance, m_channel, m_installed))
        qWarning() << "Could not write the Veltrane client state of" << m_gameFolder;
    if (m_mode == Mode::BeforeLaunch) {
        QString error;
        if (!ClientManager::writeModules(m_instance, &error)) {
            emitFailed(error);
            return;
        }
    }
    setProgress(m_channel.files.size(), m_channel.files.size());
    emitSucceeded();
}
