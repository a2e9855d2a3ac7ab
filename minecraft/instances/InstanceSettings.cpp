/*
 * Registers the keys of one instance's settings object, repairing bad stored values as it goes.
 * Plain keys are registered directly. Keys that follow a global setting go through registerGroup,
 * which looks up each row's id in the global object and chooses override, pass-through or plain
 * registration. A gate is itself a setting of the instance and is registered before its group,
 * because the group's rows are handed its pointer.
 */
#include "minecraft/instances/InstanceSettings.h"

#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"

#include <QUuid>

namespace InstanceSettings {

namespace {

// An instance value of the global setting of the same id; a plain setting without a default
// when there is no such global setting.
void registerFromGlobal(SettingsObject &settings, SettingsObject *global, const Row &row,
                        const std::shared_ptr<Setting> &gate)
{
    const QString id = QString::fromLatin1(row.id);
    // A null global object and an id it does not know both end as a null source, so one branch
    // serves both.
    const std::shared_ptr<Setting> source = global ? global->findSetting(id) : nullptr;
    if (!source) {
        // The gate and the kind are dropped here. With no global object, "ShowConsole" becomes a
        // plain key that "OverrideConsole" is not tied to.
        settings.registerSettingKey(id);
        return;
    }
    if (row.kind == Kind::Override)
        settings.registerOverrideOf(source, gate);
    else
        settings.registerPassthroughOf(source, gate);
}

} // namespace

void registerGroup(SettingsObject &settings, SettingsObject *global, const std::shared_ptr<Setting> &gate,
                   std::initializer_list<Row> rows)
{
    for (const Row &row : rows)
        registerFromGlobal(settings, global, row, gate);
}

QString newUuid()
{
    // Id128 leaves out braces and hyphens, so the text can also be part of a file name:
    // StagingFolder uses its first six digits.
    return QUuid::createUuid().toString(QUuid::Id128);
}

void registerCatalogue(SettingsObject &settings, SettingsObject *global)
{
    settings.registerSettingKey(QStringLiteral("name"), QStringLiteral("Unnamed Instance"));
    settings.registerSettingKey(QStringLiteral("iconKey"), QStringLiteral("default"));
    settings.registerSettingKey(QStringLiteral("notes"), QString());
    // qint64(0) gives the default a 64-bit type; a bare 0 would make it an int.
    settings.registerSettingKey(QStringLiteral("lastLaunchTime"), qint64(0));
    const auto totalTime = settings.registerSettingKey(QStringLiteral("totalTimePlayed"), qint64(0));
    // Checked right after registration, which is what makes the value readable here: a stored -5
    // is reset, 0 or 3600 stays.
    if (totalTime && totalTime->currentValue().toLongLong() < 0)
        totalTime->reset();
    settings.registerSettingKey(QStringLiteral("lastTimePlayed"), qint64(0));
    // This default parses as an empty JSON array, unlike the empty text of "shortcuts" below.
    settings.registerSettingKey(QStringLiteral("linkedInstances"), QStringLiteral("[]"));
    settings.registerSettingKey(QStringLiteral("shortcuts"), QString());
    const auto uuid = settings.registerSettingKey(QStringLiteral("uuid"), QString());
    // A uuid already stored must stay: shortcuts carry it as their launch argument, and
    // InstanceShortcut::isLauncherOf refuses those with another one.
    if (uuid && uuid->currentValue().toString().isEmpty())
        uuid->set(newUuid());

    const auto gameTimeGate = settings.registerSettingKey(QStringLiteral("OverrideGameTime"), false);
    registerGroup(settings, global, gameTimeGate,
                  {{"ShowGameTime", Kind::Override}, {"RecordGameTime", Kind::Override}});
    // Outside the group: it has no global counterpart here and does not depend on the gate.
    settings.registerSettingKey(QStringLiteral("CountGameTime"), true);

    // The instance list registers the type first, to decide what kind of instance to make.
    if (!settings.findSetting(QStringLiteral("InstanceType")))
        settings.registerSettingKey(QStringLiteral("InstanceType"), QString());

    // Two ids are passed for a single gate, which all four commands share.
    const auto commandsGate = settings.registerSettingKeys(
        {QStringLiteral("OverrideCommands"), QStringLiteral("OverrideLaunchCmd")}, false);
    registerGroup(settings, global, commandsGate,
                  {{"PreLoadCommand", Kind::Override},
                   {"PreLaunchCommand", Kind::Override},
                   {"WrapperCommand", Kind::Override},
                   {"PostExitCommand", Kind::Override}});

    const auto consoleGate = settings.registerSettingKey(QStringLiteral("OverrideConsole"), false);
    registerGroup(settings, global, consoleGate,
                  {{"ShowConsole", Kind::Override},
                   {"AutoCloseConsole", Kind::Override},
                   {"ShowConsoleOnError", Kind::Override},
                   {"LogPrePostOutput", Kind::Override}});
    // Gateless: an instance always shows and changes the global console limits.
    registerGroup(settings, global, nullptr,
                  {{"ConsoleMaxLines", Kind::Passthrough}, {"ConsoleOverflowStop", Kind::Passthrough}});

    // The pack's keys belong to the instance alone, so they take neither a gate nor a global
    // source.
    settings.registerSettingKey(QStringLiteral("ManagedPack"), false);
    settings.registerSettingKey(QStringLiteral("ManagedPackType"), QString());
    settings.registerSettingKey(QStringLiteral("ManagedPackID"), QString());
    settings.registerSettingKey(QStringLiteral("ManagedPackName"), QString());
    settings.registerSettingKey(QStringLiteral("ManagedPackVersionID"), QString());
    settings.registerSettingKey(QStringLiteral("ManagedPackVersionName"), QString());
    settings.registerSettingKey(QStringLiteral("ManagedPackURL"), QString());
    settings.registerSettingKey(QStringLiteral("Profiler"), QString());
}

} // namespace InstanceSettings
