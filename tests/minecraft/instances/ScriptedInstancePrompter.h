/*
 * Stands in for the person who would answer the instance prompts. Constructing one installs it as
 * the prompter; each prompt is then added to a list and answered at once from a public field. A
 * test sets the fields before it starts the code that asks, and compares the recorded prompts
 * afterwards.
 */
#pragma once

#include "minecraft/instances/tasks/InstancePrompter.h"

#include <QList>
#include <QString>

// Answers the instance prompts while it lives: records every box that would be shown and gives
// the answers the test set. No box waits for a person.
class ScriptedInstancePrompter : public InstancePrompter {
public:
    enum class Kind {
        SimilarPack,
        RemoveSaves,
        GameFilesWarning,
        FolderRename,
        FolderRenameWarning,
        LinkedInstances
    };

    struct Prompt {
        Kind kind;
        QString title;
        QString text;
    };

    // Keep only one alive at a time: the destructor installs nullptr, not the prompter that was
    // there before.
    ScriptedInstancePrompter() { install(this); }
    ~ScriptedInstancePrompter() override { install(nullptr); }
    // Not copyable, since the end of a copy would uninstall the original while it is still in use.
    ScriptedInstancePrompter(const ScriptedInstancePrompter &) = delete;
    ScriptedInstancePrompter &operator=(const ScriptedInstancePrompter &) = delete;

    SimilarPackAction askSimilarPackAction(const QString &title, const QString &text) override
    {
        record(Kind::SimilarPack, title, text);
        return similarPack;
    }
    bool askRemoveOldSaves(const QString &title, const QString &text) override
    {
        record(Kind::RemoveSaves, title, text);
        return removeSaves;
    }
    void showGameFilesWarning(const QString &title, const QString &text) override
    {
        record(Kind::GameFilesWarning, title, text);
    }
    FolderRenameAnswer askFolderRename(const QString &title, const QString &text) override
    {
        record(Kind::FolderRename, title, text);
        return folderRename;
    }
    void warnFolderRename(const QString &title, const QString &text) override
    {
        record(Kind::FolderRenameWarning, title, text);
    }
    bool confirmLinkedInstancesChange(const QString &title, const QString &text) override
    {
        record(Kind::LinkedInstances, title, text);
        return proceedDespiteLinks;
    }

    // Leaves out the wording, so a test can compare which prompts came and in what order.
    QList<Kind> kinds() const
    {
        QList<Kind> result;
        for (const Prompt &prompt : prompts)
            result.append(prompt.kind);
        return result;
    }

    // Grows over the whole life of the object; nothing here empties it between operations.
    QList<Prompt> prompts;
    // Unless a test says otherwise, the pack question is cancelled and the yes-or-no questions are
    // answered with no.
    SimilarPackAction similarPack = SimilarPackAction::Cancel;
    bool removeSaves = false;
    FolderRenameAnswer folderRename;
    bool proceedDespiteLinks = false;

private:
    void record(Kind kind, const QString &title, const QString &text) { prompts.append({kind, title, text}); }
};
