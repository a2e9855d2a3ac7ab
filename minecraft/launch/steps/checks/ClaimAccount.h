#pragma once

#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/auth/UseClaim.h"
#include "minecraft/launch/LaunchStep.h"

#include <memory>

struct AuthSession;

// Marks the launch's account as in use from this step until the launch ends, so the account
// is not refreshed while its game runs. An offline launch claims nothing.
class ClaimAccount : public LaunchStep {
    Q_OBJECT

public:
    // The account is the very object the launch was started with: another account of the same
    // player name (a second login of that profile) must stay free.
    ClaimAccount(LaunchTask *parent, const std::shared_ptr<AuthSession> &session, MinecraftAccount::Ptr account);

public slots:
    // Releases the use, whether the launch succeeded or not.
    void finalize() override;

protected:
    void executeTask() override;

private:
    MinecraftAccount::Ptr m_account;
    std::unique_ptr<UseClaim> m_claim;
};
