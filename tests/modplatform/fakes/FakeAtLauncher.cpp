#include "tests/modplatform/fakes/FakeAtLauncher.h"

FakeAtLauncher::FakeAtLauncher(QObject *parent) : FakePlatformServer(parent)
{
    // A pack "Test Pack" (safe name TestPack) with one version 1.0 and no configuration archive.
    serve("GET", QStringLiteral("/containers/atl/packs/TestPack/versions/1.0/Configs.json"),
          R"({"version":"1.0","minecraft":"1.20.1","noConfigs":true,"mods":[],"libraries":[]})");
}

void FakeAtLauncher::install(PlatformServices &platforms) const
{
    platforms.atlDownloadBase = base(QStringLiteral("/containers/atl/"));
    platforms.atlApiBase = base(QStringLiteral("/v1/"));
}
