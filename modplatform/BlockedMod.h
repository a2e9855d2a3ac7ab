#pragma once

#include <QDebug>
#include <QList>
#include <QString>

// One file of a modpack that its platform does not let us download: the user fetches it in a
// browser and the blocked-mods dialog finds it on disk. The installer builds the list and owns
// it; the dialog fills in matched, localPath and move in place.
struct BlockedMod {
    QString name;          // the file name the pack expects
    QString websiteUrl;    // the page where the user downloads it
    QString hash;          // expected hash in the dialog's hash type; may be empty
    bool matched = false;  // a local file was found for it
    QString localPath;     // the matched local file; empty when not matched
    QString targetFolder;  // folder under the game folder where the installer puts it
    bool disabled = false; // the installer stores it with ".disabled" appended
    // The match lies in the downloads folder and the user asked for such files to be moved: the
    // installer moves it instead of copying. The dialog itself never moves a file.
    bool move = false;
};

QDebug operator<<(QDebug debug, const BlockedMod &mod);

// How the blocked-mods dialog recognises a downloaded file; kept apart from the window.
namespace BlockedMods {

// The name compared loosely: lower case, each of "-", "+", ".", "_" as a space, runs of white
// space as one space, trimmed. Browsers and mirrors rename files in these ways.
QString laxName(const QString &fileName);

// True when the path lies inside the folder (both made absolute); a folder named like the
// start of another ("Downloads" and "Downloads2") does not contain it.
bool isInside(const QString &path, const QString &folder);

// What a file's name says about it, deciding by the first entry in list order whose name
// agrees: its exact name (ignoring case) names an entry without a hash that is not matched yet,
// so the name alone finds it (FoundByName, with that entry's index); or the name agrees exactly
// with an entry that has a hash or is matched already, or laxly with any entry, so the file must
// be hashed (Hash); or no name agrees (Ignore).
struct NameVerdict {
    enum Kind { Ignore, Hash, FoundByName };
    Kind kind = Ignore;
    int index = -1;
};
NameVerdict judgeName(const QList<BlockedMod> &mods, const QString &fileName);

// Marks the first unmatched entry whose hash equals the given one (ignoring case) as found at
// the path; a path already matched to an entry matches no second one. Returns its index or -1.
int matchHash(QList<BlockedMod> &mods, const QString &hash, const QString &path);

// Entries whose matched file is gone become unmatched again; true when any changed.
bool forgetVanished(QList<BlockedMod> &mods);

} // namespace BlockedMods
