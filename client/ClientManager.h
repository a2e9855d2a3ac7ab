#pragma once

#include "client/ClientManifest.h"
#include "core/tasks/Task.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <optional>

class BaseInstance;
class MinecraftInstance;

// The managed client: its manifest and channels, the synchronisation of its files into a
// managed instance's game folder and its module preferences. Failures come back as false and a
// text for the caller to show; nothing here shows or logs a message box itself.
namespace ClientManager {

// Manifest and channels

// The manifest address: the "VeltraneManifestUrl" setting, else the build's; empty means the
// manifest in the client folders.
QString manifestAddress();
// The client folders, in the order they are searched: "client" beside the program, in the data
// folder, and one folder above the program.
QStringList clientFolders();
bool parseManifest(const QByteArray &bytes, ClientManifest &manifest, QString *error = nullptr);
// Without an address, reads the manifest of the client folders; with one, gives the manifest
// last fetched in this run (fetching is asynchronous: ClientManifestFetchTask, which callers
// run first when manifestNeedsFetch()).
bool loadManifest(ClientManifest &manifest, QString *error = nullptr);
// An address is configured and nothing was fetched from it yet in this run.
bool manifestNeedsFetch();
// Keeps a fetched manifest for loadManifest.
void rememberFetchedManifest(const ClientManifest &manifest);
// For tests: the next use fetches again.
void forgetFetchedManifest();
// The manifest fetched in this run when it is younger than withinMs.
std::optional<ClientManifest> fetchedManifest(qint64 withinMs);
QList<ClientChannelInfo> listChannels(QString *error = nullptr);
QString defaultChannelId();
// The channel for an instance setting's id: that channel, else the first.
const ClientChannel &channelFor(const ClientManifest &manifest, const QString &channelId);
// Marks the instance managed on the chosen channel and sets its game and loader components.
bool applyChannel(MinecraftInstance *instance, const QString &minecraftVersion, const QString &channelId,
                  QString *error = nullptr);
bool applyChannel(MinecraftInstance *instance, const ClientManifest &manifest, const QString &minecraftVersion,
                  const QString &channelId, QString *error = nullptr);

// File synchronisation

bool isSafeRelativePath(const QString &path);
// The one spelling of a manifest or state path that paths are compared in: "/" separators,
// "." parts and doubled separators gone.
QString normalPath(const QString &path);
// The path below the game folder, refused when it is unsafe or when an existing part of it
// (a linked "mods" or "config", say) leads outside the game folder.
bool containedPath(const QString &gameFolder, const QString &path, QString &target, QString *error = nullptr);
bool readClientFolderFile(const QString &source, QByteArray &bytes, QString *error = nullptr);
// Lower-case hexadecimal SHA-256 of the file; empty when it cannot be read or `cancelled` was
// set meanwhile.
QByteArray fileSha256(const QString &path, const std::atomic_bool *cancelled = nullptr);
QByteArray expectedSha256(const ClientFileEntry &entry);
// The digests the state records for the files it lists, by normal path.
QHash<QString, QByteArray> recordedDigests(const QJsonObject &state);
// Puts fetched content in place after checking its digest. A file at the target that no earlier
// synchronisation installed with that content is the user's: it is kept beside the new one. A
// folder at the target is refused. installedDigest receives the SHA-256 of what was put in
// place, for the state file.
bool installFile(const QString &gameFolder, const ClientFileEntry &entry, const QByteArray &content,
                 const QHash<QString, QByteArray> &recorded, QString *error = nullptr,
                 QByteArray *installedDigest = nullptr);
// The state file below the game folder; refused when it or its folder is a link, or when it
// leads outside the game folder.
bool statePath(BaseInstance *instance, QString &path, QString *error = nullptr);
// Empty when the state file is missing, unreadable or refused.
QJsonObject readState(BaseInstance *instance);
// installed: path to the digest of the file as the client wrote it, in manifest order.
bool writeState(BaseInstance *instance, const ClientChannel &channel, const QList<QPair<QString, QByteArray>> &installed,
                QString *error = nullptr);
// Deletes the files the previous state lists and `kept` (normal paths) does not, only where
// the file still has the content that was installed: anything the user changed stays, and so
// does a file `kept` names by another spelling.
void removeStaleFiles(BaseInstance *instance, const QJsonObject &previousState, const QSet<QString> &kept);
// The whole synchronisation as a task; force fetches every file again.
Task::Ptr syncClientFiles(BaseInstance *instance, bool force);
// What runs before every launch: synchronisation without forcing plus the module configuration,
// for managed instances only; a task that succeeds at once for the others.
Task::Ptr ensureManaged(BaseInstance *instance);

// Modules and preferences

struct ClientModule {
    QString id;
    QString label;
    bool enabledByDefault;
};
const QList<ClientModule> &clientModules();
QString moduleConfigPath(BaseInstance *instance);
QString pendingModuleConfigPath(BaseInstance *instance);
QJsonObject readModuleConfig(BaseInstance *instance);
bool saveJson(const QString &path, const QJsonObject &object, QString *error = nullptr);
bool writeModuleConfig(BaseInstance *instance, const QJsonObject &object, QString *error = nullptr);
QJsonObject defaultModulePreferences();
QJsonObject wrapModules(const QJsonObject &modules, const QJsonObject &base);
bool setModulePreference(BaseInstance *instance, const QString &moduleId, bool enabled, QString *error = nullptr);
bool modulePreference(BaseInstance *instance, const QString &moduleId, bool fallback);
bool writeModules(BaseInstance *instance, QString *error = nullptr);

} // namespace ClientManager
