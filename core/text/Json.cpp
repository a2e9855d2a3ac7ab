/*
 * Turns JSON bytes and files into typed values or an error text, and converts string lists and
 * variant maps to compact text and back. Reading runs in layers: a file becomes bytes, the bytes a
 * document and the document an object or array, and the first step that fails ends the chain with
 * its error. The member readers share one template, which finds the key and hands its value to the
 * reader for the wanted type. parseStringList and parseVariantMap drop the error and give an empty
 * result instead. The functions share no state.
 */
#include "core/text/Json.h"

#include "core/files/RegularFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Json {

namespace {

// Puts the key in apostrophes wherever the placeholder stands: "Field __placeholder__" with the
// key id becomes "Field 'id'". A subject without the placeholder comes back unchanged, so its
// errors do not name the key.
QString memberWhat(const QString &what, const QString &key)
{
    QString derived = what;
    derived.replace(QStringLiteral("__placeholder__"), QLatin1Char('\'') + key + QLatin1Char('\''));
    return derived;
}

Expected<bool> boolOrError(const QJsonValue &value, const QString &what)
{
    // Nothing is converted: 0, 1 and the string "true" are all refused.
    if (!value.isBool())
        return Unexpected(what + QStringLiteral(" is not a bool"));
    return value.toBool();
}

// Reads a member with one of the value readers. Every error of a value reader is its subject
// followed by an ending, so the member's subject is put in front only when there is an error:
// documents are read member by member by the thousand, and most members are fine.
template <typename T>
Expected<T> readMember(const QJsonObject &object, const QString &key, const QString &what,
                       Expected<T> (*read)(const QJsonValue &, const QString &))
{
    const auto it = object.constFind(key);
    // Only an absent key counts as missing. A key that is present with the value null goes on to
    // the reader and fails there as the wrong type.
    if (it == object.constEnd())
        return Unexpected(memberWhat(what, key) + QStringLiteral(" is missing from its parent object"));
    // With an empty subject the reader's error is just its ending, such as " is not a string",
    // which then completes "Field 'id'" to "Field 'id' is not a string".
    auto value = read(it.value(), QString());
    if (!value)
        return Unexpected(memberWhat(what, key) + value.error());
    return value;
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
    // Reading and parsing failures are worded differently after the same subject, so the message
    // tells which step failed.
    const auto bytes = FS::readRegularFile(path);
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

Expected<QJsonObject> parseObjectOrError(const QByteArray &bytes, const QString &what)
{
    const auto document = parseDocumentOrError(bytes, what);
    if (!document)
        return Unexpected(document.error());
    // Text whose root is an array is valid JSON and passes the parse; it is refused only here.
    return documentObjectOrError(*document, what);
}

Expected<QJsonObject> readObjectOrError(const QString &path, const QString &what)
{
    const auto document = readDocumentOrError(path, what);
    if (!document)
        return Unexpected(document.error());
    return documentObjectOrError(*document, what);
}

Expected<QJsonObject> readObjectOrError(const QString &path, const QString &what, qint64 maxBytes)
{
    // The size is looked up before the file is opened, so a file over the limit is refused without
    // being loaded; one of exactly maxBytes passes. QFileInfo gives 0 for a file that does not
    // exist, so that case goes on to the read, which reports it.
    const qint64 size = QFileInfo(path).size();
    if (size > maxBytes)
        return Unexpected(what + QStringLiteral(": %1 is %2 bytes, more than the %3 allowed for it")
                                     .arg(path)
                                     .arg(size)
                                     .arg(maxBytes));
    return readObjectOrError(path, what);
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
        // One element of another type fails the whole list; the strings gathered before it are not
        // returned.
        if (!element.isString())
            return Unexpected(what + QStringLiteral(" is not a string"));
        list.append(element.toString());
    }
    return list;
}

Expected<QJsonObject> objectOrError(const QJsonValue &value, const QString &what)
{
    // The type has to be tested first, because toObject() quietly gives an empty object for a
    // value of any other type.
    if (!value.isObject())
        return Unexpected(what + QStringLiteral(" is not an object"));
    return value.toObject();
}

Expected<QJsonArray> arrayOrError(const QJsonValue &value, const QString &what)
{
    if (!value.isArray())
        return Unexpected(what + QStringLiteral(" is not an array"));
    return value.toArray();
}

Expected<QString> stringOrError(const QJsonValue &value, const QString &what)
{
    if (!value.isString())
        return Unexpected(what + QStringLiteral(" is not a string"));
    return value.toString();
}

Expected<qint32> integerOrError(const QJsonValue &value, const QString &what)
{
    if (!value.isDouble())
        return Unexpected(what + QStringLiteral(" is not a double"));
    const double number = value.toDouble();
    // An infinity or NaN leaves a NaN remainder, which is not zero either.
    if (std::fmod(number, 1.0) != 0.0)
        return Unexpected(what + QStringLiteral(" is not an integer"));
    // Converting a double outside the target range is undefined; clamp while still a double.
    constexpr double low = std::numeric_limits<qint32>::min();
    // Both limits fit a double exactly, so the clamped value converts back without rounding past
    // the range.
    constexpr double high = std::numeric_limits<qint32>::max();
    return qint32(std::clamp(number, low, high));
}

Expected<QJsonObject> objectMemberOrError(const QJsonObject &object, const QString &key, const QString &what)
{
    // The result type of readMember is deduced from the reader passed in, so the reader alone
    // decides what the member must be.
    return readMember(object, key, what, &objectOrError);
}

Expected<QJsonArray> arrayMemberOrError(const QJsonObject &object, const QString &key, const QString &what)
{
    return readMember(object, key, what, &arrayOrError);
}

Expected<QString> stringMemberOrError(const QJsonObject &object, const QString &key, const QString &what)
{
    return readMember(object, key, what, &stringOrError);
}

Expected<qint32> integerMemberOrError(const QJsonObject &object, const QString &key, const QString &what)
{
    return readMember(object, key, what, &integerOrError);
}

Expected<bool> boolMemberOrError(const QJsonObject &object, const QString &key, const QString &what)
{
    return readMember(object, key, what, &boolOrError);
}

Expected<QList<QJsonObject>> requireObjectArray(const QJsonObject &object, const QString &key, const QString &what)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return Unexpected(memberWhat(what, key) + QStringLiteral(" is missing from its parent object"));
    // toArray() gives an empty array for a value of another type, so such a member, null included,
    // yields an empty list.
    const QJsonArray array = it.value().toArray();
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    for (const QJsonValue &element : array) {
        // A single element that is not an object fails the whole call, and the error names the
        // member, not the position of the element.
        if (!element.isObject())
            return Unexpected(memberWhat(what, key) + QStringLiteral(" is not an object"));
        objects.append(element.toObject());
    }
    return objects;
}

