#include "tests/minecraft/profile/ProfileMetaTree.h"

#include "tests/meta/MetaDocuments.h"

#include <QJsonObject>

namespace ProfileMetaTree {

QMap<QString, QByteArray> build(const QList<TreePackage> &packages)
{
    QMap<QString, QByteArray> tree;
    QList<QJsonObject> indexEntries;
    for (const TreePackage &package : packages) {
        QList<QJsonObject> entries;
        for (const TreeVersion &version : package.versions) {
            const QString path = package.uid + QLatin1Char('/') + version.version + QStringLiteral(".json");
            QJsonObject document = MetaDocuments::versionDocument(package.uid, version.version, package.name,
                                                                  version.seconds);
            document.insert(QStringLiteral("type"), version.type);
            if (!version.requires_.isEmpty())
                document.insert(QStringLiteral("requires"), version.requires_);
            if (version.isVolatile)
                document.insert(QStringLiteral("volatile"), true);
            tree.insert(path, MetaDocuments::bytes(document));
            QJsonObject entry = MetaDocuments::versionEntry(version.version, version.seconds, version.type,
                                                            MetaDocuments::sha256(tree.value(path)), version.requires_);
            if (version.recommended)
                entry.insert(QStringLiteral("recommended"), true);
            if (version.isVolatile)
                entry.insert(QStringLiteral("volatile"), true);
            entries.append(entry);
        }
        const QString listPath = package.uid + QStringLiteral("/index.json");
        tree.insert(listPath, MetaDocuments::bytes(MetaDocuments::versionList(package.uid, package.name, entries)));
        indexEntries.append(
            MetaDocuments::package(package.uid, package.name, MetaDocuments::sha256(tree.value(listPath))));
    }
    tree.insert(QStringLiteral("index.json"), MetaDocuments::bytes(MetaDocuments::index(indexEntries)));
    return tree;
}

QList<TreePackage> standardPackages()
{
    using MetaDocuments::requirement;
    const QJsonArray lwjgl{requirement(QStringLiteral("org.lwjgl3"), {}, QStringLiteral("3.3.1"))};
    const auto onGame = [](const QString &game) {
        return QJsonArray{requirement(QStringLiteral("net.minecraft"), game)};
    };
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
    return build(standardPackages());
}

} // namespace ProfileMetaTree
