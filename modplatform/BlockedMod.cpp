/*
 * Decides which file on disk answers which blocked entry. judgeName() sorts files by name,
 * matchHash() settles by content those that need it, and forgetVanished() undoes matches whose
 * file has gone. They share no state but the caller's list.
 */
#include "modplatform/BlockedMod.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QDebug operator<<(QDebug debug, const BlockedMod &mod)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "{ name: " << mod.name << ", websiteUrl: " << mod.websiteUrl << ", hash: " << mod.hash
                    << ", matched: " << mod.matched << ", localPath: " << mod.localPath << "}";
    return debug;
}

namespace BlockedMods {

QString laxName(const QString &fileName)
{
    // The "-" stands first in the brackets and so means itself, not a range. "Some_Mod-1.2.jar"
    // becomes "some mod 1 2 jar".
    static const QRegularExpression separators(QStringLiteral("[-+._]"));
    QString lax = fileName.toLower();
    lax.replace(separators, QStringLiteral(" "));
    return lax.simplified();
}

bool isInside(const QString &path, const QString &folder)
{
    // An empty name would otherwise be made absolute as the current folder.
    if (folder.isEmpty())
        return false;
    QString prefix = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The closing slash keeps "/a/Downloads2" out of "/a/Downloads"; a root such as "/" already
    // has one. The folder itself does not count as inside.
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(prefix);
}

NameVerdict judgeName(const QList<BlockedMod> &mods, const QString &fileName)
{
    const QString lax = laxName(fileName);
    for (int i = 0; i < mods.size(); ++i) {
        const BlockedMod &mod = mods.at(i);
        if (fileName.compare(mod.name, Qt::CaseInsensitive) == 0) {
            if (mod.matched || !mod.hash.isEmpty())
                return {NameVerdict::Hash, i};
            return {NameVerdict::FoundByName, i};
        }
        if (lax == laxName(mod.name))
            return {NameVerdict::Hash, i};
    }
    return {};
}

int matchHash(QList<BlockedMod> &mods, const QString &hash, const QString &path)
{
    // Entries without a hash hold an empty string, which an empty argument would equal.
    if (hash.isEmpty())
        return -1;
    // One file stands for one entry: a file already taken must not also satisfy a second entry
    // with the same hash when its folder is scanned again.
    for (const BlockedMod &mod : std::as_const(mods)) {
        if (mod.matched && mod.localPath == path)
            return -1;
    }
    for (int i = 0; i < mods.size(); ++i) {
        BlockedMod &mod = mods[i];
        // Matched entries are passed over, so two different files with the same hash fill two
        // entries one after the other.
        if (mod.matched || mod.hash.compare(hash, Qt::CaseInsensitive) != 0)
            continue;
        mod.matched = true;
        mod.localPath = path;
        return i;
    }
    return -1;
}

bool forgetVanished(QList<BlockedMod> &mods)
{
    bool changed = false;
    for (BlockedMod &mod : mods) {
        if (!mod.matched || QFileInfo(mod.localPath).isFile())
            continue;
        qDebug() << "[Blocked Mods Dialog] File" << mod.localPath << "for mod" << mod.name
                 << "has vanshed! marking as not matched.";
        // Name and hash stay, so the entry can be matched again; the wish to move applied to the
        // lost file alone.
        mod.localPath.clear();
        mod.matched = false;
        mod.move = false;
        changed = true;
    }
    return changed;
}

} // namespace BlockedMods
