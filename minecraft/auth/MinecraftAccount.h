#pragma once

#include "core/QObjectPtr.h"
#include "minecraft/auth/AccountRecord.h"
#include "minecraft/auth/AuthFlow.h"
#include "minecraft/auth/Usable.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

struct AuthSession;

// One account as the program handles it: its record, the login flow running for it, the count
// of launches using it, and the session a launch gets from it. Always held through Ptr.
class MinecraftAccount : public QObject, public Usable {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<MinecraftAccount>;
    using Clock = std::function<QDateTime()>;

    // A fresh Microsoft record, Unchecked, with a new internal id.
    explicit MinecraftAccount(QObject *parent = nullptr);
    ~MinecraftAccount() override;

    // Null when the entry's type is missing or unknown.
    static Ptr loadFromJson(const QJsonObject &json);
    static Ptr makeOfflineAccount(const QString &name);
    // The id an offline player of this name gets: the version-3 UUID of the MD5 of
    // "OfflinePlayer:<name>", as the game computes it.
    static QUuid offlinePlayerUuid(const QString &name);

    // The time needsTokenRefresh and new offline accounts go by; empty restores the clock.
    static void setClock(Clock clock);

    QJsonObject saveToJson() const { return m_data.toJson(); }

    // An interactive sign-in flow, not started yet. For an account with no flow running.
    AuthFlow::Ptr beginLogin();
    // The running flow, or a new silent refresh flow that the caller starts.
    AuthFlow::Ptr beginSilentRefresh();
    AuthFlow::Ptr currentTask() const { return m_currentTask; }
    bool isActive() const { return bool(m_currentTask); }

    // Whether the background refresh should renew the game token now.
    bool needsTokenRefresh() const;
    // Fills everything but the launch mode, which the caller has set.
    void populateAuthSession(const std::shared_ptr<AuthSession> &session) const;
    // The profile name, marked "⚠" when the account needs the user's attention.
    QString labelWithStatus() const;
    // The face and hat of the skin; null when the skin is no readable PNG.
    QPixmap renderHeadIcon(int width, int height) const;

    AccountRecord &accountData() { return m_data; }
    const AccountRecord &accountData() const { return m_data; }
    QString profileId() const { return m_data.profile.id; }
    QString profileName() const { return m_data.profileName(); }
    AccountType accountType() const { return m_data.type; }
    QString internalId() const { return m_data.internalId; }
    AccountState accountState() const { return m_data.accountState; }
    QString errorString() const { return m_data.errorString; }

    void acquireUse() override;
    void releaseUse() override;

signals:
    // The record or the use state changed.
    void changed();
    // A flow started (true) or ended (false).
    void activityChanged(bool active);

public slots:
    void authSucceeded();
    void authFailed(const QString &reason);

private:
    AuthFlow::Ptr startFlow(AuthFlow::Action action);
    void endFlow();
    static QDateTime now();

    AccountRecord m_data;
    AuthFlow::Ptr m_currentTask;
};

Q_DECLARE_METATYPE(MinecraftAccount::Ptr)
