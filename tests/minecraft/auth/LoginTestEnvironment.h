#pragma once

#include "core/settings/INISettingsObject.h"
#include "tests/common/TestServices.h"
#include "tests/minecraft/auth/FakeLoginServices.h"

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

    QTemporaryDir dir;
    QNetworkAccessManager network;
    std::unique_ptr<INISettingsObject> settings;
    TestServices services;
    FakeLoginServices fake;
};
