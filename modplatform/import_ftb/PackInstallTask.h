#pragma once

#include "core/Expected.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "modplatform/import_ftb/Modpack.h"

#include <QFuture>
#include <QFutureWatcher>

#include <memory>

class MinecraftInstance;

namespace FTBImportAPP {

// Imports one instance of the FTB desktop app: its whole folder becomes the new instance's
// game folder (copied on the global thread pool, the app's own files untouched), then the
// settings and components are written from the record and the game files are fetched.
class PackInstallTask : public InstanceTask {
    Q_OBJECT

public:
    explicit PackInstallTask(const Modpack &pack);
    // A copy still running is waited for: it writes into the staging folder.
    ~PackInstallTask() override;

protected:
    void executeTask() override;

private slots:
    void copySettings();

private:
    QFuture<Expected<void>> m_copyFuture;
    QFutureWatcher<Expected<void>> m_copyWatcher;
    std::unique_ptr<MinecraftInstance> m_instance;
    Modpack m_pack;
};

} // namespace FTBImportAPP
