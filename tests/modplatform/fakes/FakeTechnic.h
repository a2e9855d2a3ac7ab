#pragma once

#include "core/BuildInfo.h"
#include "tests/modplatform/fakes/FakePlatformServer.h"

// The Technic platform API: "/modpack/<slug>?build=...", "/search?build=...&q=..." and "/trending?build=...".
class FakeTechnic : public FakePlatformServer {
    Q_OBJECT

public:
    explicit FakeTechnic(QObject *parent = nullptr);

    // Points the Technic API base at this fake.
    void install(PlatformServices &platforms) const;
};
