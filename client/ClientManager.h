#pragma once

#include "client/ClientManifest.h"
#include "core/tasks/Task.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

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
// the last synchronisation fetched in this run (fetching is asynchronous: fetchManifest).
bool loadManifest(ClientManifest &manifest, QString *error = nullptr);
// Keeps a fetched manifest for loadManifest.
void rememberFetchedManifest(const ClientManifest &manifest);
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
// The path below the game folder, refused when it is unsafe or when an existing part of it
// (a linked "mods" or "config", say) leads outside the game folder.
bool containedPath(const QString &gameFolder, const QString &path, QString &target, QString *error = nullptr);
bool readClientFolderFile(const QString &source, QByteArray &bytes, QString *error = nullptr);
// Lower-case hexadecimal SHA-256 of the file; empty when it cannot be read.
QByteArray fileSha256(const QString &path);
QByteArray expectedSha256(const ClientFileEntry &entry);
// Puts fetched content in place after checking its digest. A file at the target that no earlier
// synchronisation installed with that content is the user's: it is kept beside the new one.
// installedDigest receives the SHA-256 of what was put in place, for the state file.
bool installFile(const QString &gameFolder, const ClientFileEntry &entry, const QByteArray &content,
                 const QJsonObject &previousState, QString *error = nullptr, QByteArray *installedDigest = nullptr);
QJsonObject readState(BaseInstance *instance);
// installed: path to the digest of the file as it was put in place, in manifest order.
bool writeState(BaseInstance *instance, const ClientChannel &channel, const QList<QPair<QString, QByteArray>> &installed);
// Deletes the files the previous state lists and `kept` does not, only where the file still has
// the content that was installed: anything the user changed stays.
void removeStaleFiles(BaseInstance *instance, const QJsonObject &previousState, const QStringList &kept);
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
