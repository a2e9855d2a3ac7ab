#pragma once

#include "core/settings/INISettingsObject.h"
#include "tests/common/TestServices.h"
#include "tests/minecraft/auth/FakeLoginServices.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

// What a login test runs in: the fake services, installed as the application's login services,
// a network access manager and the settings a request reads.
class LoginTestEnvironment {
public:
    LoginTestEnvironment()
    {
        settings = std::make_unique<INISettingsObject>(dir.filePath(QStringLiteral("settings.cfg")));
        settings->registerSettingKey(QStringLiteral("RequestTimeout"), 60);
        settings->registerSettingKey(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        services.networkManager = &network;
        services.settings = settings.get();
        fake.install(services);
    }

    bool isValid() const { return dir.isValid() && fake.isListening(); }

    // A Microsoft account as the accounts file gives it back, with tokens the fake services
    // refresh: old tokens assumed, the profile known.
    static QJsonObject storedAccount(const QJsonObject &profile)
    {
        return {{"type", "MSA"},
                {"msa-client-id", FakeLoginServices::clientId},
                {"msa", QJsonObject{{"token", "old msa"}, {"refresh_token", FakeLoginServices::msaRefresh}}},
                {"utoken", QJsonObject{{"token", "old user"}}},
                {"xrp-mc", QJsonObject{{"token", "old xsts"}, {"extra", QJsonObject{{"uhs", "old"}}}}},
                {"ygg", QJsonObject{{"token", "old game"}, {"iat", 1700000000}}},
                {"profile", profile}};
    }

    QTemporaryDir dir;
    QNetworkAccessManager network;
    std::unique_ptr<INISettingsObject> settings;
    TestServices services;
    FakeLoginServices fake;
};
