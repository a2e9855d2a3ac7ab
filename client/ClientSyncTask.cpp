#include "client/ClientSyncTask.h"

#include "client/ClientDownload.h"
#include "client/ClientManager.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The synchronisation that has each instance's files now; others of the same instance wait.
QHash<const BaseInstance *, ClientSyncTask *> &syncOfInstance()
{
    static QHash<const BaseInstance *, ClientSyncTask *> running;
    return running;
}

} // namespace

ClientSyncTask::ClientSyncTask(BaseInstance *instance, Mode mode) : Task(false), m_instance(instance), m_mode(mode)
{
    connect(&m_hashing, &QFutureWatcher<QHash<QString, QByteArray>>::finished, this, [this] {
        if (!isRunning() || m_hashingCancelled->load())
            return;
        m_presentDigests = m_hashing.result();
        processFiles();
    });
}

// The worker reads the instance's files: the task leaves it a flag, never a wait, except when
// the task goes, and then the worker stops within one part of the file it hashes.
void ClientSyncTask::stopHashing()
{
    m_hashingCancelled->store(true);
}

ClientSyncTask::~ClientSyncTask()
{
    stopHashing();
    m_hashing.waitForFinished();
    if (m_manifestFetch) {
        disconnect(m_manifestFetch.get(), nullptr, this, nullptr);
        m_manifestFetch->abort();
    }
    if (m_download) {
        disconnect(m_download.get(), nullptr, this, nullptr);
        m_download->abort();
    }
    release();
}

void ClientSyncTask::release()
{
    auto &running = syncOfInstance();
    for (auto it = running.begin(); it != running.end();) {
        if (it.value() == this)
            it = running.erase(it);
        else
            ++it;
    }
    if (m_holdsInstance) {
        m_holdsInstance = false;
        if (m_instance)
            m_instance->releaseLaunchHold();
    }
}

// The instance is free before anyone hears of the end: a launch that follows must not find it
// busy.
void ClientSyncTask::emitSucceeded()
{
    release();
    Task::emitSucceeded();
}

void ClientSyncTask::emitFailed(const QString &reason)
{
    release();
    Task::emitFailed(reason);
}

void ClientSyncTask::emitAborted()
{
    release();
    Task::emitAborted();
}

bool ClientSyncTask::abort()
{
    if (!isRunning())
        return true;
    stopHashing();
    if (m_manifestFetch) {
        disconnect(m_manifestFetch.get(), nullptr, this, nullptr);
        m_manifestFetch->abort();
        m_manifestFetch.reset();
    }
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
    m_instance->holdForLaunch();
    m_holdsInstance = true;
    begin();
}

