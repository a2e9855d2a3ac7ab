/*
 * Puts client files into an instance's game folder and keeps a JSON state of what was put there,
 * with SHA-256 digests. Paths from a manifest or a state go through containedPath before a file
 * below the game folder is written or deleted. The recorded digests link one run to the next:
 * installFile uses them to tell earlier client files from the user's, and removeStaleFiles to
 * decide what may go. The old state therefore has to be read before writeState replaces it.
 */
#include "client/ClientManager.h"

#include "client/ClientSyncTask.h"
#include "core/files/FileSystem.h"
#include "core/files/RegularFile.h"
#include "minecraft/instances/BaseInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

QString clientFileSyncTr(const char *text)
{
    // Free functions have no tr() of their own, so the translation context is named by hand.
    return QCoreApplication::translate("ClientManager", text);
}

void failSync(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString cleanedRelative(const QString &path)
{
    // The replacement comes first because "\" is an ordinary character to cleanPath outside
    // Windows: "mods\..\a.jar" becomes "mods/../a.jar" and then "a.jar".
    return QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

// The nearest part of the path that exists: a link among them is followed by whatever opens the
// path, so that is where containment is judged.
QString nearestExisting(QString path)
{
    // exists() follows links, so a link whose target is missing counts as absent; the second test
    // stops the climb at such a link instead of passing over it. At the root a path is its own
    // parent, which ends the loop.
    while (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

} // namespace

namespace ClientManager {

bool isSafeRelativePath(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char('\\')))
        return false;
    // "\" separates folders on Windows: it is a separator here on every system, so that no text
    // climbs out on one system and not on another.
    const QString cleaned = cleanedRelative(path);
    // A colon in second place marks a drive, as in "C:mods/a.jar", which Windows reads relative to
    // that drive's current folder.
    if (cleaned.size() >= 2 && cleaned.at(1) == QLatin1Char(':'))
        return false;
    // Inner climbs are already folded: "mods/../config/a" arrives as "config/a" and passes, while
    // "mods/../../a" arrives as "../a" and "mods/.." as ".", which are both refused.
    return cleaned != QLatin1String("..") && !cleaned.startsWith(QLatin1String("../")) &&
           !cleaned.contains(QLatin1String("/../")) && cleaned != QLatin1String(".") && !cleaned.startsWith(QLatin1Char('/'));
}

QString normalPath(const QString &path)
{
    return cleanedRelative(path);
}

// Judges the text of the path first, then the joined path, then its real place on disk once links
// are followed. target is set only when all three pass, so on failure it keeps its old value.
bool containedPath(const QString &gameFolder, const QString &path, QString &target, QString *error)
{
    if (!isSafeRelativePath(path)) {
        failSync(error, clientFileSyncTr("Unsafe Veltrane manifest path: %1").arg(path));
        return false;
    }
    const QString folder = QFileInfo(gameFolder).absoluteFilePath();
    const auto confined = FS::confinedPath(folder, cleanedRelative(path));
    if (!confined) {
        failSync(error, clientFileSyncTr("Unsafe Veltrane manifest path: %1").arg(path));
        return false;
    }
    // The game folder may not exist yet; whatever exists of the path must lie inside it once
    // links are resolved.
    const QString existing = nearestExisting(*confined);
    const QString canonicalFolder = QFileInfo(nearestExisting(folder)).canonicalFilePath();
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    const bool folderExists = QFileInfo::exists(folder);
    // A link whose target is missing has an empty canonical path and is refused. While the game
    // folder does not exist, both climbs must end at the same ancestor: for "/a/game/mods/x.jar"
    // with only "/a" present, both give "/a".
    const bool inside = !canonical.isEmpty() &&
                        (folderExists ? FS::isAtOrBelow(canonical, QFileInfo(folder).canonicalFilePath())
                                      : canonical == canonicalFolder);
    if (!inside) {
        failSync(error, clientFileSyncTr("Unsafe Veltrane manifest path: %1 leads outside the game folder").arg(path));
        return false;
    }
    target = *confined;
    return true;
}

bool readClientFolderFile(const QString &source, QByteArray &bytes, QString *error)
{
    QString name = source;
    // The prefix is 8 characters long and optional: "bundled:a.jar" and "a.jar" are looked up
    // alike.
    if (name.startsWith(QLatin1String("bundled:")))
        name = name.mid(8);
    // The first folder that has the file decides. A copy there that is not a regular file or
    // cannot be opened ends the search with an error, and later folders are not tried in its
    // place.
    for (const QString &folder : clientFolders()) {
        QString candidate;
        if (!containedPath(folder, name, candidate)) {
            failSync(error, clientFileSyncTr("Unsafe bundled Veltrane file: %1").arg(name));
            return false;
        }
        if (!QFileInfo::exists(candidate))
            continue;
        if (const auto regular = FS::checkRegularFile(candidate); !regular) {
            failSync(error, regular.error());
            return false;
        }
        QFile file(candidate);
        if (!file.open(QIODevice::ReadOnly)) {
            failSync(error, clientFileSyncTr("Could not open bundled Veltrane file %1: %2").arg(candidate, file.errorString()));
            return false;
        }
        bytes = file.readAll();
        return true;
    }
    failSync(error, clientFileSyncTr("Bundled Veltrane file was not found: %1").arg(name));
    return false;
}

QByteArray fileSha256(const QString &path, const std::atomic_bool *cancelled)
{
    if (!FS::checkRegularFile(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // In parts, so that a cancellation is seen within one of them, whatever the file's size.
    constexpr qint64 part = 1024 * 1024;
    while (!file.atEnd()) {
        if (cancelled && cancelled->load())
            return {};
        const QByteArray bytes = file.read(part);
        // An empty read with an error must not pass for the end of the file, or the digest of the
        // first parts would be taken for that of the whole.
        if (bytes.isEmpty() && file.error() != QFile::NoError)
            return {};
        // Without an error the file ended sooner than atEnd() told, as when it was shortened
        // meanwhile; stopping here keeps the loop from spinning.
        if (bytes.isEmpty())
            break;
        hash.addData(bytes);
    }
    // A file of no bytes still gives 64 digits here, so an empty result is left to mean failure or
    // cancellation.
    return hash.result().toHex();
}

QByteArray expectedSha256(const ClientFileEntry &entry)
{
    // Digests computed here are lower-case hexadecimal, so a manifest's " AB12" has to become
    // "ab12" before the two are compared.
    return entry.sha256.trimmed().toLower();
}

QHash<QString, QByteArray> recordedDigests(const QJsonObject &state)
{
    QHash<QString, QByteArray> digests;
    const QJsonObject object = state.value(QStringLiteral("sha256")).toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QByteArray digest = it.value().toString().toLatin1();
        // A value that is not a string reads as empty and is dropped, so a lookup that comes back
        // empty means that no digest was recorded. Keys are normalised because lookups use normal
        // paths: "./mods/a.jar" is found as "mods/a.jar".
        if (!digest.isEmpty())
            digests.insert(normalPath(it.key()), digest);
    }
    return digests;
}

// The path, the kind of target and the digest are checked before anything on disk changes, so a
// refusal on those grounds leaves the target as it was.
bool installFile(const QString &gameFolder, const ClientFileEntry &entry, const QByteArray &content,
                 const QHash<QString, QByteArray> &recorded, QString *error, QByteArray *installedDigest)
{
    QString target;
    if (!containedPath(gameFolder, entry.path, target, error))
        return false;
    // Moving it aside would take the user's saves or worlds out of the game's sight.
    if (QFileInfo(target).isDir()) {
        failSync(error, clientFileSyncTr("Refusing to put a Veltrane client file in place of the folder %1").arg(target));
        return false;
    }
    // A named pipe or a device there would block the look at what the user has, or take the file.
    if (const auto regular = FS::checkRegularFile(target); !regular) {
        failSync(error, regular.error());
        return false;
    }
    const QByteArray expected = expectedSha256(entry);
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    // An entry that states no digest skips the comparison; the computed digest is still handed
    // back for the state.
    if (!expected.isEmpty() && digest != expected) {
        failSync(error, clientFileSyncTr("SHA-256 mismatch for %1").arg(entry.path));
        return false;
    }

    // A file that is not the one an earlier synchronisation put there is the user's own.
    if (QFileInfo::exists(target)) {
        const QByteArray present = fileSha256(target);
        const QByteArray installed = recorded.value(normalPath(entry.path));
        // With A recorded and B to be installed, a present file of A or B is overwritten, while
        // one of C is renamed to a free name built from ".bak". Without a record, only B is
        // overwritten. A file that cannot be read has an empty digest, matches neither and is kept
        // too.
        if (present != digest && (installed.isEmpty() || present != installed)) {
            const QString backup = FS::unusedPath(target + QStringLiteral(".bak"));
            if (!QFile::rename(target, backup)) {
                failSync(error, clientFileSyncTr("Could not keep a copy of %1 before replacing it").arg(target));
                return false;
            }
        }
    }

    FS::makeParentFolder(target);
    // QSaveFile writes to a temporary file and takes the target's name only at commit(), so a
    // failure part-way leaves no half-written client file for the game to load.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        failSync(error, clientFileSyncTr("Could not write %1: %2").arg(target, file.errorString()));
        return false;
    }
    if (file.write(content) != content.size() || !file.commit()) {
        failSync(error, clientFileSyncTr("Could not save %1").arg(target));
        return false;
    }
    if (installedDigest)
        *installedDigest = digest;
    return true;
}

// The state decides what a later synchronisation deletes: written through a link it would
// land, and be read back, wherever the link points.
bool statePath(BaseInstance *instance, QString &path, QString *error)
{
    const QString relative = QStringLiteral(".veltrane/state.json");
    QString target;
    // Containment alone would accept a ".veltrane" that links to another folder inside the game
    // folder, so the file and its folder are each tested for being a link as well.
    if (!containedPath(instance->gameFolder(), relative, target) || QFileInfo(target).isSymLink() ||
        QFileInfo(QFileInfo(target).path()).isSymLink()) {
        failSync(error, clientFileSyncTr("Refusing the Veltrane client state %1: it is a link or leads outside the "
                                         "game folder")
                            .arg(FS::joinPaths(instance->gameFolder(), relative)));
        return false;
    }
    path = target;
    return true;
}

QJsonObject readState(BaseInstance *instance)
{
    QString path;
    if (!statePath(instance, path) || !FS::checkRegularFile(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Broken JSON gives a null document, whose object is empty, so a damaged state acts like a
    // missing one: nothing is stale, and a file that differs from the new content is treated as
    // the user's.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeState(BaseInstance *instance, const ClientChannel &channel, const QList<QPair<QString, QByteArray>> &installed,
                QString *error)
{
    QJsonArray files;
    QJsonObject digests;
    for (const auto &[path, digest] : installed) {
        files.append(path);
        // A path without a digest stays listed under "files" but gets no record, and
        // removeStaleFiles then leaves that file alone.
        if (!digest.isEmpty())
            digests.insert(path, QString::fromLatin1(digest));
    }
    QJsonObject state;
    state.insert(QStringLiteral("channel"), channel.id);
    state.insert(QStringLiteral("version"), channel.version);
    state.insert(QStringLiteral("minecraft"), channel.minecraft);
    state.insert(QStringLiteral("fabricLoader"), channel.fabricLoader);
    state.insert(QStringLiteral("files"), files);
    state.insert(QStringLiteral("sha256"), digests);

    QString path;
    if (!statePath(instance, path, error))
        return false;
    FS::makeParentFolder(path);
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(state).toJson(QJsonDocument::Indented);
    // The chain stops at the first failure, and without commit() QSaveFile drops what was written,
    // so the previous state file stays whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        failSync(error, clientFileSyncTr("Could not save the Veltrane client state %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// Works in two passes: the first collects candidates by path and digest, the second deletes them
// after comparing real locations with those of the kept files. Failures are passed over in
// silence, and a file that could not be deleted simply stays.
void removeStaleFiles(BaseInstance *instance, const QJsonObject &previousState, const QSet<QString> &kept)
{
    const QString gameFolder = instance->gameFolder();
    const QHash<QString, QByteArray> recorded = recordedDigests(previousState);
    QStringList stale;
    const QJsonArray files = previousState.value(QStringLiteral("files")).toArray();
    for (const QJsonValue &value : files) {
        const QString path = value.toString();
        if (path.isEmpty() || kept.contains(normalPath(path)))
            continue;
        QString target;
        // A state path is checked as strictly as a manifest path, because the state is a file on
        // disk and links may have changed since it was written.
        if (!containedPath(gameFolder, path, target) || QFileInfo(target).isDir())
            continue;
        const QByteArray digest = recorded.value(normalPath(path));
        // Without a record nothing is deleted. A missing or unreadable file has an empty digest,
        // which cannot equal a recorded one.
        if (digest.isEmpty() || fileSha256(target) != digest)
            continue;
        stale.append(target);
    }
    if (stale.isEmpty())
        return;
    // Through a link inside the game folder, or on a file system blind to case, another
    // spelling may name a file this run keeps.
    QSet<QString> keptFiles;
    for (const QString &path : kept) {
        QString target;
        if (containedPath(gameFolder, path, target)) {
            // A kept file that is not on disk has no canonical path and nothing to protect.
            if (const QString canonical = QFileInfo(target).canonicalFilePath(); !canonical.isEmpty())
                keptFiles.insert(canonical);
        }
    }
    for (const QString &target : std::as_const(stale)) {
        // If "old" links to "mods", a stale "old/a.jar" and a kept "mods/a.jar" share one
        // canonical path, and the file stays.
        if (!keptFiles.contains(QFileInfo(target).canonicalFilePath()))
            QFile::remove(target);
    }
}

Task::Ptr syncClientFiles(BaseInstance *instance, bool force)
{
    return makeShared<ClientSyncTask>(instance,
                                      force ? ClientSyncTask::Mode::Repair : ClientSyncTask::Mode::Update);
}

// Creates the task and leaves starting it to the caller, as syncClientFiles does.
Task::Ptr ensureManaged(BaseInstance *instance)
{
    return makeShared<ClientSyncTask>(instance, ClientSyncTask::Mode::BeforeLaunch);
}

} // namespace ClientManager
