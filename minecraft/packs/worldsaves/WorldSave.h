#pragma once

#include "minecraft/resources/Resource.h"

#include <QMutex>
#include <QMutexLocker>

enum class WorldSaveFormat : qint32 {
    TopLevel = 0,      // the world's folder lies at the root of the archive
    InSavesFolder = 1, // it lies in the archive's "saves" folder
    Invalid = 2,
};

// An archive holding a world save, as the classifier of dropped files finds it.
class WorldSave : public Resource {
public:
    using Ptr = std::shared_ptr<WorldSave>;

    explicit WorldSave(const QFileInfo &file) : Resource(file) {}

    bool valid() const override { return format != WorldSaveFormat::Invalid; }
    void setFormat(WorldSaveFormat newFormat)
    {
        QMutexLocker locker(&dataLock);
        format = newFormat;
    }
    void setSaveDirName(const QString &name)
    {
        QMutexLocker locker(&dataLock);
        saveDirName = name;
    }

    mutable QMutex dataLock;
    WorldSaveFormat format = WorldSaveFormat::Invalid;
    // The folder that holds "level.dat".
    QString saveDirName;
};
