#include "meta/versionfile/VersionFileJson.h"

#include "meta/JsonFormat.h"

#include <QDebug>
#include <QJsonObject>

namespace VersionFileJson {

Expected<VersionFile::Ptr> read(const QJsonDocument &document, const QString &fileName, bool requireOrder)
{
    if (document.isEmpty() || document.isNull())
        return Unexpected(fileName + QStringLiteral(" is empty or null"));
    if (!document.isObject())
        return Unexpected(fileName + QStringLiteral(" is not an object"));
    const QJsonObject root = document.object();

    if (const auto format = Meta::checkFormatVersion(root, false); !format)
        return Unexpected(fileName + QStringLiteral(": ") + format.error());

    auto file = std::make_shared<VersionFile>();
    file->name = root.value(QStringLiteral("name")).toString();

    auto requirements = Meta::readRequirementList(root, QStringLiteral("requires"));
    if (!requirements)
        return Unexpected(fileName + QStringLiteral(": ") + requirements.error());
    auto conflicts = Meta::readRequirementList(root, QStringLiteral("conflicts"));
    if (!conflicts)
        return Unexpected(fileName + QStringLiteral(": ") + conflicts.error());
    file->requirements = std::move(*requirements);
    file->conflicts = std::move(*conflicts);

    // Metadata documents always carry their place in the component order; one without it is
    // a fault of the service, not of the user, so it is logged and the file is used anyway.
    if (requireOrder && !root.contains(QStringLiteral("order")))
        qCritical().noquote() << fileName + QStringLiteral("doesn't contain an order field");
    return file;
}

} // namespace VersionFileJson
