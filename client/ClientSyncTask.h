#pragma once

#include "client/ClientManifest.h"
#include "core/QObjectPtr.h"
#include "core/tasks/Task.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>

class BaseInstance;
class ClientDownload;

// Brings a managed instance's client files in step with its channel: fetches the manifest,
// applies the channel, installs each file whose content is not in place (checked by SHA-256
// before anything is replaced), removes what the previous synchronisation installed and the
// channel dropped, and records the new state. Downloads run asynchronously and can be aborted.
// A required file that fails ends the task with its reason and leaves the state as it was.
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
    static constexpr qint64 manifestSizeCap = 4 * 1024 * 1024;
    static constexpr qint64 fileSizeCap = 256 * 1024 * 1024;

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void fetchManifest(const QString &address);
    void syncChannel(const ClientManifest &manifest);
    // Hashes the files already in place on a worker, then goes through the entries.
    void hashPresentFiles();
    void stopHashing();
    void nextFile();
    void downloadFile(const ClientFileEntry &entry);
    void install(const ClientFileEntry &entry, const QByteArray &content);
    void fileFailed(const ClientFileEntry &entry, const QString &reason);
    void finish();
    // Starts a download; `done` runs with its body once it succeeded.
    void startDownload(const QUrl &url, qint64 sizeCap, std::function<void(const QByteArray &)> done,
                       std::function<void(const QString &)> failed);

    QPointer<BaseInstance> m_instance; // not owned
    Mode m_mode;
    ClientChannel m_channel;
    QString m_gameFolder;
    QJsonObject m_previousState;
    int m_next = 0;
    QList<QPair<QString, QByteArray>> m_installed; // path, digest in place
    QStringList m_kept;
    shared_qobject_ptr<ClientDownload> m_download;
    QHash<QString, QByteArray> m_presentDigests; // entry path to the digest of the file in place
    QFutureWatcher<QHash<QString, QByteArray>> m_hashing;
    std::shared_ptr<std::atomic_bool> m_hashingCancelled = std::make_shared<std::atomic_bool>(false);
};
