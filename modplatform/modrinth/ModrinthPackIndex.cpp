/*
 * Converts between the JSON of a pack index and the structures used by the installer and the
 * export. Reading starts from a file or from bytes, and both ways meet in readRoot, which checks
 * format and game first, then reads the files and, if asked, the dependencies. The first error
 * travels up as text, and the half-filled index is dropped with it. Writing goes through
 * buildIndex, which sorts what it gets, so the order of the input files does not show in the
 * output. Both directions share the table of dependencyKeys, which ties the index's keys to
 * component uids.
 */
#include "modplatform/modrinth/ModrinthPackIndex.h"

#include "core/text/Json.h"
#include "net/WebUrl.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Modrinth {

namespace {

const QString modrinthIndexWhat = QStringLiteral("modrinth.index.json");

// The functions here belong to no QObject and have no tr(), so the context is given by hand. The
// text is looked up at each call and follows the language then in force.
QString indexText(const char *text)
{
    return QCoreApplication::translate("Modrinth", text);
}

// Has to run before QByteArray::fromHex, which skips characters that are not hexadecimal and would
// turn a damaged digest into a shorter one without a word. Both letter cases pass, as they decode
// to the same 64 bytes.
bool isModrinthSha512Hex(const QString &text)
{
    static constexpr qsizetype sha512HexLength = 128;
    return text.size() == sha512HexLength && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
           });
}

// The addresses of one file. Unusable ones are skipped; a file whose addresses are all unusable
// cannot be installed.
Expected<QList<QUrl>> readDownloads(const QJsonObject &file, const QString &path)
{
    const QJsonArray downloads = file.value(QStringLiteral("downloads")).toArray();
    QList<QUrl> urls;
    bool malformed = false;
    for (const QJsonValue &element : downloads) {
        // An element that is not a string gives an empty text, which QUrl holds invalid, so it is
        // counted as malformed.
        const QString text = element.toString();
        const QUrl url(text, QUrl::TolerantMode);
        if (!url.isValid()) {
            qDebug() << QStringLiteral("Download URL (%1) for %2 is not a correctly formatted URL").arg(text, path);
            malformed = true;
            continue;
        }
        // Files are fetched from strangers' indexes: nothing but https, so nobody on the way
        // swaps them (the hash is checked too, but it came over the same kind of channel).
        if (!WebUrl::isHttpsOrLoopback(url)) {
            qDebug() << "Download URL" << text << "for" << path << "is not an https address";
            continue;
        }
        urls.append(url);
    }
    // Only a list that had entries and lost them all is an error. A missing or empty "downloads"
    // gives an empty list, and the caller accepts the file without addresses.
    if (!downloads.isEmpty() && urls.isEmpty()) {
        // A malformed address decides the message even when others failed for not being https: one
        // broken and one http address are reported as the former.
        if (malformed)
            return Unexpected(indexText("Download URL for %1 is not a correctly formatted URL").arg(path));
        return Unexpected(indexText("No download URL for %1 is an https address").arg(path));
    }
    return urls;
}

// The size the index declares; 0 (unknown) when it gives none a download could be held to.
qint64 declaredSize(const QJsonObject &file)
{
    const QJsonValue size = file.value(QStringLiteral("fileSize"));
    // The -1 stands for a value that is not a number, and fails the range test below.
    const double bytes = size.toDouble(-1);
    // The range is tested before the cast, which would be undefined for a double too large for
    // qint64. The bound lies just below 2^53, up to which a double holds whole numbers exactly. So
    // 1024 is kept, while 1024.5, -5, 1e16 and the text "1024" all give 0.
    return size.isDouble() && bytes >= 0 && bytes < 9.0e15 && bytes == std::floor(bytes) ? qint64(bytes) : 0;
}

enum class Presence : quint8 { Required, Optional, Dropped };

// Decided by the client's side alone; the server's value is not read. No "env", or an empty one,
// means required. An "env" that leaves out "client" counts as unsupported, so the file is dropped.
// Any other word than "unsupported" or "optional" means required.
Presence presenceOf(const QJsonObject &file)
{
    const QJsonObject env = file.value(QStringLiteral("env")).toObject();
    if (env.isEmpty())
        return Presence::Required;
    const QString client = env.value(QStringLiteral("client")).toString(QStringLiteral("unsupported"));
    if (client == QLatin1String("unsupported"))
        return Presence::Dropped;
    return client == QLatin1String("optional") ? Presence::Optional : Presence::Required;
}

