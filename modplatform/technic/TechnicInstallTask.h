#pragma once

#include "core/Expected.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "net/NetJob.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QString>
#include <QUrl>

#include <functional>

namespace Technic {

// What the single-archive and the Solder install share: the download's progress and ends, the
// unpacking on a pool thread, making the unpacked files usable and the hand-over to the pack
// processor, whose outcome becomes the task's.
class TechnicInstallTask : public InstanceTask {
    Q_OBJECT

public:
    explicit TechnicInstallTask(QString gameVersion);
    // An unpacking still running is waited for: it writes into the staging folder.
    ~TechnicInstallTask() override;

    bool isAbortable() const override { return true; }

    // Pack archives come over https; plain http only from this machine (a local test server).
    static bool isAllowedArchiveAddress(const QUrl &url);

public slots:
    // Refused (false) unless a download is reporting progress.
    bool abort() override;

protected:
    QString gameVersion() const { return m_gameVersion; }
    void setGameVersion(const QString &version) { m_gameVersion = version; }
    // Starts the job with its failure and abort reactions; succeeded is the caller's. A job whose
    // progress is shown can be aborted once progress arrives; the others cannot.
    void runDownload(const NetJob::Ptr &job, bool showProgress);
    void releaseDownload() { m_downloadJob.reset(); }
    // Runs work on the global thread pool; its result continues in extractFinished.
    void startExtraction(std::function<Expected<void>()> work);

private slots:
    void downloadProgressChanged(qint64 current, qint64 total);
    void downloadFailed(const QString &reason);
    void downloadAborted();
    void extractFinished();
    void extractAborted();

private:
    void fixPermissions();

    QString m_gameVersion;
    bool m_downloadAbortable = false;
    NetJob::Ptr m_downloadJob;
    QFuture<Expected<void>> m_extractFuture;
    QFutureWatcher<Expected<void>> m_extractWatcher;
};

} // namespace Technic
