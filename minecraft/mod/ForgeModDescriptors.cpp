// The descriptors of Forge-family mods: mods.toml, mcmod.info, forgeversion.properties and the
// jar manifest's version.

#include "minecraft/mod/ModUtils.h"

#include "core/settings/IniStore.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <toml++/toml.h>

namespace {

// Accepts null, so the result of a table lookup can be passed in unchecked; a missing key and a
// value that is not a string both give an empty text.
QString forgeTomlText(const toml::node *node)
{
    if (!node)
        return {};
    if (const auto *text = node->as_string())
        return QString::fromStdString(text->get());
    return {};
}

QString forgeTomlText(const toml::table &table, const char *key)
{
    return forgeTomlText(table.get(key));
}

// The root table's text, else the first [[mods]] table's.
QString forgeTomlShared(const toml::table &root, const toml::table &mod, const char *key)
{
    // A root value that is not a string does not count and the mod's table is asked; an empty
    // string in the root does count and hides the mod's value.
    if (const auto *text = root.get_as<std::string>(key))
        return QString::fromStdString(text->get());
    return forgeTomlText(mod, key);
}

// A scheme in front of an address written without one; the comparison is case-sensitive as
// Forge's own is.
QString forgeWithScheme(const QString &url)
{
    if (url.isEmpty() || url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"))
        || url.startsWith(QLatin1String("ftp://")))
        return url;
    return QStringLiteral("http://") + url;
}

// Appends the ids of the required dependencies. Entries that are not tables or have no text
// "modId" are skipped without failing the rest.
void forgeTomlDependencies(ModDetails &details, const toml::array &dependencies)
{
    static const QSet<QString> ignored = {QString(), QStringLiteral("forge"), QStringLiteral("neoforge"),
                                          QStringLiteral("minecraft")};
    for (const toml::node &entry : dependencies) {
        const toml::table *dependency = entry.as_table();
        if (!dependency)
            continue;
        const auto *id = dependency->get_as<std::string>("modId");
        if (!id)
            continue;
        const QString modId = QString::fromStdString(id->get());
        if (ignored.contains(modId))
            continue;
        const auto *type = dependency->get_as<std::string>("type");
        const auto *mandatory = dependency->get_as<bool>("mandatory");
        // Either key is enough: type = "required" or mandatory = true. An entry with neither is
        // treated as optional and left out.
        if ((type && type->get() == "required") || (mandatory && mandatory->get()))
            details.dependencies.append(modId);
    }
}

} // namespace

