#include "meta/ParsingValidator.h"

#include "core/text/Json.h"
#include "meta/BaseEntity.h"

namespace Meta {

ParsingValidator::ParsingValidator(BaseEntity *entity) : m_entity(entity) {}

void ParsingValidator::init()
{
    m_data.clear();
}

void ParsingValidator::write(const QByteArray &chunk)
{
    m_data.append(chunk);
}

void ParsingValidator::abort()
{
    m_data.clear();
}

Expected<void> ParsingValidator::validate()
{
    const QString fileName = m_entity->mirrorFileName();
    const auto document = Json::parseDocumentOrError(m_data, fileName);
    if (!document)
        return Unexpected(document.error());
    const auto object = Json::documentObjectOrError(*document, fileName);
    if (!object)
        return Unexpected(object.error());
    if (auto loaded = m_entity->loadFromJson(*object); !loaded)
        return Unexpected(fileName + QStringLiteral(": ") + loaded.error());
    return {};
}

} // namespace Meta
