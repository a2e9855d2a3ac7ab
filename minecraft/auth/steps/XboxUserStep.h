#pragma once

#include "minecraft/auth/AuthStep.h"

// Exchanges the Microsoft access token for an Xbox Live user token.
class XboxUserStep : public AuthStep {
    Q_OBJECT

public:
    explicit XboxUserStep(AccountRecord *record);

    QString describe() const override;

public slots:
    void perform() override;

private slots:
    void onRequestDone(const QByteArray &body);
};
