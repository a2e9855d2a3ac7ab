#pragma once

#include "net/ChecksumValidator.h"
#include "net/FileSink.h"
#include "net/MetaEntry.h"

#include <memory>

namespace Net {

// A file sink that keeps a cache entry up to date: a fresh entry satisfies the request without
// a transfer, a stale one turns it into a conditional request, and a finished transfer records
// checksum, validators and freshness in the entry and stores it in the application's cache.
class MetaCacheSink : public FileSink {
public:
    // The MD5 validator computes the digest recorded in the entry; the sink attaches it to
    // itself (attaching it again changes nothing).
    MetaCacheSink(MetaEntry::Ptr entry, std::shared_ptr<ChecksumValidator> md5sum, bool isEternal = false);

protected:
    Expected<InitOutcome> initCache(QNetworkRequest &request) override;
    Expected<void> finalizeCache(QNetworkReply &reply) override;

private:
    MetaCacheSink(MetaEntry::Ptr entry, std::shared_ptr<ChecksumValidator> md5sum, bool isEternal,
                  const Expected<QString> &path);

    void updateFreshness(const QNetworkReply &reply);

    MetaEntry::Ptr m_entry;
    std::shared_ptr<ChecksumValidator> m_md5Node;
    bool m_isEternal = false;
    // Why the entry has no file this sink may write; empty when it has one.
    QString m_pathError;
};

} // namespace Net
