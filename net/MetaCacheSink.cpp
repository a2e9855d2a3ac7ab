/*
 * Decides whether a cached file must be downloaded again and records what the server said about
 * it. initCache() runs before the transfer and either declares the request satisfied or adds
 * conditional headers built from the entry. finalizeCache() runs at the end and writes the reply's
 * headers back into that same entry, where a later initCache() finds them. A missing entry is
 * noticed during construction but reported by initCache(), since a constructor cannot return an
 * error.
 */
#include "net/MetaCacheSink.h"

#include "core/AppServices.h"
#include "net/HttpDate.h"
#include "net/HttpMetaCache.h"
#include "net/NetLogging.h"

#include <QDateTime>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace Net {

namespace {

// Freshness of a reply that says nothing about it.
constexpr qint64 defaultMaximumAge = 604800;

Expected<QString> targetOf(const MetaEntry::Ptr &entry)
{
    if (!entry)
        return Unexpected(QCoreApplication::translate("Net::MetaCacheSink", "No cache entry to download into"));
    return entry->fullPath();
}

} // namespace

// The entry is copied, not moved: targetOf() reads it in the same argument list, whose evaluation
// order is unspecified.
MetaCacheSink::MetaCacheSink(MetaEntry::Ptr entry, std::shared_ptr<ChecksumValidator> md5sum, bool isEternal)
    : MetaCacheSink(entry, std::move(md5sum), isEternal, targetOf(entry))
{
}

MetaCacheSink::MetaCacheSink(MetaEntry::Ptr entry, std::shared_ptr<ChecksumValidator> md5sum, bool isEternal,
                             const Expected<QString> &path)
    : FileSink(path.value_or(QString())),
      m_entry(std::move(entry)),
      m_md5Node(std::move(md5sum)),
      m_isEternal(isEternal),
      m_pathError(path.error())
{
    attachValidator(m_md5Node);
}

Expected<Sink::InitOutcome> MetaCacheSink::initCache(QNetworkRequest &request)
{
    // Refused before anything is created or sent.
    if (!m_pathError.isEmpty())
        return Unexpected(m_pathError);
    if (!m_entry->isStale())
        return InitOutcome::Satisfied;

    // Without a local body a 304 would leave nothing to use, so an absent or empty file is
    // requested unconditionally.
    const QFileInfo info(filename());
    if (info.exists() && info.size() > 0) {
        if (!m_entry->remoteChangedTimestamp().isEmpty())
            request.setRawHeader("If-Modified-Since", m_entry->remoteChangedTimestamp().toLatin1());
        if (!m_entry->etag().isEmpty())
            request.setRawHeader("If-None-Match", m_entry->etag().toLatin1());
    }
    return InitOutcome::Proceed;
}

Expected<void> MetaCacheSink::finalizeCache(QNetworkReply &reply)
{
    // Without a new body the digest would not describe the file, so the recorded checksum stays.
    if (wroteAnyData() && m_md5Node)
        m_entry->setMd5sum(QString::fromLatin1(m_md5Node->result().toHex()));
    // Also on a 304: a reply without an ETag leaves the entry without one.
    m_entry->setETag(QString::fromLatin1(reply.rawHeader("ETag")));
    // Unlike the ETag, a missing date keeps the stored one.
    if (reply.hasRawHeader("Last-Modified"))
        m_entry->setRemoteChangedTimestamp(QString::fromLatin1(reply.rawHeader("Last-Modified")));
    m_entry->setLocalChangedTimestamp(QFileInfo(filename()).lastModified().toMSecsSinceEpoch());
    updateFreshness(reply);

    if (reply.hasRawHeader("Age")) {
        qCDebug(taskMetaCacheLogC) << "Parsing 'Age' header with" << reply.rawHeader("Age");
        // Text that is not a number becomes 0, the same as a missing header.
        m_entry->setCurrentAge(reply.rawHeader("Age").toLongLong());
    } else {
        m_entry->setCurrentAge(0);
    }

    m_entry->setStale(false);
    // A refused store only leaves the cache without the entry; the download itself succeeded.
    if (auto *services = AppServices::instance(); services && services->metacache())
        services->metacache()->storeEntry(m_entry);
    return {};
}

// The first source that applies wins: the eternal flag, Cache-Control, Expires, then the default.
// A Cache-Control without max-age still hides Expires.
void MetaCacheSink::updateFreshness(const QNetworkReply &reply)
{
    if (m_isEternal) {
        qCDebug(taskMetaCacheLogC) << "Adding eternal cache entry:" << filename();
        m_entry->setEternal(true);
        return;
    }
    if (reply.hasRawHeader("Cache-Control")) {
        const QByteArray header = reply.rawHeader("Cache-Control");
        qCDebug(taskMetaCacheLogC) << "Parsing 'Cache-Control' header with" << header;
        static const QRegularExpression maxAge(QStringLiteral("max-age=([0-9]+)"));
        const QRegularExpressionMatch match = maxAge.match(QString::fromLatin1(header));
        // "public, max-age=600" gives 600; "no-store", or a number too large for 64 bits, gives 0.
        m_entry->setMaximumAge(match.hasMatch() ? match.captured(1).toLongLong() : 0);
        return;
    }
    if (reply.hasRawHeader("Expires")) {
        const QByteArray header = reply.rawHeader("Expires");
        qCDebug(taskMetaCacheLogC) << "Parsing 'Expires' header with" << header;
        // An unreadable date ("0", "-1", garbage) means already expired.
        const QDateTime expires = HttpDate::parse(QString::fromLatin1(header));
        // A date 60 seconds ahead gives 60; a past one gives a negative maximum age.
        m_entry->setMaximumAge(expires.isValid() ? expires.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch() : 0);
        return;
    }
    m_entry->setMaximumAge(defaultMaximumAge);
}

} // namespace Net
