#pragma once

#include <QString>

// How instance creation and the instance folder operations put questions to the user. The
// interface installs its message boxes at start-up, shown on the active window; a test installs
// its own answers. Each method is one kind of box with its own buttons; the caller words the
// title and the text.
class InstancePrompter {
public:
    enum class SimilarPackAction : quint8 { UpdateExisting = 0, CreateNew = 1, Cancel = 2 };

    struct FolderRenameAnswer {
        bool rename = false;
        // "Remember my choice" was checked.
        bool remember = false;
    };

    virtual ~InstancePrompter() = default;

    // An information box with "Update existing instance", "Create new instance" and Cancel; any
    // way of closing it other than the first two buttons cancels.
    virtual SimilarPackAction askSimilarPackAction(const QString &title, const QString &text) = 0;
    // A question box with Yes and No; true for Yes.
    virtual bool askRemoveOldSaves(const QString &title, const QString &text) = 0;
    // A warning box with OK that is left open: returns at once.
    virtual void showGameFilesWarning(const QString &title, const QString &text) = 0;
    // A question box with Yes and No, neither the default, and the check box "Remember my choice".
    virtual FolderRenameAnswer askFolderRename(const QString &title, const QString &text) = 0;
    // A warning box with OK; returns once it is closed.
    virtual void warnFolderRename(const QString &title, const QString &text) = 0;
    // A warning box with Yes and No, No the default; true for Yes.
    virtual bool confirmLinkedInstancesChange(const QString &title, const QString &text) = 0;

    // The installed prompter; without one (tools, tests that install none) every question gets
    // the answer that changes nothing the user has: a new instance, saves kept, no folder
    // renamed, no linked instance put at risk; messages go to the log.
    static InstancePrompter &instance();
    // Not thread-safe: install before tasks start, pass null to remove.
    static void install(InstancePrompter *prompter);
};
