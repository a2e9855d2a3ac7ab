#include "net/sinks/MetaCacheSink.h"

#include "core/AppServices.h"
#include "net/cache/HttpDate.h"
#include "net/cache/HttpMetaCache.h"
#include "net/NetLogging.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace Net {

namespace {

// Freshness of a reply that says nothing about it.
constexpr qint64 defaultMaximumAge = 604800;

// Lower-case hex MD5 of the whole file; empty when it cannot be read.
QString md5OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(taskHttpMetaCacheLogC) << "Failed to open file" << path << "for reading:" << file.errorString();
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

Expected<QString> targetOf(const MetaEntry::Ptr &entry)
{
    if (!entry)
        return Unexpected(QCoreApplication::translate("Net::MetaCacheSink", "No cache entry to download into"));
    return entry->fullPath();
}

} // namespace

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

    const QFileInfo info(filename());
    if (info.exists() && info.size() > 0) {
        if (!m_entry->remoteChangedTimestamp().isEmpty())
            request.setRawHeader("If-Modified-Since", m_entry->remoteChangedTimestamp().toLatin1());
        if (!m_entry->etag().isEmpty())
            request.setRawHeader("If-None-Match", m_entry->etag().toLatin1());
    }
    return InitOutcome::Proceed;
}

// Nothing was downloaded: without validators the next attempt fetches the file whole.
void MetaCacheSink::refuseEmptyReply(const ReplyHead &reply, Completion done)
{
    m_entry->clearValidators();
    if (QFileInfo::exists(filename())) {
        FileSink::refuseEmptyReply(reply, std::move(done));
        return;
    }
    done(Unexpected(tr("The server sent no content for %1, and there is no cached copy of it").arg(filename())));
}

void MetaCacheSink::finalizeCache(const ReplyHead &reply, Completion done)
{
    const QFileInfo info(filename());
    if (!wroteAnyData() && !info.exists()) {
        // The server confirmed a copy (304) that is not there, perhaps deleted since it was
        // asked.
        refuseEmptyReply(reply, std::move(done));
        return;
    }
    const bool keptChangedCopy = !wroteAnyData() && info.exists()
                                 && info.lastModified().toMSecsSinceEpoch() != m_entry->localChangedTimestamp();
    if (!keptChangedCopy) {
        record(reply);
        done({});
        return;
    }
    // The server confirmed the copy it sent, but the file on disk was changed or only touched
    // since: it is that copy only if its checksum still matches. Hashing a whole file is work
    // for the worker.
    postToWriter([path = filename()] { return md5OfFile(path); },
                  [this, reply, done](const QString &md5) {
                      if (md5.isEmpty() || md5 != m_entry->md5sum()) {
                          // Without validators the next attempt fetches the file whole.
                          m_entry->clearValidators();
                          done(Unexpected(tr("The cached file %1 was changed on disk").arg(filename())));
                          return;
                      }
                      record(reply);
                      done({});
                  });
}

void MetaCacheSink::record(const ReplyHead &reply)
{
    if (wroteAnyData() && m_md5Node)
        m_entry->setMd5sum(QString::fromLatin1(m_md5Node->result().toHex()));
    // Also on a 304: a reply without an ETag leaves the entry without one.
    m_entry->setETag(QString::fromLatin1(reply.value("ETag")));
    if (reply.has("Last-Modified"))
        m_entry->setRemoteChangedTimestamp(QString::fromLatin1(reply.value("Last-Modified")));
    m_entry->setLocalChangedTimestamp(QFileInfo(filename()).lastModified().toMSecsSinceEpoch());
    updateFreshness(reply);

    if (reply.has("Age")) {
        qCDebug(taskMetaCacheLogC) << "Parsing 'Age' header with" << reply.value("Age");
        m_entry->setCurrentAge(reply.value("Age").toLongLong());
    } else {
        m_entry->setCurrentAge(0);
    }

    m_entry->setStale(false);
    // A refused store only leaves the cache without the entry; the download itself succeeded.
    if (auto *services = AppServices::instance(); services && services->metacache())
        services->metacache()->storeEntry(m_entry);
}

void MetaCacheSink::updateFreshness(const ReplyHead &reply)
{
    if (m_isEternal) {
        qCDebug(taskMetaCacheLogC) << "Adding eternal cache entry:" << filename();
        m_entry->setEternal(true);
        return;
    }
    if (reply.has("Cache-Control")) {
        const QByteArray header = reply.value("Cache-Control");
        qCDebug(taskMetaCacheLogC) << "Parsing 'Cache-Control' header with" << header;
        static const QRegularExpression maxAge(QStringLiteral("max-age=([0-9]+)"));
        const QRegularExpressionMatch match = maxAge.match(QString::fromLatin1(header));
        m_entry->setMaximumAge(match.hasMatch() ? match.captured(1).toLongLong() : 0);
        return;
    }
    if (reply.has("Expires")) {
        const QByteArray header = reply.value("Expires");
        qCDebug(taskMetaCacheLogC) << "Parsing 'Expires' header with" << header;
        // An unreadable date ("0", "-1", garbage) means already expired.
        const QDateTime expires = HttpDate::parse(QString::fromLatin1(header));
        m_entry->setMaximumAge(expires.isValid() ? expires.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch() : 0);
        return;
    }
    m_entry->setMaximumAge(defaultMaximumAge);
}

} // namespace Net