void ClientSyncTask::begin()
{
    if (!isRunning() || (m_instance && syncOfInstance().value(m_instance.data()) == this))
        return;
    if (!m_instance) {
        emitFailed(tr("No Minecraft instance was selected."));
        return;
    }
    // The launch's check and a repair would write the same files and states over each other.
    ClientSyncTask *other = syncOfInstance().value(m_instance.data());
    if (other && other != this) {
        setStatus(tr("Waiting for the other check of the Veltrane client files"));
        connect(other, &Task::finished, this, &ClientSyncTask::begin, Qt::SingleShotConnection);
        connect(other, &QObject::destroyed, this, &ClientSyncTask::begin, Qt::SingleShotConnection);
        return;
    }
    syncOfInstance().insert(m_instance.data(), this);
    setStatus(tr("Checking the Veltrane client files"));
    if (!ClientManager::manifestAddress().isEmpty()) {
        fetchManifest();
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

void ClientSyncTask::fetchManifest()
{
    // A repair is asked for when something is wrong: it takes the manifest as it is now.
    m_manifestFetch = makeShared<ClientManifestFetchTask>(m_mode == Mode::Repair ? 0 : manifestReuseMs);
    ClientManifestFetchTask *fetch = m_manifestFetch.get();
    connect(fetch, &Task::succeeded, this, [this, fetch] {
        const ClientManifest manifest = fetch->manifest();
        m_manifestFetch.reset();
        syncChannel(manifest);
    });
    connect(fetch, &Task::failed, this, [this](const QString &reason) {
        m_manifestFetch.reset();
        emitFailed(reason);
    });
    connect(fetch, &Task::aborted, this, [this] {
        m_manifestFetch.reset();
        if (isRunning())
            emitAborted();
    });
    fetch->start();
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
    m_recorded = ClientManager::recordedDigests(m_previousState);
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
        processFiles();
        return;
    }
    QList<QPair<QString, QString>> present; // entry path, target
    for (const ClientFileEntry &entry : std::as_const(m_channel.files)) {
        QString target;
        if (ClientManager::containedPath(m_gameFolder, entry.path, target) && QFileInfo(target).isFile())
            present.append({entry.path, target});
    }
    // A worker of an aborted run may still be on its way out; it keeps its own flag.
    m_hashingCancelled = std::make_shared<std::atomic_bool>(false);
    m_hashing.setFuture(QtConcurrent::run([present, cancelled = m_hashingCancelled] {
        QHash<QString, QByteArray> digests;
        for (const auto &[path, target] : present) {
            if (cancelled->load())
                break;
            digests.insert(path, ClientManager::fileSha256(target, cancelled.get()));
        }
        return digests;
    }));
}

// A loop, not a call per entry: thousands of entries that end at once would otherwise nest as
// deep as the manifest is long.
void ClientSyncTask::processFiles()
{
    while (isRunning() && m_next < m_channel.files.size()) {
        setProgress(m_next, m_channel.files.size());
        const Step step = processEntry(m_channel.files.at(m_next));
        if (step != Step::Done)
            return;
        ++m_next;
    }
    if (isRunning())
        finish();
}

ClientSyncTask::Step ClientSyncTask::processEntry(const ClientFileEntry &entry)
{
    const auto ended = [](bool goesOn) { return goesOn ? Step::Done : Step::Ended; };
    QString target;
    QString error;
    if (!ClientManager::containedPath(m_gameFolder, entry.path, target, &error))
        return ended(fileFailed(entry, error));
    if (QFileInfo(target).isDir())
        return ended(fileFailed(
            entry, tr("Refusing to put a Veltrane client file in place of the folder %1").arg(target)));
    const QString normal = ClientManager::normalPath(entry.path);
    const QByteArray expected = ClientManager::expectedSha256(entry);
    if (m_mode != Mode::Repair && m_presentDigests.contains(entry.path)) {
        const QByteArray present = m_presentDigests.value(entry.path);
        if (!present.isEmpty() && (expected.isEmpty() || present == expected)) {
            // Only a file the client wrote is recorded: what was there before it is the user's,
            // and a later release that drops the entry must not delete it.
            if (m_recorded.value(normal) == present)
                m_installed.append({normal, present});
            else
                m_kept.insert(normal);
            return Step::Done;
        }
    }
    if (!entry.source.isEmpty()) {
        QByteArray content;
        if (!ClientManager::readClientFolderFile(entry.source, content, &error))
            return ended(fileFailed(entry, error));
        return ended(install(entry, content));
    }
    if (entry.url.isEmpty())
        return ended(fileFailed(entry, tr("No source URL was supplied for %1").arg(entry.path)));
    // A downloaded file is code the game runs: without a digest nothing vouches for it.
    if (expected.isEmpty())
        return ended(fileFailed(entry, tr("No SHA-256 was supplied for %1").arg(entry.path)));
    downloadFile(entry);
    return isRunning() ? Step::Waiting : Step::Ended;
}

// The end of a download always comes through the event loop, never inside the entry's step:
// downloads that fail at once would otherwise nest once per entry.
void ClientSyncTask::downloadFile(const ClientFileEntry &entry)
{
    setStatus(tr("Downloading %1").arg(entry.path));
    const QUrl url(entry.url, QUrl::TolerantMode);
    if (!ClientDownload::isAllowed(url)) {
        QMetaObject::invokeMethod(
            this,
            [this, entry, url] {
                if (isRunning())
                    continueAfter(fileFailed(entry, tr("Invalid Veltrane download URL: %1").arg(url.toString())));
            },
            Qt::QueuedConnection);
        return;
    }
    m_download = makeShared<ClientDownload>(url, fileSizeCap);
    ClientDownload *download = m_download.get();
    connect(
        download, &Task::succeeded, this,
        [this, download, entry] {
            if (!isRunning() || m_download.get() != download)
                return;
            const QByteArray bytes = download->bytes();
            m_download.reset();
            continueAfter(install(entry, bytes));
        },
        Qt::QueuedConnection);
    connect(
        download, &Task::failed, this,
        [this, download, entry, url](const QString &reason) {
            if (!isRunning() || m_download.get() != download)
                return;
            m_download.reset();
            continueAfter(fileFailed(entry, tr("Download failed: %1: %2").arg(url.toString(), reason)));
        },
        Qt::QueuedConnection);
    connect(download, &Task::aborted, this, [this, download] {
        if (m_download.get() != download)
            return;
        m_download.reset();
        if (isRunning())
            emitAborted();
    });
    download->start();
}

void ClientSyncTask::continueAfter(bool goesOn)
{
    if (!goesOn || !isRunning())
        return;
    ++m_next;
    processFiles();
}

bool ClientSyncTask::install(const ClientFileEntry &entry, const QByteArray &content)
{
    QString error;
    QByteArray digest;
    if (!ClientManager::installFile(m_gameFolder, entry, content, m_recorded, &error, &digest))
        return fileFailed(entry, error);
    m_installed.append({ClientManager::normalPath(entry.path), digest});
    return true;
}

bool ClientSyncTask::fileFailed(const ClientFileEntry &entry, const QString &reason)
{
    if (entry.required) {
        emitFailed(reason);
        return false;
    }
    // The copy already in place stays and stays recorded: a failed fetch is no reason to take
    // away what worked before.
    QString target;
    if (ClientManager::containedPath(m_gameFolder, entry.path, target) && QFileInfo::exists(target)) {
        const QString normal = ClientManager::normalPath(entry.path);
        m_kept.insert(normal);
        const QByteArray recorded = m_recorded.value(normal);
        if (!recorded.isEmpty() && QFileInfo(target).isFile() && ClientManager::fileSha256(target) == recorded)
            m_installed.append({normal, recorded});
    }
    return true;
}

void ClientSyncTask::finish()
{
    // The instance may have been removed while files were fetched.
    if (!m_instance) {
        emitFailed(tr("No Minecraft instance was selected."));
        return;
    }
    QSet<QString> kept = m_kept;
    for (const auto &installed : std::as_const(m_installed))
        kept.insert(installed.first);
    ClientManager::removeStaleFiles(m_instance, m_previousState, kept);
    // Without the state the next synchronisation would take the client's files for the user's.
    QString error;
    if (!ClientManager::writeState(m_instance, m_channel, m_installed, &error)) {
        emitFailed(error);
        return;
    }
    if (m_mode == Mode::BeforeLaunch && !ClientManager::writeModules(m_instance, &error)) {
        emitFailed(error);
        return;
    }
    setProgress(m_channel.files.size(), m_channel.files.size());
    emitSucceeded();
}
