#pragma once

#include "core/QObjectPtr.h"
#include "net/HeaderProxy.h"
#include "net/NetJob.h"
#include "net/Request.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

struct AccountRecord;

// Raw replies of the login services, at debug level only. Off unless the logging rules switch
// it on: they are the user's credentials.
Q_DECLARE_LOGGING_CATEGORY(authCredentialsCategory) // "launcher.auth.credentials"

// The outcome a login step reports, and the state of a login flow.
enum class AccountTaskState {
    Created = 0,    // flow built, not started
    Working = 1,    // step done, go on
    Succeeded = 2,  // all done
    Disabled = 3,   // the stored session can no longer be used (the client id changed)
    FailedSoft = 4, // an error the user can retry
    FailedHard = 5, // the session is invalid
    FailedGone = 6, // the account no longer exists
    Offline = 7,    // the service could not be reached
};
// So an outcome can travel in a QVariant: a recorded signal, a row of a test table.
Q_DECLARE_METATYPE(AccountTaskState)

// One step of a login flow. It writes into the account record it was made with and reports
// exactly once through finished. Network steps send their request through sendRequest and
// classify a failed reply with reportReplyError.
class AuthStep : public QObject {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<AuthStep>;
    using ReplyHandler = std::function<void(const QByteArray &body)>;

    explicit AuthStep(AccountRecord *record);
    ~AuthStep() override;

    // The status text while the step runs.
    virtual QString describe() const = 0;

    // A server or proxy answered, with a refusal or a failure of its own.
    static bool isServerAnsweredError(QNetworkReply::NetworkError error);
    // The service was reached but failed on its side.
    static bool isServerSideNetworkError(QNetworkReply::NetworkError error);

public slots:
    virtual void perform() = 0;
    // Nothing to stop unless a step waits on something of its own.
    virtual void abort() {}

signals:
    void finished(AccountTaskState resultingState, const QString &message);

protected:
    // A POST of the UTF-8 body, or a GET, with the step's fixed headers; HTTP 429 is retried
    // after the server's delay. The job is named after the step's class and asks nobody to
    // retry. The handler runs once the job has ended, whatever the outcome, with the body.
    void sendPost(const QUrl &url, const QByteArray &body, const QList<Net::HeaderPair> &headers,
                  ReplyHandler handler);
    void sendGet(const QUrl &url, const QList<Net::HeaderPair> &headers, ReplyHandler handler);

    // "Content-Type" and "Accept": "application/json".
    static QList<Net::HeaderPair> jsonHeaders();
    // The JSON headers and "x-xbl-contract-version": "1", for the Xbox Live services.
    static QList<Net::HeaderPair> xboxHeaders();

    // Of the current request's reply; NoError and an empty text when there was none.
    QNetworkReply::NetworkError replyError() const;
    QString replyErrorText() const;

    // A refusal the service answered ends FailedSoft; anything else (unreachable, or failing
    // on its side) keeps the error in the record, for the launch to explain, and ends Offline.
    void reportReplyError(QNetworkReply::NetworkError error, const QString &message);

    AccountRecord *m_data; // not owned
    Net::Request::Ptr m_request;
    NetJob::Ptr m_job;

private:
    void send(Net::Request::Ptr request, std::shared_ptr<QByteArray> body,
              const QList<Net::HeaderPair> &headers, ReplyHandler handler);
};
