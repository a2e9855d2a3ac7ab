# Values fixed when the program is built. They reach the code through one generated header that
# only core/BuildInfo.cpp includes, so changing one recompiles a single file.

find_package(Git QUIET)
set(VELTRANE_GIT_COMMIT "")
set(VELTRANE_GIT_TAG "GIT-NOTFOUND")
set(VELTRANE_GIT_REFSPEC "GITDIR-NOTFOUND")
if(GIT_FOUND AND EXISTS "${CMAKE_SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse HEAD
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE _commit
        RESULT_VARIABLE _commit_rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(_commit_rc EQUAL 0)
        set(VELTRANE_GIT_COMMIT "${_commit}")
    endif()
    execute_process(COMMAND "${GIT_EXECUTABLE}" describe --tags --exact-match
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE _tag
        RESULT_VARIABLE _tag_rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(_tag_rc EQUAL 0)
        set(VELTRANE_GIT_TAG "${_tag}")
    else()
        set(VELTRANE_GIT_TAG "-128-NOTFOUND")
    endif()
    execute_process(COMMAND "${GIT_EXECUTABLE}" symbolic-ref -q HEAD
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE _ref
        RESULT_VARIABLE _ref_rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(_ref_rc EQUAL 0)
        set(VELTRANE_GIT_REFSPEC "${_ref}")
    else()
        set(VELTRANE_GIT_REFSPEC "HEAD")
    endif()
endif()

string(TIMESTAMP VELTRANE_BUILD_DATE "%Y-%m-%d" UTC)
set(VELTRANE_COMPILER_NAME "${CMAKE_CXX_COMPILER_ID}")
set(VELTRANE_COMPILER_VERSION "${CMAKE_CXX_COMPILER_VERSION}")
set(VELTRANE_SYSTEM_NAME "${CMAKE_SYSTEM_NAME}")
set(VELTRANE_SYSTEM_VERSION "${CMAKE_SYSTEM_VERSION}")
set(VELTRANE_SYSTEM_PROCESSOR "${CMAKE_SYSTEM_PROCESSOR}")
set(VELTRANE_BUILD_ARTIFACT "${CMAKE_SYSTEM_NAME}-${CMAKE_CXX_COMPILER_ID}-Qt6")

# Service addresses. Each can be pointed elsewhere at configure time (a test server, a mirror).
set(VELTRANE_META_URL "https://meta.veltrane.net/v1/" CACHE STRING "Component metadata service")
set(VELTRANE_LEGACY_FMLLIBS_URL "https://files.veltrane.net/fmllibs/" CACHE STRING "Legacy Forge library mirror")
set(VELTRANE_RESOURCE_BASE "https://resources.download.minecraft.net/" CACHE STRING "Asset object server")
set(VELTRANE_LIBRARY_BASE "https://libraries.minecraft.net/" CACHE STRING "Library server")
set(VELTRANE_IMGUR_BASE_URL "https://api.imgur.com/3/" CACHE STRING "Image host API")
set(VELTRANE_IMGUR_CLIENT_ID "" CACHE STRING "Image host client id")
set(VELTRANE_FTB_API_BASE "https://api.feed-the-beast.com/v1/modpacks/public" CACHE STRING "FTB modpacks API")
set(VELTRANE_LEGACY_FTB_DOWNLOAD_BASE "https://dist.creeper.host/FTB2/" CACHE STRING "Legacy FTB distribution")
set(VELTRANE_ATL_DOWNLOAD_BASE "https://download.nodecdn.net/containers/atl/" CACHE STRING "ATLauncher files")
set(VELTRANE_ATL_API_BASE "https://api.atlauncher.com/v1/" CACHE STRING "ATLauncher API")
set(VELTRANE_TECHNIC_API_BASE "https://api.technicpack.net/" CACHE STRING "Technic platform API")
set(VELTRANE_MODRINTH_STAGING_BASE "https://staging-api.modrinth.com/v2" CACHE STRING "Modrinth staging API")
set(VELTRANE_MODRINTH_PROD_BASE "https://api.modrinth.com/v2" CACHE STRING "Modrinth API")
set(VELTRANE_CURSEFORGE_API_BASE "https://api.curseforge.com/v1" CACHE STRING "CurseForge API")
set(VELTRANE_MODRINTH_CDN_HOST "cdn.modrinth.com" CACHE STRING "Modrinth file host")
set(VELTRANE_CURSEFORGE_DOWNLOAD_HOST "edge.forgecdn.net" CACHE STRING "CurseForge file host")
set(VELTRANE_NEWS_FEED_URL "" CACHE STRING "News feed (Atom)")
set(VELTRANE_MSA_CLIENT_ID "" CACHE STRING "Microsoft identity platform client id")
set(VELTRANE_BUG_TRACKER_URL "https://veltrane.net/issues" CACHE STRING "Issue tracker")
set(VELTRANE_CLIENT_MANIFEST_URL "" CACHE STRING "Managed client manifest; empty: the file beside the program")
set(VELTRANE_TRANSLATIONS_BASE_URL "" CACHE STRING "Translation downloads")

# The login and game web services. Each can be pointed elsewhere at configure time.
set(VELTRANE_MSA_AUTHORITY_BASE "https://login.microsoftonline.com" CACHE STRING "Microsoft identity platform")
set(VELTRANE_XBOX_USER_AUTH_BASE "https://user.auth.xboxlive.com" CACHE STRING "Xbox Live user authentication")
set(VELTRANE_XBOX_USER_AUTH_SITE_NAME "user.auth.xboxlive.com" CACHE STRING "Xbox Live user authentication site name")
set(VELTRANE_XBOX_XSTS_BASE "https://xsts.auth.xboxlive.com" CACHE STRING "Xbox Live XSTS authorisation")
set(VELTRANE_XBOX_RELYING_PARTY "http://auth.xboxlive.com" CACHE STRING "Xbox Live authentication relying party")
set(VELTRANE_MINECRAFT_SERVICES_BASE "https://api.minecraftservices.com" CACHE STRING "Game services")
set(VELTRANE_MINECRAFT_SERVICES_RELYING_PARTY "rp://api.minecraftservices.com/" CACHE STRING "Game services relying party")
set(VELTRANE_SESSION_SERVER_BASE "https://sessionserver.mojang.com" CACHE STRING "Game session service")
set(VELTRANE_TEXTURE_HTTP_BASE "http://textures.minecraft.net" CACHE STRING "Texture host, plain HTTP")
set(VELTRANE_TEXTURE_HTTPS_BASE "https://textures.minecraft.net" CACHE STRING "Texture host, HTTPS")
set(VELTRANE_XBOX_FAMILY_SETTINGS_URL "https://account.microsoft.com/family/" CACHE STRING "Microsoft family settings page")
set(VELTRANE_JAVA_EDITION_STORE_URL "https://www.minecraft.net/store/minecraft-java-bedrock-edition-pc" CACHE STRING "Game store page")
set(VELTRANE_MSA_SIGN_IN_URL "https://login.live.com/login.srf" CACHE STRING "Microsoft account sign-in page")
set(VELTRANE_CHILD_ACCOUNT_HELP_URL "https://help.minecraft.net/hc/en-us/articles/4408968616077" CACHE STRING "Help on setting up child accounts")

configure_file("${CMAKE_SOURCE_DIR}/cmake/BuildValues.h.in"
               "${CMAKE_BINARY_DIR}/generated/BuildValues.h" @ONLY)
