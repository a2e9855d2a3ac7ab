#pragma once

#include "core/Expected.h"
#include "minecraft/launch/LaunchStep.h"

#include <QString>

// Unpacks the native library archives of the launch profile into the instance's natives
// folder before the game starts, and removes that folder again when the launch ends.
class ExtractNatives : public LaunchStep {
    Q_OBJECT

public:
    explicit ExtractNatives(LaunchTask *parent);

    bool isAbortable() const override { return false; }

public slots:
    void finalize() override;

protected:
    void executeTask() override;
};

namespace Natives {

// Unpacks one native archive into the folder. Archives are downloaded, so an entry that is a
// link, has an absolute name or a ".." part is refused and the archive's files are removed
// again. With renameJnilib, names ending in ".jnilib" are written ending in ".dylib", as Java 8
// and later look for them.
Expected<void> unzipNatives(const QString &archivePath, const QString &destination, bool renameJnilib);

} // namespace Natives
