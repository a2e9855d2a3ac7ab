/*
 * Assembles the record of names, version, service addresses and library names from literals and
 * generated macros, then derives what depends on them. The first call of current() runs
 * makeBuildInfo(), which fills the fields and ends with finishInitialisation(); later calls return
 * the same constant record. finishInitialisation() sets the switches, replaces missing
 * version-control data and only then computes the channel, which versionText() reads.
 * platformServices() copies the platform addresses into a record of their own, and the text
 * methods format fields on demand.
 */
#include "core/BuildInfo.h"

#include "generated/BuildValues.h"

namespace {

BuildInfo makeBuildInfo()
{
    BuildInfo info;
    info.applicationName = QStringLiteral("VeltraneClient");
    info.executableName = QStringLiteral("VeltraneClient");
    info.displayName = QStringLiteral("Veltrane Client");
    info.copyrightLine = QStringLiteral("Copyright 2026 the Veltrane Client developers");
    info.organisationDomain = QStringLiteral("veltrane.net");
    info.configFileName = QStringLiteral("VeltraneClient.cfg");
    info.desktopFileName = QStringLiteral("net.veltrane.VeltraneClient");
    info.iconFileName = info.desktopFileName + QStringLiteral(".svg");
    info.environmentName = QStringLiteral("VELTRANECLIENT");

    info.versionMajor = 1;
    info.versionMinor = 0;
    info.versionPatch = 0;
    // QStringLiteral accepts only a string literal, so this macro and the other VELTRANE_ ones
    // must expand to quoted text, even where a value is empty.
    info.gitCommit = QStringLiteral(VELTRANE_GIT_COMMIT);
    info.gitTag = QStringLiteral(VELTRANE_GIT_TAG);
    info.gitRefspec = QStringLiteral(VELTRANE_GIT_REFSPEC);

    info.buildPlatform = QStringLiteral("Veltrane");
    info.buildArtifact = QStringLiteral(VELTRANE_BUILD_ARTIFACT);
    info.buildDate = QStringLiteral(VELTRANE_BUILD_DATE);
    info.compilerName = QStringLiteral(VELTRANE_COMPILER_NAME);
    info.compilerVersion = QStringLiteral(VELTRANE_COMPILER_VERSION);
    info.systemName = QStringLiteral(VELTRANE_SYSTEM_NAME);
    info.systemVersion = QStringLiteral(VELTRANE_SYSTEM_VERSION);
    info.systemProcessor = QStringLiteral(VELTRANE_SYSTEM_PROCESSOR);

    // The version is written out here and not taken from the numbers above, so a version change
    // has to touch both places.
    info.userAgent = QStringLiteral("VeltraneClient/1.0.0");
    info.msaClientId = QStringLiteral(VELTRANE_MSA_CLIENT_ID);
    info.imgurClientId = QStringLiteral(VELTRANE_IMGUR_CLIENT_ID);

    info.metaUrl = QStringLiteral(VELTRANE_META_URL);
    info.legacyFmlLibsUrl = QStringLiteral(VELTRANE_LEGACY_FMLLIBS_URL);
    info.resourceBase = QStringLiteral(VELTRANE_RESOURCE_BASE);
    info.libraryBase = QStringLiteral(VELTRANE_LIBRARY_BASE);
    info.imgurBaseUrl = QStringLiteral(VELTRANE_IMGUR_BASE_URL);
    info.ftbApiBase = QStringLiteral(VELTRANE_FTB_API_BASE);
    info.legacyFtbDownloadBase = QStringLiteral(VELTRANE_LEGACY_FTB_DOWNLOAD_BASE);
    info.atlDownloadBase = QStringLiteral(VELTRANE_ATL_DOWNLOAD_BASE);
    info.atlApiBase = QStringLiteral(VELTRANE_ATL_API_BASE);
    info.technicApiBase = QStringLiteral(VELTRANE_TECHNIC_API_BASE);
    info.technicApiBuild = QStringLiteral("zephlor");
    info.modrinthStagingBase = QStringLiteral(VELTRANE_MODRINTH_STAGING_BASE);
    info.modrinthProdBase = QStringLiteral(VELTRANE_MODRINTH_PROD_BASE);
    info.curseforgeApiBase = QStringLiteral(VELTRANE_CURSEFORGE_API_BASE);
    info.modrinthCdnHost = QStringLiteral(VELTRANE_MODRINTH_CDN_HOST);
    info.curseforgeDownloadHost = QStringLiteral(VELTRANE_CURSEFORGE_DOWNLOAD_HOST);
    info.trustedDownloadHosts = {info.modrinthCdnHost, QStringLiteral("github.com"),
                                 QStringLiteral("raw.githubusercontent.com"), QStringLiteral("gitlab.com")};

    LoginServices &login = info.loginServices;
    login.msaAuthorityBase = QStringLiteral(VELTRANE_MSA_AUTHORITY_BASE);
    login.xboxUserAuthBase = QStringLiteral(VELTRANE_XBOX_USER_AUTH_BASE);
    login.xboxUserAuthSiteName = QStringLiteral(VELTRANE_XBOX_USER_AUTH_SITE_NAME);
    login.xboxXstsBase = QStringLiteral(VELTRANE_XBOX_XSTS_BASE);
    login.xboxRelyingParty = QStringLiteral(VELTRANE_XBOX_RELYING_PARTY);
    login.minecraftServicesBase = QStringLiteral(VELTRANE_MINECRAFT_SERVICES_BASE);
    login.minecraftServicesRelyingParty = QStringLiteral(VELTRANE_MINECRAFT_SERVICES_RELYING_PARTY);
    login.sessionServerBase = QStringLiteral(VELTRANE_SESSION_SERVER_BASE);
    login.textureHttpBase = QStringLiteral(VELTRANE_TEXTURE_HTTP_BASE);
    login.textureHttpsBase = QStringLiteral(VELTRANE_TEXTURE_HTTPS_BASE);
    login.familySettingsUrl = QStringLiteral(VELTRANE_XBOX_FAMILY_SETTINGS_URL);
    login.javaEditionStoreUrl = QStringLiteral(VELTRANE_JAVA_EDITION_STORE_URL);
    login.accountSignInUrl = QStringLiteral(VELTRANE_MSA_SIGN_IN_URL);
    login.childAccountHelpUrl = QStringLiteral(VELTRANE_CHILD_ACCOUNT_HELP_URL);

    info.newsFeedUrl = QStringLiteral(VELTRANE_NEWS_FEED_URL);
    info.clientManifestUrl = QStringLiteral(VELTRANE_CLIENT_MANIFEST_URL);
    info.bugTrackerUrl = QStringLiteral(VELTRANE_BUG_TRACKER_URL);
    info.translationsBaseUrl = QStringLiteral(VELTRANE_TRANSLATIONS_BASE_URL);

    // The game loads these through the custom library settings; on this system they are
    // shared objects.
    info.glfwLibraryName = QStringLiteral("libglfw.so");
    info.openalLibraryName = QStringLiteral("libopenal.so");
    info.sdlLibraryName = QStringLiteral("libSDL3.so");

    // Has to come after the version, git and artifact fields, since it reads them; setting one of
    // them later would leave the derived values stale.
    info.finishInitialisation();
    return info;
}

} // namespace

