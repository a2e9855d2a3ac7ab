#pragma once

#include "core/tasks/ConcurrentTask.h"
#include "core/tasks/Task.h"
#include "java/JavaChecker.h"

#include <QList>
#include <QPointer>

class JavaInstallList;

// One detection for a JavaInstallList: checks every candidate path, up to the global setting
// "NumberOfConcurrentTasks" side by side, and hands the list the installations that answered
// correctly, in candidate order. Always succeeds, possibly with an empty list.
class JavaListLoadTask : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<JavaListLoadTask>;

    // With onlyManaged, only the runtimes in the launcher's own Java folder are candidates.
    JavaListLoadTask(JavaInstallList *list, bool onlyManaged);

protected:
    void executeTask() override;

public slots:
    // Runs when the checks have ended, whether the job succeeded or not.
    void javaCheckerFinished();

private:
    // Below one the job would never start a check.
    static int concurrencyLimit();

    ConcurrentTask::Ptr m_job;
    QPointer<JavaInstallList> m_list; // not owned; the list owns this task
    QList<JavaChecker::Result> m_results; // in the order the checks ended
    bool m_onlyManaged;
};
