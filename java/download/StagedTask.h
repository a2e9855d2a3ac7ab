#pragma once

#include "core/tasks/Task.h"

#include <QString>

namespace Java {

// A runtime installation runs as a chain of stages (a download, then an extraction or the file
// downloads), one at a time; this task shows the running stage's progress and ends with its
// failure or abort.
class StagedTask : public Task {
    Q_OBJECT

public:
    bool isAbortable() const override;

protected:
    // Makes the stage the running one and starts it. Until the stage reports its own status,
    // the task shows the status given, which says what the stage is for.
    void runStage(const Task::Ptr &stage, const QString &status = QString());
    // Stops the running stage without hearing its end.
    void stopStage();

    Task::Ptr m_stage;
};

} // namespace Java
