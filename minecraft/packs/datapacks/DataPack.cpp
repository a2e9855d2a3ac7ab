/*
 * Answers what a pack list asks of a parsed data pack: validity, order, search matches, format
 * text and image. A pack states either a single packFormat or, when that is 0, a range from
 * minFormat to maxFormat. Game versions come from formatVersions, which is virtual, so a derived
 * kind can bring its own table.
 */
#include "minecraft/packs/datapacks/DataPack.h"

#include "minecraft/packs/datapacks/DataPackUtils.h"
#include "minecraft/packs/PackImage.h"

namespace {

QString dataPackFormatText(const PackFormat &format)
{
    QString text = QString::number(format.major);
    if (format.minor != 0)
        text += QLatin1Char('.') + QString::number(format.minor);
    return text;
}

} // namespace

bool DataPack::valid() const
{
    // A major of 0 means unset, so a range counts only with both ends given.
    return packFormat != 0 || (minFormat.major != 0 && maxFormat.major != 0);
}

int DataPack::compare(const Resource &other, SortType type) const
{
    const auto *otherPack = dynamic_cast<const DataPack *>(&other);
    if (type != SortType::PACK_FORMAT || !otherPack)
        return Resource::compare(other, type);
    if (packFormat == otherPack->packFormat)
        return 0;
    return packFormat > otherPack->packFormat ? 1 : -1;
}

bool DataPack::anySearchText(const std::function<bool(QStringView)> &test) const
{
    if (test(description) || test(QString::number(packFormat)))
        return true;
    const PackFormatTable table = formatVersions();
    for (const PackFormat &format : {PackFormat{packFormat, 0}, minFormat, maxFormat}) {
        const PackFormatVersions versions = lookupFormatVersions(format, table);
        // A format without a row has two empty texts, which are no versions to search.
        if (versions.first.toString().isEmpty())
            continue;
        if (test(versions.first.toString()) || test(versions.second.toString()))
            return true;
    }
    return Resource::anySearchText(test);
}

QString DataPack::formatRangeText() const
{
    const PackFormatTable table = formatVersions();
    if (packFormat != 0) {
        const PackFormatVersions versions = lookupFormatVersions({packFormat, 0}, table);
        if (versions.first.toString().isEmpty())
            return QString::number(packFormat);
        return QStringLiteral("%1 (%2 - %3)")
            .arg(QString::number(packFormat), versions.first.toString(), versions.second.toString());
    }
    // The range takes the first version of its lower format and the last of its upper one. With 82
    // and 83.1 the text starts "[82 - 83.1]"; if either end has no row, no range is shown.
    const QString first = lookupFormatVersions(minFormat, table).first.toString();
    const QString last = lookupFormatVersions(maxFormat, table).second.toString();
    if (first.isEmpty() || last.isEmpty())
        return tr("Unrecognized");
    return QStringLiteral("[%1 - %2] (%3 - %4)")
        .arg(dataPackFormatText(minFormat), dataPackFormatText(maxFormat), first, last);
}

QPixmap DataPack::packImage(QSize size, Qt::AspectRatioMode mode)
{
    // The key and the flag go in by reference: the reload stores a new key in imageKey, and the
    // second query inside lookup then uses it.
    return PackImage::lookup(imageKey, imageCached, size, mode, [this] {
        PackImage::logEviction(QStringLiteral("Data Pack"), displayName());
        DataPackUtils::loadPackImage(*this);
    });
}
