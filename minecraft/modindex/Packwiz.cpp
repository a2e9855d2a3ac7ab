/*
 * Turns TOML metadata files into Mod records and back, one file per record. Loading checks the
 * name, finds the file whatever its letter case, parses it and then drops the whole record if its
 * file name or hash text is refused. Storing runs the same name checks, builds a TOML table and
 * commits it through a TSaveFile. Failures are logged and come back as a blank record or false, so
 * callers test isValid() or the returned flag. No state is kept between calls: each one works on
 * the folder as it is at that moment.
 */
#include "minecraft/modindex/Packwiz.h"

#include "core/files/FileSystem.h"
#include "core/files/TSaveFile.h"
#include "core/text/Version.h"
#include "minecraft/modindex/Hashing.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include <toml++/toml.h>

namespace Packwiz::V1 {

namespace {

const QString packwizSuffix = QStringLiteral(".pw.toml");

// Indexed by the side value; 0 (unset) is written as the empty text.
const char *const packwizSideNames[] = {"", "client", "server", "both"};
// Indexed by ModPlatform::DependencyKind.
const char *const packwizDependencyKinds[] = {"REQUIRED", "OPTIONAL", "INCOMPATIBLE", "EMBEDDED",
                                              "TOOL",     "INCLUDE",  "UNKNOWN"};
// The position of "UNKNOWN", which must stay the last entry: it is the fallback when reading and
// the upper bound of both lookups.
constexpr int packwizUnknownKind = 6;

std::string packwizStd(const QString &text)
{
    return text.toStdString();
}

// The key's string; empty for a value of another type, null (and a debug line) when missing.
QString readStringProperty(const toml::table &table, const char *key)
{
    // The two empty results differ: a missing key gives a null string, a value of another type an
    // empty one that is not null.
    const toml::node *node = table.get(key);
    if (!node) {
        qDebug().nospace() << "Failed to read str property '" << key << "' in mod metadata.";
        return {};
    }
    if (const auto value = node->value_exact<std::string>())
        return QString::fromStdString(*value);
    return QStringLiteral("");
}

// The key as a 32-bit integer; 0 for what is not one (fractions, values out of range, texts).
int readIntProperty(const toml::table &table, const char *key)
{
    const toml::node *node = table.get(key);
    if (!node) {
        qDebug().nospace() << "Failed to read int property '" << key << "' in mod metadata.";
        return 0;
    }
    // A double holds each 32-bit integer exactly, so one pair of bounds serves both number types.
    // For example 3.0 gives 3, while 3.5 and 2147483648 give 0.
    constexpr double low = std::numeric_limits<qint32>::min();
    constexpr double high = std::numeric_limits<qint32>::max();
    if (const auto value = node->value_exact<int64_t>())
        return *value >= low && *value <= high ? int(*value) : 0;
    // The finite and range tests come before the cast, because converting an out-of-range double
    // to int is undefined in C++.
    if (const auto value = node->value_exact<double>())
        return std::isfinite(*value) && std::trunc(*value) == *value && *value >= low && *value <= high ? int(*value)
                                                                                                       : 0;
    if (const auto value = node->value_exact<bool>())
        return *value ? 1 : 0;
    return 0;
}

// The search starts at 1, so "client" gives 1 and "both" gives 3, while empty or unrecognised text
// ends as 0, unset. The comparison is case-sensitive.
quint8 packwizSideFromText(const QString &side)
{
    for (quint8 value = 1; value < 4; ++value)
        if (side == QLatin1String(packwizSideNames[value]))
            return value;
    return 0;
}

// Values of 4 and above have no text and give a null string, which keeps the index inside
// packwizSideNames.
QString packwizSideText(quint8 side)
{
    return side < 4 ? QString::fromLatin1(packwizSideNames[side]) : QString();
}

// The text is upper-cased before comparing, so "optional" and "OPTIONAL" both give 1. Text that
// matches nothing becomes the unknown kind, so the dependency is kept.
ModPlatform::DependencyKind packwizKindFromText(const QString &text)
{
    for (int kind = 0; kind <= packwizUnknownKind; ++kind)
        if (text.toUpper() == QLatin1String(packwizDependencyKinds[kind]))
            return ModPlatform::DependencyKind(kind);
    return ModPlatform::DependencyKind(packwizUnknownKind);
}

// The range check guards the array index: an enum value outside the table gives a null string.
QString packwizKindText(ModPlatform::DependencyKind kind)
{
    const int value = int(kind);
    return value >= 0 && value <= packwizUnknownKind ? QString::fromLatin1(packwizDependencyKinds[value]) : QString();
}

// Works on its own copy of the list. Duplicates are removed by exact text, so two spellings of an
// equal version both stay, and gameVersionLess gives them a fixed order.
QStringList packwizSortedVersions(QStringList versions)
{
    versions.removeDuplicates();
    std::sort(versions.begin(), versions.end(), gameVersionLess);
    return versions;
}

// Accepts null, as as_array() returns for a missing key or another type, and gives an empty list.
// Entries that are not strings are skipped and the rest are kept.
QStringList packwizStrings(const toml::array *array)
{
    QStringList texts;
    if (array)
        for (const toml::node &entry : *array)
            if (const auto value = entry.value_exact<std::string>())
                texts << QString::fromStdString(*value);
    return texts;
}

// Reads the launcher's own keys, which a file may lack: a missing one leaves the field empty or at
// its default and, unlike readStringProperty, logs nothing.
void packwizReadExtensions(const toml::table &table, Mod &mod)
{
    if (const auto releaseType = table["x-tarvolauncher-release-type"].value_exact<std::string>())
        mod.releaseType = ModPlatform::versionTypeFromName(QString::fromStdString(*releaseType));
    // The lock may be a boolean or an integer, where anything but 0 means locked. A value of
    // another type leaves updateLock at false.
    const toml::node *lock = table.get("x-tarvolauncher-lock-update");
    if (const auto value = lock ? lock->value_exact<bool>() : std::nullopt)
        mod.updateLock = *value;
    else if (const auto number = lock ? lock->value_exact<int64_t>() : std::nullopt)
        mod.updateLock = *number != 0;
    // An unrecognised loader name yields 0, so or-ing it in leaves the set unchanged.
    for (const QString &loader : packwizStrings(table["x-tarvolauncher-loaders"].as_array()))
        mod.loaders |= ModPlatform::modLoaderFromName(loader);
    QStringList versions = packwizStrings(table["x-tarvolauncher-mc-versions"].as_array());
    // QString() compares equal to an empty string in Qt, so this drops null and empty entries
    // alike.
    versions.removeAll(QString());
    mod.mcVersions = packwizSortedVersions(versions);
    mod.versionNumber = QString::fromStdString(table["x-tarvolauncher-version-number"].value_or(std::string()));
}

void packwizReadDependencies(const toml::table &table, Mod &mod)
{
    const toml::array *dependencies = table["x-tarvolauncher-dependencies"].as_array();
    if (!dependencies)
        return;
    // An entry that is not a table is passed over, and the dependencies around it are still read.
    for (const toml::node &entry : *dependencies) {
        const toml::table *dependency = entry.as_table();
        if (!dependency)
            continue;
        ModPlatform::Dependency parsed;
        parsed.kind = ModPlatform::DependencyKind(packwizUnknownKind);
        parsed.projectId = readStringProperty(*dependency, "addonId");
        // The version is optional, so its presence is tested first; readStringProperty would log a
        // debug line for each dependency without one.
        if (dependency->contains("version"))
            parsed.versionId = readStringProperty(*dependency, "version");
        parsed.kind = packwizKindFromText(readStringProperty(*dependency, "type"));
        mod.dependencies << parsed;
    }
}

// The record of a parsed file; a blank one without the download and update tables.
Mod packwizParse(const toml::table &table, const QString &slug)
{
    Mod mod;
    mod.slug = slug;
    mod.name = readStringProperty(table, "name");
    mod.filename = readStringProperty(table, "filename");
    mod.side = packwizSideFromText(readStringProperty(table, "side"));
    packwizReadExtensions(table, mod);

    const toml::table *download = table["download"].as_table();
    if (!download) {
        qCritical() << "No [download] section found on mod metadata!";
        // Returning a fresh Mod discards the fields read so far. Its slug is empty, so isValid()
        // is false.
        return {};
    }
    mod.mode = readStringProperty(*download, "mode");
    mod.url = readStringProperty(*download, "url");
    mod.hashFormat = readStringProperty(*download, "hash-format");
    mod.hash = readStringProperty(*download, "hash");

    const toml::table *update = table["update"].as_table();
    if (!update) {
        qCritical() << "No [update] section found on mod metadata!";
        return {};
    }
    // The provider follows from which table is present. With both, curseforge wins and the
    // modrinth table is not read.
    if (const toml::table *flame = (*update)["curseforge"].as_table()) {
        mod.provider = ModPlatform::ResourceProvider::FLAME;
        // CurseForge ids are kept as int and Modrinth ids as text; packwizTable writes them back
        // in the same two forms.
        mod.fileId = readIntProperty(*flame, "file-id");
        mod.projectId = readIntProperty(*flame, "project-id");
    } else if (const toml::table *modrinth = (*update)["modrinth"].as_table()) {
        mod.provider = ModPlatform::ResourceProvider::MODRINTH;
        mod.projectId = readStringProperty(*modrinth, "mod-id");
        mod.fileId = readStringProperty(*modrinth, "version");
    } else {
        qCritical() << "No mod provider on mod metadata!";
        return {};
    }
    packwizReadDependencies(table, mod);
    return mod;
}

toml::array packwizArray(const QStringList &texts)
{
    toml::array array;
    for (const QString &text : texts)
        array.push_back(packwizStd(text));
    return array;
}

// Builds the table that packwizParse reads, so a key renamed here must be renamed there as well.
// The slug is not written: loading takes it from the name it was asked for.
toml::table packwizTable(const Mod &mod)
{
    QStringList loaders;
    // splitModLoaders fixes the order of the names, so equal sets give equal text. It leaves out
    // the data-pack flag, which is therefore not stored.
    for (const ModPlatform::ModLoaderType type : ModPlatform::splitModLoaders(mod.loaders))
        loaders << ModPlatform::modLoaderName(type);
    toml::array dependencies;
    for (const ModPlatform::Dependency &dependency : mod.dependencies) {
        toml::table entry{{"addonId", packwizStd(dependency.projectId.toString())},
                          {"type", packwizStd(packwizKindText(dependency.kind))}};
        // Without a version the key is omitted, matching the contains() test on reading.
        if (!dependency.versionId.isEmpty())
            entry.insert("version", packwizStd(dependency.versionId));
        dependencies.push_back(std::move(entry));
    }

    // Just one provider table is written, and its key is what tells packwizParse the provider.
    toml::table update;
    if (mod.provider == ModPlatform::ResourceProvider::FLAME)
        update.insert("curseforge", toml::table{{"file-id", int64_t(mod.fileId.toInt())},
                                                {"project-id", int64_t(mod.projectId.toInt())}});
    else
        update.insert("modrinth", toml::table{{"mod-id", packwizStd(mod.projectId.toString())},
                                              {"version", packwizStd(mod.fileId.toString())}});

    // toml::table keeps its keys sorted, so the order of this list does not decide the order in
    // the file.
    return toml::table{
        {"name", packwizStd(mod.name)},
        {"filename", packwizStd(mod.filename)},
        {"side", packwizStd(packwizSideText(mod.side))},
        {"x-tarvolauncher-loaders", packwizArray(loaders)},
        {"x-tarvolauncher-mc-versions", packwizArray(mod.mcVersions)},
        {"x-tarvolauncher-release-type", packwizStd(ModPlatform::releaseTypeName(int(mod.releaseType)))},
        {"x-tarvolauncher-version-number", packwizStd(mod.versionNumber)},
        {"x-tarvolauncher-dependencies", dependencies},
        {"x-tarvolauncher-lock-update", mod.updateLock},
        {"download",
         toml::table{{"mode", packwizStd(mod.mode)},
                     {"url", packwizStd(mod.url)},
                     {"hash-format", packwizStd(mod.hashFormat)},
                     {"hash", packwizStd(mod.hash)}}},
        {"update", update},
    };
}

// toInt() gives 0 for a missing or non-numeric id, so for CurseForge 0 counts as absent. For other
// providers the test is for empty text.
bool packwizHasIds(const Mod &mod)
{
    if (mod.provider == ModPlatform::ResourceProvider::FLAME)
        return mod.fileId.toInt() != 0 && mod.projectId.toInt() != 0;
    return !mod.fileId.toString().isEmpty() && !mod.projectId.toString().isEmpty();
}

// The path of the record's file in the folder; refused for a slug that is not a plain name.
Expected<QString> packwizRecordPath(const QDir &indexDir, const QString &slug)
{
    // The slug needs its own check because the suffix can hide a bad one: ".." becomes
    // "...pw.toml", which passes as a plain name.
    const QString fileName = indexFileName(slug);
    if (!isPlainName(slug) || !isPlainName(fileName))
        return Unexpected(QStringLiteral("\"%1\" is not a plain file name").arg(slug));
    return FS::confinedPath(indexDir.absolutePath(), fileName);
}

} // namespace

// The suffix test is case-sensitive: "example" and "example.pw.toml" both give "example.pw.toml",
// while "example.PW.TOML" gets the suffix added.
QString indexFileName(const QString &slug)
{
    return slug.endsWith(packwizSuffix) ? slug : slug + packwizSuffix;
}

QString locateIndexFile(const QDir &indexDir, const QString &fileName, bool report)
{
    // Where the file system ignores case, this test also succeeds for another spelling, and the
    // requested spelling is returned rather than the one on disk.
    if (QFileInfo(indexDir.filePath(fileName)).isFile())
        return fileName;
    const QStringList names = indexDir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString &candidate : names)
        if (candidate.compare(fileName, Qt::CaseInsensitive) == 0)
            return candidate;
    // Without report the requested name comes back even though no such file was found, so a caller
    // that needs an existing file must check for it.
    if (!report)
        return fileName;
    qCritical() << "Could not find a match for a valid metadata file!";
    qCritical() << "File:" << fileName;
    return {};
}

