// The descriptors of Fabric and Quilt mods: fabric.mod.json and quilt.mod.json.

#include "minecraft/mod/ModUtils.h"

#include "core/text/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Fields that are missing or not text become empty strings. The values fill ModLicense by
// position, so their order matters.
ModLicense fabricLicenseObject(const QJsonObject &object)
{
    return {object.value(QLatin1String("name")).toString(), object.value(QLatin1String("id")).toString(),
            object.value(QLatin1String("url")).toString(), object.value(QLatin1String("description")).toString()};
}

// Accepts a single text, a single object or an array mixing both; other array entries are skipped.
// ["MIT", 5, {"id": "X"}] gives two licenses, and a value of another kind gives an empty list.
QList<ModLicense> fabricLicenses(const QJsonValue &value)
{
    if (value.isString())
        return {ModLicense::fromText(value.toString())};
    if (value.isObject())
        return {fabricLicenseObject(value.toObject())};
    QList<ModLicense> licenses;
    const QJsonArray list = value.toArray();
    for (const QJsonValue &entry : list) {
        if (entry.isString())
            licenses.append(ModLicense::fromText(entry.toString()));
        else if (entry.isObject())
            licenses.append(fabricLicenseObject(entry.toObject()));
    }
    return licenses;
}

// A path, or an object from size ("32" or "32x32") to path: the largest size wins, the first
// in key order among equals.
QString fabricIcon(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (!value.isObject())
        return {};
    const QJsonObject sizes = value.toObject();
    if (sizes.isEmpty())
        return {};
    int bestSize = 0;
    QString best;
    for (auto it = sizes.begin(); it != sizes.end(); ++it) {
        // Only the part before the "x" counts: "32x32" gives 32, and a key that is not a number
        // gives 0.
        const int size = it.key().section(QLatin1Char('x'), 0, 0).toInt();
        // The strict comparison keeps the first of equal sizes and never lets a key of size 0 win.
        if (size > bestSize) {
            bestSize = size;
            best = it.value().toString();
        }
    }
    // Without a usable size or path the first entry in key order is taken: {"default": "icon.png"}
    // gives "icon.png", and {"16": "a.png", "32": ""} gives "a.png", because the largest size has
    // no path.
    if (bestSize > 0 && !best.isEmpty())
        return best;
    return sizes.begin().value().toString();
}

// Leaves out the loader, the game and ids such as "fabric-api"; the plain id "fabric" does not
// match and is kept.
bool fabricIgnoredDependency(const QString &id)
{
    return id == QLatin1String("fabricloader") || id == QLatin1String("minecraft")
           || id.startsWith(QLatin1String("fabric-"));
}

} // namespace

