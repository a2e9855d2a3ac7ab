#pragma once

#include "core/AppServices.h"

// The program's own services with the mod platforms moved to the road's loopback fakes, the way
// the tests' services move them: installed over the program's by the road driver when the
// environment names the fakes, so no user setting and no built-in address changes.
//   VELTRANE_ROAD_MODRINTH_API, VELTRANE_ROAD_MODRINTH_FILES     the Modrinth fake's bases
//   VELTRANE_ROAD_CURSEFORGE_API, VELTRANE_ROAD_CURSEFORGE_FILES the CurseForge fake's bases
//   VELTRANE_ROAD_CA                                             the fakes' certificate, trusted
class RoadServices : public AppServices {
public:
    explicit RoadServices(AppServices &program, const PlatformServices &platforms);

    // Installs them when the environment names a fake; they stay for the rest of the run.
    static void installFromEnvironment();

    SettingsObject *globalSettings() override { return m_program.globalSettings(); }
    QNetworkAccessManager *network() override { return m_program.network(); }
    HttpMetaCache *metacache() override { return m_program.metacache(); }
    SavePathRegistry &savePaths() override { return m_program.savePaths(); }
    SettingsObject *playTimeSettings() override { return m_program.playTimeSettings(); }
    Meta::Index *metaIndex() override { return m_program.metaIndex(); }
    QString findJarFile(const QString &name) const override { return m_program.findJarFile(name); }
    QString javaInstallDir() const override { return m_program.javaInstallDir(); }
    JavaInstallList *javaInstallList() override { return m_program.javaInstallList(); }
    AccountList *accounts() override { return m_program.accounts(); }
    const ProfilerFactories &profilers() const override { return m_program.profilers(); }
    bool saveIconImage(const QString &iconKey, int size, const QString &path) const override
    {
        return m_program.saveIconImage(iconKey, size, path);
    }
    void quitApplication() override { m_program.quitApplication(); }
    int capabilities() const override { return m_program.capabilities(); }
    QString userAgent() const override { return m_program.userAgent(); }
    QString flameApiKey() const override { return m_program.flameApiKey(); }
    QString modrinthApiToken() const override { return m_program.modrinthApiToken(); }
    QString msaClientId() const override { return m_program.msaClientId(); }
    LoginServices loginServices() const override { return m_program.loginServices(); }
    PlatformServices platformServices() const override { return m_platforms; }

private:
    AppServices &m_program;
    PlatformServices m_platforms;
};