namespace ModUtils {

// Describes the first [[mods]] table only. When the text does not parse or that table is missing,
// the reason is logged and default details are returned instead of the ones started here.
ModDetails readModsToml(const QByteArray &bytes)
{
    ModDetails details;
    details.loaders = ModPlatform::Forge;

    toml::table root;
    try {
        // The view only borrows the bytes, with their length given, so they need no terminating
        // zero; they have to live until the parse is done.
        root = toml::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const toml::parse_error &error) {
        qWarning().noquote() << "Could not read mods.toml:"
                             << QString::fromUtf8(error.description().data(), qsizetype(error.description().size()));
        return {};
    }

    const toml::array *mods = root.get_as<toml::array>("mods");
    if (!mods) {
        qWarning() << "Corrupted mods.toml? Couldn't find [[mods]] array!";
        return {};
    }
    if (mods->empty()) {
        qWarning() << "Corrupted mods.toml? [[mods]] didn't have an element at index 0!";
        return {};
    }
    const toml::table *mod = mods->get(0)->as_table();
    if (!mod) {
        qWarning() << "Corrupted mods.toml? [[mods]] was not a table!";
        return {};
    }

    details.modId = forgeTomlText(*mod, "modId");
    details.version = forgeTomlText(*mod, "version");
    details.name = forgeTomlText(*mod, "displayName");
    details.description = forgeTomlText(*mod, "description");

    // The authors are one text in this format and stay one entry: "Ann, Bob" is not split.
    const QString authors = forgeTomlShared(root, *mod, "authors");
    if (!authors.isEmpty())
        details.authors.append(authors);
    // Only the home page gets a scheme added; the issue tracker is kept as written.
    details.homeUrl = forgeWithScheme(forgeTomlShared(root, *mod, "displayURL"));
    details.issueTracker = forgeTomlShared(root, *mod, "issueTrackerURL");
    const QString license = forgeTomlShared(root, *mod, "license");
    if (!license.isEmpty())
        details.licenses.append(ModLicense::fromText(license));
    details.iconFile = forgeTomlShared(root, *mod, "logoFile");

    const toml::node *dependencies = root.get("dependencies");
    if (!dependencies)
        return details;
    // Dependencies come in two layouts: a plain [[dependencies]] list, or [[dependencies.somemod]]
    // lists in a table keyed by the mod they belong to.
    if (const toml::array *list = dependencies->as_array()) {
        forgeTomlDependencies(details, *list);
    } else if (const toml::table *byMod = dependencies->as_table()) {
        const std::string ownId = details.modId.toStdString();
        const toml::node *chosen = byMod->get(ownId);
        // When no list is filed under the mod's own id, the first one in key order is used: with
        // modId "foo" and only [[dependencies.bar]], the list of "bar" is read.
        if (!chosen && !byMod->empty())
            chosen = &byMod->cbegin()->second;
        if (chosen && chosen->is_array())
            forgeTomlDependencies(details, *chosen->as_array());
    }
    return details;
}

// The root is either the bare array of mods or an object that wraps the array together with a
// format number. Anything else, unparsable bytes included, gives default details.
ModDetails readMcmodInfo(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isArray())
        return readMcmodInfoEntry(document.array());
    if (!document.isObject())
        return {};

    const QJsonObject root = document.object();
    const QJsonValue formatValue =
        root.contains(QLatin1String("modinfoversion")) ? root.value(QLatin1String("modinfoversion"))
                                                       : root.value(QLatin1String("modListVersion"));
    // The format may be a number or text: 2 is taken directly, "2" first gives -1 and is then
    // converted from its text, and a missing value ends as 0.
    int format = formatValue.toInt(-1);
    if (format < 0)
        format = formatValue.toString().toInt();
    // A different format is only logged; the list is still read if there is one.
    if (format != 2) {
        qWarning().noquote() << QStringLiteral("The value of 'modListVersion' is \"%1\" (expected \"2\")! The file "
                                               "may be corrupted.")
                                    .arg(format);
        qWarning() << "The contents of 'mcmod.info' are as follows:";
        qWarning().noquote() << QString::fromUtf8(bytes);
    }
    const QJsonValue list = root.contains(QLatin1String("modlist")) ? root.value(QLatin1String("modlist"))
                                                                     : root.value(QLatin1String("modList"));
    if (!list.isArray())
        return {};
    return readMcmodInfoEntry(list.toArray());
}

