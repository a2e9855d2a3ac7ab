/*
 * Assembles a modded jar by writing the jar mods first and the base jar last into one archive.
 * createModdedJar opens the writer, hands it to fillJar and closes it, and removes the target when
 * one of these steps fails. fillJar and addJarMod share one set of entry names, through which
 * sources written earlier take precedence over later ones.
 */
#include "minecraft/ModdedJar.h"

#include "core/files/FileSystem.h"
#include "core/archive/ArchiveOperations.h"
#include "core/archive/ArchiveWriter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>

namespace ZLRZip {

namespace {

// Free functions have no tr() of their own, so the translation context is named here.
QString moddedJarTr(const char *text)
{
    return QCoreApplication::translate("ZLRZip", text);
}

// Writes one jar mod into the jar. Names written from single files and zips are recorded, so
// that earlier sources cannot write them again.
Expected<void> addJarMod(ArchiveWriter &writer, const Mod &mod, QSet<QString> &names)
{
    const QFileInfo &info = mod.fileinfo();
    switch (mod.type()) {
    case ResourceFileKind::ZIPFILE:
        return mergeZipFiles(writer, info, names);
    // The file lands at the top level of the jar under its bare name, without the folder it came
    // from.
    case ResourceFileKind::SINGLEFILE: {
        const auto added = writer.addFile(info.absoluteFilePath(), info.fileName());
        if (added)
            names.insert(info.fileName());
        return added;
    }
    case ResourceFileKind::FOLDER: {
        QFileInfoList files;
        collectFileList(info.absoluteFilePath(), QString(), &files);
        const auto added = addFolderFiles(writer, info.absolutePath(), files);
        if (added)
            qDebug() << "Adding folder" << info.fileName() << "from" << info.absoluteFilePath();
        return added;
    }
    // fillJar turns other kinds away through isJarModKind before calling. A kind added there but
    // not here would count as written although nothing was.
    default:
        return {};
    }
}

bool isJarModKind(ResourceFileKind kind)
{
    return kind == ResourceFileKind::ZIPFILE || kind == ResourceFileKind::SINGLEFILE ||
           kind == ResourceFileKind::FOLDER;
}

Expected<void> fillJar(ArchiveWriter &writer, const QString &baseJar, const QList<Mod::Ptr> &jarMods)
{
    QSet<QString> names;
    // Goes from last to first: with the zips A and B in the list, B is written first and an entry
    // name both hold comes from B.
    for (auto it = jarMods.crbegin(); it != jarMods.crend(); ++it) {
        const Mod &mod = **it;
        // Checked before the kind, so a disabled mod of an unknown kind does not stop the build.
        if (!mod.enabled())
            continue;
        const QString name = mod.fileinfo().fileName();
        if (!isJarModKind(mod.type()))
            return Unexpected(moddedJarTr("Failed to add unknown mod type %1 to the jar.").arg(name));
        if (const auto added = addJarMod(writer, mod, names); !added)
            return Unexpected(moddedJarTr("Failed to add %1 to the jar: %2").arg(name, added.error()));
    }
    // The filter is passed for the base jar alone and matches META-INF anywhere in an entry name,
    // with case respected.
    const auto merged = mergeZipFiles(writer, QFileInfo(baseJar), names, [](const QString &name) {
        return !name.contains(QLatin1String("META-INF"));
    });
    if (!merged)
        return Unexpected(moddedJarTr("Failed to insert minecraft.jar contents: %1").arg(merged.error()));
    return {};
}

} // namespace

Expected<void> createModdedJar(const QString &baseJar, const QString &targetJar,
                               const QList<Mod::Ptr> &jarMods)
{
    ArchiveWriter writer(targetJar);
    if (const auto opened = writer.open(); !opened) {
        FS::removePath(targetJar);
        return Unexpected(moddedJarTr("Could not open minecraft.jar for modding: %1").arg(opened.error()));
    }
    if (const auto filled = fillJar(writer, baseJar, jarMods); !filled) {
        // The output is closed before it is removed, so nothing writes to it afterwards.
        if (const auto closed = writer.close(); !closed)
            qCritical() << "Discarding failed result:" << closed.error();
        FS::removePath(targetJar);
        return filled;
    }
    // Closing can still fail after all entries were accepted, so success is reported only after
    // it.
    if (const auto closed = writer.close(); !closed) {
        FS::removePath(targetJar);
        return Unexpected(moddedJarTr("Failed to finalize minecraft.jar: %1").arg(closed.error()));
    }
    return {};
}

} // namespace ZLRZip
