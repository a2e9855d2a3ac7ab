#pragma once

#include "core/BuildInfo.h"
#include "tests/modplatform/fakes/FakePlatformServer.h"

// The FTB modpacks API under "/v1/modpacks/public": "/modpack/<pack>" and "/modpack/<pack>/<version>".
class FakeFtb : public FakePlatformServer {
    Q_OBJECT

public:
    explicit FakeFtb(QObject *parent = nullptr);

    // Points the FTB API base at this fake.
    void install(PlatformServices &platforms) const;
};
