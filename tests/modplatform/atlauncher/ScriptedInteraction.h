/*
 * Plays the user's part during an install: each question is noted in a Script shared with the
 * test, and the prepared answer is taken from that same Script. The test therefore fills in
 * answers beforehand and reads the notes afterwards through its own pointer, even once this object
 * is gone. Replies go through a zero timer, so a callback never runs inside the call that asked.
 */
#pragma once

#include "modplatform/atlauncher/UserInteractionSupport.h"

#include <QMap>
#include <QObject>
#include <QTimer>

#include <memory>

// Answers the ATLauncher install's questions from a script, each from the event loop as a
// dialog would, and records what was asked.
class ScriptedInteraction : public ATLauncher::UserInteractionSupport {
public:
    struct Script {
        // An empty list means confirmed with no mods chosen, which differs from holding nothing.
        std::optional<QStringList> optionalMods = QStringList(); // nothing: cancelled
        QString loaderVersion;                                   // empty: none picked
        QStringList messages;                                    // shown
        QStringList offeredOptional;                             // names offered
        QStringList loaderAsks;                                  // "uid/game version"
        int optionalAsks = 0;
        bool cancelBlocked = false;
        QMap<QString, QString> providedFiles; // web address of a blocked file to the local file
        QStringList blockedAsked;             // names, as listed
    };

    explicit ScriptedInteraction(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    void selectOptionalMods(const ATLauncher::PackVersion &, const QList<ATLauncher::VersionMod> &mods,
                            std::function<void(std::optional<QStringList>)> done) override
    {
        ++m_script->optionalAsks;
        for (const auto &mod : mods)
            m_script->offeredOptional.append(mod.name);
        // The answer is copied now, so changing the script later does not alter a reply already on
        // its way.
        QTimer::singleShot(0, &m_context, [done, answer = m_script->optionalMods] { done(answer); });
    }

    void chooseLoaderVersion(const Meta::VersionList::Ptr &versions, const QString &gameVersion,
                             std::function<void(const QString &)> done) override
    {
        m_script->loaderAsks.append(versions->uid() + '/' + gameVersion);
        QTimer::singleShot(0, &m_context, [done, answer = m_script->loaderVersion] { done(answer); });
    }

    void resolveBlockedMods(const QString &, const QString &, const QList<BlockedMod> &mods, const QString &,
                            std::function<void(std::optional<QList<BlockedMod>>)> done) override
    {
        std::optional<QList<BlockedMod>> answer;
        // When cancelled, the callback gets no list at all, and the names are not noted either.
        if (!m_script->cancelBlocked) {
            answer = mods;
            for (BlockedMod &mod : *answer) {
                m_script->blockedAsked.append(mod.name);
                // A web address the script does not know gives an empty path, so that mod stays
                // unmatched while the list is still answered.
                mod.localPath = m_script->providedFiles.value(mod.websiteUrl);
                mod.matched = !mod.localPath.isEmpty();
            }
        }
        QTimer::singleShot(0, &m_context, [done, answer] { done(answer); });
    }

    void showMessage(const QString &message, std::function<void()> done) override
    {
        m_script->messages.append(message);
        QTimer::singleShot(0, &m_context, [done] { done(); });
    }

private:
    std::shared_ptr<Script> m_script;
    // Context of the timers: when it is destroyed with this object, replies still pending are
    // dropped.
    QObject m_context;
};
