#pragma once

#include <QString>

class BaseInstance;
class QWidget;
class Task;

// What the dashboard asks of the window around it: the selection, launching and the progress
// dialog. The main window implements it; a test supplies its own.
class VeltraneDashboardHost {
public:
    virtual ~VeltraneDashboardHost() = default;

    // Null when nothing is selected.
    virtual BaseInstance *selectedInstance() const = 0;
    // Selects the instance of that id, as a click in the instance view would.
    virtual void selectInstance(const QString &id) = 0;
    // Runs the task (not owned) under a progress dialog that reports its failure; returns when
    // the task has ended.
    virtual void runTaskWithDialog(Task *task) = 0;
    // Starts a launch of the instance (which checks the client files once more first).
    virtual void launchInstance(BaseInstance *instance) = 0;
    // The parent of the boxes the dashboard shows.
    virtual QWidget *dialogParent() = 0;
};
