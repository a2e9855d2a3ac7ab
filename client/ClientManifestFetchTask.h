#pragma once

#include "client/ClientManifest.h"
#include "core/QObjectPtr.h"
#include "core/tasks/Task.h"

#include <QString>

class ClientDownload;

// Fetches the manifest from the manifest address, reads it and keeps it for the rest of the
// run (ClientManager::loadManifest gives it from then on). A manifest fetched less than
// `reuseWithinMs` ago is taken as it is, without a transfer; 0 always fetches.
class ClientManifestFetchTask : public Task {
    Q_OBJECT

public:
    explicit ClientManifestFetchTask(qint64 reuseWithinMs = 0);
    ~ClientManifestFetchTask() override;

    bool isAbortable() const override { return true; }
    // Once the task has succeeded.
    const ClientManifest &manifest() const { return m_manifest; }

    // The largest manifest fetched.
    static constexpr qint64 manifestSizeCap = 4 * 1024 * 1024;

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void dropDownload();

    qint64 m_reuseWithinMs;
    ClientManifest m_manifest;
    shared_qobject_ptr<ClientDownload> m_download;
};