// The text decides only between versions that compare equal, which makes the order total and the
// sorted lists repeatable.
bool gameVersionLess(const QString &a, const QString &b)
{
    const Version left(a);
    const Version right(b);
    if (left != right)
        return left < right;
    return a < b;
}

// Both slashes are refused on every platform, so a record is judged the same way wherever it is
// read. The null character is refused too, since system calls taking C strings would end the name
// there.
bool isPlainName(const QString &text)
{
    return !text.isEmpty() && text != QLatin1String(".") && text != QLatin1String("..")
           && !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')) && !text.contains(QChar(u'\0'));
}

Mod loadMetadata(const QDir &indexDir, const QString &name)
{
    // The path serves only as a check here; the file is opened under the name locateIndexFile
    // finds, which may differ in letter case.
    const auto path = packwizRecordPath(indexDir, name);
    if (!path) {
        qWarning().noquote() << "Ignoring metadata" << path.error();
        return {};
    }
    const QString fileName = indexFileName(name);
    const QString existing = locateIndexFile(indexDir, fileName, true);
    if (existing.isEmpty())
        return {};
    QFile file(indexDir.filePath(existing));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("Could not open file %1!").arg(fileName);
        qWarning().noquote() << "Reason:" << file.errorString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    toml::table table;
    try {
        // The parser gets a view into bytes, not a copy, so bytes must stay alive and unchanged
        // until parsing ends.
        table = toml::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const toml::parse_error &error) {
        qWarning().noquote() << QStringLiteral("Could not open file %1!").arg(fileName);
        qWarning().noquote() << "Reason:" << QString::fromUtf8(error.description().data(), error.description().size());
        return {};
    }
    Mod mod = packwizParse(table, name);
    // This name comes from the file's content, so the check on the slug says nothing about it. An
    // empty one is let through.
    if (!mod.filename.isEmpty() && !isPlainName(mod.filename)) {
        qWarning().noquote() << "Ignoring metadata" << file.fileName() << "naming the file" << mod.filename;
        return {};
    }
    if (const auto checked = Hashing::checkHashText(mod.hashFormat, mod.hash, mod.filename); !checked) {
        qWarning().noquote() << "Ignoring metadata" << file.fileName() << checked.error();
        return {};
    }
    return mod;
}

