/*
 * Describes a small, fixed set of packages and has MetaDocuments turn it into the documents a test
 * serves. The versions are linked so that a resolver has to follow requirements from loader to
 * mappings to game.
 */
#include "tests/minecraft/profile/ProfileMetaTree.h"

#include "tests/meta/MetaDocuments.h"


namespace ProfileMetaTree {

QList<TreePackage> standardPackages()
{
    using MetaDocuments::requirement;
    // The version sits in the third argument, as a suggestion, and the exact one stays empty;
    // onGame below fills the second and so pins the game version.
    const QJsonArray lwjgl{requirement(QStringLiteral("org.lwjgl3"), {}, QStringLiteral("3.3.1"))};
    const auto onGame = [](const QString &game) {
        return QJsonArray{requirement(QStringLiteral("net.minecraft"), game)};
    };
    // Fabric Loader 0.15.0 names its intermediary without a version, and intermediary 1.20.1 in
    // turn demands game 1.20.1, so the game decides which mappings fit. Snapshot 23w45a has no
    // mappings in either family.
    return {
        {QStringLiteral("net.minecraft"), QStringLiteral("Minecraft"),
         {{QStringLiteral("1.20.1"), 2000, lwjgl},
          {QStringLiteral("1.20.2"), 3000, lwjgl},
          {QStringLiteral("23w45a"), 3500, lwjgl, false, QStringLiteral("snapshot")}}},
        {QStringLiteral("org.lwjgl3"), QStringLiteral("LWJGL 3"),
         {{QStringLiteral("3.1.2"), 500, {}, true}, {QStringLiteral("3.3.1"), 1000, {}, true}}},
        {QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("Fabric Loader"),
         {{QStringLiteral("0.15.0"), 2500, {requirement(QStringLiteral("net.fabricmc.intermediary"))}}}},
        {QStringLiteral("net.fabricmc.intermediary"), QStringLiteral("Intermediary Mappings"),
         {{QStringLiteral("1.20.1"), 2000, onGame(QStringLiteral("1.20.1")), true, QStringLiteral("release"), true},
          {QStringLiteral("1.20.2"), 3000, onGame(QStringLiteral("1.20.2")), true, QStringLiteral("release"), true}}},
        {QStringLiteral("org.quiltmc.quilt-loader"), QStringLiteral("Quilt Loader"),
         {{QStringLiteral("0.20.0"), 2600, {requirement(QStringLiteral("org.quiltmc.hashed"))}}}},
        {QStringLiteral("org.quiltmc.hashed"), QStringLiteral("Hashed Mappings"),
         {{QStringLiteral("1.20.1"), 2000, onGame(QStringLiteral("1.20.1")), true},
          {QStringLiteral("1.20.2"), 3000, onGame(QStringLiteral("1.20.2")), true}}},
    };
}

QMap<QString, QByteArray> standardTree()
{
    return MetaDocuments::tree(standardPackages());
}

} // namespace ProfileMetaTree
