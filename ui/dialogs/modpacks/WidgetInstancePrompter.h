#pragma once

#include "minecraft/instances/tasks/InstancePrompter.h"
#include "modplatform/modpacks/ModpackPrompter.h"

#include <QCoreApplication>

class QWidget;

// The instance and modpack prompts as message boxes and dialogs on the active window.
class WidgetInstancePrompter : public InstancePrompter, public ModpackPrompter {
    Q_DECLARE_TR_FUNCTIONS(WidgetInstancePrompter)

public:
    SimilarPackAction askSimilarPackAction(const QString &title, const QString &text) override;
    bool askRemoveOldSaves(const QString &title, const QString &text) override;
    void showGameFilesWarning(const QString &title, const QString &text) override;
    FolderRenameAnswer askFolderRename(const QString &title, const QString &text) override;
    void warnFolderRename(const QString &title, const QString &text) override;
    bool confirmLinkedInstancesChange(const QString &title, const QString &text) override;

    bool confirmWithoutOldIndex(const QString &title, const QString &text) override;
    bool askRenameInstance(const QString &title, const QString &text) override;
    std::optional<QStringList> chooseOptionalFiles(const QStringList &paths) override;
    bool confirmUntrustedFiles(const QStringList &paths) override;
    // The blocked-mods dialog, opened without waiting; answers when it is closed, or as refused
    // when its window takes it along unanswered.
    void askBlockedFiles(const BlockedFilesQuestion &question, BlockedFilesAnswer answer) override;

private:
    static QWidget *parentWindow();
    // The outermost window of the active one, for a box that must outlive short-lived dialogs.
    static QWidget *lastingWindow();
};
