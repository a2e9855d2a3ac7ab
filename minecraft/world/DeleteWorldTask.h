#pragma once

#include "minecraft/world/WorldTask.h"

#include <QFileInfo>
#include <QString>

// Moves a world to the trash, or deletes it where there is none, and drops its row.
class DeleteWorldTask : public WorldTask {
    Q_OBJECT

public:
    DeleteWorldTask(WorldList *list, QFileInfo source, QString worldName);

protected:
    void executeTask() override;

private:
    QFileInfo m_source;
    QString m_worldName;
};
