#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>

// Small metadata trees for the component tests, keyed by mirror file name, every document with
// its right SHA-256 in its parent.
namespace ProfileMetaTree {

struct TreeVersion {
    QString version;
    qint64 seconds = 0;
    QJsonArray requires_;
    bool isVolatile = false;
    QString type = QStringLiteral("release");
    bool recommended = false;
};

struct TreePackage {
    QString uid;
    QString name;
    QList<TreeVersion> versions;
};

QMap<QString, QByteArray> build(const QList<TreePackage> &packages);

// The game ("net.minecraft": releases 1.20.1 and 1.20.2, snapshot 23w45a, each suggesting
// LWJGL 3.3.1), LWJGL ("org.lwjgl3": 3.1.2 and 3.3.1, volatile), Fabric
// ("net.fabricmc.fabric-loader" 0.15.0) with its intermediary and Quilt
// ("org.quiltmc.quilt-loader" 0.20.0) with its hashed mappings, one per game release, each
// volatile and requiring its game version exactly.
QList<TreePackage> standardPackages();
QMap<QString, QByteArray> standardTree();

} // namespace ProfileMetaTree
