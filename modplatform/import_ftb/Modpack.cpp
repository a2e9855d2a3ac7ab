/*
 * Reads an instance folder of the FTB app into a Modpack record. readInstanceDirectory leads:
 * "instance.json" must be readable, or the whole read fails. The loader comes from that file's
 * "modLoader" text, or else from the targets in "version.json", and the picture from "folder.jpg"
 * or else the app's logo file. A missing loader or picture does not fail the read; the record just
 * goes without it.
 */
#include "modplatform/import_ftb/Modpack.h"

#include "core/files/FileSystem.h"
#include "core/text/Json.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace FTBImportAPP {

namespace {

// False for a folder of that name as well as for a missing path; a link to a file counts as a
// file.
bool isRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

// Play times are kept in milliseconds: a few hundred hours pass what 32 bits hold.
Expected<qint64> wideIntegerMember(const QJsonObject &object, const QString &key)
{
    // Asked first, so that a missing key and a value of the wrong type get different messages.
    if (!object.contains(key))
        return Unexpected(key + QStringLiteral(" is missing from its parent object"));
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return Unexpected(key + QStringLiteral(" is not a double"));
    const double number = value.toDouble();
    // 12.5 leaves 0.5 and is refused, while 12.0 passes.
    if (std::fmod(number, 1.0) != 0.0)
        return Unexpected(key + QStringLiteral(" is not an integer"));
    // 2^63 itself is a double; everything from it up is clamped while still a double.
    constexpr double high = 9223372036854775807.0;
    // Converting a double outside the range of qint64 is undefined in C++, so both ends are cut
    // off before the cast below. For scale, 600 hours are 2,160,000,000 ms, just past the
    // 2,147,483,647 of a signed 32-bit number.
    if (number >= high)
        return std::numeric_limits<qint64>::max();
    if (number <= -high)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

// "forge-47.2.0": the loader's id, then its version; more parts are ignored.
void readModLoaderText(const QString &text, Modpack &pack)
{
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char('-'));
    // Text without a dash, such as "forge", leaves both fields as they were. The loader type then
    // stays absent, and readInstanceDirectory turns to the version file.
    if (parts.size() < 2)
        return;
    pack.loaderVersion = parts.at(1).trimmed();
    // Sets the type even for a name that is not known, so the version file is not consulted in
    // that case.
    pack.loaderType = ModPlatform::modLoaderFromName(parts.at(0).toLower());
}

// Fills the pack key by key. On an error the pack may be partly filled, and the caller drops it.
Expected<void> readInstanceJson(const QJsonObject &object, Modpack &pack)
{
    // The two helpers write the field only after a successful read and otherwise pass on the
    // error.
    const auto text = [&object](const char *key, QString &field) -> Expected<void> {
        const QString name = QLatin1String(key);
        auto value = Json::stringMemberOrError(object, name, name);
        if (!value)
            return Unexpected(value.error());
        field = *value;
        return {};
    };
    const auto integer = [&object](const char *key, int &field) -> Expected<void> {
        const QString name = QLatin1String(key);
        auto value = Json::integerMemberOrError(object, name, name);
        if (!value)
            return Unexpected(value.error());
        field = *value;
        return {};
    };
    // The six reads have all run before the loop looks at the first result, so fields after a bad
    // key may be filled too.
    for (const auto &read : {text("uuid", pack.uuid), integer("id", pack.id), integer("versionId", pack.versionId),
                             text("name", pack.name), text("version", pack.version),
                             text("mcVersion", pack.mcVersion)}) {
        // A braced list is built left to right, so the first error is that of the first bad key.
        if (!read)
            return read;
    }
    // Optional, unlike the keys around it, and kept in whatever JSON type it has.
    if (object.contains(QStringLiteral("jvmArgs")))
        pack.jvmArgs = object.value(QStringLiteral("jvmArgs")).toVariant();
    const auto playTime = wideIntegerMember(object, QStringLiteral("totalPlayTime"));
    if (!playTime)
        return Unexpected(playTime.error());
    pack.totalPlayTime = *playTime;
    // Read into a local because the text is split over two fields of the pack.
    QString modLoader;
    if (auto read = text("modLoader", modLoader); !read)
        return read;
    readModLoaderText(modLoader, pack);
    return {};
}

} // namespace

const QMap<int, QByteArray> &logoImageFormats()
{
    // Built on the first call and kept until the program ends, so the reference and iterators into
    // it stay valid.
    static const QMap<int, QByteArray> formats{{0, "png"}, {1, "jpg"}, {2, "gif"}, {3, "webp"}};
    return formats;
}