// Appends to the index as it goes and stops at the first bad entry, so after an error the lists
// are partly filled; readRoot returns the error and not the index.
Expected<void> readFiles(const QJsonObject &root, PackIndex &index)
{
    const auto files = Json::requireObjectArray(root, QStringLiteral("files"), modrinthIndexWhat);
    if (!files)
        return Unexpected(files.error());
    for (const QJsonObject &file : *files) {
        auto path = Json::stringMemberOrError(file, QStringLiteral("path"));
        if (!path)
            return Unexpected(path.error());
        // Done first, so that the entry and the messages below all carry one form: "mods\a.jar"
        // becomes "mods/a.jar".
        path->replace(QLatin1Char('\\'), QLatin1Char('/'));

        const Presence presence = presenceOf(file);
        // Skipped before the hashes are looked at: a file the client does not use cannot fail the
        // pack, even with a missing digest.
        if (presence == Presence::Dropped)
            continue;

        const auto hashes = Json::objectMemberOrError(file, QStringLiteral("hashes"));
        if (!hashes)
            return Unexpected(hashes.error());
        const auto sha512 = Json::stringMemberOrError(*hashes, QStringLiteral("sha512"));
        if (!sha512)
            return Unexpected(sha512.error());
        // Without a digest the download could not be checked at all.
        if (!isModrinthSha512Hex(*sha512))
            return Unexpected(indexText("The SHA-512 of %1 is not 128 hexadecimal digits").arg(*path));

        auto downloads = readDownloads(file, *path);
        if (!downloads)
            return Unexpected(downloads.error());

        // The 128 checked digits become 64 raw bytes, which no longer depend on the letter case
        // used in the index.
        PackIndexFile entry{*path, QByteArray::fromHex(sha512->toLatin1()), std::move(*downloads),
                            declaredSize(file)};
        if (presence == Presence::Optional)
            index.optionalFiles.append(std::move(entry));
        else
            index.requiredFiles.append(std::move(entry));
    }
    return {};
}

// Replaces the index's keys by component uids: "fabric-loader" with "0.15.0" is stored as
// "net.fabricmc.fabric-loader" with "0.15.0".
Expected<void> readPackDependencies(const QJsonObject &root, PackIndex &index)
{
    const auto dependencies = Json::objectMemberOrError(root, QStringLiteral("dependencies"), modrinthIndexWhat);
    if (!dependencies)
        return Unexpected(dependencies.error());
    for (auto it = dependencies->constBegin(); it != dependencies->constEnd(); ++it) {
        const auto &keys = dependencyKeys();
        const auto known = std::find_if(keys.cbegin(), keys.cend(),
                                        [&it](const DependencyKey &key) { return key.key == it.key(); });
        // An unknown key is an error and not skipped; otherwise the pack would be set up without
        // something it says it needs.
        if (known == keys.cend())
            return Unexpected(QStringLiteral("Unknown dependency type: ") + it.key());
        if (!it.value().isString())
            return Unexpected(known->label + QStringLiteral(" is not a string"));
        index.components.insert(known->uid, it.value().toString());
    }
    return {};
}

// Format and game come before everything else, because the meaning of the other members depends on
// them. A format other than 1 is refused even if the rest would read.
Expected<PackIndex> readRoot(const QJsonObject &root, IndexContent content)
{
    const auto formatVersion = Json::integerMemberOrError(root, QStringLiteral("formatVersion"), modrinthIndexWhat);
    if (!formatVersion)
        return Unexpected(formatVersion.error());
    if (*formatVersion != 1)
        return Unexpected(QStringLiteral("Unknown format version: %1").arg(*formatVersion));
    const auto game = Json::stringMemberOrError(root, QStringLiteral("game"), modrinthIndexWhat);
    if (!game)
        return Unexpected(game.error());
    if (*game != QLatin1String("minecraft"))
        return Unexpected(QStringLiteral("Unknown game: ") + *game);

    PackIndex index;
    // With FilesOnly the dependencies are not even looked at, so an index that lacks them, or
    // names an unknown one, still gives its files.
    const bool packData = content == IndexContent::WithPackData;
    if (packData) {
        index.versionId = root.value(QStringLiteral("versionId")).toString();
        index.name = root.value(QStringLiteral("name")).toString();
    }
    if (const auto files = readFiles(root, index); !files)
        return Unexpected(files.error());
    if (packData) {
        if (const auto dependencies = readPackDependencies(root, index); !dependencies)
            return Unexpected(dependencies.error());
    }
    return index;
}

