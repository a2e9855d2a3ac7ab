#pragma once

#include "tests/meta/MetaDocuments.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// The metadata tree the component tests serve.
namespace ProfileMetaTree {

using MetaDocuments::TreePackage;
using MetaDocuments::TreeVersion;

// The game ("net.minecraft": releases 1.20.1 and 1.20.2, snapshot 23w45a, each suggesting
// LWJGL 3.3.1), LWJGL ("org.lwjgl3": 3.1.2 and 3.3.1, volatile), Fabric
// ("net.fabricmc.fabric-loader" 0.15.0) with its intermediary and Quilt
// ("org.quiltmc.quilt-loader" 0.20.0) with its hashed mappings, one per game release, each
// volatile and requiring its game version exactly.
QList<TreePackage> standardPackages();
QMap<QString, QByteArray> standardTree();

} // namespace ProfileMetaTree
