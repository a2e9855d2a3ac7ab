#pragma once

#include "core/QObjectPtr.h"
#include "minecraft/world/WorldTask.h"

#include <QFileInfo>
#include <QString>

namespace ZLRZip {
class ExtractZipTask;
}

// Imports a world archive into the saves folder: only the folder that holds "level.dat" is
// extracted, into a new folder named after the world. Links and entries that would land
// outside that folder are refused, and a refused or failed extraction leaves no folder behind.
class InstallWorldTask : public WorldTask {
    Q_OBJECT

public:
    InstallWorldTask(WorldList *list, QFileInfo source, QString targetFolder);
    ~InstallWorldTask() override;

protected:
    void executeTask() override;

private:
    void extract(const class World &world);

    QFileInfo m_source;
    QString m_targetFolder;
    shared_qobject_ptr<ZLRZip::ExtractZipTask> m_extractTask;
};
