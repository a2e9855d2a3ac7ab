#include "modplatform/modrinth/ModrinthPackExportTask.h"

const QStringList ModrinthPackExportTask::lookupFolders = {
    QStringLiteral("mods/"),         QStringLiteral("coremods/"),    QStringLiteral("resourcepacks/"),
    QStringLiteral("texturepacks/"), QStringLiteral("shaderpacks/"),
};

const QStringList ModrinthPackExportTask::lookupSuffixes = {
    QStringLiteral("jar"),
    QStringLiteral("litemod"),
    QStringLiteral("zip"),
};
