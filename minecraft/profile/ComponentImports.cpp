/*
 * Builds version files in memory for parts a user adds by hand. Each builder starts from
 * namedFile(), which sets uid and name, and the three that carry a jar attach it through
 * localLibrary(). Nothing is written or copied here; storing the file and the jar is left to the
 * caller.
 */
#include "minecraft/profile/ComponentImports.h"

#include "meta/versionfile/libraries/Library.h"
#include "meta/versionfile/libraries/MavenCoordinate.h"

#include <memory>

namespace ComponentImports {

namespace {

Library::Ptr localLibrary(const QString &coordinate, const QString &fileNameOverride, const QString &displayName)
{
    auto library = std::make_shared<Library>();
    library->name = MavenCoordinate::parse(coordinate);
    library->fileNameOverride = fileNameOverride;
    library->displayName = displayName;
    library->hint = QStringLiteral("local");
    return library;
}

VersionFile::Ptr namedFile(const QString &uid, const QString &name)
{
    auto file = std::make_shared<VersionFile>();
    file->uid = uid;
    file->name = name;
    return file;
}

} // namespace

VersionFile::Ptr emptyComponent(const QString &uid, const QString &name)
{
    VersionFile::Ptr file = namedFile(uid, name);
    file->version = QStringLiteral("1");
    return file;
}

VersionFile::Ptr jarMod(const QString &id, const QString &baseName)
{
    // One id ties the parts together: for id 7f the uid is custom.jarmod.7f, the coordinate
    // custom.jarmods:7f:1 and the file name 7f.jar.
    VersionFile::Ptr file = namedFile(QStringLiteral("custom.jarmod.") + id, baseName + QStringLiteral(" (jar mod)"));
    file->jarMods.append(localLibrary(QStringLiteral("custom.jarmods:%1:1").arg(id), id + QStringLiteral(".jar"), baseName));
    return file;
}

VersionFile::Ptr customJar(const QString &baseName)
{
    // The uid is a constant, so unlike jar mods and agents every replacement jar gets the same
    // identity.
    VersionFile::Ptr file = namedFile(QLatin1String(customJarUid), baseName + QStringLiteral(" (custom jar)"));
    file->mainJar = localLibrary(QLatin1String(customJarCoordinate), QString(), baseName);
    return file;
}

VersionFile::Ptr agent(const QString &id, const QString &baseName)
{
    VersionFile::Ptr file = namedFile(QStringLiteral("custom.agent.") + id, baseName + QStringLiteral(" (agent)"));
    file->agents.append(
        {localLibrary(QStringLiteral("custom.agents:%1:1").arg(id), id + QStringLiteral(".jar"), baseName), QString()});
    return file;
}

} // namespace ComponentImports
