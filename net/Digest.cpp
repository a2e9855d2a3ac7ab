#include "net/Digest.h"

#include <openssl/evp.h>

namespace Net {

namespace {

const EVP_MD *libraryDigest(QCryptographicHash::Algorithm algorithm)
{
    switch (algorithm) {
    case QCryptographicHash::Md5: return EVP_md5();
    case QCryptographicHash::Sha1: return EVP_sha1();
    case QCryptographicHash::Sha224: return EVP_sha224();
    case QCryptographicHash::Sha256: return EVP_sha256();
    case QCryptographicHash::Sha384: return EVP_sha384();
    case QCryptographicHash::Sha512: return EVP_sha512();
    default: return nullptr;
    }
}

} // namespace

void Digest::ContextFree::operator()(evp_md_ctx_st *context) const
{
    EVP_MD_CTX_free(context);
}

Digest::Digest(QCryptographicHash::Algorithm algorithm) : m_algorithm(algorithm)
{
    reset();
}

Digest::~Digest() = default;

// A library that refuses the kind (a restricted build) leaves it to Qt's code.
void Digest::reset()
{
    if (const EVP_MD *kind = libraryDigest(m_algorithm)) {
        if (!m_context)
            m_context.reset(EVP_MD_CTX_new());
        if (m_context && EVP_DigestInit_ex(m_context.get(), kind, nullptr) == 1)
            return;
        m_context.reset();
    }
    if (m_fallback)
        m_fallback->reset();
    else
        m_fallback = std::make_unique<QCryptographicHash>(m_algorithm);
}

void Digest::addData(QByteArrayView data)
{
    if (m_context)
        EVP_DigestUpdate(m_context.get(), data.data(), size_t(data.size()));
    else
        m_fallback->addData(data);
}

// Finished on a copy, so the running digest can go on.
QByteArray Digest::result() const
{
    if (!m_context)
        return m_fallback->result();
    std::unique_ptr<evp_md_ctx_st, ContextFree> copy(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), m_context.get()) != 1
        || EVP_DigestFinal_ex(copy.get(), digest, &length) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(digest), qsizetype(length));
}

QByteArray Digest::hash(QByteArrayView data, QCryptographicHash::Algorithm algorithm)
{
    Digest digest(algorithm);
    digest.addData(data);
    return digest.result();
}

} // namespace Net
