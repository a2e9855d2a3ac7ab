#pragma once

#include "modplatform/atlauncher/ShareCode.h"
#include "net/NetJob.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace ATLauncher {

// Looks one share code up at the ATLauncher API ("share-codes/<code>"). Each lookup ends in
// exactly one finished(), except one that a new lookup replaced: that one ends silently.
class ShareCodeLookup : public QObject {
    Q_OBJECT

public:
    struct Result {
        bool found = false;
        ShareCode code; // when found
    };

    explicit ShareCodeLookup(QObject *parent = nullptr);
    ~ShareCodeLookup() override;

    void start(const QString &code);
    bool isRunning() const { return bool(m_job); }

    // The address of a code: the code as entered, as one percent-encoded path segment.
    static QUrl address(const QString &code);
    // What a reply gives: a code, or nothing after a warning in the log.
    static Result readReply(const QByteArray &reply);

signals:
    // A transport failure or an unusable reply (both logged) ends without a code.
    void finished(const ATLauncher::ShareCodeLookup::Result &result);

private:
    void dropJob();

    NetJob::Ptr m_job;
    std::shared_ptr<Result> m_result;
};

} // namespace ATLauncher

Q_DECLARE_METATYPE(ATLauncher::ShareCodeLookup::Result)
