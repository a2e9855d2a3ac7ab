#pragma once

#include "net/Validator.h"

#include <QByteArray>

namespace Meta {

class BaseEntity;

// Parses a downloaded metadata document and merges it into its entity while the transfer is
// being validated, so a document that does not parse fails the download and never replaces
// the mirror file.
class ParsingValidator : public Net::Validator {
public:
    explicit ParsingValidator(BaseEntity *entity);

    void init() override;
    void write(const QByteArray &chunk) override;
    void abort() override;
    Expected<void> validate() override;

private:
    QByteArray m_data;
    BaseEntity *m_entity; // not owned
};

} // namespace Meta
