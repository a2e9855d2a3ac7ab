#pragma once

#include "core/BuildInfo.h"
#include "tests/modplatform/fakes/FakePlatformServer.h"

// A Solder server, whose address a Technic pack record names: "/api/modpack/<pack>" and
// "/api/modpack/<pack>/<build>". No build value points at it: a test puts solderBase() into the pack record.
class FakeSolder : public FakePlatformServer {
    Q_OBJECT

public:
    explicit FakeSolder(QObject *parent = nullptr);

    // The base a pack record names, without a trailing "/".
    QString solderBase() const { return base(QStringLiteral("/api")); }
};
