// The questions, boxes and download runs the resource pages share.

#include "ui/pages/instance/resources/ExternalResourcesPage.h"

#include "core/AppServices.h"
#include "core/tasks/ConcurrentTask.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/modindex/Packwiz.h"
#include "ui/resourcedownload/ResourceDownloadDialog.h"

#include <QDebug>

#include <algorithm>

// Only Yes counts as consent; whatever else `ask` returns is taken as a refusal.
bool ExternalResourcesPage::confirm(const QString &title, const QString &text)
{
    return m_prompts.ask(this, SettingsPrompts::warningQuestion(title, text)) == QMessageBox::Yes;
}

void ExternalResourcesPage::inform(const QString &title, const QString &text, QMessageBox::Icon icon)
{
    SettingsPrompts::Box box;
    box.icon = icon;
    box.title = title;
    box.text = text;
    box.buttons = QMessageBox::Ok;
    m_prompts.inform(this, box);
}

bool ExternalResourcesPage::confirmWhileRunning(const QString &title, const QString &text)
{
    // A page without an instance, or whose instance is gone, counts as not running, so the action
    // goes on without a question.
    if (!m_instance || !m_instance->isRunning())
        return true;
    return confirm(title, text);
}

bool ExternalResourcesPage::refusedWithoutMetadata(const QString &refusal)
{
    if (!AppServices::boolSetting(QStringLiteral("ModMetadataDisabled")))
        return false;
    SettingsPrompts::Box box;
    box.icon = QMessageBox::Critical;
    box.title = tr("Error");
    box.text = refusal;
    box.buttons = QMessageBox::Ok;
    // The only button is Ok, so the result is ignored; callers learn of the refusal from the true
    // returned once the box is closed.
    m_prompts.ask(this, box);
    return true;
}

void ExternalResourcesPage::runDownloadTasks(const QString &name, const QList<Task::Ptr> &tasks)
{
    // At least one slot, or a setting of 0 would leave no room to run anything: 0 or -3 gives 1, 6
    // stays 6.
    const int limit = std::max(1, AppServices::intSetting(QStringLiteral("NumberOfConcurrentDownloads")));
    ConcurrentTask::Ptr task(new ConcurrentTask(name, limit));
    // The handlers capture this plain pointer, since a shared one stored in the task's own
    // connection would keep the task alive. The local `task` owns it until the method returns.
    Task *raw = task.get();
    connect(raw, &Task::failed, this,
            [this](const QString &reason) { inform(tr("Error"), reason, QMessageBox::Critical); });
    connect(raw, &Task::succeeded, this, [this, raw] {
        const QStringList warnings = raw->warningList();
        if (!warnings.isEmpty())
            inform(tr("Warnings"), warnings.join(QLatin1Char('\n')), QMessageBox::Warning);
    });
    for (const Task::Ptr &subtask : tasks)
        task->queueSubtask(subtask);
    // Returns only once the progress dialog has closed, so the handlers must be connected and the
    // subtasks queued before this call.
    m_prompts.runTask(raw, this);
    // Tested only now because the instance may drop the model while the dialog is open.
    if (m_model)
        m_model->update();
}

void ExternalResourcesPage::reportDownloadDialogGone()
{
    qWarning() << "ResourceDownloadDialog vanished before we could collect tasks!";
    inform(tr("Error"),
           tr("Nothing was downloaded: the download window closed before its downloads were collected."),
           QMessageBox::Warning);
    if (m_model)
        m_model->update();
}

// Reads the name from the metadata when the dialog cannot take it, so the metadata must not be
// null. After false the dialog is due for deletion, and the caller must not go on using it.
bool ExternalResourcesPage::openForVersionChange(ResourceDownload::ResourceDownloadDialog *dialog,
                                                 const std::shared_ptr<Packwiz::V1::Mod> &metadata)
{
    if (dialog->openProjectForVersionChange(metadata))
        return true;
    dialog->deleteLater();
    inform(tr("Error"),
           tr("Cannot change the version of \"%1\": its platform cannot be searched from here.").arg(metadata->name),
           QMessageBox::Warning);
    return false;
}

void ExternalResourcesPage::reportUpToDate(const QList<Resource *> &checked, bool hadSelection,
                                           const QString &allText, const QString &selectedText,
                                           const QList<Resource *> &unchecked)
{
    QString text;
    // Unchecked resources take precedence over the other texts, even when a single one was looked
    // at. `checked` is the total including them: 5 with 2 unchecked reads "2 of 5". The names are
    // appended after `arg`, so a "%1" inside a name stays as it is.
    if (!unchecked.isEmpty())
        text = tr("No updates were found, but %n of %1 could not be checked: no platform was chosen for them, "
                  "they are folders or locked, or their check failed.",
                  "", int(unchecked.size()))
                   .arg(checked.size())
               + QLatin1Char('\n') + namedList(unchecked);
    else if (checked.size() > 1)
        text = hadSelection ? selectedText : allText;
    else if (!checked.isEmpty())
        text = tr("'%1' is up-to-date! :)").arg(checked.first()->displayName());
    else
        text = allText;
    SettingsPrompts::Box box;
    box.title = tr("Update checker");
    box.text = text;
    box.buttons = QMessageBox::Ok;
    m_prompts.ask(this, box);
}

// One line per resource; a long list names its first few and counts the rest, so the box stays
// on the screen.
QString ExternalResourcesPage::namedList(const QList<Resource *> &resources)
{
    constexpr qsizetype named = 10;
    QStringList lines;
    for (qsizetype i = 0; i < std::min(named, resources.size()); ++i)
        lines << QStringLiteral("- ") + resources.at(i)->displayName();
    // Ten resources give ten lines and no count; 13 give ten lines and "and 3 more".
    if (resources.size() > named)
        lines << tr("and %n more", "", int(resources.size() - named));
    return lines.join(QLatin1Char('\n'));
}

void ExternalResourcesPage::deleteSelectedMetadata(const QString &question)
{
    if (!m_model)
        return;
    const QModelIndexList rows = selectedRows();
    if (rows.isEmpty())
        return;
    // A single row goes without a question. The rows hold one index each, so their number is what
    // the user sees selected, whereas the indexes passed on below may include several columns of a
    // row.
    if (rows.size() >= 2 && !confirm(tr("Confirm Removal"), question.arg(rows.size())))
        return;
    m_model->deleteMetadata(mappedSelection().indexes());
}