Expected<Modpack> readInstanceDirectory(const QString &path)
{
    Modpack pack;
    pack.path = path;
    const QString instanceJson = FS::joinPaths(path, QStringLiteral("instance.json"));
    if (!isRegularFile(instanceJson))
        return Unexpected(QStringLiteral("Couldn't find ftb instance json"));
    const auto document =
        Json::readDocumentOrError(QFileInfo(instanceJson).absoluteFilePath(), QStringLiteral("FTB_APP instance JSON file"));
    if (!document)
        return Unexpected(document.error());
    if (auto read = readInstanceJson(document->object(), pack); !read)
        return Unexpected(read.error());

    // A fallback for when "modLoader" gave no loader. An error here is only logged, and the pack
    // is returned without one.
    if (!pack.loaderType) {
        if (auto read = readLoaderFromVersionFile(path, pack.loaderType, pack.loaderVersion); !read)
            qDebug() << read.error();
    }

    // The presence of this file decides, not its content; the app's logo is read only when it is
    // absent.
    const QString folderPicture = FS::joinPaths(path, QStringLiteral("folder.jpg"));
    if (isRegularFile(folderPicture))
        pack.icon = QIcon(QFileInfo(folderPicture).absoluteFilePath());
    else
        pack.icon = readAppLogo(FS::joinPaths(FS::joinPaths(path, QStringLiteral(".ftbapp")), QStringLiteral("logo")));
    return pack;
}

Expected<void> readLoaderFromVersionFile(const QString &path, std::optional<ModPlatform::ModLoaderType> &loaderType,
                                         QString &loaderVersion)
{
    // The copy in ".ftbapp" wins; the one in the instance folder itself is looked at only when the
    // first is missing.
    QString versionJson = FS::joinPaths(FS::joinPaths(path, QStringLiteral(".ftbapp")), QStringLiteral("version.json"));
    if (!isRegularFile(versionJson))
        versionJson = FS::joinPaths(path, QStringLiteral("version.json"));
    if (!isRegularFile(versionJson))
        return Unexpected(QStringLiteral("Couldn't find ftb version json"));
    const auto document = Json::readDocumentOrError(versionJson, QStringLiteral("FTB_APP version JSON file"));
    if (!document)
        return Unexpected(document.error());
    const auto targets = Json::arrayMemberOrError(document->object(), QStringLiteral("targets"), QStringLiteral("targets"));
    if (!targets)
        return Unexpected(targets.error());

    static constexpr ModPlatform::ModLoaderType installable[] = {ModPlatform::NeoForge, ModPlatform::Forge,
                                                                 ModPlatform::Fabric, ModPlatform::Quilt};
    // Takes the first target that names an installable loader: "minecraft" 1.20.1 followed by
    // "forge" 47.2.0 gives Forge and "47.2.0". A malformed target before it ends the search with
    // an error, one after it is not looked at.
    for (const QJsonValue &value : *targets) {
        const auto target = Json::objectOrError(value, QStringLiteral("target"));
        if (!target)
            return Unexpected(target.error());
        const auto name = Json::stringMemberOrError(*target, QStringLiteral("name"), QStringLiteral("name"));
        if (!name)
            return Unexpected(name.error());
        const auto version = Json::stringMemberOrError(*target, QStringLiteral("version"), QStringLiteral("version"));
        if (!version)
            return Unexpected(version.error());
        const ModPlatform::ModLoaderType type = ModPlatform::modLoaderFromName(*name);
        if (std::find(std::begin(installable), std::end(installable), type) != std::end(installable)) {
            loaderType = type;
            loaderVersion = *version;
            return {};
        }
    }
    // Finding no loader is no error: the caller gets success, and its two values are untouched.
    return {};
}

// The file is one type byte followed by the picture: a first byte of 1 means that the rest is read
// as JPEG.
QIcon readAppLogo(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    char type = 0;
    if (!file.getChar(&type)) {
        qDebug() << "Missing FTB image type header at" << path;
        return {};
    }
    // Read as unsigned, so a byte of 0x80 or more is looked up as 128 to 255 and not as a negative
    // number.
    const auto format = logoImageFormats().constFind(int(quint8(type)));
    if (format == logoImageFormats().cend()) {
        qDebug().nospace().noquote() << "Don't recognize FTB image type 0x" << QString::number(qint8(type), 16);
        return {};
    }
    // Reading the type byte moved the position on by one, so this is the picture alone.
    QByteArray bytes = file.readAll();
    // The buffer works on the byte array without owning it, and the reader on the buffer, so both
    // must outlive the reading.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, *format);
    // The type byte decides: bytes of another format are no valid picture of this one.
    reader.setAutoDetectImageFormat(false);
    const QPixmap pixmap = QPixmap::fromImage(reader.read());
    // A picture that could not be decoded comes out of the reader as a null image and so as a null
    // pixmap.
    if (pixmap.isNull()) {
        qDebug() << "The FTB image at" << path << "is not valid";
        return {};
    }
    return QIcon(pixmap);
}

} // namespace FTBImportAPP
