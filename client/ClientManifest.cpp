/*
 * Turns manifest JSON into channels and applies a chosen one to an instance. With an address
 * configured, the manifest is the copy held in memory for this run; otherwise it is read from the
 * first client folder that has a manifest.json. loadManifest makes that choice but does not fetch,
 * so with an address a fetched manifest must first be handed to rememberFetchedManifest.
 * applyChannel then picks a channel, stores it in the instance's settings and, last, sets the
 * components.
 */
#include "client/ClientManager.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "core/files/RegularFile.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/ComponentUpdateTask.h"
#include "minecraft/profile/PackProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <optional>

namespace {

QString clientManifestTr(const char *text)
{
    return QCoreApplication::translate("ClientManager", text);
}

// The manifest last fetched from the manifest address in this run, and when.
struct FetchedManifest {
    QString address;
    ClientManifest manifest;
    // Counts elapsed time instead of storing a time of day, so where the platform has a monotonic
    // clock, setting the system time does not change the age.
    QElapsedTimer age;
};

// The single slot of the process, empty until a manifest is remembered; remembering another one
// replaces it, whatever address it came from.
std::optional<FetchedManifest> &lastFetchedFromAnywhere()
{
    static std::optional<FetchedManifest> fetched;
    return fetched;
}

// Only what came from the address configured now counts.
const FetchedManifest *lastFetched()
{
    const std::optional<FetchedManifest> &fetched = lastFetchedFromAnywhere();
    // After the setting changes from A to B, a copy from A is ignored but stays in the slot, and
    // it counts again if the setting returns to A. The pointer leads into the slot, so it must not
    // be held across rememberFetchedManifest or forgetFetchedManifest.
    return fetched && fetched->address == ClientManager::manifestAddress() ? &*fetched : nullptr;
}

QString stringOf(const QJsonObject &object, const QString &key)
{
    // A missing key and a value of another type both read as an empty string, so one isEmpty()
    // test by the caller covers both: "version": 5 gives "".
    return object.value(key).toString();
}

ClientFileEntry readFileEntry(const QJsonObject &object)
{
    ClientFileEntry entry;
    entry.path = stringOf(object, QStringLiteral("path"));
    entry.url = stringOf(object, QStringLiteral("url"));
    entry.source = stringOf(object, QStringLiteral("source"));
    entry.sha256 = stringOf(object, QStringLiteral("sha256")).toLatin1();
    const QJsonValue required = object.value(QStringLiteral("required"));
    // Anything but a real boolean counts as required, so a missing key does, and so does the
    // string "false".
    entry.required = required.isBool() ? required.toBool() : true;
    return entry;
}

// An empty result has two meanings, which parseManifest tells apart by the error text: without a
// text this channel is merely skipped, with one the whole manifest is refused.
std::optional<ClientChannel> readChannel(const QJsonObject &object, QString *error)
{
    ClientChannel channel;
    channel.id = stringOf(object, QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    // Only a missing or non-string name falls back to the id; an empty string is kept as the name.
    channel.name = name.isString() ? name.toString() : channel.id;
    channel.version = stringOf(object, QStringLiteral("version"));
    channel.minecraft = stringOf(object, QStringLiteral("minecraft"));
    channel.fabricLoader = stringOf(object, QStringLiteral("fabricLoader"));
    if (channel.id.isEmpty() || channel.minecraft.isEmpty())
        return std::nullopt;
    const QJsonArray files = object.value(QStringLiteral("files")).toArray();
    // Two entries for one file would replace each other on every synchronisation, each time
    // keeping the other's copy as the user's.
    QSet<QString> paths;
    for (const QJsonValue &file : files) {
        ClientFileEntry entry = readFileEntry(file.toObject());
        if (entry.path.isEmpty())
            continue;
        // Compared in the normal spelling, so "mods/a.jar" and "mods\.\a.jar" count as the same
        // file. The entry itself keeps the spelling of the manifest.
        const QString normal = ClientManager::normalPath(entry.path);
        if (paths.contains(normal)) {
            if (error)
                *error = clientManifestTr("The Veltrane manifest lists %1 twice in the channel %2.")
                             .arg(entry.path, channel.id);
            return std::nullopt;
        }
        paths.insert(normal);
        channel.files.append(entry);
    }
    return channel;
}

void fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

namespace ClientManager {

QString manifestAddress()
{
    // Trimmed before the test, so a setting of spaces alone falls back to the build's address.
    const QString setting = AppServices::stringSetting(QStringLiteral("VeltraneManifestUrl")).trimmed();
    return setting.isEmpty() ? BuildInfo::current().clientManifestUrl.trimmed() : setting;
}

QStringList clientFolders()
{
    const QString program = QCoreApplication::applicationDirPath();
    // The program works in its data folder from start-up on.
    return {FS::joinPaths(program, QStringLiteral("client")), FS::joinPaths(QDir::currentPath(), QStringLiteral("client")),
            FS::joinPaths(program, QStringLiteral("../client"))};
}

bool parseManifest(const QByteArray &bytes, ClientManifest &manifest, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        fail(error, clientManifestTr("Invalid Veltrane manifest: %1")
                        .arg(parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                           : clientManifestTr("not a JSON object")));
        return false;
    }
    const QJsonObject root = document.object();
    // Filled apart from the caller's manifest and copied over at the very end, so a failed parse
    // leaves that one unchanged.
    ClientManifest parsed;
    const QJsonValue defaultChannel = root.value(QStringLiteral("defaultChannel"));
    if (defaultChannel.isString())
        parsed.defaultChannel = defaultChannel.toString();

    QJsonArray channels = root.value(QStringLiteral("channels")).toArray();
    // A manifest without channels but with "files" at the top level is read as a single channel:
    // {"minecraft": "1.20.1", "files": []} becomes the channel "stable" for 1.20.1. It passes
    // through readChannel like the others, so without "minecraft" it is dropped and the manifest
    // ends up with no usable channel.
    if (channels.isEmpty() && root.value(QStringLiteral("files")).isArray()) {
        QJsonObject single;
        single.insert(QStringLiteral("id"), QStringLiteral("stable"));
        single.insert(QStringLiteral("name"), QStringLiteral("Veltrane Stable"));
        for (const QString &key : {QStringLiteral("version"), QStringLiteral("minecraft"), QStringLiteral("fabricLoader")})
            single.insert(key, stringOf(root, key));
        single.insert(QStringLiteral("files"), root.value(QStringLiteral("files")));
        channels.append(single);
    }
    for (const QJsonValue &value : std::as_const(channels)) {
        QString channelError;
        // One incomplete channel does not cost the others, whereas a file listed twice in any
        // channel read here rejects the manifest.
        if (std::optional<ClientChannel> channel = readChannel(value.toObject(), &channelError))
            parsed.channels.append(*channel);
        else if (!channelError.isEmpty()) {
            fail(error, channelError);
            return false;
        }
    }
    // A successful parse thus gives at least one channel, which channelFor and applyChannel need
    // when they fall back to the first.
    if (parsed.channels.isEmpty()) {
        fail(error, clientManifestTr("The Veltrane manifest contains no usable client channels."));
        return false;
    }
    manifest = parsed;
    return true;
}

bool loadManifest(ClientManifest &manifest, QString *error)
{
    if (!manifestAddress().isEmpty()) {
        // With an address configured the client folders are not consulted, even when nothing has
        // been fetched: the caller gets an error instead of a bundled manifest that may list other
        // files.
        if (!lastFetched()) {
            fail(error, clientManifestTr("The Veltrane manifest at %1 has not been fetched yet.").arg(manifestAddress()));
            return false;
        }
        manifest = lastFetched()->manifest;
        return true;
    }
    for (const QString &folder : clientFolders()) {
        const QString path = FS::joinPaths(folder, QStringLiteral("manifest.json"));
        if (!QFileInfo::exists(path))
            continue;
        // The first manifest.json found decides. If it cannot be read or parsed, that is the
        // result, and later folders are not tried.
        const auto bytes = FS::readRegularFile(path);
        if (!bytes) {
            fail(error, clientManifestTr("Could not open Veltrane manifest: %1").arg(bytes.error()));
            return false;
        }
        return parseManifest(*bytes, manifest, error);
    }
    fail(error, clientManifestTr("Veltrane client manifest is not configured or bundled."));
    return false;
}

void rememberFetchedManifest(const ClientManifest &manifest)
{
    // Filed under the address configured at the moment of this call, so a fetched manifest has to
    // be stored while the setting still names the address it came from. Its age starts here too.
    FetchedManifest fetched{manifestAddress(), manifest, {}};
    fetched.age.start();
    lastFetchedFromAnywhere() = std::move(fetched);
}

void forgetFetchedManifest()
{
    lastFetchedFromAnywhere().reset();
}

std::optional<ClientManifest> fetchedManifest(qint64 withinMs)
{
    // The limit itself still counts: with withinMs at 5000, a copy 5000 ms old is returned and one
    // of 5001 ms is not.
    if (!lastFetched() || lastFetched()->age.hasExpired(withinMs))
        return std::nullopt;
    return lastFetched()->manifest;
}

bool manifestNeedsFetch()
{
    return !manifestAddress().isEmpty() && !lastFetched();
}

QList<ClientChannelInfo> listChannels(QString *error)
{
    ClientManifest manifest;
    if (!loadManifest(manifest, error))
        return {};
    QList<ClientChannelInfo> channels;
    for (const ClientChannel &channel : std::as_const(manifest.channels))
        channels.append(channel.info());
    return channels;
}

QString defaultChannelId()
{
    ClientManifest manifest;
    // An empty id can mean that no manifest could be loaded or that the manifest names no default.
    // A default that matches no channel is returned as it stands.
    return loadManifest(manifest) ? manifest.defaultChannel : QString();
}

const ClientChannel &channelFor(const ClientManifest &manifest, const QString &channelId)
{
    for (const ClientChannel &channel : manifest.channels) {
        if (channel.id == channelId)
            return channel;
    }
    // Needs a manifest with at least one channel. The returned reference points into the manifest,
    // which must therefore outlive its use.
    return manifest.channels.first();
}

bool applyChannel(MinecraftInstance *instance, const QString &minecraftVersion, const QString &channelId, QString *error)
{
    if (!instance) {
        fail(error, clientManifestTr("No Minecraft instance was selected."));
        return false;
    }
    ClientManifest manifest;
    if (!loadManifest(manifest, error))
        return false;
    return applyChannel(instance, manifest, minecraftVersion, channelId, error);
}

bool applyChannel(MinecraftInstance *instance, const ClientManifest &manifest, const QString &minecraftVersion,
                  const QString &channelId, QString *error)
{
    if (!instance) {
        fail(error, clientManifestTr("No Minecraft instance was selected."));
        return false;
    }
    Q_ASSERT(!manifest.channels.isEmpty());
    const auto find = [&manifest](const auto &matches) -> const ClientChannel * {
        for (const ClientChannel &channel : manifest.channels) {
            if (matches(channel))
                return &channel;
        }
        return nullptr;
    };
    // Four choices are tried in order, and within each the first match in the manifest wins. Say
    // "beta" is for 1.21 and the call asks for "beta" with 1.20.1: the id alone is not enough, so
    // the first channel for 1.20.1 is taken; if there is none, the default channel, and failing
    // that the first, whatever their game version.
    const ClientChannel *channel = nullptr;
    if (!channelId.isEmpty())
        channel = find([&](const ClientChannel &c) {
            return c.id == channelId && (minecraftVersion.isEmpty() || c.minecraft == minecraftVersion);
        });
    // An empty version matches nothing among parsed channels, since readChannel drops those
    // without a game version, and the choice moves on to the default.
    if (!channel)
        channel = find([&](const ClientChannel &c) { return c.minecraft == minecraftVersion; });
    if (!channel)
        channel = find([&](const ClientChannel &c) { return c.id == manifest.defaultChannel; });
    if (!channel)
        channel = &manifest.channels.first();

    // A setting that did not stick would leave the instance launching unmanaged, or on a channel
    // it does not show.
    SettingsObject *settings = instance->settingsObject();
    // The version stored is the channel's own and not the one asked for, because a fallback may
    // have picked a channel for another game version. The chain stops at the first value that is
    // refused, before the components are touched.
    if (!settings->setValue(QStringLiteral("VeltraneManaged"), true) ||
        !settings->setValue(QStringLiteral("VeltraneChannel"), channel->id) ||
        !settings->setValue(QStringLiteral("VeltraneMinecraftVersion"), channel->minecraft)) {
        fail(error, clientManifestTr("Could not store the Veltrane channel in the settings of %1.")
                        .arg(instance->instanceName()));
        return false;
    }

    PackProfile *profile = instance->packProfile();
    if (!profile->isLoaded() && !profile->reloadComponents(Meta::NetworkMode::Offline)) {
        // A list that is there but unreadable stays as it is; a new instance has none yet.
        if (QFileInfo::exists(FS::joinPaths(instance->instanceRoot(), QStringLiteral("zlr-pack.json")))) {
            fail(error, clientManifestTr("Could not read the components of %1.").arg(instance->instanceName()));
            return false;
        }
        // Reached only when the instance has no zlr-pack.json, so no existing component list is
        // given up here.
        profile->markBuiltFromScratch();
    }
    bool assigned = profile->assignComponentVersion(QStringLiteral("net.minecraft"), channel->minecraft, true);
    // A channel without a loader version sets the game alone and leaves a loader component the
    // instance already has as it is.
    if (assigned && !channel->fabricLoader.isEmpty())
        assigned = profile->assignComponentVersion(QStringLiteral("net.fabricmc.fabric-loader"), channel->fabricLoader,
                                                   true);
    // A save that waits for a running resolution is written when it ends.
    const bool resolving = profile->currentUpdateTask() && profile->currentUpdateTask()->isRunning();
    // A flush that fails is an error only when no resolution is running; during one it is taken as
    // a save still to come.
    if (!assigned || (!profile->flushPendingSave() && !resolving)) {
        fail(error, clientManifestTr("Could not save the components of %1.").arg(instance->instanceName()));
        return false;
    }
    // Comes last, once the settings were stored and the components assigned.
    instance->saveNow();
    return true;
}

} // namespace ClientManager
