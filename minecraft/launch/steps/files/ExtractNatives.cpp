/*
 * Unpacks the native jars one after another into a single folder. For each archive unzipNatives()
 * installs a hook that decides, entry by entry, whether the entry is accepted and under which name
 * it is written. The first archive that fails ends the step, and finalize() does the cleaning up
 * after the launch.
 */
#include "minecraft/launch/steps/files/ExtractNatives.h"

#include "core/archive/ArchiveOperations.h"
#include "core/archive/ArchiveReader.h"
#include "core/files/FileSystem.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/launch/LaunchTask.h"

#include <QCoreApplication>
#include <QDir>

namespace Natives {

namespace {

// The functions here belong to no QObject class with a tr() of its own, so the translation context
// is given by hand.
QString extractNativesTr(const char *text)
{
    return QCoreApplication::translate("Natives", text);
}

} // namespace

Expected<void> unzipNatives(const QString &archivePath, const QString &destination, bool renameJnilib)
{
    ZLRZip::ArchiveReader reader(archivePath);
    ZLRZip::ExtractionHooks hooks;
    hooks.cleanNames = false;
    // The returned name is the one written to disk; an error refuses the entry. Capturing the
    // destination by reference is enough, as the hooks are used only during this call.
    hooks.acceptEntry = [&destination, renameJnilib](archive_entry *entry, const QString &name) -> Expected<QString> {
        // A link could point out of the destination and a later entry could then be written
        // through it.
        if (ZLRZip::isLinkEntry(entry))
            return Unexpected(extractNativesTr("Refusing to extract %1: it is a link").arg(name));
        // The archive's own root ("./") is the destination itself.
        if (QDir::cleanPath(name) == QLatin1String("."))
            return name;
        if (const auto confined = FS::confinedPath(destination, name); !confined)
            return Unexpected(confined.error());
        // Only the ending changes after the path check, so the folder part stays as checked:
        // "a/libx.jnilib" loses its last 7 characters and becomes "a/libx.dylib".
        if (renameJnilib && name.endsWith(QLatin1String(".jnilib")))
            return name.chopped(int(qstrlen(".jnilib"))) + QStringLiteral(".dylib");
        return name;
    };
    const auto extracted = ZLRZip::extractEntries(reader, QString(), destination, hooks);
    if (!extracted)
        return Unexpected(extracted.error());
    return {};
}

} // namespace Natives

ExtractNatives::ExtractNatives(LaunchTask *parent) : LaunchStep(parent) {}

void ExtractNatives::executeTask()
{
    // The cast also gives null for an instance of another type, which then fails with the same
    // message.
    auto *game = qobject_cast<MinecraftInstance *>(instance());
    if (!game) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    const QStringList archives = game->nativeJars();
    if (archives.isEmpty()) {
        emitSucceeded();
        return;
    }
    const QString folder = game->nativesFolder();
    FS::makeFolder(folder);
    const bool renameJnilib = game->javaVersionSetting().major >= 8;
    for (const QString &archive : archives) {
        const auto unpacked = Natives::unzipNatives(archive, folder, renameJnilib);
        if (!unpacked) {
            emit logLine(QStringLiteral("Couldn't extract native jar '%1' to destination '%2': %3")
                             .arg(archive, folder, unpacked.error()),
                         MessageLevel::Fatal);
            emitFailed(tr("Couldn't extract native jar '%1' to destination '%2': %3")
                           .arg(archive, folder, unpacked.error()));
            return;
        }
    }
    emitSucceeded();
}

void ExtractNatives::finalize()
{
    // The path is built from the instance root and not taken from nativesFolder(); should that
    // name another folder, it is left in place.
    if (const BaseInstance *game = instance())
        FS::removePath(FS::joinPaths(game->instanceRoot(), QStringLiteral("natives")));
}
