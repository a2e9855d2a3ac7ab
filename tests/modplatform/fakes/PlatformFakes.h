#pragma once

#include "tests/common/TestServices.h"
#include "tests/modplatform/fakes/FakeAtLauncher.h"
#include "tests/modplatform/fakes/FakeCurseForge.h"
#include "tests/modplatform/fakes/FakeFtb.h"
#include "tests/modplatform/fakes/FakeLegacyFtb.h"
#include "tests/modplatform/fakes/FakeModrinth.h"
#include "tests/modplatform/fakes/FakeSolder.h"
#include "tests/modplatform/fakes/FakeTechnic.h"

// Every mod platform and modpack service at once, each on its own port.
struct PlatformFakes {
    FakeModrinth modrinth;
    FakeCurseForge curseForge;
    FakeAtLauncher atLauncher;
    FakeFtb ftb;
    FakeLegacyFtb legacyFtb;
    FakeTechnic technic;
    FakeSolder solder;

    bool isListening() const
    {
        return modrinth.isListening() && curseForge.isListening() && atLauncher.isListening() &&
               ftb.isListening() && legacyFtb.isListening() && technic.isListening() && solder.isListening();
    }

    // Points every platform base of the services at its fake and gives them the CurseForge key.
    void install(TestServices &services) const
    {
        modrinth.install(services.platforms);
        curseForge.install(services.platforms);
        atLauncher.install(services.platforms);
        ftb.install(services.platforms);
        legacyFtb.install(services.platforms);
        technic.install(services.platforms);
        services.flameKey = QString::fromUtf8(curseForge.apiKey);
        services.capabilityFlags |= AppServices::SupportsFlame;
    }
};
