#pragma once

#include "modplatform/BlockedMod.h"
#include "modplatform/ModpackPrompter.h"

#include <QList>
#include <QString>
#include <QStringList>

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

    bool findBlockedFiles(const QString &, const QString &, QList<BlockedMod> &files, const QString &hashType) override
    {
        asked << "blocked";
        blockedHashType = hashType;
        if (onBlocked)
            onBlocked(files);
        return acceptBlocked;
    }

    bool continueWithoutIndex = true;
    bool rename = false;
    std::optional<QStringList> optionalChoice = QStringList();
    bool acceptUntrusted = true;
    bool acceptBlocked = true;
    // Plays the user finding files: marks the list as the dialog would.
    std::function<void(QList<BlockedMod> &files)> onBlocked;
    QString blockedHashType;
    QStringList asked;
    QStringList offered;
    QStringList untrusted;
    QString renameText;
};
