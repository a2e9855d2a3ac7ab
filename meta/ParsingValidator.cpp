#include "meta/ParsingValidator.h"

#include "core/text/Json.h"

#include <QThread>

namespace Meta {

ParsingValidator::ParsingValidator(BaseEntity::DocumentParser parser, BaseEntity::DocumentReader reader,
                                   QString fileName)
    : m_parser(parser), m_reader(reader), m_fileName(std::move(fileName))
{
}

void ParsingValidator::init()
{
    m_data.clear();
    m_document.reset();
}

void ParsingValidator::write(const QByteArray &chunk)
{
    m_data.append(chunk);
}

void ParsingValidator::abort()
{
    m_data.clear();
    m_document.reset();
}

Expected<void> ParsingValidator::validate()
{
    m_document.reset();
    // The sink keeps its validators as long as the request lives; the bytes are not needed
    // after this.
    const QByteArray data = std::exchange(m_data, {});
    // Validators run on the thread of the request, which is the entity's.
    if (m_reader) {
        if (auto read = m_reader(data)) {
            m_document = std::move(read);
            return {};
        }
    }
    const auto object = Json::parseObjectOrError(data, m_fileName);
    if (!object)
        return Unexpected(object.error());
    auto parsed = m_parser(*object, QThread::currentThread());
    if (!parsed)
        return Unexpected(m_fileName + QStringLiteral(": ") + parsed.error());
    m_document = std::move(*parsed);
    return {};
}

std::shared_ptr<BaseEntity> ParsingValidator::takeDocument()
{
    return std::exchange(m_document, nullptr);
}

} // namespace Meta
