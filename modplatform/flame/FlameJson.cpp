#include "modplatform/flame/FlameJson.h"

#include <QCoreApplication>
#include <QJsonValue>

namespace FlameJson {

Expected<ModPlatform::IndexedVersion> readFileVersion(const QJsonObject &file)
{
    const QJsonValue fileId = file.value(QStringLiteral("id"));
    const QJsonValue projectId = file.value(QStringLiteral("modId"));
    const QJsonValue fileName = file.value(QStringLiteral("fileName"));
    if (!fileId.isDouble() || !projectId.isDouble() || !fileName.isString())
        return Unexpected(QCoreApplication::translate("QObject", "The reply is not a CurseForge file record"));
    const auto plainName = ModPlatform::plainFileName(fileName.toString());
    if (!plainName)
        return Unexpected(plainName.error());
    ModPlatform::IndexedVersion version;
    version.fileId = qint64(fileId.toDouble());
    version.projectId = qint64(projectId.toDouble());
    version.fileName = *plainName;
    version.name = file.value(QStringLiteral("displayName")).toString();
    version.downloadUrl = file.value(QStringLiteral("downloadUrl")).toString();
    return version;
}

} // namespace FlameJson
