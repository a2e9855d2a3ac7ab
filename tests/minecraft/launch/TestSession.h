#pragma once

#include "minecraft/auth/AuthSession.h"

#include <memory>

// An online session whose secrets a test can look for in what a launch writes.
inline std::shared_ptr<AuthSession> testOnlineSession()
{
    auto session = std::make_shared<AuthSession>();
    session->accessToken = QStringLiteral("secret-token");
    session->uuid = QStringLiteral("0123456789abcdef0123456789abcdef");
    session->session = QStringLiteral("token:secret-token:0123456789abcdef0123456789abcdef");
    session->playerName = QStringLiteral("Steve");
    session->userType = QStringLiteral("msa");
    return session;
}
