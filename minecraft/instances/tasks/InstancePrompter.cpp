/*
 * Keeps one process-wide pointer to the prompter in use and, while that is null, falls back to a
 * built-in one that logs messages and answers questions with fixed values.
 */
#include "minecraft/instances/tasks/InstancePrompter.h"

#include <QDebug>

namespace {

// Answers for a run without anybody to ask.
class UnattendedPrompter : public InstancePrompter {
public:
    SimilarPackAction askSimilarPackAction(const QString &, const QString &) override
    {
        return SimilarPackAction::CreateNew;
    }
    bool askRemoveOldSaves(const QString &, const QString &) override { return false; }
    void showGameFilesWarning(const QString &title, const QString &text) override { log(title, text); }
    // Both fields stay false, so the refusal is not passed on as a choice to remember.
    FolderRenameAnswer askFolderRename(const QString &, const QString &) override { return {}; }
    void warnFolderRename(const QString &title, const QString &text) override { log(title, text); }
    bool confirmLinkedInstancesChange(const QString &, const QString &) override { return false; }

private:
    static void log(const QString &title, const QString &text)
    {
        qWarning().noquote() << title + QLatin1String(":") << text;
    }
};

InstancePrompter *installed = nullptr;

} // namespace

InstancePrompter &InstancePrompter::instance()
{
    static UnattendedPrompter unattended;
    return installed ? *installed : unattended;
}

void InstancePrompter::install(InstancePrompter *prompter)
{
    // Only the pointer is kept and nothing here deletes it, so the prompter must stay alive until
    // another or null is installed.
    installed = prompter;
}
