/*
 * Reads downloadable Java runtimes from JSON, works out their install folders and puts them in
 * order. fromJsonList hands the objects to fromJson in turn and stops at the first error. The
 * comparisons through BaseVersion check the other side's real type and pass two runtimes to the
 * operators, which rest first on the order of JavaVersionInfo.
 */
#include "java/download/Metadata.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/text/Json.h"
#include "core/text/StringUtils.h"

#include <QFileInfo>

namespace Java {

namespace {

// The match is exact: a missing key, which arrives as an empty text, and "Archive" with a capital
// both give Unknown.
DownloadType downloadTypeOf(const QString &text)
{
    if (text == QLatin1String("manifest"))
        return DownloadType::Manifest;
    if (text == QLatin1String("archive"))
        return DownloadType::Archive;
    return DownloadType::Unknown;
}

} // namespace

Expected<Metadata::Ptr> Metadata::fromJson(const QJsonObject &object)
{
    auto entry = std::make_shared<Metadata>();
    entry->name = object.value(QStringLiteral("name")).toString();
    entry->vendor = object.value(QStringLiteral("vendor")).toString();
    entry->url = object.value(QStringLiteral("url")).toString();
    entry->releaseTime = QDateTime::fromString(object.value(QStringLiteral("releaseTime")).toString(), Qt::ISODate);
    entry->downloadType = downloadTypeOf(object.value(QStringLiteral("downloadType")).toString());
    entry->packageType = object.value(QStringLiteral("packageType")).toString();
    entry->runtimeOS = object.value(QStringLiteral("runtimeOS")).toString(QStringLiteral("unknown"));

    // The test for the key separates an absent checksum, which leaves hash and type empty, from a
    // present one of the wrong type, which is an error.
    if (object.contains(QStringLiteral("checksum"))) {
        const auto checksum = Json::objectMemberOrError(object, QStringLiteral("checksum"));
        if (!checksum)
            return Unexpected(checksum.error());
        entry->checksumHash = checksum->value(QStringLiteral("hash")).toString();
        entry->checksumType = checksum->value(QStringLiteral("type")).toString();
    }
    // An absent version stays unparsed and sorts after the parsed ones. An empty object differs:
    // its four zeros make a parsed version with the text "0", which sorts below Java 8 or 17.
    if (object.contains(QStringLiteral("version"))) {
        const auto version = Json::objectMemberOrError(object, QStringLiteral("version"));
        if (!version)
            return Unexpected(version.error());
        // Only whole JSON numbers count; the text "17" reads 0.
        const auto number = [&version](const char *key) { return version->value(QLatin1String(key)).toInt(); };
        entry->version = JavaVersionInfo(number("major"), number("minor"), number("security"), number("build"),
                                         version->value(QStringLiteral("name")).toString());
    }
    return entry;
}

Expected<QList<Metadata::Ptr>> Metadata::fromJsonList(const QList<QJsonObject> &runtimes)
{
    QList<Ptr> entries;
    entries.reserve(runtimes.size());
    for (const QJsonObject &runtime : runtimes) {
        auto entry = fromJson(runtime);
        if (!entry)
            return Unexpected(entry.error());
        entries.append(std::move(*entry));
    }
    return entries;
}

Expected<QString> Metadata::runtimeFolder(const QString &javaDir, const QString &name)
{
    // Lying below javaDir is not enough: "a/b" would do so and yet name a folder inside another
    // one.
    if (!FS::isPlainFileName(name))
        return Unexpected(tr("The Java runtime name \"%1\" is not a plain folder name").arg(name));
    const auto folder = FS::confinedPath(javaDir, name);
    if (!folder)
        return Unexpected(folder.error());
    // "JavaDir" may be relative to the data folder, which is the working folder.
    return QFileInfo(*folder).absoluteFilePath();
}

QString Metadata::versionId() const
{
    return version.text;
}

QString Metadata::displayName() const
{
    return name;
}

QString Metadata::typeText() const
{
    return vendor;
}

// The cast gives null for a version of another kind, which has no release time to compare.
bool Metadata::lessThan(const BaseVersion &other) const
{
    if (const auto *runtime = dynamic_cast<const Metadata *>(&other))
        return *this < *runtime;
    return BaseVersion::lessThan(other);
}

bool Metadata::greaterThan(const BaseVersion &other) const
{
    if (const auto *runtime = dynamic_cast<const Metadata *>(&other))
        return *this > *runtime;
    return BaseVersion::greaterThan(other);
}

// Each key decides only when the ones before it tie. With equal versions and times, "jre-9" comes
// before "jre-10", because natural order compares the digits as numbers.
bool Metadata::operator<(const Metadata &other) const
{
    if (version < other.version)
        return true;
    if (version > other.version)
        return false;
    if (releaseTime < other.releaseTime)
        return true;
    if (releaseTime > other.releaseTime)
        return false;
    return StringUtils::compareNatural(name, other.name, Qt::CaseInsensitive) < 0;
}

// Exactly the runtimes the order above cannot tell apart, so sorting and equality agree.
bool Metadata::operator==(const Metadata &other) const
{
    // Vendor, address and checksum do not count. A key added to operator< must be added here too.
    return version == other.version && releaseTime == other.releaseTime &&
           StringUtils::compareNatural(name, other.name, Qt::CaseInsensitive) == 0;
}

bool Metadata::operator>(const Metadata &other) const
{
    return other < *this;
}

} // namespace Java
