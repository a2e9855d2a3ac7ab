/*
 * Reads a cat pack manifest into a default path and a list of dated variants, and picks an image
 * for a given day from them. fromManifest stops at the first error, so a pack that reaches the
 * caller has been read in full. Dates are stored without a year; pathForDate places them in the
 * year of the day asked for, which lets one range serve every year.
 */
#include "ui/themes/cats/JsonCatPack.h"

#include "core/files/FileSystem.h"
#include "core/text/Json.h"

#include <QDir>
#include <QImageReader>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// A missing or fractional field reads as 1; the month is then kept within the year and the day
// within the longest month.
JsonCatPack::PartialDate readPartialDate(const QJsonObject &object)
{
    const auto field = [&object](const char *key, int high) {
        const auto number = Json::integerOrError(object.value(QLatin1String(key)));
        // Month 15 becomes 12, and day 0 becomes 1. catPackDayIn relies on the month being in
        // range, as it builds a date from it.
        return std::clamp(number.value_or(1), 1, high);
    };
    return {field("month", 12), field("day", 31)};
}

// The day in the year, the day capped at the month's length: day 31 of month 2 is the last
// day of February.
QDate catPackDayIn(int year, const JsonCatPack::PartialDate &day)
{
    // The year matters for February: day 31 of month 2 is the 28th in 2023 and the 29th in 2024.
    const int length = QDate(year, day.month, 1).daysInMonth();
    return {year, day.month, std::min(day.day, length)};
}

QStringList catPackImageFilters()
{
    QStringList filters;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        filters.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return filters;
}

Expected<JsonCatPack::Variant> readCatPackVariant(const QJsonObject &object, const QString &folder)
{
    const auto path = Json::stringMemberOrError(object, QStringLiteral("path"), QStringLiteral("Variant path"));
    if (!path)
        return Unexpected(path.error());
    const auto start = Json::objectMemberOrError(object, QStringLiteral("startTime"), QStringLiteral("Variant startTime"));
    if (!start)
        return Unexpected(start.error());
    const auto end = Json::objectMemberOrError(object, QStringLiteral("endTime"), QStringLiteral("Variant endTime"));
    if (!end)
        return Unexpected(end.error());
    // The manifest names files of its own folder only.
    const auto fullPath = FS::confinedPath(folder, *path);
    if (!fullPath)
        return Unexpected(fullPath.error());
    return JsonCatPack::Variant{*fullPath, readPartialDate(*start), readPartialDate(*end)};
}

} // namespace

Expected<std::unique_ptr<JsonCatPack>> JsonCatPack::fromManifest(const QFileInfo &manifest)
{
    const QString folder = manifest.absolutePath();
    // The constructor is private, which std::make_unique cannot reach, hence the plain new. On an
    // early return the half-filled pack is freed with the pointer.
    std::unique_ptr<JsonCatPack> pack(new JsonCatPack(manifest.dir().dirName()));

    const QString what = QStringLiteral("CatPack JSON file");
    const auto document = Json::readDocumentOrError(manifest.filePath(), what);
    if (!document)
        return Unexpected(document.error());
    const auto root = Json::documentObjectOrError(*document, what);
    if (!root)
        return Unexpected(root.error());

    const auto name = Json::stringMemberOrError(*root, QStringLiteral("name"), QStringLiteral("Catpack name"));
    if (!name)
        return Unexpected(name.error());
    pack->setName(*name);
    const auto defaultName = Json::stringMemberOrError(*root, QStringLiteral("default"), QStringLiteral("Default Cat"));
    if (!defaultName)
        return Unexpected(defaultName.error());
    const auto defaultPath = FS::confinedPath(folder, *defaultName);
    if (!defaultPath)
        return Unexpected(defaultPath.error());
    pack->m_defaultPath = *defaultPath;

    // A missing "variants" reads as an empty array, leaving a pack with just its default. One bad
    // variant, however, rejects the whole pack.
    const QJsonArray variants = root->value(QStringLiteral("variants")).toArray();
    for (const QJsonValue &element : variants) {
        auto variant = readCatPackVariant(element.toObject(), folder);
        if (!variant)
            return Unexpected(variant.error());
        pack->m_variants.append(std::move(*variant));
    }
    return pack;
}

QString JsonCatPack::pathForDate(const QDate &date) const
{
    // The first match wins, so a short range inside a longer one has to come earlier in the
    // manifest.
    for (const Variant &variant : m_variants) {
        QDate start = catPackDayIn(date.year(), variant.startTime);
        QDate end = catPackDayIn(date.year(), variant.endTime);
        // A range over the new year: the half the date is not in moves to the other year.
        if (start > end) {
            // Take 20 December to 5 January. On 28 December 2024 the end moves to 5 January 2025;
            // on 3 January 2024 the start moves to 20 December 2023; both days match. On 1 June
            // the end moves, but the start is still ahead, so there is no match.
            if (end < date)
                end = end.addYears(1);
            else
                start = start.addYears(-1);
        }
        if (start <= date && date <= end)
            return variant.path;
    }

    if (!QFileInfo(m_defaultPath).isDir())
        return m_defaultPath;
    const QDir folder(m_defaultPath);
    // Sorted by name so that the day's index means the same image on each call.
    const QFileInfoList images = folder.entryInfoList(catPackImageFilters(), QDir::Files, QDir::Name);
    if (images.isEmpty())
        return {};
    // Days count from 1, hence the subtraction. With three images, 1 January gives index 0 and 1
    // February, day 32, gives 31 % 3 = 1. The empty case has returned above, so neither the
    // remainder nor the random bound sees zero.
    qsizetype index = (date.dayOfYear() - 1) % images.size();
    if (folder.dirName().compare(QLatin1String("random"), Qt::CaseInsensitive) == 0)
        index = qsizetype(QRandomGenerator::global()->bounded(quint64(images.size())));
    return images.at(index).absoluteFilePath();
}
