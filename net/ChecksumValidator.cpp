/*
 * Runs a digest alongside a transfer: init restarts it, each write extends it, and validate
 * compares the outcome with the expected bytes.
 */
#include "net/ChecksumValidator.h"

namespace Net {

ChecksumValidator::ChecksumValidator(QCryptographicHash::Algorithm algorithm, const QString &expectedHex)
    : m_hash(algorithm),
      m_expected(QByteArray::fromHex(expectedHex.toLatin1())),
      m_checks(!expectedHex.isEmpty())
{
}

ChecksumValidator::ChecksumValidator(QCryptographicHash::Algorithm algorithm, const QByteArray &expected)
    : m_hash(algorithm), m_expected(expected), m_checks(!expected.isEmpty())
{
}

void ChecksumValidator::init()
{
    m_hash.reset();
}

void ChecksumValidator::write(const QByteArray &chunk)
{
    m_hash.addData(chunk);
}

void ChecksumValidator::abort()
{
    m_hash.reset();
}

Expected<void> ChecksumValidator::validate()
{
    if (!m_checks)
        return {};
    // Taking the result leaves the running digest intact, so result() can still be called after
    // validation.
    const QByteArray computed = m_hash.result();
    // Raw bytes are compared, so the case of the hex text does not matter, and an expected digest
    // cut short fails on its length.
    if (computed == m_expected)
        return {};
    // Not translated: the text goes to logs and bug reports as it is.
    return Unexpected(QStringLiteral("Checksum mismatch: expected %1, got %2")
                          .arg(QString::fromLatin1(m_expected.toHex()), QString::fromLatin1(computed.toHex())));
}

QByteArray ChecksumValidator::result() const
{
    return m_hash.result();
}

} // namespace Net
