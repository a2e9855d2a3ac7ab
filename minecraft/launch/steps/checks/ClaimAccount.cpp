#include "minecraft/launch/steps/checks/ClaimAccount.h"

#include "minecraft/auth/AuthSession.h"

#include <utility>

ClaimAccount::ClaimAccount(LaunchTask *parent, const std::shared_ptr<AuthSession> &session,
                           MinecraftAccount::Ptr account)
    : LaunchStep(parent)
{
    if (session && session->launchMode == LaunchMode::Normal)
        m_account = std::move(account);
}

void ClaimAccount::executeTask()
{
    if (m_account) {
        // The new claim exists before an older one goes, so the count never passes through 0.
        auto claim = std::make_unique<UseClaim>(m_account);
        m_claim = std::move(claim);
    }
    emitSucceeded();
}

void ClaimAccount::finalize()
{
    m_claim.reset();
}
