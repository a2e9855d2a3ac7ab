#pragma once

#include "client/ClientManifest.h"
#include "client/ClientManifestFetchTask.h"
#include "core/QObjectPtr.h"
#include "core/tasks/Task.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class BaseInstance;
class ClientDownload;

// Brings a managed instance's client files in step with its channel: fetches the manifest,
// applies the channel, installs each file whose content is not in place (checked by SHA-256
// before anything is replaced), removes what the previous synchronisation installed and the
// channel dropped, and records the new state. Downloads run asynchronously and can be aborted.
// A required file that fails ends the task with its reason and leaves the state as it was.
// While it runs the instance is busy, as during a launch, so it is not deleted under it; a
// second synchronisation of the same instance waits until the first has ended.
class ClientSyncTask : public Task {
    Q_OBJECT

public:
    enum class Mode {
        Update,       // fetch what is missing or differs
        Repair,       // fetch every file again
        BeforeLaunch, // Update plus the module configuration, and only for managed instances
    };

    ClientSyncTask(BaseInstance *instance, Mode mode);
    ~ClientSyncTask() override;

    bool isAbortable() const override { return true; }

    // The largest manifest and client file fetched.
    static constexpr qint64 manifestSizeCap = ClientManifestFetchTask::manifestSizeCap;
    static constexpr qint64 fileSizeCap = 256 * 1024 * 1024;
    // A manifest fetched this recently is used again: Play's check and the launch's check that
    // follows it fetch it once.
    static constexpr qint64 manifestReuseMs = 60 * 1000;

public slots:
    bool abort() override;

protected:
    void executeTask() override;
    void emitSucceeded() override;
    void emitFailed(const QString &reason = QString()) override;
    void emitAborted() override;

private:
    // What one entry came to: done at once (installed, kept or skipped), waiting for a
    // download, or the synchronisation has ended.
    enum class Step { Done, Waiting, Ended };

    void begin();
    void fetchManifest();
    void syncChannel(const ClientManifest &manifest);
    // Hashes the files already in place on a worker, then goes through the entries.
    void hashPresentFiles();
    void stopHashing();
    // Goes through the entries in a loop until one waits for a download or all are done.
    void processFiles();
    Step processEntry(const ClientFileEntry &entry);
    void downloadFile(const ClientFileEntry &entry);
    // After an entry that waited: the next one, unless the synchronisation ended.
    void continueAfter(bool goesOn);
    // Puts the content in place and records it; false when the synchronisation ended.
    bool install(const ClientFileEntry &entry, const QByteArray &content);
    bool fileFailed(const ClientFileEntry &entry, const QString &reason);
    void finish();
    // Leaves the instance to others: its busy hold and its place as the running synchronisation.
    void release();

    QPointer<BaseInstance> m_instance; // not owned
    Mode m_mode;
    bool m_holdsInstance = false;
    ClientChannel m_channel;
    QString m_gameFolder;
    QJsonObject m_previousState;
    QHash<QString, QByteArray> m_recorded; // normal path to the digest the previous state records
    int m_next = 0;
    QList<QPair<QString, QByteArray>> m_installed; // normal path, digest of what the client wrote
    QSet<QString> m_kept;                          // normal paths
    shared_qobject_ptr<ClientManifestFetchTask> m_manifestFetch;
    shared_qobject_ptr<ClientDownload> m_download;
    QHash<QString, QByteArray> m_presentDigests; // entry path to the digest of the file in place
    QFutureWatcher<QHash<QString, QByteArray>> m_hashing;
    std::shared_ptr<std::atomic_bool> m_hashingCancelled = std::make_shared<std::atomic_bool>(false);
};
