#pragma once

#include <QStringList>

// Where this operating system keeps Java runtimes: the folders Java detection searches before
// the launcher's own runtime folder and the search path. One implementation per system, picked
// by CMake; tests hand detection their own places.
class JavaPlaces {
public:
    virtual ~JavaPlaces() = default;

    // Folders holding one runtime per subfolder (the system's shared JVM folders, folders of
    // unpacked JDKs, the user's own JDK folders), in the order they are searched.
    virtual QStringList runtimeCollections() const = 0;
    // Folders where the game vendor's own launcher unpacks the runtimes it downloads; runtimes
    // lie at some depth below them.
    virtual QStringList gameLauncherRuntimeFolders() const = 0;
    // Folders that are one runtime each, named by the user's environment.
    virtual QStringList runtimeHomes() const = 0;

    // The places of the running system.
    static const JavaPlaces &system();
};
