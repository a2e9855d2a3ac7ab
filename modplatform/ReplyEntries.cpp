/*
 * Parses a reply in one piece, after a size check that comes before the parser sees it. The object
 * form goes through the document form, so both share that check; a reply of exactly `cap` bytes
 * still passes.
 */
#include "modplatform/ReplyEntries.h"

namespace ReplyEntries {

Expected<QJsonDocument> parseWhole(const QByteArray &bytes, const QString &what, qint64 cap)
{
    if (bytes.size() > cap)
        return Unexpected(QStringLiteral("%1: the reply is %2 bytes, more than the %3 that may be read whole")
                              .arg(what)
                              .arg(bytes.size())
                              .arg(cap));
    return Json::parseDocumentOrError(bytes, what);
}

Expected<QJsonObject> parseWholeObject(const QByteArray &bytes, const QString &what, qint64 cap)
{
    const auto document = parseWhole(bytes, what, cap);
    if (!document)
        return Unexpected(document.error());
    return Json::documentObjectOrError(*document, what);
}

} // namespace ReplyEntries
