#pragma once

#include <QString>

class SettingsObject;

// The platform libraries are chosen for: this operating system and the architecture of the Java
// runtime that will run the game. An instance owns one; callers pass it by value.
struct LaunchPlatform {
    // Word size of the Java runtime as the Java check reports it ("32", "64"), empty when unknown.
    QString javaArchitecture;
    // The runtime's own architecture name ("amd64", "x86", "aarch64"), empty when unknown.
    QString javaRealArchitecture;
    // This operating system's name as version files write it.
    QString systemName;

    // A platform of this machine's operating system with unknown architectures.
    static LaunchPlatform current();
    // Takes the Java architectures from the settings' "JavaArchitecture" and
    // "JavaRealArchitecture" (empty when not registered); the system name stays.
    static void updateFromSettings(const SettingsObject &settings, LaunchPlatform &platform);

    // The architecture name the version files use ("x86_64", "x86", "arm64", "arm32"); names
    // outside that table are kept as they are.
    QString archName() const;
    bool isX86Family() const;
    // systemName + "-" + archName, such as "linux-x86_64".
    QString platformKey() const;
    // Whether a rule's os name means this platform: the full key, or the bare system name on x86.
    bool matchesOsName(const QString &osName) const;

    bool operator==(const LaunchPlatform &) const = default;
};