QStringList parseStringList(const QString &text)
{
    const auto document = parseDocumentOrError(text.toUtf8());
    if (!document)
        return {};
    // Broken text, a root that is no array and an element that is no string all end as an empty
    // list, which a caller cannot tell from a parsed "[]".
    return documentStringListOrError(*document).value_or(QStringList());
}

QVariantMap parseVariantMap(const QString &text)
{
    // Text that does not parse or whose root is not an object gives an empty map, just as "{}"
    // does.
    return parseObjectOrError(text.toUtf8()).value_or(QJsonObject()).toVariantMap();
}

QString stringListToText(const QStringList &list)
{
    // An empty list is written as "[]", and parseStringList reads the text back.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

QString variantMapToText(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

// Parses the JSON value at the front of the bytes and ignores what follows it. For {"a":1}xyz the
// first parse stops with GarbageAtEnd at offset 7, and the second parses just those 7 bytes. The
// error then describes the second parse, so it reads NoError although there was a tail. Any other
// error is left as the first parse reported it.
QJsonDocument parseUntilGarbage(const QByteArray &bytes, QJsonParseError &error)
{
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::GarbageAtEnd)
        return document;
    return QJsonDocument::fromJson(bytes.left(error.offset), &error);
}

// Counts the bytes already allocated past the content, which is how far the array can grow at its
// end without a new allocation.
qsizetype roomAfter(const QByteArray &bytes)
{
    // data_ptr() is only offered non-const; reading its counts neither detaches nor changes it.
    return const_cast<QByteArray &>(bytes).data_ptr().freeSpaceAtEnd();
}

} // namespace Json