namespace ModUtils {

// Never reports an error: bytes that are not a JSON object act as an empty object, so the result
// then has the Fabric loader set and its texts empty.
ModDetails readFabricModJson(const QByteArray &bytes)
{
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    ModDetails details;
    details.loaders = ModPlatform::Fabric;

    const int schemaVersion = root.value(QLatin1String("schemaVersion")).toInt(0);
    details.modId = root.value(QLatin1String("id")).toString();
    details.version = root.value(QLatin1String("version")).toString();
    // The id stands in only when the key is absent; a name that is present but not text gives an
    // empty name.
    details.name = root.contains(QLatin1String("name")) ? root.value(QLatin1String("name")).toString()
                                                         : details.modId;
    details.description = root.value(QLatin1String("description")).toString();
    // A descriptor without a schemaVersion reads as 0 and gives only the basic fields above; the
    // rest is read from version 1 on.
    if (schemaVersion < 1)
        return details;

    const QJsonArray authors = root.value(QLatin1String("authors")).toArray();
    for (const QJsonValue &author : authors) {
        // An author is either plain text or an object with a "name", and both forms may occur in
        // one list.
        details.authors.append(author.isObject() ? author.toObject().value(QLatin1String("name")).toString()
                                                 : author.toString());
    }
    if (root.contains(QLatin1String("contact"))) {
        const QJsonObject contact = root.value(QLatin1String("contact")).toObject();
        if (contact.contains(QLatin1String("homepage")))
            details.homeUrl = contact.value(QLatin1String("homepage")).toString();
        if (contact.contains(QLatin1String("issues")))
            details.issueTracker = contact.value(QLatin1String("issues")).toString();
    }
    if (root.contains(QLatin1String("license")))
        details.licenses = fabricLicenses(root.value(QLatin1String("license")));
    if (root.contains(QLatin1String("icon")))
        details.iconFile = fabricIcon(root.value(QLatin1String("icon")));

    const QJsonValue depends = root.value(QLatin1String("depends"));
    // The keys are the mod ids and the values, the version ranges, are dropped: {"fabricloader":
    // ">=0.14", "cloth-config": "*"} leaves "cloth-config". An array here is ignored.
    if (depends.isObject()) {
        const QStringList ids = depends.toObject().keys();
        for (const QString &id : ids) {
            if (!fabricIgnoredDependency(id))
                details.dependencies.append(id);
        }
    }
    return details;
}

// Fills the caller's details in place and leaves their loaders alone. An error can leave them
// partly filled: when the version is missing, modId is already set. Callers that need all or
// nothing have to pass a copy.
Expected<void> readQuiltModJson(ModDetails &details, const QByteArray &bytes)
{
    const auto root = Json::parseObjectOrError(bytes, QStringLiteral("quilt.mod.json"));
    if (!root)
        return Unexpected(root.error());
    // Another schema version is not an error: the call succeeds and the details stay untouched.
    if (root->value(QLatin1String("schema_version")).toInt(0) != 1)
        return {};

    const auto loader = Json::objectOrError(root->value(QLatin1String("quilt_loader")), QStringLiteral("Quilt mod info"));
    if (!loader)
        return Unexpected(loader.error());
    const auto id = Json::stringOrError(loader->value(QLatin1String("id")), QStringLiteral("Mod ID"));
    if (!id)
        return Unexpected(id.error());
    // The id is stored before the name is read because the name falls back to it.
    details.modId = *id;
    const auto version = Json::stringOrError(loader->value(QLatin1String("version")), QStringLiteral("Mod version"));
    if (!version)
        return Unexpected(version.error());
    details.version = *version;

    const QJsonObject metadata = loader->value(QLatin1String("metadata")).toObject();
    const QJsonValue name = metadata.value(QLatin1String("name"));
    details.name = name.isString() ? name.toString() : details.modId;
    details.description = metadata.value(QLatin1String("description")).toString();
    // Contributors are an object keyed by name, so the authors come out in key order and the
    // values are dropped.
    details.authors = metadata.value(QLatin1String("contributors")).toObject().keys();

    const QJsonObject contact = metadata.value(QLatin1String("contact")).toObject();
    if (contact.contains(QLatin1String("homepage"))) {
        // Stricter than the Fabric reader: a homepage or issues value that is present but not text
        // fails the whole read.
        const auto homepage = Json::stringOrError(contact.value(QLatin1String("homepage")));
        if (!homepage)
            return Unexpected(homepage.error());
        details.homeUrl = *homepage;
    }
    if (contact.contains(QLatin1String("issues"))) {
        const auto issues = Json::stringOrError(contact.value(QLatin1String("issues")));
        if (!issues)
            return Unexpected(issues.error());
        details.issueTracker = *issues;
    }
    if (metadata.contains(QLatin1String("license")))
        details.licenses = fabricLicenses(metadata.value(QLatin1String("license")));
    if (metadata.contains(QLatin1String("icon")))
        details.iconFile = fabricIcon(metadata.value(QLatin1String("icon")));

    const QJsonArray depends = loader->value(QLatin1String("depends")).toArray();
    for (const QJsonValue &entry : depends) {
        // An entry is an id or an object holding one; other kinds, a nested array for example, are
        // skipped.
        QString dependency;
        if (entry.isString()) {
            dependency = entry.toString();
        } else if (entry.isObject()) {
            const QJsonObject object = entry.toObject();
            // Only a JSON true marks the dependency as optional; a missing value or the text
            // "true" keeps it.
            if (object.value(QLatin1String("optional")).toBool(false))
                continue;
            dependency = object.value(QLatin1String("id")).toString();
        } else {
            continue;
        }
        // Leaves out the game and ids such as "quilt_loader", much as the Fabric reader does with
        // its own.
        if (dependency != QLatin1String("minecraft") && !dependency.startsWith(QLatin1String("quilt_")))
            details.dependencies.append(dependency);
    }
    return {};
}

} // namespace ModUtils
