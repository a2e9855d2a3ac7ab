#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Readers of JSON bytes, files, documents, values and object members. Each error text begins
// with the caller's "what" text, so the user learns what was being read. Nothing here throws,
// logs or keeps state; every function may be called from any thread.
namespace Json {

Expected<QJsonDocument> parseDocumentOrError(const QByteArray &bytes,
                                             const QString &what = QStringLiteral("Document"));
Expected<QJsonDocument> readDocumentOrError(const QString &path,
                                            const QString &what = QStringLiteral("Document"));

Expected<QJsonObject> documentObjectOrError(const QJsonDocument &document,
                                            const QString &what = QStringLiteral("Document"));
// Parse or read, then documentObjectOrError: most of our documents must be one object.
Expected<QJsonObject> parseObjectOrError(const QByteArray &bytes,
                                         const QString &what = QStringLiteral("Document"));
Expected<QJsonObject> readObjectOrError(const QString &path,
                                        const QString &what = QStringLiteral("Document"));
// The same for a file from outside that has a size fit for its purpose: a larger one is refused
// before it is read, as its parsed form takes several times its size in memory.
Expected<QJsonObject> readObjectOrError(const QString &path, const QString &what, qint64 maxBytes);

Expected<QJsonArray> documentArrayOrError(const QJsonDocument &document,
                                          const QString &what = QStringLiteral("Document"));
Expected<QStringList> documentStringListOrError(const QJsonDocument &document);

Expected<QJsonObject> objectOrError(const QJsonValue &value, const QString &what = QStringLiteral("Value"));
Expected<QJsonArray> arrayOrError(const QJsonValue &value, const QString &what = QStringLiteral("Value"));
Expected<QString> stringOrError(const QJsonValue &value, const QString &what = QStringLiteral("Value"));
// A whole number outside the 32-bit range is clamped to its nearest end.
Expected<qint32> integerOrError(const QJsonValue &value, const QString &what = QStringLiteral("Value"));

// In the member readers every "__placeholder__" in what stands for the key in apostrophes.
Expected<QJsonObject> objectMemberOrError(const QJsonObject &object, const QString &key,
                                          const QString &what = QStringLiteral("__placeholder__"));
Expected<QJsonArray> arrayMemberOrError(const QJsonObject &object, const QString &key,
                                        const QString &what = QStringLiteral("__placeholder__"));
Expected<QString> stringMemberOrError(const QJsonObject &object, const QString &key,
                                      const QString &what = QStringLiteral("__placeholder__"));
Expected<qint32> integerMemberOrError(const QJsonObject &object, const QString &key,
                                      const QString &what = QStringLiteral("__placeholder__"));
Expected<bool> boolMemberOrError(const QJsonObject &object, const QString &key,
                                 const QString &what = QStringLiteral("__placeholder__"));
// A member that lists objects. Missing fails; a value that is not an array counts as an empty
// list, as formats written by hand carry null or text there; an element that is not an object fails.
Expected<QList<QJsonObject>> requireObjectArray(const QJsonObject &object, const QString &key,
                                                const QString &what = QStringLiteral("__placeholder__"));

// Settings values kept as JSON text. The readers give an empty list or map on any error.
QStringList parseStringList(const QString &text);
QVariantMap parseVariantMap(const QString &text);
QString stringListToText(const QStringList &list);
QString variantMapToText(const QVariantMap &map);

// Parses a document that may be followed by junk (replies and files that carry bytes behind
// the JSON). error holds the outcome of the last parse.
QJsonDocument parseUntilGarbage(const QByteArray &bytes, QJsonParseError &error);

// The bytes the array has allocated past its end: readers that read a little past the text
// (simdjson) may use only that room. QByteArray::capacity() also counts the room that remove()
// from the front leaves before the data, so it can overstate what lies after it.
qsizetype roomAfter(const QByteArray &bytes);

} // namespace Json
