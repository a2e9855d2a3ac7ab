#pragma once

#include <QSet>
#include <QString>

// The folders old game versions read their assets from: the virtual folder of an index
// ("assets/virtual/<id>") or the instance's resources folder, rebuilt from the asset store.
namespace Assets {

// "assets/virtual/<id>", relative to the data folder; empty for an id that is absolute or
// climbs out.
QString virtualRoot(const QString &id);
// The folder the game is told to use for assets: the resources folder for an index that maps
// to resources (and is not virtual), else the virtual root. A missing or unreadable index gives
// the virtual root.
QString gameAssetsDirForIndex(const QString &id, const QString &resourcesFolder);
// Copies the objects of a virtual or resources-mapped index under their asset names; files
// already there are kept as they are. False when the index is missing or unreadable.
bool reconstructAssetsFolder(const QString &id, const QString &resourcesFolder);
// Absolute paths of the regular, not hidden files below the folder, following folder links.
QSet<QString> collectFilesBelow(const QString &folder);

} // namespace Assets
