#pragma once

#include "minecraft/instances/tasks/InstancePrompter.h"

#include <QCoreApplication>

class QWidget;

// The instance prompts as message boxes on the active window.
class WidgetInstancePrompter : public InstancePrompter {
    Q_DECLARE_TR_FUNCTIONS(WidgetInstancePrompter)

public:
    SimilarPackAction askSimilarPackAction(const QString &title, const QString &text) override;
    bool askRemoveOldSaves(const QString &title, const QString &text) override;
    void showGameFilesWarning(const QString &title, const QString &text) override;
    FolderRenameAnswer askFolderRename(const QString &title, const QString &text) override;
    void warnFolderRename(const QString &title, const QString &text) override;
    bool confirmLinkedInstancesChange(const QString &title, const QString &text) override;

private:
    static QWidget *parentWindow();
    // The outermost window of the active one, for a box that must outlive short-lived dialogs.
    static QWidget *lastingWindow();
};
