#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// How far a token or profile is trusted; never stored, rebuilt on reading.
enum class TokenValidity {
    None = 0,    // nothing usable
    Assumed = 1, // read back from the accounts file, not confirmed in this run
    Certain = 2, // confirmed by a login, or made locally in this run
};

// One token group of an account: a token with its times, the token that renews it and the
// values a login step keeps beside it.
struct AccountToken {
    QDateTime issueInstant; // UTC; invalid when unknown
    QDateTime notAfter;     // UTC; invalid when unknown
    QString token;
    QString refreshToken;
    QVariantMap extra;
    TokenValidity validity = TokenValidity::None;

    // Stores the group under key, unless it holds neither a token, a refresh token nor extra
    // values: times alone are not worth keeping.
    void writeGroup(QJsonObject &object, const QString &key) const;
    // Fills the group from the object under key; what is missing or of another type keeps its
    // default. A token read back becomes Assumed.
    void readGroup(const QJsonObject &object, const QString &key);
};
