#pragma once

#include "core/BuildInfo.h"
#include "tests/modplatform/fakes/FakePlatformServer.h"

// ATLauncher's file service: pack version manifests ("Configs.json") and configuration archives under
// "/containers/atl/". Routes answer canned bodies the test sets with serve().
class FakeAtLauncher : public FakePlatformServer {
    Q_OBJECT

public:
    explicit FakeAtLauncher(QObject *parent = nullptr);

    // Points the ATLauncher download and API bases at this fake.
    void install(PlatformServices &platforms) const;
};
