#pragma once

#include "net/Digest.h"
#include "net/Validator.h"

#include <QCryptographicHash>
#include <QString>

namespace Net {

// Checks a body against an expected digest, or merely computes the digest when no digest is
// expected. The digest grows chunk by chunk; the body itself is never kept.
class ChecksumValidator : public Validator {
public:
    // The expected digest as hexadecimal text in either case; characters that are no hex
    // digits are skipped.
    ChecksumValidator(QCryptographicHash::Algorithm algorithm, const QString &expectedHex);
    // The expected digest as raw bytes; empty bytes mean compute only.
    explicit ChecksumValidator(QCryptographicHash::Algorithm algorithm, const QByteArray &expected = {});

    void init() override;
    void write(const QByteArray &chunk) override;
    void abort() override;
    Expected<void> validate() override;

    // The raw digest of the body seen so far.
    QByteArray result() const;
    QByteArray expected() const { return m_expected; }

private:
    Digest m_hash;
    QByteArray m_expected;
    // A digest was asked for, even if its text decoded to nothing: such a body must fail
    // rather than pass unchecked.
    bool m_checks = false;
};

} // namespace Net
