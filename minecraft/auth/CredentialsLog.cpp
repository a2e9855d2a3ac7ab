/*
 * Turns a reply body into text for the credentials category by parsing it, copying the JSON tree
 * with secret values replaced, and printing the copy compactly. censorObject and censorValue call
 * each other to reach nested objects and arrays, while isSecretKey decides by key name alone.
 */
#include "minecraft/auth/CredentialsLog.h"

#include "minecraft/auth/AuthStep.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace CredentialsLog {

namespace {

const QString placeholder = QStringLiteral("<censored>");

// Token fields of the identity, Xbox and game services, the device and authorization codes,
// and the RPS ticket that carries the Microsoft token inside a request.
bool isSecretKey(const QString &key)
{
    // Lower-casing makes the match ignore case. Any key containing "token" matches, such as
    // "refresh_token", but "code" must be the whole key, so an "error_code" stays readable.
    const QString lower = key.toLower();
    return lower.contains(QLatin1String("token")) || lower == QLatin1String("code")
           || lower == QLatin1String("device_code") || lower == QLatin1String("rpsticket")
           || lower == QLatin1String("client_secret") || lower == QLatin1String("code_verifier");
}

// Declared ahead because it and censorObject call each other.
QJsonValue censorValue(const QJsonValue &value);

QJsonObject censorObject(const QJsonObject &object)
{
    QJsonObject result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Numbers, booleans and nulls under a secret key become the placeholder text too, not just
        // strings.
        if (isSecretKey(it.key()) && !it.value().isObject() && !it.value().isArray())
            result.insert(it.key(), placeholder);
        else
            result.insert(it.key(), censorValue(it.value()));
    }
    return result;
}

QJsonValue censorValue(const QJsonValue &value)
{
    if (value.isObject())
        return censorObject(value.toObject());
    if (value.isArray()) {
        QJsonArray result;
        for (const QJsonValue &element : value.toArray())
            result.append(censorValue(element));
        return result;
    }
    return value;
}

} // namespace

QString censored(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An empty body is no valid JSON either and gives "(0 bytes, not JSON)".
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("(%1 bytes, not JSON)").arg(body.size());
    const QJsonDocument clean = document.isArray()
                                    ? QJsonDocument(censorValue(document.array()).toArray())
                                    : QJsonDocument(censorObject(document.object()));
    return QString::fromUtf8(clean.toJson(QJsonDocument::Compact));
}

void debugBody(const char *what, const QByteArray &body)
{
    // Without noquote the text would be wrapped in quotes and each quote inside the JSON escaped.
    qCDebug(authCredentialsCategory).noquote() << what << censored(body);
}

} // namespace CredentialsLog
