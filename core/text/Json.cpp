#include "core/text/Json.h"

#include "core/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Json {

namespace {

// The what text of a member reader. Building it costs an allocation and a search, which a
// successful lookup must not pay (a metadata load makes hundreds of thousands), so the readers
// below take it as a function and call it only for an error.
QString memberWhat(const QString &what, const QString &key)
{
    QString derived = what;
    derived.replace(QStringLiteral("__placeholder__"), QLatin1Char('\'') + key + QLatin1Char('\''));
    return derived;
}

template <typename What>
Expected<QJsonObject> objectOf(const QJsonValue &value, const What &what)
{
    if (!value.isObject())
        return Unexpected(what() + QStringLiteral(" is not an object"));
    return value.toObject();
}

template <typename What>
Expected<QJsonArray> arrayOf(const QJsonValue &value, const What &what)
{
    if (!value.isArray())
        return Unexpected(what() + QStringLiteral(" is not an array"));
    return value.toArray();
}

template <typename What>
Expected<QString> stringOf(const QJsonValue &value, const What &what)
{
    if (!value.isString())
        return Unexpected(what() + QStringLiteral(" is not a string"));
    return value.toString();
}

template <typename What>
Expected<qint32> integerOf(const QJsonValue &value, const What &what)
{
    if (!value.isDouble())
        return Unexpected(what() + QStringLiteral(" is not a double"));
    const double number = value.toDouble();
    // An infinity or NaN leaves a NaN remainder, which is not zero either.
    if (std::fmod(number, 1.0) != 0.0)
        return Unexpected(what() + QStringLiteral(" is not an integer"));
    // Converting a double outside the target range is undefined; clamp while still a double.
    constexpr double low = std::numeric_limits<qint32>::min();
    constexpr double high = std::numeric_limits<qint32>::max();
    return qint32(std::clamp(number, low, high));
}

template <typename What>
Expected<bool> boolOf(const QJsonValue &value, const What &what)
{
    if (!value.isBool())
        return Unexpected(what() + QStringLiteral(" is not a bool"));
    return value.toBool();
}

// Looks the member up and hands its value to the reader of its kind, with the derived what
// text built only when one of them fails.
template <typename T, typename Reader>
Expected<T> readMember(const QJsonObject &object, const QString &key, const QString &what, const Reader &reader)
{
    const auto derived = [&what, &key] { return memberWhat(what, key); };
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return Unexpected(derived() + QStringLiteral(" is missing from its parent object"));
    return reader(it.value(), derived);
}

} // namespace

Expected<QJsonDocument> parseDocumentOrError(const QByteArray &bytes, const QString &what)
{
    // The retired binary format is refused before the text parser sees it.
    if (bytes.startsWith("qbjs"))
        return Unexpected(what + QStringLiteral(": Invalid JSON. Binary JSON unsupported"));

    QJsonParseError error{-1, QJsonParseError::NoError};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return Unexpected(what + QStringLiteral(": Error parsing JSON at: ") + QString::number(error.offset) +
                          QStringLiteral(" reason: ") + error.errorString());
    return document;
}

Expected<QJsonDocument> readDocumentOrError(const QString &path, const QString &what)
{
    const auto bytes = FS::readBytes(path);
    if (!bytes)
        return Unexpected(what + QStringLiteral(": Error reading file: ") + bytes.error());
    return parseDocumentOrError(*bytes, what);
}

Expected<QJsonObject> documentObjectOrError(const QJsonDocument &document, const QString &what)
{
    if (!document.isObject())
        return Unexpected(what + QStringLiteral(" is not an object"));
    return document.object();
}

Expected<QJsonArray> documentArrayOrError(const QJsonDocument &document, const QString &what)
{
    if (!document.isArray())
        return Unexpected(what + QStringLiteral(" is not an array"));
    return document.array();
}

Expected<QStringList> documentStringListOrError(const QJsonDocument &document)
{
    const QString what = QStringLiteral("Document");
    if (!document.isArray())
        return Unexpected(what + QStringLiteral(" is not an array"));
    const QJsonArray array = document.array();
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isString())
            return Unexpected(what + QStringLiteral(" is not a string"));
        list.append(element.toString());
    }
    return list;
}

Expected<QJsonObject> objectOrError(const QJsonValue &value, const QString &what)
{
    return objectOf(value, [&what] { return what; });
}

Expected<QJsonArray> arrayOrError(const QJsonValue &value, const QString &what)
{
    return arrayOf(value, [&what] { return what; });
}

Expected<QString> stringOrError(const QJsonValue &value, const QString &what)
{
    return stringOf(value, [&what] { return what; });
}

Expected<qint32> integerOrError(const QJsonValue &value, const QString &what)
{
    return integerOf(value, [&what] { return what; });
}

Expected<QJsonObject> objectMemberOrError(const QJsonObject &object, const QString &key, const QString &what)
{
    return readMember<QJsonObject>(object, key, what, [](const QJsonValue &value, const auto &derived) {
        return objectOf(value, derived);
    });
}

Expected<QJsonArray> arrayMemberOrError(const QJsonObject &object, const QString &key, const QString &what)
{
    return readMember<QJsonArray>(object, key, what, [](const QJsonValue &value, const auto &derived) {
        return arrayOf(value, derived);
    });
}

Expected<QString> stringMemberOrError(const QJsonObject &object, const QString &key, const QString &what)
{
    return readMember<QString>(object, key, what, [](const QJsonValue &value, const auto &derived) {
        return stringOf(value, derived);
    });
}

Expected<qint32> integerMemberOrError(const QJsonObject &object, const QString &key, const QString &what)
{
    return readMember<qint32>(object, key, what, [](const QJsonValue &value, const auto &derived) {
        return integerOf(value, derived);
    });
}

Expected<bool> boolMemberOrError(const QJsonObject &object, const QString &key, const QString &what)
{
    return readMember<bool>(object, key, what, [](const QJsonValue &value, const auto &derived) {
        return boolOf(value, derived);
    });
}

QStringList parseStringList(const QString &text)
{
    const auto document = parseDocumentOrError(text.toUtf8());
    if (!document)
        return {};
    return documentStringListOrError(*document).value_or(QStringList());
}

QVariantMap parseVariantMap(const QString &text)
{
    const auto document = parseDocumentOrError(text.toUtf8());
    if (!document)
        return {};
    return documentObjectOrError(*document).value_or(QJsonObject()).toVariantMap();
}

QString stringListToText(const QStringList &list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

QString variantMapToText(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

QJsonDocument parseUntilGarbage(const QByteArray &bytes, QJsonParseError &error)
{
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::GarbageAtEnd)
        return document;
    return QJsonDocument::fromJson(bytes.left(error.offset), &error);
}

} // namespace Json
