// The main window's instance work that runs as tasks: new instances, copies, deletion with the
// trash and its undo, and the runner that shows a task's progress and reports its end.

#include "ui/mainwindow/MainWindow.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceFolders.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceCopyTask.h"
#include "minecraft/instances/tasks/InstanceStaging.h"
#include "ui/mainwindow/MainWindowDialogs.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/dialogs/ProgressDialog.h"

#include <QAction>
#include <QPointer>

// Tasks

void MainWindow::executeTaskWithDialog(QWidget *parent, Task *task)
{
    // The dialog lives on the stack and is the context object of both connections below, so they
    // end when this method returns. A task that outlives the call can't reach the captured parent
    // through them.
    ProgressDialog dialog(parent);
    MainWindowDialogs *dialogs = m_services.dialogs;
    connect(task, &Task::failed, &dialog, [dialogs, parent](const QString &reason) {
        dialogs->showMessage(parent, QMessageBox::Critical, tr("Error"), reason, MainWindowDialogs::Blocking::No);
    });
    // Success can still carry warnings. They are joined one per line into a single message, and an
    // empty list shows nothing.
    connect(task, &Task::succeeded, &dialog, [dialogs, parent, task] {
        const QStringList warnings = task->warningList();
        if (!warnings.isEmpty())
            dialogs->showMessage(parent, QMessageBox::Warning, tr("Warnings"), warnings.join(QLatin1Char('\n')),
                                 MainWindowDialogs::Blocking::No);
    });
    // The tr of ProgressDialog is used, so the text is looked up in that class's translation
    // context and not in the main window's.
    dialog.showSkipButton(ProgressDialog::tr("Abort"));
    // Both connections must be in place before this call, because the task's end is reported while
    // it runs.
    dialog.runTaskModal(task);
}

// Takes over a heap-allocated task that runs without a dialog. The task deletes itself once
// finished, so the caller must not delete it or hold it in an owning pointer as well.
void MainWindow::startTask(Task *task)
{
    // An aborted task ends without success or failure: finished releases it in every case.
    connect(task, &Task::finished, task, &QObject::deleteLater);
    // Started after the connection is made, so a task that finishes inside start is released too.
    task->start();
}

// Wraps the instance task in a staging task and runs that in its place. The local shared pointer
// keeps the staging task alive until the dialog's run returns, so the raw pointer handed over
// stays valid.
void MainWindow::runStaged(const shared_qobject_ptr<InstanceTask> &task)
{
    auto staging = makeShared<InstanceStaging>(m_services.instances, task, m_services.settings);
    executeTaskWithDialog(this, staging.get());
}

// New instance, copy

void MainWindow::on_actionAddInstance_triggered()
{
    // The "Create instance" entry of a group's menu carries its group.
    QString group;
    // Other senders carry no map, and a direct call has no sender at all. In both cases the group
    // stays empty and the dialog falls back to the remembered one.
    if (const auto *action = qobject_cast<QAction *>(sender()); action && action->data().typeId() == QMetaType::QVariantMap)
        group = action->data().toMap().value(QStringLiteral("group")).toString();
    openNewInstanceDialog(QString(), {}, group);
}

void MainWindow::openNewInstanceDialog(const QString &address, const QMap<QString, QString> &extra,
                                       const QString &group)
{
    NewInstanceRequest request;
    // An empty group means the caller named none, so the group of the last accepted dialog is
    // offered.
    request.group = group.isEmpty() ? m_services.settings->value(QStringLiteral("LastUsedGroupForNewInstance")).toString()
                                    : group;
    request.address = address;
    request.extra = extra;
    const std::optional<NewInstanceChoice> choice = m_services.dialogs->askNewInstance(this, request);
    if (!choice)
        return;
    // The choices are remembered as soon as the dialog is accepted, even when it brings no task to
    // run.
    m_services.settings->setValue(QStringLiteral("LastUsedGroupForNewInstance"), choice->group);
    m_services.settings->setValue(QStringLiteral("LastUsedInstDirForNewInstance"), choice->instanceRoot);
    if (!choice->task)
        return;
    InstanceTask &task = *choice->task;
    // The task must have its names, group, icon and target before runStaged, which starts it.
    // Trimming turns a name of blanks into an empty one.
    task.setModifiedName(choice->name.trimmed());
    task.setBaseName(choice->baseName.trimmed());
    task.setBaseVersion(choice->version);
    task.setGroupName(choice->group);
    task.setIconKey(choice->iconKey);
    task.setTargetRoot(choice->instanceRoot);
    runStaged(choice->task);
}

