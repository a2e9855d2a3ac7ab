#pragma once

#include "core/tasks/Task.h"
#include "net/NetJob.h"

#include <QPointer>

class MinecraftInstance;

// Brings every library, native library, maven file, agent library, the main game jar and every
// jar mod of the instance's launch profile into the shared library cache; files marked "local"
// must already be in the instance's "libraries" or "jarmods" folder.
class LibrariesTask : public Task {
    Q_OBJECT

public:
    explicit LibrariesTask(MinecraftInstance *instance);
    ~LibrariesTask() override;

public slots:
    bool abort() override;

private slots:
    void jarlibFailed(const QString &reason);

protected:
    void executeTask() override;

private:
    QPointer<MinecraftInstance> m_instance; // not owned
    NetJob::Ptr m_downloadJob;
};
