/*
 * Prepares a data folder, download cache and settings so that game-file tasks work on temporary
 * files and the loopback server, then writes and opens a game there. The constructor comes first
 * and its outcome is read through error(); replies can then be added with serve(), and openGame()
 * turns JSON patches into an opened instance. The base class owns the folder, cache and server,
 * which is why they can be used while this class is being built.
 */
#include "tests/minecraft/update/GameFilesFixture.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/profile/PackProfile.h"
#include "net/cache/HttpMetaCache.h"

#include <QCryptographicHash>
#include <QJsonDocument>

GameFilesFixture::GameFilesFixture() : m_workingFolder(meta().dataFolder())
{
    if (!m_workingFolder.entered())
        m_error = QStringLiteral("cannot enter the data folder");
    HttpMetaCache &cache = meta().cache();
    // Each base ties a name to a folder below the data folder; cached downloads of that kind land
    // there.
    cache.registerBase(QStringLiteral("asset_indexes"), dataPath(QStringLiteral("assets/indexes")));
    cache.registerBase(QStringLiteral("libraries"), dataPath(QStringLiteral("libraries")));
    cache.registerBase(QStringLiteral("fmllibs"), dataPath(QStringLiteral("mods/minecraftforge/libs")));
    SettingsObject &settings = global();
    settings.registerSettingKey(QStringLiteral("ResourceURLOverride"), serverUrl(QStringLiteral("/objects/")));
    settings.registerSettingKey(QStringLiteral("LegacyFMLLibsURLOverride"), serverUrl(QStringLiteral("/fmllibs/")));
    settings.registerSettingKey(QStringLiteral("ConsoleMaxLines"), 100000);
    settings.registerSettingKey(QStringLiteral("ConsoleOverflowStop"), true);
}

QString GameFilesFixture::error() const
{
    // A failure recorded here hides one of the base class.
    return m_error.isEmpty() ? ProfileFixture::error() : m_error;
}

std::unique_ptr<MinecraftInstance> GameFilesFixture::openGame(QJsonObject gamePatch,
                                                              const QList<QJsonObject> &otherPatches)
{
    gamePatch.insert(QStringLiteral("formatVersion"), 1);
    // uid and formatVersion are overwritten whatever the caller passed, while a version of the
    // caller's is kept.
    gamePatch.insert(QStringLiteral("uid"), QStringLiteral("net.minecraft"));
    if (!gamePatch.contains(QStringLiteral("version")))
        gamePatch.insert(QStringLiteral("version"), QStringLiteral("1.20.1"));
    QList<QJsonObject> components;
    // Each patch is copied, so the caller's objects stay unchanged. The game comes first in the
    // pack, the others follow in the order given.
    for (QJsonObject patch : QList<QJsonObject>{gamePatch} + otherPatches) {
        patch.insert(QStringLiteral("formatVersion"), 1);
        const QString uid = patch.value(QStringLiteral("uid")).toString();
        const QString version = patch.value(QStringLiteral("version")).toString();
        if (!writeFile(QStringLiteral("patches/") + uid + QStringLiteral(".json"), QJsonDocument(patch).toJson())) {
            m_error = QStringLiteral("cannot write the patch of ") + uid;
            return nullptr;
        }
        QJsonObject component = ProfileFixture::component(uid, version, uid == QLatin1String("net.minecraft"));
        component.insert(QStringLiteral("cachedVersion"), version);
        components.append(component);
    }
    // The patch files are written before the pack that lists their components, and both before the
    // instance is opened and reads them.
    if (!writePack(components)) {
        m_error = QStringLiteral("cannot write the pack");
        return nullptr;
    }
    auto instance = openInstance();
    instance->settingsObject();
    // Offline, so resolving sends nothing to the server and tests can count requests from zero.
    if (const auto reloaded = instance->packProfile()->reloadComponents(Meta::NetworkMode::Offline); !reloaded) {
        m_error = reloaded.error();
        return nullptr;
    }
    if (!waitForResolution(*instance->packProfile(), &m_error))
        return nullptr;
    // Drops any text left by an earlier attempt, so error() does not report it after a success.
    m_error.clear();
    return instance;
}

QString GameFilesFixture::serve(const QString &path, const QByteArray &body)
{
    meta().server().on(path, TestHttpReply::ok(body));
    // Lets a caller list the digest of just what is served.
    return sha1(body);
}

QString GameFilesFixture::sha1(const QByteArray &body)
{
    return QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex());
}
