#pragma once

#include "modplatform/BlockedMod.h"
#include "modplatform/modpacks/ModpackPrompter.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

// Answers the installer's questions as the test says, recording each one.
class ScriptedModpackPrompter : public ModpackPrompter {
public:
    ScriptedModpackPrompter() { install(this); }
    ~ScriptedModpackPrompter() override { install(nullptr); }
    ScriptedModpackPrompter(const ScriptedModpackPrompter &) = delete;
    ScriptedModpackPrompter &operator=(const ScriptedModpackPrompter &) = delete;

    bool confirmWithoutOldIndex(const QString &, const QString &) override
    {
        asked << "no index";
        return continueWithoutIndex;
    }
    bool askRenameInstance(const QString &, const QString &text) override
    {
        asked << "rename";
        renameText = text;
        return rename;
    }
    std::optional<QStringList> chooseOptionalFiles(const QStringList &paths) override
    {
        asked << "optional";
        offered = paths;
        return optionalChoice;
    }
    bool confirmUntrustedFiles(const QStringList &paths) override
    {
        asked << "untrusted";
        untrusted = paths;
        return acceptUntrusted;
    }

    void askBlockedFiles(const BlockedFilesQuestion &question, BlockedFilesAnswer answer) override
    {
        asked << "blocked";
        blockedHashType = question.hashType;
        QList<BlockedMod> files = question.files;
        if (onBlocked)
            onBlocked(files);
        if (holdBlocked) {
            heldAnswer = std::move(answer);
            heldFiles = files;
            return;
        }
        // As the dialog does: later, never inside the call.
        QTimer::singleShot(0, &m_context, [answer = std::move(answer), accepted = acceptBlocked, files] {
            answer(accepted, files);
        });
    }

    bool continueWithoutIndex = true;
    bool rename = false;
    std::optional<QStringList> optionalChoice = QStringList();
    bool acceptUntrusted = true;
    bool acceptBlocked = true;
    // Plays the user finding files: marks the list as the dialog would.
    std::function<void(QList<BlockedMod> &files)> onBlocked;
    // Keeps the blocked files question open: the test answers through heldAnswer when it likes.
    bool holdBlocked = false;
    BlockedFilesAnswer heldAnswer;
    QList<BlockedMod> heldFiles;
    QString blockedHashType;
    QStringList asked;
    QStringList offered;
    QStringList untrusted;
    QString renameText;

private:
    // Answers still queued go with the prompter.
    QObject m_context;
};
