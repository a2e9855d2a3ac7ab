#pragma once

#include <QString>
#include <QStringList>

// Addresses and fixed identifiers of the login and game web services. Bases carry a scheme and
// no trailing "/"; the callers append the services' paths.
struct LoginServices {
    QString msaAuthorityBase;             // Microsoft identity platform
    QString xboxUserAuthBase;             // Xbox Live user authentication
    QString xboxUserAuthSiteName;         // its name, sent as "SiteName"
    QString xboxXstsBase;                 // Xbox Live XSTS authorisation
    QString xboxRelyingParty;             // relying party of the user-token request
    QString minecraftServicesBase;        // game services: login, profile, skins, capes
    QString minecraftServicesRelyingParty; // relying party of the XSTS request
    QString sessionServerBase;            // game session service
    QString textureHttpBase;              // texture host as replies may name it
    QString textureHttpsBase;             // the same host over HTTPS, as it is stored and fetched
    // Help links of the Xbox refusal messages
    QString familySettingsUrl;
    QString javaEditionStoreUrl;
    QString accountSignInUrl;
    QString childAccountHelpUrl;
};

// Addresses of the mod platforms and modpack services, in the form the platform code uses them:
// API bases with a scheme and the path the build names, file hosts as "https://<host>".
struct PlatformServices {
    QString modrinthApiBase;        // path "/v2", no trailing "/"
    QString modrinthStagingApiBase; // the same API on the staging host
    QString modrinthDownloadBase;   // the Modrinth file host
    QString curseforgeApiBase;      // path ending in "/v1"
    QString curseforgeDownloadBase; // the CurseForge file host
    QString ftbApiBase;             // path "/v1/modpacks/public", no trailing "/"
    QString legacyFtbDownloadBase;  // path "/FTB2/", with the trailing "/"
    QString atlDownloadBase;        // ends in "/"
    QString atlApiBase;             // ends in "/"
    QString technicApiBase;         // ends in "/"
    QString imgurApiBase;           // the image host's API, ends in "/"
};

// Everything fixed when the program is built: names, version and channel, build environment,
// service addresses and feature switches. One process-wide record, read-only once made.
struct BuildInfo {
    // Names
    QString applicationName;
    QString executableName;
    QString displayName;
    QString copyrightLine;
    QString organisationDomain;
    QString configFileName;
    QString sourceCodeAddress;
    QString desktopFileName;
    QString iconFileName;
    QString environmentName;

    // Version
    int versionMajor = 0;
    int versionMinor = 0;
    int versionPatch = 0;
    QString versionChannel;
    QString gitCommit;
    QString gitTag;
    QString gitRefspec;

    // Build environment
    QString buildPlatform;
    QString buildArtifact;
    QString buildDate;
    QString compilerName;
    QString compilerVersion;
    QString systemName;
    QString systemVersion;
    QString systemProcessor;

    // Switches
    bool updaterEnabled = false;
    bool javaDownloaderEnabled = false;
    QString updateFeedAddress;
    QString updateFeedKey;
    QString updateRepository;

    // Identity towards services. The mod-platform API key is never built in: the
    // "FlameKeyOverride" setting supplies it, so the field stays empty.
    QString userAgent;
    QString msaClientId;
    QString flameApiKey;
    QString imgurClientId;

    // Service base addresses
    QString metaUrl;
    QString legacyFmlLibsUrl;
    QString resourceBase;
    QString libraryBase;
    QString imgurBaseUrl;
    QString ftbApiBase;
    QString legacyFtbDownloadBase;
    QString atlDownloadBase;
    QString atlApiBase;
    QString technicApiBase;
    QString technicApiBuild;
    QString modrinthStagingBase;
    QString modrinthProdBase;
    QString curseforgeApiBase;
    QString modrinthCdnHost;
    QString curseforgeDownloadHost;
    QStringList trustedDownloadHosts;
    LoginServices loginServices;

    // Other addresses; an empty one hides the feature that would show it.
    QString newsFeedUrl;
    QString wikiUrl;
    QString helpUrl;
    QString clientManifestUrl;
    QString bugTrackerUrl;
    QString translationsHelpUrl;
    QString matrixUrl;
    QString discordUrl;
    QString subredditUrl;
    QString translationsBaseUrl;

    // Placeholders of the custom native library settings
    QString glfwLibraryName;
    QString openalLibraryName;
    QString sdlLibraryName;

    // The platform addresses above as one record.
    PlatformServices platformServices() const;

    // The record of this build, made on first use.
    static const BuildInfo &current();

    // Derives the updater switch, repairs missing version-control data and computes the
    // channel. current() runs it once; tests run it on records of their own.
    void finishInitialisation();

    QString printableVersion() const;
    QString versionText() const;
    QString compilerText() const;
    QString systemText() const;
};
