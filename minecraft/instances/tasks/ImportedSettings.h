#pragma once

#include <QStringList>

class SettingsObject;

// The one rule for the settings of an instance that come from outside (an exported instance, a
// pack): they keep the game's settings but nothing that runs code on this machine or reaches
// beyond the instance's folder, and a folder path only while it stays inside the game folder.
namespace ImportedSettings {

// The keys no imported settings file keeps.
const QStringList &untrustedKeys();

// Removes every untrusted key settings holds, and every folder path that leads out of the game
// folder, registering the keys it does not know yet so that what the file holds for them is
// seen. The keys that were removed.
QStringList strip(SettingsObject &settings);

} // namespace ImportedSettings
