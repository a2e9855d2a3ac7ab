#pragma once

#include "minecraft/update/DownloadJobTask.h"

#include <QPointer>

class MinecraftInstance;

// Brings every library, native library, maven file, agent library, the main game jar and every
// jar mod of the instance's launch profile into the shared library cache; files marked "local"
// must already be in the instance's "libraries" or "jarmods" folder.
class LibrariesTask : public DownloadJobTask {
    Q_OBJECT

public:
    explicit LibrariesTask(MinecraftInstance *instance);
    ~LibrariesTask() override;

private slots:
    void jarlibFailed(const QString &reason);

protected:
    void executeTask() override;

private:
    QPointer<MinecraftInstance> m_instance; // not owned
};