const BuildInfo &BuildInfo::current()
{
    // Initialised once even when several threads make the first call, as the language guarantees
    // for a local static.
    static const BuildInfo info = makeBuildInfo();
    return info;
}

PlatformServices BuildInfo::platformServices() const
{
    const QString https = QStringLiteral("https://");
    PlatformServices platforms;
    platforms.modrinthApiBase = modrinthProdBase;
    platforms.modrinthStagingApiBase = modrinthStagingBase;
    platforms.modrinthDownloadBase = modrinthCdnHost.isEmpty() ? QString() : https + modrinthCdnHost;
    platforms.curseforgeApiBase = curseforgeApiBase;
    platforms.curseforgeDownloadBase = curseforgeDownloadHost.isEmpty() ? QString() : https + curseforgeDownloadHost;
    platforms.ftbApiBase = ftbApiBase;
    platforms.legacyFtbDownloadBase = legacyFtbDownloadBase;
    platforms.atlDownloadBase = atlDownloadBase;
    platforms.atlApiBase = atlApiBase;
    platforms.imgurApiBase = imgurBaseUrl;
    platforms.technicApiBase = technicApiBase;
    return platforms;
}

void BuildInfo::finishInitialisation()
{
    // Two independent ways switch the updater on: feed address with feed key, or repository with
    // artifact name. makeBuildInfo() sets neither the feed fields nor the repository, so the
    // record from current() has it off.
    updaterEnabled = (!updateFeedAddress.isEmpty() && !updateFeedKey.isEmpty())
                     || (!updateRepository.isEmpty() && !buildArtifact.isEmpty());
    javaDownloaderEnabled = true;

    // An empty refspec counts as missing, while an empty tag alone does not.
    const bool noVersionControl = gitRefspec == QLatin1String("GITDIR-NOTFOUND")
                                  || gitTag == QLatin1String("GITDIR-NOTFOUND")
                                  || gitRefspec.isEmpty()
                                  || gitTag == QLatin1String("GIT-NOTFOUND");
    // Puts in a matching set of values: version 1.0.0 gets tag "1.0.0" and channel "stable", so
    // versionText() gives plain "1.0.0". This has to precede the channel step, which reads the
    // refspec and the commit.
    if (noVersionControl) {
        gitRefspec = QStringLiteral("refs/heads/stable");
        gitTag = printableVersion();
        gitCommit.clear();
    }

    const QString branchPrefix = QStringLiteral("refs/heads/");
    // "refs/heads/develop" gives "develop". Another refspec, such as a tag's, falls back to the
    // first eight characters of the commit, "0123456789ab" to "01234567", and without a commit to
    // "unknown".
    if (gitRefspec.startsWith(branchPrefix, Qt::CaseSensitive))
        versionChannel = QString(gitRefspec).remove(branchPrefix, Qt::CaseSensitive);
    else if (!gitCommit.isEmpty())
        versionChannel = gitCommit.left(8);
    else
        versionChannel = QStringLiteral("unknown");
}

QString BuildInfo::printableVersion() const
{
    return QStringLiteral("%1.%2.%3").arg(versionMajor).arg(versionMinor).arg(versionPatch);
}

QString BuildInfo::versionText() const
{
    const QString version = printableVersion();
    // The suffix needs both a channel other than "stable" and a tag that differs from the version:
    // 1.0.0 on "develop" with tag "abc" gives "1.0.0-develop", but with tag "1.0.0" just "1.0.0".
    if (versionChannel != QLatin1String("stable") && gitTag != version)
        return version + QLatin1Char('-') + versionChannel;
    return version;
}

QString BuildInfo::compilerText() const
{
    if (compilerVersion.isEmpty())
        return compilerName;
    return QStringLiteral("%1 - %2").arg(compilerName, compilerVersion);
}

QString BuildInfo::systemText() const
{
    // One arg() call fills the three places in a single pass, so a "%1" inside a value is not
    // replaced again.
    return QStringLiteral("%1 %2 %3").arg(systemName, systemVersion, systemProcessor);
}
