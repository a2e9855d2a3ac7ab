#pragma once

#include "minecraft/auth/AuthStep.h"

// Downloads the profile's skin image. A missing skin never fails the sign-in.
class GetSkinStep : public AuthStep {
    Q_OBJECT

public:
    explicit GetSkinStep(AccountRecord *record);

    QString describe() const override;

public slots:
    void perform() override;

private slots:
    void onRequestDone(const QByteArray &body);
};
