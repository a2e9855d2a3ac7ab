/*
 * Redirects the mod platforms to the fakes named in the environment by installing a RoadServices
 * over the program's own services; with no fake's API named, or no services yet, it changes
 * nothing.
 */
#include "tests/road/RoadServices.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

RoadServices::RoadServices(AppServices &program, const PlatformServices &platforms)
    : m_program(program), m_platforms(platforms)
{
}

void RoadServices::installFromEnvironment()
{
    AppServices *program = AppServices::instance();
    const QString modrinthApi = qEnvironmentVariable("VELTRANE_ROAD_MODRINTH_API");
    const QString curseForgeApi = qEnvironmentVariable("VELTRANE_ROAD_CURSEFORGE_API");
    if (!program || (modrinthApi.isEmpty() && curseForgeApi.isEmpty()))
        return;
    // The fakes answer over TLS with a certificate of their own.
    QFile certificate(qEnvironmentVariable("VELTRANE_ROAD_CA"));
    if (certificate.open(QIODevice::ReadOnly)) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // Added to the default authorities, not put in their place, so certificates accepted
        // before still are.
        config.addCaCertificates(QSslCertificate::fromData(certificate.readAll()));
        QSslConfiguration::setDefaultConfiguration(config);
    }
    // Starts from the program's own values, so a platform whose fake is not named keeps its
    // addresses.
    PlatformServices platforms = program->platformServices();
    if (!modrinthApi.isEmpty()) {
        platforms.modrinthApiBase = modrinthApi;
        platforms.modrinthStagingApiBase.clear();
        platforms.modrinthDownloadBase = qEnvironmentVariable("VELTRANE_ROAD_MODRINTH_FILES");
    }
    if (!curseForgeApi.isEmpty()) {
        platforms.curseforgeApiBase = curseForgeApi;
        platforms.curseforgeDownloadBase = qEnvironmentVariable("VELTRANE_ROAD_CURSEFORGE_FILES");
    }
    // Made once and kept: the program asks for its services until its very end.
    static RoadServices services(*program, platforms);
    // The program's services were fetched before this, so the forwarding methods reach them and
    // not this object itself.
    AppServices::install(&services);
}
