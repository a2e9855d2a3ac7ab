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
};
