#pragma once

#include "minecraft/auth/AuthStep.h"

// Exchanges the XSTS token for the game-services access token handed to the game.
class LauncherLoginStep : public AuthStep {
    Q_OBJECT

public:
    explicit LauncherLoginStep(AccountRecord *record);

    QString describe() const override;

public slots:
    void perform() override;

private slots:
    void onRequestDone(const QByteArray &body);
};