// Reads the first entry of the array and ignores further mods; an empty array or a first entry
// that is not an object gives default details.
ModDetails readMcmodInfoEntry(const QJsonArray &mods)
{
    if (mods.isEmpty() || !mods.first().isObject())
        return {};
    const QJsonObject mod = mods.first().toObject();
    ModDetails details;
    details.loaders = ModPlatform::Forge;

    details.modId = mod.value(QLatin1String("modid")).toString();
    const QString name = mod.value(QLatin1String("name")).toString();
    // "Example Mod" is the placeholder of Forge's mod template, so the name is left unset rather
    // than shown.
    if (name != QLatin1String("Example Mod"))
        details.name = name;
    details.version = mod.value(QLatin1String("version")).toString();
    details.homeUrl = forgeWithScheme(mod.value(QLatin1String("url")).toString().trimmed());
    details.description = mod.value(QLatin1String("description")).toString();

    // "authorList" goes first; "authors" is asked when it is missing, empty or not an array.
    QJsonArray authors = mod.value(QLatin1String("authorList")).toArray();
    if (authors.isEmpty())
        authors = mod.value(QLatin1String("authors")).toArray();
    for (const QJsonValue &author : std::as_const(authors))
        details.authors.append(author.toString());

    if (mod.contains(QLatin1String("logoFile")))
        details.iconFile = mod.value(QLatin1String("logoFile")).toString();
    // The same prefix is cut from dependencies in addMcmodDependency, so "mod_Foo" becomes "Foo"
    // on both sides and the ids can be matched. Change both together.
    if (details.modId.startsWith(QLatin1String("mod_")))
        details.modId.remove(0, 4);

    // The presence of "requiredMods" decides, not its content: an empty list there still hides
    // "dependencies".
    const QLatin1String dependencyKey = mod.contains(QLatin1String("requiredMods")) ? QLatin1String("requiredMods")
                                                                                    : QLatin1String("dependencies");
    if (mod.contains(dependencyKey)) {
        const QJsonArray dependencies = mod.value(dependencyKey).toArray();
        for (const QJsonValue &dependency : dependencies)
            addMcmodDependency(details, dependency.toString());
    }
    return details;
}

// Reduces an entry to the bare mod id: "required-after:mod_Foo@[1.2,)" loses the part up to the
// colon, then the version from the "@" on, then the prefix, and "Foo" is appended.
void addMcmodDependency(ModDetails &details, QString dependency)
{
    if (dependency == QLatin1String("mod_MinecraftForge") || dependency == QLatin1String("Forge"))
        return;
    if (const qsizetype colon = dependency.indexOf(QLatin1Char(':')); colon >= 0)
        dependency = dependency.mid(colon + 1);
    if (const qsizetype at = dependency.indexOf(QLatin1Char('@')); at >= 0)
        dependency.truncate(at);
    // Has to come after the colon cut, since the prefix is only recognised at the start of the
    // text.
    if (dependency.startsWith(QLatin1String("mod_")))
        dependency.remove(0, 4);
    details.dependencies.append(dependency);
}

// Name, id and home page are fixed; only the version comes from the properties. If they cannot be
// loaded, the version stays unset.
ModDetails readForgeVersionProperties(const QByteArray &bytes)
{
    ModDetails details;
    details.loaders = ModPlatform::Forge;
    details.name = QStringLiteral("Minecraft Forge");
    details.modId = QStringLiteral("Forge");
    details.homeUrl = QStringLiteral("http://www.minecraftforge.net/forum/");

    IniStore properties;
    if (!properties.loadFromBytes(bytes))
        return details;
    const auto number = [&properties](const char *key) {
        return properties.valueOr(QLatin1String(key), QStringLiteral("0")).toString();
    };
    details.version = QStringList{number("forge.major.number"), number("forge.minor.number"),
                                  number("forge.revision.number"), number("forge.build.number")}
                          .join(QLatin1Char('.'));
    return details;
}

// Takes the first line that starts with the key, in upper or lower case: "implementation-version:
// 1.4.2" gives "1.4.2". Callers get the text "NONE", not an empty string, when there is no usable
// version.
QString readManifestVersion(const QByteArray &bytes)
{
    static const QLatin1String key("Implementation-Version: ");
    QString version;
    const QStringList lines = QString::fromUtf8(bytes).split(lineBreakRegex);
    for (const QString &line : lines) {
        if (line.startsWith(key, Qt::CaseInsensitive)) {
            version = QString(line).remove(key, Qt::CaseInsensitive);
            break;
        }
    }
    // A build script can write Gradle's description of the property instead of its value; that
    // text is no version.
    if (version.isEmpty() || version.contains(QLatin1String("task ':jar' property 'archiveVersion'")))
        return QStringLiteral("NONE");
    return version;
}

} // namespace ModUtils
