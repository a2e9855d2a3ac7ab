/*
 * Converts a command with its arguments to JSON bytes and back, using the same two keys in both
 * directions.
 */
#include "app/peer/ApplicationMessage.h"

#include "core/text/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray ApplicationMessage::toJson() const
{
    QJsonObject arguments;
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        arguments.insert(it.key(), it.value());
    QJsonObject root;
    root.insert(QStringLiteral("command"), command);
    root.insert(QStringLiteral("args"), arguments);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

Expected<void> ApplicationMessage::fromJson(const QByteArray &bytes)
{
    const auto root = Json::parseObjectOrError(bytes, QStringLiteral("ApplicationMessage"));
    if (!root)
        return Unexpected(root.error());

    // Nothing changes until the bytes have parsed, so a failed read leaves the old message whole.
    // The arguments are cleared first, or those of an earlier message would mix with the new ones.
    command = root->value(QStringLiteral("command")).toString();
    args.clear();
    const QJsonObject arguments = root->value(QStringLiteral("args")).toObject();
    for (auto it = arguments.constBegin(); it != arguments.constEnd(); ++it)
        args.insert(it.key(), it.value().toString());
    return {};
}
