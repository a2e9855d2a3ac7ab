#pragma once

#include "meta/Index.h"
#include "modplatform/BlockedMod.h"
#include "modplatform/atlauncher/PackVersion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ATLauncher {

// How the ATLauncher install asks the user. Every question answers through its callback, once,
// later or at once; the install waits in no event loop of its own. The page supplies dialogs; a
// test answers by script.
class UserInteractionSupport {
public:
    virtual ~UserInteractionSupport() = default;

    // The names of the chosen optional mods; nothing when the user cancelled.
    virtual void selectOptionalMods(const PackVersion &version, const QList<VersionMod> &mods,
                                    std::function<void(std::optional<QStringList>)> done) = 0;
    // The id of the loader version the user picked from the list, or empty for none; an empty
    // game version shows every version.
    virtual void chooseLoaderVersion(const Meta::VersionList::Ptr &versions, const QString &gameVersion,
                                     std::function<void(const QString &)> done) = 0;
    // Lists the files the pack may not download, for the user to fetch by hand; hashType names
    // the kind of their hashes ("md5"). done gets the list as the user left it (matched entries
    // carry their local path), or nothing when the user cancelled.
    virtual void resolveBlockedMods(const QString &title, const QString &text, const QList<BlockedMod> &mods,
                                    const QString &hashType,
                                    std::function<void(std::optional<QList<BlockedMod>>)> done) = 0;
    // Shows the text; done runs once the user has closed it.
    virtual void showMessage(const QString &message, std::function<void()> done) = 0;
};

} // namespace ATLauncher
