#pragma once

#include "minecraft/auth/AuthStep.h"

// Reads the game profile: player name and id, skin and capes. An account without one goes on
// with an empty profile.
class MinecraftProfileStep : public AuthStep {
    Q_OBJECT

public:
    explicit MinecraftProfileStep(AccountRecord *record);

    QString describe() const override;

public slots:
    void perform() override;

private slots:
    void onRequestDone(const QByteArray &body);
};
