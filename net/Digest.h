#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

#include <memory>

struct evp_md_ctx_st;

namespace Net {

// A running digest, fed part by part, for the checksums of downloads and of files on disk.
// MD5 and the SHA-1 and SHA-2 digests are computed by the system's crypto library, which uses
// the processor's digest instructions and is several times faster than Qt's own code on the
// hundreds of megabytes a pack install checks; any other kind (MD4) falls back to Qt's.
class Digest {
public:
    explicit Digest(QCryptographicHash::Algorithm algorithm);
    ~Digest();

    Digest(const Digest &) = delete;
    Digest &operator=(const Digest &) = delete;

    void addData(QByteArrayView data);
    // Starts again from an empty body.
    void reset();
    // The raw digest of what was added so far; more may be added afterwards.
    QByteArray result() const;

    static QByteArray hash(QByteArrayView data, QCryptographicHash::Algorithm algorithm);

private:
    struct ContextFree {
        void operator()(evp_md_ctx_st *context) const;
    };

    QCryptographicHash::Algorithm m_algorithm;
    // One of the two: the library's context, or Qt's digest for a kind the library lacks.
    std::unique_ptr<evp_md_ctx_st, ContextFree> m_context;
    std::unique_ptr<QCryptographicHash> m_fallback;
    bool m_started = false;
};

} // namespace Net
