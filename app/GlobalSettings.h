#pragma once

#include <QString>
#include <QStringList>

class LogModel;
class SettingsObject;

// Every global setting with its older keys and default, registered once at start-up in a fixed
// order, with the checks and migrations that run right after their settings exist.
namespace GlobalSettings {

// "VeltraneClient.cfg" first, then the older launchers' files it is copied from when it does
// not exist yet; relative to the data folder.
QStringList fileNames();
QString playTimeFileName();

// The address the old "PastebinURL" held by default: that of the plain file host, paste kind 0.
QString oldDefaultPasteAddress();

// Registers the whole catalogue on the loaded settings. A launcher log model, when given, takes
// its line limit, overflow behaviour and overflow text from the console settings. Needs the GUI
// application object: the console font's default comes from the font system.
void registerAll(SettingsObject &settings, LogModel *launcherLog = nullptr);

// The two settings of the play-time file.
void registerPlayTime(SettingsObject &playTime);

} // namespace GlobalSettings
