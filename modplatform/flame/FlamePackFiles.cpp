#include "modplatform/flame/FlamePackFiles.h"

#include "core/text/Json.h"
#include "modplatform/flame/FlameJson.h"

#include <QDebug>
#include <QJsonArray>

namespace FlamePackFiles {

std::optional<QCryptographicHash::Algorithm> checksumAlgorithm(const QString &hashType)
{
    if (hashType == QLatin1String("sha1"))
        return QCryptographicHash::Sha1;
    if (hashType == QLatin1String("md5"))
        return QCryptographicHash::Md5;
    return std::nullopt;
}

QString expectedFolder(LocalResourceType type)
{
    switch (type) {
    case LocalResourceType::Mod:
        return QStringLiteral("mods");
    case LocalResourceType::ResourcePack:
        return QStringLiteral("resourcepacks");
    case LocalResourceType::ShaderPack:
        return QStringLiteral("shaderpacks");
    case LocalResourceType::DataPack:
        return QStringLiteral("datapacks");
    case LocalResourceType::WorldSave:
        return QStringLiteral("saves");
    case LocalResourceType::TexturePack:
        return QStringLiteral("texturepacks");
    case LocalResourceType::Unidentified:
        break;
    }
    return {};
}

Expected<QList<ModPlatform::IndexedVersion>> readFileRecords(const QByteArray &reply)
{
    const auto document = Json::parseObjectOrError(reply);
    if (!document)
        return Unexpected(document.error());
    const QJsonValue data = document->value(QStringLiteral("data"));
    QJsonArray elements;
    if (data.isObject())
        elements.append(data);
    else if (data.isArray())
        elements = data.toArray();
    else
        return Unexpected(QStringLiteral("'data' is neither an object nor an array"));

    QList<ModPlatform::IndexedVersion> records;
    for (const QJsonValue &element : std::as_const(elements)) {
        const auto object = Json::objectOrError(element);
        auto version = object ? FlameJson::readFileVersion(*object)
                              : Expected<ModPlatform::IndexedVersion>(Unexpected(object.error()));
        if (!version) {
            qCritical() << "Unreadable CurseForge file record:" << version.error();
            break;
        }
        records.append(std::move(*version));
    }
    return records;
}

} // namespace FlamePackFiles
