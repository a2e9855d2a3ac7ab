/*
 * Serves fixed JSON for one small modpack from construction on, and lets a test add further
 * manifests and files at paths on the same server.
 */
#include "tests/modplatform/fakes/FakeFtb.h"

FakeFtb::FakeFtb(QObject *parent) : FakePlatformServer(parent)
{
    // Pack 1 with its version 10, installing nothing but the game.
    serve(
        "GET", QStringLiteral("/v1/modpacks/public/modpack/1"),
        R"({"id":1,"name":"Test Pack","versions":[{"id":10,"name":"1.0.0","type":"Release"}],"status":"success"})");
    // The ids 1 and 10 must agree with the version list above, which leads a client here.
    serve(
        "GET", QStringLiteral("/v1/modpacks/public/modpack/1/10"),
        R"({"id":10,"parent":1,"name":"1.0.0","type":"Release","installs":0,"plays":0,"updated":0,"refreshed":0,)"
        R"("specs":{"id":1,"minimum":2048,"recommended":4096},)"
        R"("targets":[{"id":1,"type":"game","name":"minecraft","version":"1.20.1","updated":0}],"files":[]})");
}

void FakeFtb::install(PlatformServices &platforms) const
{
    platforms.ftbApiBase = base(QStringLiteral("/v1/modpacks/public"));
}

// Pack 3, version 7 is served at "modpack/3/7"; the pack's own version list is not extended.
void FakeFtb::addManifest(int pack, int version, const QByteArray &manifest)
{
    serve("GET", QStringLiteral("/v1/modpacks/public/modpack/%1/%2").arg(pack).arg(version), manifest);
}

QString FakeFtb::addDownload(const QString &path, const QByteArray &bytes)
{
    serve("GET", path, bytes);
    return base(path);
}
