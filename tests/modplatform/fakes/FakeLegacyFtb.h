#pragma once

#include "core/BuildInfo.h"
#include "tests/modplatform/fakes/FakePlatformServer.h"

// The legacy FTB distribution under "/FTB2/": the XML pack lists in "static/" and the pack archives in
// "modpacks/" and "privatepacks/".
class FakeLegacyFtb : public FakePlatformServer {
    Q_OBJECT

public:
    explicit FakeLegacyFtb(QObject *parent = nullptr);

    // Points the legacy FTB distribution base at this fake.
    void install(PlatformServices &platforms) const;

    // "static/<code>.xml"
    void servePrivateList(const QString &code, const QByteArray &xml);
    // An archive at "<folder>/<dir>/<version folder>/<file>"; folder "modpacks" or "privatepacks".
    void servePack(const QString &folder, const QString &packPath, const QByteArray &archive);

    // The bodies of "static/modpacks.xml" and "static/thirdparty.xml"; a test may replace them.
    QByteArray publicList =
        R"(<modpacks><modpack name="Test Pack" author="tester" version="1.0" repoVersion="1_0" )"
        R"(logo="logo.png" url="TestPack.zip" image="image.png" dir="TestPack" mcVersion="1.7.10" )"
        R"(serverPack="" description="A test pack" mods="" oldVersions=""/></modpacks>)";
    QByteArray thirdPartyList = "<modpacks></modpacks>";
};
