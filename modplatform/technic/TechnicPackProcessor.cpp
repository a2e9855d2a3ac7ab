/*
 * Turns the contents of a staged pack's bin folder into an instance with a game version and, where
 * one is found, a mod loader. processPack takes the first source present: the pack jar, then a
 * loose description, then just the game version the caller knows. A jar holding its own
 * description joins the loose one in processDescription; a jar without one becomes a jar mod. The
 * successful paths end in saveAndSucceed, while a failure emits and returns at once, which keeps
 * the run to a single signal. The instance is a local of processPack, so the helpers may use it
 * only during that call.
 */
#include "modplatform/technic/TechnicPackProcessor.h"

#include "core/archive/ArchiveReader.h"
#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "core/settings/IniStore.h"
#include "core/text/Json.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <memory>

namespace Technic {

namespace {

const QString gameUid = QStringLiteral("net.minecraft");
const QString forgeUid = QStringLiteral("net.minecraftforge");

// The name from its third colon-separated part to the end: "group:artifact:version..." gives
// "version...".
QString fromThirdPart(const QString &name)
{
    // With fewer than three parts, section() gives an empty string and no error.
    return name.section(QLatin1Char(':'), 2);
}

// The loader components named by the description's libraries. A Forge or NeoForge library ends
// the scan: what follows it belongs to the loader itself.
void detectLoaders(PackProfile &components, const QJsonObject &root)
{
    // A missing "libraries", or one that is no array, reads as an empty array: the description
    // then names no loader, which is no failure.
    const QJsonArray libraries = root.value(QStringLiteral("libraries")).toArray();
    for (const QJsonValue &value : libraries) {
        if (!value.isObject())
            continue;
        const QString name = value.toObject().value(QStringLiteral("name")).toString();
        // This library's own version is not the NeoForge version, so that is read from the game's
        // launch arguments, where a flag is followed by its value: "--fml.neoForgeVersion",
        // "20.4.80" gives 20.4.80.
        if (name.startsWith(QLatin1String("net.neoforged.fancymodloader:"))) {
            const QJsonArray arguments =
                root.value(QStringLiteral("arguments")).toObject().value(QStringLiteral("game")).toArray();
            // The bound leaves room for the value after the flag, so a flag standing last is
            // passed over. Entries that are not strings read as empty text and match neither flag.
            for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
                const QString argument = arguments.at(i).toString();
                if (argument != QLatin1String("--fml.neoForgeVersion") && argument != QLatin1String("--fml.forgeVersion"))
                    continue;
                const QString version = arguments.at(i + 1).toString();
                if (!version.isEmpty())
                    components.assignComponentVersion(QStringLiteral("net.neoforged"), version, false);
                // The first flag decides, even when its value was empty and no component was set.
                break;
            }
            return;
        }
        // The version is cut at the dashes of the whole name, which works because neither prefix
        // contains one: "net.minecraftforge:forge:1.20.1-47.2.0" gives 47.2.0, and
        // "net.minecraftforge:forge:1.7.10-10.13.4.1614-1.7.10" gives 10.13.4.1614. A name without
        // a dash has no such part and does not end the scan.
        if ((name.startsWith(QLatin1String("net.minecraftforge:forge:")) ||
             name.startsWith(QLatin1String("net.minecraftforge:fmlloader:"))) &&
            name.contains(QLatin1Char('-'))) {
            // 1.7.10 names carry the game version on both sides of the Forge version.
            const QString version = fromThirdPart(name).startsWith(QLatin1String("1.7.10-"))
                                        ? name.section(QLatin1Char('-'), 1, 1)
                                        : name.section(QLatin1Char('-'), 1);
            components.assignComponentVersion(forgeUid, version, false);
            return;
        }
        // For these libraries the whole third part is the loader version, with no game version to
        // strip.
        static const QList<std::pair<QLatin1String, QString>> otherLoaders = {
            {QLatin1String("net.fabricmc:fabric-loader:"), QStringLiteral("net.fabricmc.fabric-loader")},
            {QLatin1String("net.minecraftforge:minecraftforge:"), forgeUid},
            {QLatin1String("org.quiltmc:quilt-loader:"), QStringLiteral("org.quiltmc.quilt-loader")},
        };
        for (const auto &[prefix, uid] : otherLoaders) {
            if (name.startsWith(prefix)) {
                components.assignComponentVersion(uid, fromThirdPart(name), false);
                // Leaves only the prefix table; the scan goes on with the next library.
                break;
            }
        }
    }
}

// Reads one entry whole into memory, or hands on the error of opening it.
Expected<QByteArray> readEntry(ZLRZip::ArchiveReader &jar, const QString &name)
{
    auto entry = jar.openEntry(name);
    if (!entry)
        return Unexpected(entry.error());
    return (*entry)->readAll();
}

} // namespace

