#pragma once

#include "minecraft/world/WorldTask.h"

#include <QFileInfo>
#include <QString>

// Copies a world folder into a new folder of the saves folder and gives the copy a new name.
class CopyWorldTask : public WorldTask {
    Q_OBJECT

public:
    CopyWorldTask(WorldList *list, QFileInfo source, QString targetFolder, QString newName);

protected:
    void executeTask() override;

private:
    QFileInfo m_source;
    QString m_targetFolder;
    QString m_newName;
};
