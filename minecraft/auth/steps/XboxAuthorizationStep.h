#pragma once

#include "minecraft/auth/AuthStep.h"

struct AccountToken;

// Exchanges the Xbox user token for an XSTS token for one relying party. A refusal names the
// reason the account cannot play (banned, a child without permission, no Xbox profile, ...).
class XboxAuthorizationStep : public AuthStep {
    Q_OBJECT

public:
    // target: the token group of the record that receives the XSTS token.
    XboxAuthorizationStep(AccountRecord *record, AccountToken *target, QString relyingParty, QString serviceName);

    QString describe() const override;

public slots:
    void perform() override;

private slots:
    void onRequestDone(const QByteArray &body);

private:
    // Reports the refusal of an HTTP 401 answer; false when the reply was no such answer.
    bool processStsError(const QByteArray &body);
    QString xErrMessage(qint64 code) const;

    AccountToken *m_target; // not owned; inside the record
    QString m_relyingParty;
    QString m_serviceName;
};
