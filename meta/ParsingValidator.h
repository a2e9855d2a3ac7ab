#pragma once

#include "meta/BaseEntity.h"
#include "net/Validator.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Meta {

// Parses a downloaded metadata document while the transfer is being validated, so a document
// that does not parse fails the download and never replaces the mirror file. It keeps the
// parsed document for the load task to merge once the download has committed the file; it
// holds nothing of the entity, which may be gone by then.
class ParsingValidator : public Net::Validator {
public:
    // fileName names the document in messages.
    ParsingValidator(BaseEntity::DocumentParser parser, BaseEntity::DocumentReader reader, QString fileName);

    void init() override;
    void write(const QByteArray &chunk) override;
    void abort() override;
    Expected<void> validate() override;
    // Its verdicts name the metadata file they are about.
    bool verdictNamesFile() const override { return true; }

    // The document of the body that passed, handed out once; null before and after.
    std::shared_ptr<BaseEntity> takeDocument();

private:
    QByteArray m_data;
    BaseEntity::DocumentParser m_parser;
    BaseEntity::DocumentReader m_reader;
    QString m_fileName;
    std::shared_ptr<BaseEntity> m_document;
};

} // namespace Meta
