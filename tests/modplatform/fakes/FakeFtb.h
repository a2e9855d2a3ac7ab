#pragma once

#include "core/BuildInfo.h"
#include "tests/modplatform/fakes/FakePlatformServer.h"

// The FTB modpacks API under "/v1/modpacks/public": "/modpack/<pack>" and
// "/modpack/<pack>/<version>"; beside it the files of its packs.
class FakeFtb : public FakePlatformServer {
    Q_OBJECT

public:
    explicit FakeFtb(QObject *parent = nullptr);

    // Points the FTB API base at this fake.
    void install(PlatformServices &platforms) const;

    // Serves the version's manifest at "/modpack/<pack>/<version>".
    void addManifest(int pack, int version, const QByteArray &manifest);
    // Serves a file of a pack at the path; its address.
    QString addDownload(const QString &path, const QByteArray &bytes);
};
