#include "modplatform/flame/FlameJson.h"

#include <QCoreApplication>
#include <QJsonValue>

namespace FlameJson {

Expected<ModPlatform::IndexedVersion> readFileVersion(const QJsonObject &file)
{
    const QJsonValue fileId = file.value(QStringLiteral("id"));
    const QJsonValue addonId = file.value(QStringLiteral("modId"));
    const QJsonValue fileName = file.value(QStringLiteral("fileName"));
    if (!fileId.isDouble() || !addonId.isDouble() || !fileName.isString())
        return Unexpected(QCoreApplication::translate("QObject", "The reply is not a CurseForge file record"));
    ModPlatform::IndexedVersion version;
    version.fileId = qint64(fileId.toDouble());
    version.addonId = qint64(addonId.toDouble());
    version.fileName = fileName.toString();
    version.version = file.value(QStringLiteral("displayName")).toString();
    version.downloadUrl = file.value(QStringLiteral("downloadUrl")).toString();
    return version;
}

} // namespace FlameJson
