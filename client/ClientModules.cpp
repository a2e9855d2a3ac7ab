/*
 * Keeps the on/off switches of the client modules in a per-user settings store and in two JSON
 * files below an instance's game folder. A change goes to the store first and then, when there is
 * an instance, into both files. Reading asks the instance's file first, then the store, then the
 * caller's fallback. Writers read the present config, merge into it and wrap it again, so keys
 * unknown here survive. Failures come back as false, with a text if the caller passed an error
 * pointer.
 */
#include "client/ClientManager.h"

#include "core/files/FileSystem.h"
#include "core/files/RegularFile.h"
#include "minecraft/instances/BaseInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QSettings>

namespace {

QString clientModulesTr(const char *text)
{
    // Free functions have no tr(), so the translation context is named by hand.
    return QCoreApplication::translate("ClientManager", text);
}

void failModules(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The per-user store the shell's module switches share; opened afresh for every use so a second
// running program sees each switch.
std::unique_ptr<QSettings> moduleStore()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Veltrane"),
                                       QStringLiteral("VeltraneClient"));
}

QString storeKey(const QString &moduleId)
{
    // QSettings takes the slash as a group: "fullbright" becomes the key fullbright in the section
    // [modules].
    return QStringLiteral("modules/") + moduleId;
}

bool isModule(const QString &moduleId)
{
    const QList<ClientManager::ClientModule> &modules = ClientManager::clientModules();
    return std::any_of(modules.begin(), modules.end(),
                       [&moduleId](const ClientManager::ClientModule &module) { return module.id == moduleId; });
}

// A file that is there but holds no JSON object is set aside rather than overwritten: it may be
// the user's work. One that cannot even be read stays, and the write is refused.
bool setAsideUnreadable(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path))
        return true;
    if (const auto regular = FS::checkRegularFile(path); !regular) {
        failModules(error, regular.error());
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failModules(error, clientModulesTr("Could not read Veltrane module config %1: %2").arg(path, file.errorString()));
        return false;
    }
    QJsonParseError parseError;
    // Valid JSON that is not an object, such as [1], is set aside as well, and so is an empty
    // file.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Closed before the rename below, since some platforms refuse to rename an open file.
    file.close();
    if (parseError.error == QJsonParseError::NoError && document.isObject())
        return true;
    const QString aside = FS::unusedPath(path + QStringLiteral(".broken"));
    if (!QFile::rename(path, aside)) {
        failModules(error, clientModulesTr("Could not set aside the unreadable Veltrane module config %1").arg(path));
        return false;
    }
    qWarning() << "Set the unreadable Veltrane module config" << path << "aside as" << aside;
    return true;
}

} // namespace

namespace ClientManager {

const QList<ClientModule> &clientModules()
{
    // Each id is both the store key and the JSON key, so changing one loses the choices saved
    // under it.
    static const QList<ClientModule> modules{
        {QStringLiteral("optimizers"), QStringLiteral("FPS Boost"), true},
        {QStringLiteral("fullbright"), QStringLiteral("Fullbright"), true},
        {QStringLiteral("keystrokes"), QStringLiteral("Keystrokes"), false},
        {QStringLiteral("discord_rpc"), QStringLiteral("Discord RPC"), true},
    };
    return modules;
}

QString moduleConfigPath(BaseInstance *instance)
{
    return FS::joinPaths(instance->gameFolder(), QStringLiteral("config/veltrane-client/modules.json"));
}

QString pendingModuleConfigPath(BaseInstance *instance)
{
    return FS::joinPaths(instance->gameFolder(),
                         QStringLiteral("config/veltrane-profiles/.pending/config/veltrane-client/modules.json"));
}

QJsonObject readModuleConfig(BaseInstance *instance)
{
    if (!instance)
        return {};
    const auto bytes = FS::readRegularFile(moduleConfigPath(instance));
    if (!bytes)
        return {};
    // Malformed text gives an empty object, just as a missing file does; callers cannot tell the
    // two apart.
    return QJsonDocument::fromJson(*bytes).object();
}

bool saveJson(const QString &path, const QJsonObject &object, QString *error)
{
    FS::makeParentFolder(path);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or short
    // write leaves the old config whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        failModules(error, clientModulesTr("Could not write Veltrane module config %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        failModules(error, clientModulesTr("Could not save Veltrane module config %1").arg(path));
        return false;
    }
    return true;
}

