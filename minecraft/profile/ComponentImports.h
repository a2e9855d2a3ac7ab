#pragma once

#include "meta/versionfile/VersionFile.h"

#include <QString>

// The version files the pack profile writes as patches for what the user adds by hand: an empty
// component, a jar mod, a replacement game jar and a Java agent. The jars themselves are found
// at launch through the "local" hint and their file-name override.
namespace ComponentImports {

// The coordinate of the replacement game jar; its artifact is the component's uid.
inline constexpr char customJarCoordinate[] = "custom:customjar:1";
inline constexpr char customJarUid[] = "customjar";

VersionFile::Ptr emptyComponent(const QString &uid, const QString &name);
// id is the fresh UUID the jar is stored under ("<id>.jar"); baseName names it for the user.
VersionFile::Ptr jarMod(const QString &id, const QString &baseName);
VersionFile::Ptr customJar(const QString &baseName);
VersionFile::Ptr agent(const QString &id, const QString &baseName);

} // namespace ComponentImports