void MainWindow::on_actionCopyInstance_triggered()
{
    if (!m_selectedInstance)
        return;
    // Guarded pointer: it turns null if the instance is destroyed while the dialog is open, which
    // a plain pointer would not show.
    const QPointer<BaseInstance> source = m_selectedInstance;
    const std::optional<CopyInstanceChoice> choice = m_services.dialogs->askCopyInstance(this, *source);
    // The dialog's loop may have let the instance go.
    if (!choice || !source)
        return;
    // The options go in at construction and the name, group and icon follow, before the copy runs.
    auto task = makeShared<InstanceCopyTask>(source, choice->options);
    task->setModifiedName(choice->name.trimmed());
    task->setGroupName(choice->group);
    task->setIconKey(choice->iconKey);
    runStaged(task);
}

// Delete, undo

void MainWindow::on_actionDeleteInstance_triggered()
{
    if (!m_selectedInstance)
        return;
    const QPointer<BaseInstance> instance = m_selectedInstance;
    // Refused before the question is asked, and tested again after it because the state can change
    // in between.
    if (instance->isBusy()) {
        m_services.dialogs->showMessage(this, QMessageBox::Warning, tr("Cannot Delete Running Instance"),
                                        tr("The selected instance is currently running and cannot be deleted. "
                                           "Please stop the instance before attempting to delete it."),
                                        MainWindowDialogs::Blocking::Yes);
        return;
    }
    // Copied now, since the instance may be gone after the question and the list is searched by
    // this id.
    const QString id = instance->id();
    const qsizetype shortcuts = instance->readShortcuts().size();
    // With 2 shortcuts the suffix reads " and its 2 registered shortcut(s)". With none it is empty
    // and the sentence closes right after the name.
    const QString suffix = shortcuts > 0 ? tr(" and its %n registered shortcut(s)", "", int(shortcuts)) : QString();
    const QString text = tr("You are about to delete \"%1\"%2.\nThis may be permanent and will completely delete the "
                            "instance.\n\nAre you sure?")
                             .arg(instance->instanceName(), suffix);
    if (!m_services.dialogs->askYesNo(this, QMessageBox::Warning, tr("Confirm Deletion"), text, QMessageBox::No))
        return;
    InstanceList &instances = *m_services.instances;
    // The question's loop may have let the instance go or start it.
    if (!instance || instances.findInstance(id) != instance || instance->isBusy())
        return;
    if (!InstanceFolders::confirmLinkedInstancesChange(instances, id, tr("Deleting")))
        return;
    // The trash is tried first because it can be undone. If that fails, the instance is deleted
    // for good and the undo entry stays as it was.
    if (instances.trashInstance(id))
        ui->actionUndoTrashInstance->setEnabled(instances.canUndoTrash());
    else
        instances.deleteInstance(id);
    // The stored selection is cleared together with the window's own, so the deleted id isn't left
    // in the settings.
    m_services.settings->setValue(QStringLiteral("SelectedInstance"), QString());
    selectionBad();
}

void MainWindow::undoTrashInstance()
{
    InstanceList &instances = *m_services.instances;
    if (!instances.undoTrashInstance())
        m_services.dialogs->showMessage(this, QMessageBox::Warning, tr("Failed to undo trashing instance"),
                                        tr("Some instances and shortcuts could not be restored.\nPlease check your "
                                           "trashbin to manually restore them."),
                                        MainWindowDialogs::Blocking::Yes);
    // Asked again after success and failure alike, as the list decides whether a further undo is
    // possible.
    ui->actionUndoTrashInstance->setEnabled(instances.canUndoTrash());
}