bool writeModuleConfig(BaseInstance *instance, const QJsonObject &object, QString *error)
{
    if (!instance) {
        failModules(error, clientModulesTr("No Minecraft instance was selected."));
        return false;
    }
    const QString gameFolder = instance->gameFolder();
    // These must match moduleConfigPath and pendingModuleConfigPath. The files are written in
    // turn: if the second fails, the first already holds the new content.
    for (const QString &relative : {QStringLiteral("config/veltrane-client/modules.json"),
                                    QStringLiteral("config/veltrane-profiles/.pending/config/veltrane-client/modules.json")}) {
        QString path;
        if (!containedPath(gameFolder, relative, path, error))
            return false;
        if (!setAsideUnreadable(path, error) || !saveJson(path, object, error))
            return false;
    }
    return true;
}

QJsonObject defaultModulePreferences()
{
    const auto store = moduleStore();
    QJsonObject modules;
    // The INI format gives values back as text; toBool turns "false" into false.
    for (const ClientModule &module : clientModules())
        modules.insert(module.id, store->value(storeKey(module.id), module.enabledByDefault).toBool());
    return modules;
}

QJsonObject wrapModules(const QJsonObject &modules, const QJsonObject &base)
{
    // Starts from the existing config, so a file with schema 2 keeps 2; only the modules object is
    // always replaced.
    QJsonObject object = base;
    if (!object.contains(QStringLiteral("schema")))
        object.insert(QStringLiteral("schema"), 3);
    if (!object.contains(QStringLiteral("source")))
        object.insert(QStringLiteral("source"), QStringLiteral("veltrane-launcher"));
    object.insert(QStringLiteral("modules"), modules);
    return object;
}

bool setModulePreference(BaseInstance *instance, const QString &moduleId, bool enabled, QString *error)
{
    if (!isModule(moduleId)) {
        failModules(error, clientModulesTr("Unknown Veltrane module preference: %1").arg(moduleId));
        return false;
    }
    {
        const auto store = moduleStore();
        store->setValue(storeKey(moduleId), enabled);
        // Forces the write now, so that status() below can report its failure.
        store->sync();
        if (store->status() != QSettings::NoError) {
            failModules(error, clientModulesTr("Could not store the Veltrane module preference in %1")
                                   .arg(store->fileName()));
            return false;
        }
    }
    // The choice is stored by now and stays so even if writing the instance's files fails.
    if (!instance)
        return true;
    const QJsonObject config = readModuleConfig(instance);
    QJsonObject modules = config.value(QStringLiteral("modules")).toObject();
    // Without this, a new file would hold just the one switch changed.
    if (modules.isEmpty())
        modules = defaultModulePreferences();
    modules.insert(moduleId, enabled);
    return writeModuleConfig(instance, wrapModules(modules, config), error);
}

bool modulePreference(BaseInstance *instance, const QString &moduleId, bool fallback)
{
    // A null instance reads as an empty config, which leads on to the store.
    const QJsonObject modules = readModuleConfig(instance).value(QStringLiteral("modules")).toObject();
    if (modules.contains(moduleId)) {
        const QJsonValue value = modules.value(moduleId);
        // A value that is not a boolean, such as "yes", gives the fallback without asking the
        // store.
        return value.isBool() ? value.toBool() : fallback;
    }
    const QVariant stored = moduleStore()->value(storeKey(moduleId));
    return stored.isValid() ? stored.toBool() : fallback;
}

bool writeModules(BaseInstance *instance, QString *error)
{
    if (!instance) {
        failModules(error, clientModulesTr("No Minecraft instance was selected."));
        return false;
    }
    const QJsonObject config = readModuleConfig(instance);
    QJsonObject modules = config.value(QStringLiteral("modules")).toObject();
    const QJsonObject defaults = defaultModulePreferences();
    // Fills gaps only: with nothing stored, {"fullbright": false} keeps its false and gains
    // optimizers and discord_rpc as true and keystrokes as false.
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        if (!modules.contains(it.key()))
            modules.insert(it.key(), it.value());
    }
    return writeModuleConfig(instance, wrapModules(modules, config), error);
}

} // namespace ClientManager
