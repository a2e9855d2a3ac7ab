#pragma once

#include <QString>

#include <initializer_list>
#include <memory>

class Setting;
class SettingsObject;

// The settings every instance registers on its "instance.cfg", whatever its type, in a fixed
// order: its identity and notes, play-time records, shortcut and linked-instance lists, and the
// global settings it may override behind a gate (play time, commands, log window) or reads and
// writes through (the console limits).
namespace InstanceSettings {

// Registers the catalogue on an instance's settings. Override and pass-through rows take the
// global setting of the same id from global; where global has none (or there is no global
// object) the instance gets a plain setting under that id instead. Two values are repaired on
// the way: a negative "totalTimePlayed" is reset, and an empty "uuid" gets a new one, which is
// stored. "InstanceType" is registered only when the settings do not have it yet.
void registerCatalogue(SettingsObject &settings, SettingsObject *global);

// A new random uuid as instances keep it: 32 lower-case hexadecimal digits.
QString newUuid();

// How an instance setting relates to the global setting of the same id.
enum class Kind { Override, Passthrough };

struct Row {
    const char *id;
    Kind kind;
};

// Registers each row as an override or pass-through of the global setting of the same id behind
// gate (which may be null for a pass-through); a plain setting without a default where global
// has no such setting or there is no global object. Instance types register their own groups
// with it.
void registerGroup(SettingsObject &settings, SettingsObject *global, const std::shared_ptr<Setting> &gate,
                   std::initializer_list<Row> rows);

} // namespace InstanceSettings