// Loads and parses the files one after another until one matches, so a miss costs a read of every
// record in the folder.
Mod findByProjectId(const QDir &indexDir, const QVariant &projectId)
{
    const QStringList names =
        indexDir.entryList({QStringLiteral("*") + packwizSuffix}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString &name : names) {
        // The whole file name is passed, so the slug of the record returned ends in ".pw.toml".
        // indexFileName accepts that form, and the record can be stored again under the same name.
        const Mod mod = loadMetadata(indexDir, name);
        // Ids are compared as text, so the number 123 matches the string "123" whichever type the
        // caller holds.
        if (mod.isValid() && mod.projectId.toString() == projectId.toString())
            return mod;
    }
    return {};
}

Mod buildMetadata(const ModPlatform::IndexedPack &project, const ModPlatform::IndexedVersion &version)
{
    Mod mod;
    mod.slug = project.slug;
    mod.name = project.name;
    mod.filename = version.fileName;
    if (project.provider == ModPlatform::ResourceProvider::FLAME) {
        // CurseForge records carry no address: url stays empty and the mode marks that the file is
        // found through its ids.
        mod.mode = QStringLiteral("metadata:curseforge");
    } else {
        mod.mode = QStringLiteral("url");
        mod.url = version.downloadUrl;
    }
    mod.hashFormat = version.hashType;
    mod.hash = version.hash;
    mod.provider = project.provider;
    mod.fileId = version.fileId;
    mod.projectId = project.projectId;
    // The version's side is the more specific one, so the project's is used only when the
    // version's is unknown. packwizSideText later uses the number as an index.
    const auto side = version.side != ModPlatform::SideSupport::UnknownSide ? version.side : project.side;
    mod.side = quint8(side);
    mod.loaders = version.loaders;
    mod.releaseType = version.releaseType;
    mod.mcVersions = packwizSortedVersions(version.gameVersions);
    // Only a null version number falls back to the version's name; an empty one that is not null
    // is kept.
    mod.versionNumber = version.versionNumber.isNull() ? version.name : version.versionNumber;
    mod.dependencies = version.dependencies;
    return mod;
}

