#pragma once

#include "core/InstalledHook.h"
#include "modplatform/BlockedMod.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The pack's files the platform lets only its website download, to be fetched by the user.
struct BlockedFilesQuestion {
    QString title;
    QString text;
    QList<BlockedMod> files;
    QString hashType; // the kind of hash the entries carry
};
// Whether the user went on, with the list as the user left it: found files are matched and
// carry their local path.
using BlockedFilesAnswer = std::function<void(bool accepted, const QList<BlockedMod> &files)>;

// How the modpack installers put their questions to the user: the interface installs its boxes
// and dialogs at start-up; a test installs its own answers. Without one every question gets the
// answer that changes nothing the user has.
class ModpackPrompter : public InstalledHook<ModpackPrompter> {
public:
    virtual ~ModpackPrompter() = default;

    // A warning box with OK and Cancel; true for OK.
    virtual bool confirmWithoutOldIndex(const QString &title, const QString &text) = 0;
    // A question box with Yes and No; true for Yes.
    virtual bool askRenameInstance(const QString &title, const QString &text) = 0;
    // Lets the user tick which of the pack's optional files to enable; the ticked paths, or none
    // when the user refused the whole installation.
    virtual std::optional<QStringList> chooseOptionalFiles(const QStringList &paths) = 0;
    // Warns that the pack carries files from outside the mod platform; true when the user goes on.
    virtual bool confirmUntrustedFiles(const QStringList &paths) = 0;

    // Lists the files of the question so the user fetches them, and finds them on disk, without
    // waiting: calls answer exactly once, later (never inside this call); accepted when the user
    // goes on, whether all were found or not. Unless overridden: not accepted, the files logged.
    virtual void askBlockedFiles(const BlockedFilesQuestion &question, BlockedFilesAnswer answer);

    // The installed prompter, else the unattended one (no update without the old index, no
    // rename, no optional file enabled, no untrusted file accepted, no blocked file looked for).
    static ModpackPrompter &current();
};
