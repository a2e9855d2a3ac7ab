#pragma once

#include "minecraft/auth/AccountProfile.h"
#include "minecraft/auth/AccountToken.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QNetworkReply>
#include <QString>

enum class AccountType {
    MSA = 0,     // stored as "MSA": signed in through Microsoft, Xbox Live and the game services
    Offline = 1, // stored as "Offline": a local player name, no sign-in
};

// The status the lists show; run time only.
enum class AccountState { Unchecked = 0, Offline, Working, Ready, Disabled, Errored, Expired, Gone };

// Everything known about one account: its tokens, its game profile and a few run-time fields
// that are never stored. One entry of "accounts.json".
struct AccountRecord {
    Q_DECLARE_TR_FUNCTIONS(AccountRecord)

public:
    AccountType type = AccountType::MSA;
    QString msaClientId;    // the client id the Microsoft tokens were obtained with
    AccountToken msaToken;  // "msa"
    AccountToken userToken; // "utoken"
    AccountToken xstsToken; // "xrp-mc"
    AccountToken gameToken; // "ygg"; "0" for an offline account
    AccountProfile profile;

    // Run time only
    TokenValidity validity = TokenValidity::None;
    QString internalId; // 32 hexadecimal digits, made when the account is created
    QString errorString;
    QNetworkReply::NetworkError lastNetworkError = QNetworkReply::NoError;
    AccountState accountState = AccountState::Unchecked;

    // Fills the record from one entry of the "accounts" array; false (with a warning) when its
    // type is missing or unknown.
    bool readFromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    // The player name, or "No Minecraft profile" for an account without one.
    QString profileName() const;
};