bool storeMetadata(const QDir &indexDir, const Mod &mod)
{
    if (!mod.isValid()) {
        qCritical() << "Tried to update metadata of an invalid mod!";
        return false;
    }
    const QString fileName = indexFileName(mod.slug);
    const auto path = packwizRecordPath(indexDir, mod.slug);
    // All checks come before the folder is created, so a refused record leaves nothing on disk.
    if (!path || !packwizHasIds(mod) || (!mod.filename.isEmpty() && !isPlainName(mod.filename))) {
        qCritical().noquote() << QStringLiteral("Did not write file %1 because missing information!").arg(fileName);
        return false;
    }
    if (!QDir().mkpath(indexDir.absolutePath())) {
        qCritical().noquote() << "Could not open file" << fileName << "error:" << "cannot create the folder";
        return false;
    }
    // Looked up before writing: afterwards the exact name would be found first and a file under
    // the old spelling would be missed.
    const QString existing = locateIndexFile(indexDir, fileName, false);
    std::ostringstream text;
    text << packwizTable(mod) << '\n';
    TSaveFile file(*path);
    // The steps run left to right and stop at the first failure. commit() comes last, since it is
    // what puts the new content in place of the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromStdString(text.str())) < 0 || !file.commit()) {
        qCritical().noquote() << "Could not open file" << fileName << "error:" << file.errorString();
        return false;
    }
    // A record kept under another letter case gives way to the new one, only once that is complete;
    // where the file system ignores case both names are the one file just written.
    const QStringList names = QDir(indexDir.absolutePath()).entryList(QDir::Files | QDir::Hidden);
    // Both names must be listed exactly: with "Foo.pw.toml" on disk and "foo.pw.toml" just
    // written, seeing both proves they are two files and the old one can go.
    if (existing != fileName && names.contains(existing) && names.contains(fileName))
        QFile::remove(indexDir.filePath(existing));
    return true;
}

bool removeMetadata(const QDir &indexDir, const QString &slug)
{
    const auto path = packwizRecordPath(indexDir, slug);
    const QString existing = path ? locateIndexFile(indexDir, indexFileName(slug), false) : QString();
    // locateIndexFile was called without report and may return a name that does not exist, so the
    // file itself is tested. A refused slug arrives here as an empty name.
    if (existing.isEmpty() || !QFileInfo(indexDir.filePath(existing)).isFile()) {
        qWarning().noquote() << QStringLiteral("Tried to delete non-existent mod metadata for %1!").arg(slug);
        return false;
    }
    if (!QFile::remove(indexDir.filePath(existing))) {
        qWarning().noquote() << QStringLiteral("Failed to remove metadata for mod %1!").arg(slug);
        return false;
    }
    return true;
}

} // namespace Packwiz::V1