void TechnicPackProcessor::processPack(SettingsObject *globalSettings, const QString &instanceName,
                                       const QString &iconKey, const QString &stagingPath, const QString &gameVersion)
{
    const QString binFolder = FS::joinPaths(stagingPath, QStringLiteral("minecraft/bin"));
    const QString jarPath = FS::joinPaths(binFolder, QStringLiteral("modpack.jar"));
    const QString descriptionPath = FS::joinPaths(binFolder, QStringLiteral("version.json"));

    auto settings =
        std::make_unique<INISettingsObject>(FS::joinPaths(stagingPath, QStringLiteral("instance.cfg")));
    MinecraftInstance instance(globalSettings, std::move(settings), stagingPath);
    instance.assignName(instanceName);
    // "default" means that no icon was chosen, so the instance keeps the one it has.
    if (iconKey != QLatin1String("default"))
        instance.assignIcon(iconKey);
    instance.packProfile()->markBuiltFromScratch();

    // The jar wins when both files exist; the loose description is then not read.
    if (QFileInfo::exists(jarPath)) {
        processJar(instance, jarPath, gameVersion);
        return;
    }
    if (QFileInfo::exists(descriptionPath)) {
        QFile file(descriptionPath);
        if (!file.open(QIODevice::ReadOnly)) {
            emit failed(tr("Unable to open \"version.json\": %1").arg(file.errorString()));
            return;
        }
        // The empty last argument means there is no fallback: a loose description has to name its
        // game version in "inheritsFrom".
        processDescription(instance, file.readAll(), QString());
        return;
    }
    // Without a jar or a description only a known game version makes a game at all.
    if (gameVersion.isEmpty()) {
        emit failed(tr("The pack holds neither \"bin/modpack.jar\" nor \"bin/version.json\", and its Minecraft "
                       "version is unknown"));
        return;
    }
    instance.packProfile()->assignComponentVersion(gameUid, gameVersion, true);
    saveAndSucceed(instance);
}

void TechnicPackProcessor::processJar(MinecraftInstance &instance, const QString &jarPath, const QString &gameVersion)
{
    ZLRZip::ArchiveReader jar(jarPath);
    // Listing the entries first makes an unreadable jar fail here, before any component is set.
    if (auto listed = jar.collectFiles(); !listed) {
        emit failed(tr("Unable to open \"bin/modpack.jar\" file: %1").arg(listed.error()));
        return;
    }
    PackProfile *components = instance.packProfile();

    // With a description inside, the components come from that alone, and the jar is not added as
    // a jar mod.
    if (jar.exists(QStringLiteral("version.json"))) {
        QString fmlGameVersion;
        // This file is optional, but one that is present and cannot be read fails the pack. A
        // missing key leaves the version empty, just as a missing file does.
        if (jar.exists(QStringLiteral("fmlversion.properties"))) {
            const auto bytes = readEntry(jar, QStringLiteral("fmlversion.properties"));
            if (!bytes) {
                emit failed(tr("Unable to open \"fmlversion.properties\": %1").arg(bytes.error()));
                return;
            }
            IniStore properties;
            properties.loadFromBytes(*bytes);
            fmlGameVersion = properties.value(QStringLiteral("fmlbuild.mcversion")).toString();
        }
        const auto description = readEntry(jar, QStringLiteral("version.json"));
        if (!description) {
            emit failed(tr("Unable to open \"version.json\": %1").arg(description.error()));
            return;
        }
        processDescription(instance, *description, fmlGameVersion);
        return;
    }

    // Nothing read from the jar on this path tells the game version, so the caller has to supply
    // it.
    if (gameVersion.isEmpty()) {
        emit failed(tr("Could not find \"version.json\" inside \"bin/modpack.jar\", but Minecraft version is unknown"));
        return;
    }
    components->assignComponentVersion(gameUid, gameVersion, true);
    if (!components->importJarMods({jarPath})) {
        emit failed(tr("Could not add \"bin/modpack.jar\" to the instance in %1").arg(instance.instanceRoot()));
        return;
    }
    if (jar.exists(QStringLiteral("forgeversion.properties"))) {
        const auto bytes = readEntry(jar, QStringLiteral("forgeversion.properties"));
        if (!bytes) {
            emit failed(tr("Unable to open \"forgeversion.properties\": %1").arg(bytes.error()));
            return;
        }
        IniStore properties;
        properties.loadFromBytes(*bytes);
        QStringList parts;
        for (const char *key : {"forge.major.number", "forge.minor.number", "forge.revision.number", "forge.build.number"}) {
            const QString part = properties.value(QLatin1String(key)).toString();
            if (part.isEmpty()) {
                emit failed(tr("Invalid \"forgeversion.properties\"!"));
                return;
            }
            parts.append(part);
        }
        components->assignComponentVersion(forgeUid, parts.join(QLatin1Char('.')), false);
    }
    saveAndSucceed(instance);
}

void TechnicPackProcessor::processDescription(MinecraftInstance &instance, const QByteArray &bytes,
                                              const QString &fmlGameVersion)
{
    const auto root = Json::parseObjectOrError(bytes, QStringLiteral("version.json"));
    if (!root) {
        emit failed(tr("Could not understand \"version.json\":\n%1").arg(root.error()));
        return;
    }
    // "inheritsFrom" takes precedence; the version from the jar's properties only fills in when it
    // is missing or not a string.
    QString gameVersion = root->value(QStringLiteral("inheritsFrom")).toString();
    if (gameVersion.isEmpty())
        gameVersion = fmlGameVersion;
    if (gameVersion.isEmpty()) {
        emit failed(tr("Could not understand \"version.json\":\ninheritsFrom is missing"));
        return;
    }
    PackProfile *components = instance.packProfile();
    components->assignComponentVersion(gameUid, gameVersion, true);
    detectLoaders(*components, *root);
    saveAndSucceed(instance);
}

void TechnicPackProcessor::saveAndSucceed(MinecraftInstance &instance)
{
    // The list is written now because the instance is destroyed when processPack returns, and
    // success may be reported only once the write has worked.
    if (!instance.packProfile()->flushPendingSave()) {
        emit failed(tr("Could not write the component list of the new instance in %1").arg(instance.instanceRoot()));
        return;
    }
    emit succeeded();
}

} // namespace Technic
