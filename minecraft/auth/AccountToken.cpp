/*
 * Stores one token group as a JSON object and reads it back, with times kept as whole seconds
 * since the epoch. Validity is not written; reading derives it from whether a token text is
 * present.
 */
#include "minecraft/auth/AccountToken.h"

#include <QJsonValue>

#include <cmath>

namespace {

// Whole seconds since the epoch; a fraction is dropped. Numbers no calendar can hold stay
// invalid rather than wrapping around.
QDateTime timeFromJson(const QJsonValue &value)
{
    if (!value.isDouble())
        return {};
    // Truncation goes towards zero: 1700000000.9 becomes 1700000000.
    const double seconds = std::trunc(value.toDouble());
    constexpr double limit = 1e14; // far beyond any real token, far inside what QDateTime holds
    // The range is checked before the cast below, since converting a double that does not fit into
    // qint64 is undefined behaviour.
    if (!std::isfinite(seconds) || std::abs(seconds) > limit)
        return {};
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

} // namespace

void AccountToken::writeGroup(QJsonObject &object, const QString &key) const
{
    QJsonObject group;
    // Integer division drops the milliseconds, so 1700000000999 is stored as 1700000000. An
    // invalid time writes no key and is read back as invalid.
    if (issueInstant.isValid())
        group.insert(QStringLiteral("iat"), issueInstant.toMSecsSinceEpoch() / 1000);
    if (notAfter.isValid())
        group.insert(QStringLiteral("exp"), notAfter.toMSecsSinceEpoch() / 1000);
    bool worthKeeping = false;
    if (!token.isEmpty()) {
        group.insert(QStringLiteral("token"), token);
        worthKeeping = true;
    }
    if (!refreshToken.isEmpty()) {
        group.insert(QStringLiteral("refresh_token"), refreshToken);
        worthKeeping = true;
    }
    if (!extra.isEmpty()) {
        group.insert(QStringLiteral("extra"), QJsonObject::fromVariantMap(extra));
        worthKeeping = true;
    }
    if (worthKeeping)
        object.insert(key, group);
}

void AccountToken::readGroup(const QJsonObject &object, const QString &key)
{
    const QJsonObject group = object.value(key).toObject();
    if (group.isEmpty())
        return;
    issueInstant = timeFromJson(group.value(QStringLiteral("iat")));
    notAfter = timeFromJson(group.value(QStringLiteral("exp")));
    // Only a token text raises the validity. A group with just a refresh token keeps the validity
    // it had, although the refresh token is still loaded.
    if (const QJsonValue value = group.value(QStringLiteral("token")); value.isString()) {
        token = value.toString();
        validity = TokenValidity::Assumed;
    }
    if (const QJsonValue value = group.value(QStringLiteral("refresh_token")); value.isString())
        refreshToken = value.toString();
    if (const QJsonValue value = group.value(QStringLiteral("extra")); value.isObject())
        extra = value.toObject().toVariantMap();
}
