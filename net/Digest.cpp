#include "net/Digest.h"

#include <openssl/evp.h>

#include <utility>

namespace Net {

namespace {

// Looked up in the library's providers once for the process: starting a digest from the
// library's built-in table looks the implementation up again every time, under the library's
// locks, and a download job starts one for each of thousands of small files. Null when the
// library lacks the kind. The digests are kept for the process.
const EVP_MD *libraryDigest(QCryptographicHash::Algorithm algorithm)
{
    static const std::pair<QCryptographicHash::Algorithm, const EVP_MD *> digests[] = {
        {QCryptographicHash::Md5, EVP_MD_fetch(nullptr, "MD5", nullptr)},
        {QCryptographicHash::Sha1, EVP_MD_fetch(nullptr, "SHA1", nullptr)},
        {QCryptographicHash::Sha224, EVP_MD_fetch(nullptr, "SHA2-224", nullptr)},
        {QCryptographicHash::Sha256, EVP_MD_fetch(nullptr, "SHA2-256", nullptr)},
        {QCryptographicHash::Sha384, EVP_MD_fetch(nullptr, "SHA2-384", nullptr)},
        {QCryptographicHash::Sha512, EVP_MD_fetch(nullptr, "SHA2-512", nullptr)},
    };
    for (const auto &[kind, digest] : digests) {
        if (kind == algorithm)
            return digest;
    }
    return nullptr;
}

} // namespace

void Digest::ContextFree::operator()(evp_md_ctx_st *context) const
{
    EVP_MD_CTX_free(context);
}

// Nothing is set up before the first use: a job makes its validators, thousands for an asset
// store, on the interface thread, and starts each digest on its file worker.
Digest::Digest(QCryptographicHash::Algorithm algorithm) : m_algorithm(algorithm) {}

Digest::~Digest() = default;

// A library that refuses the kind (a restricted build) leaves it to Qt's code.
void Digest::reset()
{
    m_started = true;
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
    if (!m_started)
        reset();
    if (m_context)
        EVP_DigestUpdate(m_context.get(), data.data(), size_t(data.size()));
    else
        m_fallback->addData(data);
}

// Finished on a copy, so the running digest can go on.
QByteArray Digest::result() const
{
    if (!m_started)
        return hash({}, m_algorithm);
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
