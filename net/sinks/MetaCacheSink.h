#pragma once

#include "net/ChecksumValidator.h"
#include "net/sinks/FileSink.h"
#include "net/cache/MetaEntry.h"

#include <memory>

namespace Net {

// A file sink that keeps a cache entry up to date: a fresh entry satisfies the request without
// a transfer, a stale one turns it into a conditional request, and a finished transfer records
// checksum, validators and freshness in the entry and stores it in the application's cache.
// When the server confirms a copy (304) that changed on disk since the cache recorded it, the
// copy's checksum is checked on the worker before the entry vouches for it again.
class MetaCacheSink : public FileSink {
    Q_DECLARE_TR_FUNCTIONS(Net::MetaCacheSink)

public:
    // The MD5 validator computes the digest recorded in the entry; the sink attaches it to
    // itself (attaching it again changes nothing).
    MetaCacheSink(MetaEntry::Ptr entry, std::shared_ptr<ChecksumValidator> md5sum, bool isEternal = false);

protected:
    Expected<InitOutcome> initCache(QNetworkRequest &request) override;
    void finalizeCache(const ReplyHead &reply, Completion done) override;
    void refuseEmptyReply(const ReplyHead &reply, Completion done) override;

private:
    MetaCacheSink(MetaEntry::Ptr entry, std::shared_ptr<ChecksumValidator> md5sum, bool isEternal,
                  const Expected<QString> &path);

    void record(const ReplyHead &reply);
    void updateFreshness(const ReplyHead &reply);

    MetaEntry::Ptr m_entry;
    std::shared_ptr<ChecksumValidator> m_md5Node;
    bool m_isEternal = false;
    // Why the entry has no file this sink may write; empty when it has one.
    QString m_pathError;
};

} // namespace Net
