/*
 * Builds the JSON documents of a three-level metadata tree for tests: version documents, a version
 * list per package and a root index. The small builders return QJsonObject values, and bytes()
 * turns them into the text that is stored and hashed. A parent holds the SHA-256 of its child's
 * bytes, so tree() and reseal() both work from the bottom up: version documents, then the list
 * naming them, then the index. No state is kept between calls; the file map is returned or changed
 * in place.
 */
#include "tests/meta/MetaDocuments.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QStringList>

namespace MetaDocuments {

// QJsonObject keeps its keys sorted, so equal documents give equal bytes, and so equal checksums,
// whatever the order of the inserts.
QByteArray bytes(const QJsonObject &document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString isoTime(qint64 seconds)
{
    // UTC keeps the text independent of the machine's time zone: 2000 gives
    // "1970-01-01T00:33:20Z".
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

QJsonObject package(const QString &uid, const QString &name, const QString &sha256)
{
    QJsonObject object{{QStringLiteral("uid"), uid}, {QStringLiteral("name"), name}};
    // An empty checksum leaves the member out rather than writing an empty string, so a test can
    // build an entry that announces none.
    if (!sha256.isEmpty())
        object.insert(QStringLiteral("sha256"), sha256);
    return object;
}

QJsonObject index(const QList<QJsonObject> &packages, const QJsonValue &formatVersion)
{
    QJsonArray array;
    for (const auto &package : packages)
        array.append(package);
    return {{QStringLiteral("formatVersion"), formatVersion}, {QStringLiteral("packages"), array}};
}

QString requirementsText(const Meta::RequireSet &requirements)
{
    QStringList texts;
    // Empty fields keep their separators, so equals and suggests cannot be mistaken for each
    // other: "net.minecraft" at "1.20.1" without a suggestion gives "net.minecraft=1.20.1~". The
    // records follow the set's own iteration order.
    for (const Meta::Require &requirement : requirements)
        texts.append(requirement.uid + QLatin1Char('=') + requirement.equals + QLatin1Char('~') + requirement.suggests);
    return texts.join(QLatin1Char(','));
}

QJsonObject requirement(const QString &uid, const QString &equals, const QString &suggests)
{
    QJsonObject object{{QStringLiteral("uid"), uid}};
    if (!equals.isEmpty())
        object.insert(QStringLiteral("equals"), equals);
    if (!suggests.isEmpty())
        object.insert(QStringLiteral("suggests"), suggests);
    return object;
}

QJsonObject versionEntry(const QString &version, qint64 releaseSeconds, const QString &type, const QString &sha256,
                         const QJsonArray &requirements)
{
    QJsonObject object{{QStringLiteral("version"), version},
                       {QStringLiteral("releaseTime"), isoTime(releaseSeconds)},
                       {QStringLiteral("type"), type}};
    if (!sha256.isEmpty())
        object.insert(QStringLiteral("sha256"), sha256);
    if (!requirements.isEmpty())
        object.insert(QStringLiteral("requires"), requirements);
    return object;
}

QJsonObject versionList(const QString &uid, const QString &name, const QList<QJsonObject> &entries,
                        const QJsonValue &formatVersion)
{
    QJsonArray array;
    for (const auto &entry : entries)
        array.append(entry);
    return {{QStringLiteral("formatVersion"), formatVersion},
            {QStringLiteral("uid"), uid},
            {QStringLiteral("name"), name},
            {QStringLiteral("versions"), array}};
}

QJsonObject versionDocument(const QString &uid, const QString &version, const QString &name, qint64 releaseSeconds,
                            const QJsonValue &formatVersion)
{
    // The defaults of versionEntry() apply here: type "release", no checksum and no requirements.
    // A caller that wants others inserts them afterwards, as tree() does.
    QJsonObject object = versionEntry(version, releaseSeconds);
    object.insert(QStringLiteral("formatVersion"), formatVersion);
    object.insert(QStringLiteral("uid"), uid);
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("order"), 1);
    return object;
}

namespace {

QJsonObject parse(const QByteArray &bytes)
{
    // Text that does not parse, or whose root is no object, comes back as an empty object without
    // an error.
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

QMap<QString, QByteArray> tree(const QList<TreePackage> &packages)
{
    QMap<QString, QByteArray> files;
    QList<QJsonObject> indexEntries;
    for (const TreePackage &package : packages) {
        QList<QJsonObject> entries;
        for (const TreeVersion &version : package.versions) {
            const QString path = package.uid + QLatin1Char('/') + version.version + QStringLiteral(".json");
            QJsonObject document =
                versionDocument(package.uid, version.version,
                                version.documentName.isEmpty() ? package.name : version.documentName, version.seconds);
            // Replaces the "release" that versionDocument() put there.
            document.insert(QStringLiteral("type"), version.type);
            if (!version.requirements.isEmpty())
                document.insert(QStringLiteral("requires"), version.requirements);
            // The volatile flag goes into both the document and its list entry, while the
            // recommended flag goes into the entry alone.
            if (version.isVolatile)
                document.insert(QStringLiteral("volatile"), true);
            // The document must be complete here, because the entry below hashes these stored
            // bytes. A member added later would leave the list with a wrong checksum.
            files.insert(path, bytes(document));
            QJsonObject entry =
                versionEntry(version.version, version.seconds, version.type, sha256(files.value(path)), version.requirements);
            if (version.recommended)
                entry.insert(QStringLiteral("recommended"), true);
            if (version.isVolatile)
                entry.insert(QStringLiteral("volatile"), true);
            entries.append(entry);
        }
        const QString listPath = package.uid + QStringLiteral("/index.json");
        files.insert(listPath, bytes(versionList(package.uid, package.name, entries)));
        // The loop variable hides the function of the same name, hence the qualified call. The
        // list is already stored, so its final bytes are hashed.
        indexEntries.append(MetaDocuments::package(package.uid, package.name, sha256(files.value(listPath))));
    }
    files.insert(QStringLiteral("index.json"), bytes(index(indexEntries)));
    return files;
}

QMap<QString, QByteArray> standardTree()
{
    QList<TreePackage> packages{
        {QStringLiteral("net.minecraft"), QStringLiteral("Minecraft"),
         {{QStringLiteral("1.20.1"), 2000, {}}, {QStringLiteral("1.20.2"), 3000, {}}}},
        {QStringLiteral("org.lwjgl3"), QStringLiteral("LWJGL 3"), {{QStringLiteral("3.3.1"), 1000, {}}}},
        {QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("Fabric Loader"),
         {{QStringLiteral("0.15.0"), 2500, {requirement(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"))}}}},
    };
    for (TreePackage &package : packages) {
        // Gives names such as "net.minecraft 1.20.1", which differ from the package name that
        // tree() would otherwise fall back to.
        for (TreeVersion &version : package.versions)
            version.documentName = package.uid + QLatin1Char(' ') + version.version;
    }
    return tree(packages);
}

void reseal(QMap<QString, QByteArray> &tree)
{
    QJsonObject root = parse(tree.value(QStringLiteral("index.json")));
    QJsonArray packages = root.value(QStringLiteral("packages")).toArray();
    for (int i = 0; i < packages.size(); ++i) {
        QJsonObject package = packages.at(i).toObject();
        const QString uid = package.value(QStringLiteral("uid")).toString();
        const QString listPath = uid + QStringLiteral("/index.json");
        QJsonObject list = parse(tree.value(listPath));
        QJsonArray versions = list.value(QStringLiteral("versions")).toArray();
        for (int j = 0; j < versions.size(); ++j) {
            QJsonObject entry = versions.at(j).toObject();
            const QString path = uid + QLatin1Char('/') + entry.value(QStringLiteral("version")).toString()
                                 + QStringLiteral(".json");
            // An entry whose document is not in the tree keeps the checksum it has, if any.
            if (tree.contains(path))
                entry.insert(QStringLiteral("sha256"), sha256(tree.value(path)));
            // QJsonArray::at() and toObject() give copies, so the changed entry has to be put back
            // into the array, and the array into the list.
            versions.replace(j, entry);
        }
        list.insert(QStringLiteral("versions"), versions);
        // The list is written with its new version checksums before it is hashed for the index;
        // the other order would record the checksum of the old list.
        tree.insert(listPath, bytes(list));
        package.insert(QStringLiteral("sha256"), sha256(tree.value(listPath)));
        packages.replace(i, package);
    }
    root.insert(QStringLiteral("packages"), packages);
    tree.insert(QStringLiteral("index.json"), bytes(root));
}

} // namespace MetaDocuments
