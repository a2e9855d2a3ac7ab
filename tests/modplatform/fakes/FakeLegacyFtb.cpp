#include "tests/modplatform/fakes/FakeLegacyFtb.h"

FakeLegacyFtb::FakeLegacyFtb(QObject *parent) : FakePlatformServer(parent)
{
    serve("GET", QStringLiteral("/FTB2/static/modpacks.xml"),
          R"(<modpacks><modpack name="Test Pack" author="tester" version="1.0" repoVersion="1_0" )"
          R"(logo="logo.png" url="TestPack.zip" image="image.png" dir="TestPack" mcVersion="1.7.10" )"
          R"(serverPack="" description="A test pack" mods="" oldVersions=""/></modpacks>)");
    serve("GET", QStringLiteral("/FTB2/static/thirdparty.xml"), "<modpacks></modpacks>");
}

void FakeLegacyFtb::install(PlatformServices &platforms) const
{
    platforms.legacyFtbDownloadBase = base(QStringLiteral("/FTB2/"));
}
