#include "modplatform/flame/FlameAPI.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "modplatform/flame/FlameJson.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <utility>

FlameAPI::FlameAPI(QString baseUrl) : m_baseUrl(std::move(baseUrl)) {}

QString FlameAPI::defaultBaseUrl()
{
    return AppServices::platformServicesInUse().curseforgeApiBase;
}

bool FlameAPI::isPlainId(const QString &id)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,19}$"));
    return digits.match(id).hasMatch();
}

FlameAPI::FileInfo FlameAPI::fileInfoTask(const QString &projectId, const QString &fileId) const
{
    const QString jobName = QStringLiteral("Flame::GetFile");
    if (!isPlainId(projectId) || !isPlainId(fileId))
        return {refusedJob(jobName,
                           QCoreApplication::translate("FlameAPI", "\"%1\" / \"%2\" is not a CurseForge file")
                               .arg(projectId, fileId)),
                std::make_shared<QByteArray>()};
    return makeBufferedGet(jobName, QStringLiteral("%1/mods/%2/files/%3").arg(m_baseUrl, projectId, fileId));
}

ResourceAPI::ProjectRequest FlameAPI::getProject(const QString &projectId) const
{
    if (!isPlainId(projectId))
        return {};
    Net::Request::Spec spec;
    spec.url = QUrl(QStringLiteral("%1/mods/%2").arg(m_baseUrl, projectId));
    auto parser = [this](const QByteArray &bytes) -> Expected<ModPlatform::IndexedPack> {
        const auto reply = Json::parseObjectOrError(bytes, QStringLiteral("Document"));
        if (!reply)
            return Unexpected(QStringLiteral("CurseForge: %1").arg(reply.error()));
        const auto data = Json::objectMemberOrError(*reply, QStringLiteral("data"));
        if (!data)
            return Unexpected(QStringLiteral("CurseForge: %1").arg(data.error()));
        ModPlatform::IndexedPack pack;
        if (const auto read = readProject(pack, *data); !read)
            return Unexpected(QStringLiteral("CurseForge: %1").arg(read.error()));
        return pack;
    };
    return {spec, parser};
}

Expected<void> FlameAPI::readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object) const
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    if (!id.isDouble())
        return Unexpected(QStringLiteral("'id' is not a number"));
    pack.projectId = qint64(id.toDouble());
    pack.provider = ModPlatform::ResourceProvider::FLAME;
    pack.name = object.value(QStringLiteral("name")).toString();
    pack.slug = object.value(QStringLiteral("slug")).toString();
    pack.websiteUrl =
        object.value(QStringLiteral("links")).toObject().value(QStringLiteral("websiteUrl")).toString();
    return {};
}

Expected<ModPlatform::IndexedVersion> FlameAPI::readVersion(const QJsonObject &object,
                                                            ModPlatform::ResourceType) const
{
    return FlameJson::readFileVersion(object);
}

Expected<QJsonArray> FlameAPI::resultsArray(const QJsonDocument &document) const
{
    const auto object = Json::documentObjectOrError(document, QStringLiteral("Document"));
    if (!object)
        return Unexpected(object.error());
    return Json::arrayMemberOrError(*object, QStringLiteral("data"));
}