// Both sides get the same word unless the file is client-only. An optional client-only file gives
// client "optional" and server "unsupported"; a plain required one gives "required" twice.
QJsonObject envObject(const ExportedFile &file, bool optional)
{
    const QString both = optional ? QStringLiteral("optional") : QStringLiteral("required");
    return QJsonObject{
        {QStringLiteral("client"), both},
        {QStringLiteral("server"), file.clientOnly ? QStringLiteral("unsupported") : both},
    };
}

} // namespace

// One table serves reading and writing, so a row added here is accepted by the reader and written
// by the export at once. The list is built at the first call, which spares it from depending on
// the order in which globals are set up.
const QList<DependencyKey> &dependencyKeys()
{
    static const QList<DependencyKey> keys = {
        {QStringLiteral("minecraft"), QStringLiteral("net.minecraft"), QStringLiteral("Minecraft version")},
        {QStringLiteral("quilt-loader"), QStringLiteral("org.quiltmc.quilt-loader"),
         QStringLiteral("Quilt Loader version")},
        {QStringLiteral("fabric-loader"), QStringLiteral("net.fabricmc.fabric-loader"),
         QStringLiteral("Fabric Loader version")},
        {QStringLiteral("forge"), QStringLiteral("net.minecraftforge"), QStringLiteral("Forge version")},
        {QStringLiteral("neoforge"), QStringLiteral("net.neoforged"), QStringLiteral("NeoForge version")},
    };
    return keys;
}

Expected<PackIndex> readIndex(const QString &path, IndexContent content)
{
    const auto root = Json::readObjectOrError(path, modrinthIndexWhat, maxIndexBytes);
    if (!root)
        return Unexpected(root.error());
    return readRoot(*root, content);
}

Expected<PackIndex> parseIndex(const QByteArray &bytes, IndexContent content)
{
    const auto root = Json::parseObjectOrError(bytes, modrinthIndexWhat);
    if (!root)
        return Unexpected(root.error());
    return readRoot(*root, content);
}

QByteArray buildIndex(const ExportedPack &pack)
{
    QJsonObject dependencies;
    for (const DependencyKey &key : dependencyKeys()) {
        const auto version = pack.components.constFind(key.uid);
        // A component outside the table has no key in the index and is passed over; a key without
        // a component is left out, not written empty.
        if (version != pack.components.constEnd())
            dependencies.insert(key.key, *version);
    }

    static const QString disabled = QStringLiteral(".disabled");
    QList<std::pair<QString, QJsonObject>> entries;
    entries.reserve(pack.files.size());
    for (const ExportedFile &file : pack.files) {
        // The suffix is the part after the last dot and is taken from the text alone, without
        // touching the disk. "mods/a.jar.disabled" is cut by the nine characters of ".disabled" to
        // "mods/a.jar". With optionalFiles off it keeps its full name and is written as required.
        const bool optional = pack.optionalFiles && QFileInfo(file.path).suffix() == QLatin1String("disabled");
        const QString path = optional ? file.path.chopped(disabled.size()) : file.path;
        entries.append({path, QJsonObject{
                                  {QStringLiteral("path"), path},
                                  {QStringLiteral("env"), envObject(file, optional)},
                                  {QStringLiteral("downloads"), QJsonArray{file.url}},
                                  {QStringLiteral("hashes"), QJsonObject{{QStringLiteral("sha1"), file.sha1},
                                                                         {QStringLiteral("sha512"), file.sha512}}},
                                  {QStringLiteral("fileSize"), file.size},
                              }});
    }
    // The path is kept beside its object so that sorting needs no look into the JSON. The
    // comparison minds case: "mods/B.jar" comes before "mods/a.jar".
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QJsonArray files;
    for (const auto &entry : entries)
        files.append(entry.second);

    QJsonObject root{
        {QStringLiteral("formatVersion"), 1},
        {QStringLiteral("game"), QStringLiteral("minecraft")},
        {QStringLiteral("versionId"), pack.versionId},
        {QStringLiteral("name"), pack.name},
        {QStringLiteral("dependencies"), dependencies},
        {QStringLiteral("files"), files},
    };
    if (!pack.summary.isEmpty())
        root.insert(QStringLiteral("summary"), pack.summary);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace Modrinth
