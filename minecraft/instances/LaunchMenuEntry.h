#pragma once

#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/launch/LaunchMode.h"

#include <QKeySequence>
#include <QPixmap>
#include <QString>

// One entry of an instance's launch menu, as the windows' launch buttons show it. The instance
// decides what the menu holds; the interface only turns entries into actions.
struct LaunchMenuEntry {
    enum class Kind : quint8 {
        Launch,   // launches the instance with mode and account
        Section,  // a separator titled text
        Profiler, // one choice of the exclusive profiler group
    };

    Kind kind = Kind::Launch;
    QString text;
    // The shortcut: a standard key when not UnknownKey, else shortcut.
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
    QKeySequence shortcut;
    // The submenu the entry goes in; empty for the menu itself.
    QString submenu;
    // The icon: icon, or the theme icon iconName when icon is null; neither for no icon.
    QPixmap icon;
    QString iconName;

    // Launch: empty account lets the launch pick one.
    LaunchMode mode = LaunchMode::Normal;
    MinecraftAccount::Ptr account;

    // Profiler: the "Profiler" value it stores; empty for no profiler.
    QString profilerKey;
    bool checked = false;
    bool enabled = true;
};
