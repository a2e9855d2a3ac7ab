/*
 * Serves the two fixed pack lists from public members, and private lists and archives from paths
 * built on request.
 */
#include "tests/modplatform/fakes/FakeLegacyFtb.h"

FakeLegacyFtb::FakeLegacyFtb(QObject *parent) : FakePlatformServer(parent)
{
    // The handler reads the member on each request, so a list replaced after construction is
    // served.
    route("GET", QStringLiteral("/FTB2/static/modpacks.xml"),
          [this](const Call &) { return TestHttpReply::withStatus(200, publicList); });
    route("GET", QStringLiteral("/FTB2/static/thirdparty.xml"),
          [this](const Call &) { return TestHttpReply::withStatus(200, thirdPartyList); });
}

void FakeLegacyFtb::install(PlatformServices &platforms) const
{
    platforms.legacyFtbDownloadBase = base(QStringLiteral("/FTB2/"));
}

void FakeLegacyFtb::servePrivateList(const QString &code, const QByteArray &xml)
{
    serve("GET", QStringLiteral("/FTB2/static/%1.xml").arg(code), xml);
}

void FakeLegacyFtb::servePack(const QString &folder, const QString &packPath, const QByteArray &archive)
{
    // "modpacks" and "TestPack/1_0/TestPack.zip" give "/FTB2/modpacks/TestPack/1_0/TestPack.zip".
    serve("GET", QStringLiteral("/FTB2/%1/%2").arg(folder, packPath), archive);
}
