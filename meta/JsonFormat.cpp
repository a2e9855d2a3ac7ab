#include "meta/JsonFormat.h"

#include "core/text/Json.h"
#include "meta/Index.h"
#include "meta/Version.h"
#include "meta/versionfile/VersionFileJson.h"
#include "meta/VersionList.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <optional>
#include <utility>

namespace Meta {

namespace {

// A required array of objects. A value that is no array reads as an empty one; an element
// that is no object is an error naming the key.
Expected<QList<QJsonObject>> objectArrayMember(const QJsonObject &object, const QString &key)
{
    const QString what = QLatin1Char('\'') + key + QLatin1Char('\'');
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return Unexpected(what + QStringLiteral(" is missing from its parent object"));
    QList<QJsonObject> objects;
    const QJsonArray array = it.value().toArray();
    objects.reserve(array.size());
    for (const QJsonValue &element : array) {
        auto entry = Json::objectOrError(element, what);
        if (!entry)
            return Unexpected(entry.error());
        objects.append(*entry);
    }
    return objects;
}

// An optional string member: empty when missing, an error when present and not a string.
// Looked up once: a list has thousands of entries.
Expected<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return QString();
    if (it->isString())
        return it->toString();
    return Json::stringMemberOrError(object, key);
}

char16_t textUnit(QChar c)
{
    return c.unicode();
}

char16_t textUnit(char c)
{
    return static_cast<unsigned char>(c);
}

// Reads count digits at from; false when one is no digit.
template <typename Text>
bool jsonFormatDigits(Text text, qsizetype from, qsizetype count, int &value)
{
    value = 0;
    for (qsizetype at = from; at < from + count; ++at) {
        const char16_t c = textUnit(text[at]);
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

// The service writes its times as "yyyy-MM-ddTHH:mm:ss" followed by "Z" or "+HH:MM", one per
// version; those are read here digit by digit to what QDateTime makes of them. Anything else
// (fractions of a second, no zone, which means local time, a date that does not exist) is
// left to QDateTime. Text is a QStringView or the UTF-8 bytes of a document.
template <typename Text>
std::optional<qint64> plainIsoSeconds(Text text)
{
    const auto size = qsizetype(text.size());
    if (size != 20 && size != 25)
        return std::nullopt;
    if (textUnit(text[4]) != u'-' || textUnit(text[7]) != u'-' || textUnit(text[10]) != u'T' ||
        textUnit(text[13]) != u':' || textUnit(text[16]) != u':')
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!jsonFormatDigits(text, 0, 4, year) || !jsonFormatDigits(text, 5, 2, month) ||
        !jsonFormatDigits(text, 8, 2, day) || !jsonFormatDigits(text, 11, 2, hour) ||
        !jsonFormatDigits(text, 14, 2, minute) || !jsonFormatDigits(text, 17, 2, second))
        return std::nullopt;
    const QDate date(year, month, day);
    if (year < 1900 || !date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int offset = 0;
    if (size == 20) {
        if (textUnit(text[19]) != u'Z')
            return std::nullopt;
    } else {
        const char16_t sign = textUnit(text[19]);
        int offsetHours = 0, offsetMinutes = 0;
        if ((sign != u'+' && sign != u'-') || textUnit(text[22]) != u':' ||
            !jsonFormatDigits(text, 20, 2, offsetHours) || !jsonFormatDigits(text, 23, 2, offsetMinutes) ||
            offsetHours > 13 || offsetMinutes > 59)
            return std::nullopt;
        offset = (offsetHours * 60 + offsetMinutes) * 60 * (sign == u'-' ? -1 : 1);
    }
    return QDate(1970, 1, 1).daysTo(date) * 86400 + hour * 3600 + minute * 60 + second - offset;
}


// The texts that most entries of a list repeat (types, component uids, the versions they ask
// for), each kept once and shared by every entry: a list's versions stay in memory for the
// whole run, and every text a parse keeps is memory a worker's heap grows for.
class RepeatedTexts {
public:
    QString shared(QString text)
    {
        if (text.isEmpty())
            return text;
        return *m_texts.insert(std::move(text));
    }

private:
    QSet<QString> m_texts;
};

Expected<RequireSet> readRequirements(const QJsonObject &object, const QString &key, RepeatedTexts &texts)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return RequireSet();
    if (!it->isArray())
        return Unexpected(Json::arrayMemberOrError(object, key).error());

    RequireSet requirements;
    const QJsonArray array = it->toArray();
    for (const QJsonValue &element : array) {
        const auto record = Json::objectOrError(element);
        if (!record)
            return Unexpected(record.error());
        auto uid = Json::stringMemberOrError(*record, QStringLiteral("uid"));
        if (!uid)
            return Unexpected(uid.error());
        auto equals = optionalString(*record, QStringLiteral("equals"));
        if (!equals)
            return Unexpected(equals.error());
        auto suggests = optionalString(*record, QStringLiteral("suggests"));
        if (!suggests)
            return Unexpected(suggests.error());
        // The set keeps the first record of a uid.
        requirements.insert(Require{texts.shared(std::move(*uid)), texts.shared(std::move(*equals)),
                                    texts.shared(std::move(*suggests))});
    }
    return requirements;
}

Expected<std::shared_ptr<Version>> readVersionEntry(const QString &uid, const QJsonObject &object,
                                                    RepeatedTexts &texts)
{
    const auto id = Json::stringMemberOrError(object, QStringLiteral("version"));
    if (!id)
        return Unexpected(id.error());
    const auto releaseTime = Json::stringMemberOrError(object, QStringLiteral("releaseTime"));
    if (!releaseTime)
        return Unexpected(releaseTime.error());

    auto version = std::make_shared<Version>(uid, *id);
    version->setTime(secondsSinceEpoch(*releaseTime));
    version->setType(texts.shared(object.value(QStringLiteral("type")).toString()));
    version->setRecommended(object.value(QStringLiteral("recommended")).toBool(false));
    version->setVolatile(object.value(QStringLiteral("volatile")).toBool(false));

    auto requirements = readRequirements(object, QStringLiteral("requires"), texts);
    if (!requirements)
        return Unexpected(requirements.error());
    auto conflicts = readRequirements(object, QStringLiteral("conflicts"), texts);
    if (!conflicts)
        return Unexpected(conflicts.error());
    version->setRequires(std::move(*requirements), std::move(*conflicts));

    const QString sha256 = object.value(QStringLiteral("sha256")).toString();
    if (!sha256.isEmpty())
        version->setExpectedSha256(sha256);
    return version;
}


} // namespace

qint64 secondsSinceEpoch(const QString &isoText)
{
    if (const auto seconds = plainIsoSeconds(QStringView(isoText)))
        return *seconds;
    return QDateTime::fromString(isoText, Qt::ISODate).toMSecsSinceEpoch() / 1000;
}

qint64 secondsSinceEpoch(std::string_view utf8)
{
    if (const auto seconds = plainIsoSeconds(utf8))
        return *seconds;
    return secondsSinceEpoch(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

Expected<void> checkFormatVersion(const QJsonObject &object, bool required)
{
    const auto it = object.constFind(QStringLiteral("formatVersion"));
    if (it == object.constEnd()) {
        if (required)
            return Unexpected(QStringLiteral("format version is missing"));
        return {};
    }
    if (!it.value().isDouble())
        return Unexpected(QStringLiteral("format version is not a number"));
    // A number that is not a whole number in int range reads as 0.
    const int version = it.value().toInt();
    if (version != 0 && version != 1)
        return Unexpected(QStringLiteral("format version is not supported"));
    return {};
}

Expected<RequireSet> readRequirementList(const QJsonObject &object, const QString &key)
{
    RepeatedTexts texts;
    return readRequirements(object, key, texts);
}

void writeRequirementList(QJsonObject &target, const RequireSet *requirements, const QString &key)
{
    if (!requirements || requirements->empty())
        return;
    QJsonArray array;
    for (const Require &requirement : *requirements) {
        QJsonObject record{{QStringLiteral("uid"), requirement.uid}};
        if (!requirement.equals.isEmpty())
            record.insert(QStringLiteral("equals"), requirement.equals);
        if (!requirement.suggests.isEmpty())
            record.insert(QStringLiteral("suggests"), requirement.suggests);
        array.append(record);
    }
    target.insert(key, array);
}

Expected<std::shared_ptr<Index>> parseIndexJson(const QJsonObject &object)
{
    const auto packages = objectArrayMember(object, QStringLiteral("packages"));
    if (!packages)
        return Unexpected(packages.error());

    QList<VersionList::Ptr> lists;
    lists.reserve(packages->size());
    for (const QJsonObject &package : *packages) {
        const auto uid = Json::stringMemberOrError(package, QStringLiteral("uid"));
        if (!uid)
            return Unexpected(uid.error());
        auto list = std::make_shared<VersionList>(*uid);
        list->setName(package.value(QStringLiteral("name")).toString());
        list->setExpectedSha256(package.value(QStringLiteral("sha256")).toString());
        lists.append(list);
    }
    return std::make_shared<Index>(lists);
}

Expected<std::shared_ptr<VersionList>> parseVersionListJson(const QJsonObject &object)
{
    const auto uid = Json::stringMemberOrError(object, QStringLiteral("uid"));
    if (!uid)
        return Unexpected(uid.error());
    const auto entries = objectArrayMember(object, QStringLiteral("versions"));
    if (!entries)
        return Unexpected(entries.error());

    QList<Version::Ptr> versions;
    versions.reserve(entries->size());
    RepeatedTexts texts;
    for (const QJsonObject &entry : *entries) {
        auto version = readVersionEntry(*uid, entry, texts);
        if (!version)
            return Unexpected(version.error());
        (*version)->setCarriesRecommendation(true);
        versions.append(*version);
    }

    auto list = std::make_shared<VersionList>(*uid);
    list->setName(object.value(QStringLiteral("name")).toString());
    list->replaceVersions(versions);
    return list;
}

Expected<std::shared_ptr<Version>> parseVersionEntry(const QString &uid, const QJsonObject &object)
{
    RepeatedTexts texts;
    return readVersionEntry(uid, object, texts);
}

Expected<std::shared_ptr<Version>> parseVersionJson(const QJsonObject &object)
{
    const auto uid = Json::stringMemberOrError(object, QStringLiteral("uid"));
    if (!uid)
        return Unexpected(uid.error());
    auto version = parseVersionEntry(*uid, object);
    if (!version)
        return version;

    // The file name names the document in messages; it follows the document's own uid.
    const QString fileName = *uid + QLatin1Char('/') + (*version)->version() + QStringLiteral(".json");
    const bool requireOrder = object.contains(QStringLiteral("order"));
    auto file = VersionFileJson::read(QJsonDocument(object), fileName, requireOrder);
    if (!file)
        return Unexpected(file.error());
    (*version)->setData(*file);
    return version;
}

} // namespace Meta
