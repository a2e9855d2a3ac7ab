/*
 * Ties an account's record to the login flow that updates it and to the launches that use it.
 * startFlow hands the flow a pointer to the record; when the flow ends, authSucceeded or
 * authFailed drops it, adjusts the record if needed and tells listeners. needsTokenRefresh and
 * populateAuthSession then work from what the record holds, the first of them also from the use
 * count and a clock shared by all accounts.
 */
#include "minecraft/auth/MinecraftAccount.h"

#include "minecraft/auth/AuthSession.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QImage>
#include <QPainter>

namespace {

// Returned by reference so setClock can assign to it; it starts out empty, which makes now() use
// the system's UTC time.
MinecraftAccount::Clock &clockInUse()
{
    static MinecraftAccount::Clock clock;
    return clock;
}

QString compactUuid(const QUuid &uuid)
{
    // Id128 leaves out braces and hyphens, giving the 32 hexadecimal digits used for ids here.
    return uuid.toString(QUuid::Id128);
}

} // namespace

MinecraftAccount::MinecraftAccount(QObject *parent) : QObject(parent)
{
    m_data.internalId = compactUuid(QUuid::createUuid());
}

MinecraftAccount::~MinecraftAccount()
{
    // The flow writes into this account's record; it must not run on once the record is gone.
    if (m_currentTask && m_currentTask->isRunning()) {
        // Otherwise the abort could come back through authFailed and emit signals from an account
        // that is being destroyed.
        disconnect(m_currentTask.get(), nullptr, this, nullptr);
        m_currentTask->abort();
    }
}

MinecraftAccount::Ptr MinecraftAccount::loadFromJson(const QJsonObject &json)
{
    Ptr account(new MinecraftAccount());
    if (!account->m_data.readFromJson(json))
        return nullptr;
    return account;
}

MinecraftAccount::Ptr MinecraftAccount::makeOfflineAccount(const QString &name)
{
    Ptr account(new MinecraftAccount());
    AccountRecord &data = account->m_data;
    data.type = AccountType::Offline;
    data.gameToken.token = QStringLiteral("0");
    data.gameToken.validity = TokenValidity::Certain;
    // needsTokenRefresh counts from this time when the token has no expiry of its own.
    data.gameToken.issueInstant = now();
    data.gameToken.extra = {{QStringLiteral("userName"), name},
                            {QStringLiteral("clientToken"), compactUuid(QUuid::createUuid())}};
    // Derived from the name, so the same name gives the same id each time, unlike the random
    // clientToken above.
    data.profile.id = compactUuid(offlinePlayerUuid(name));
    data.profile.name = name;
    data.profile.validity = TokenValidity::Certain;
    return account;
}

QUuid MinecraftAccount::offlinePlayerUuid(const QString &name)
{
    // No namespace goes in front of the name: the game hashes the bare text.
    QByteArray digest = QCryptographicHash::hash(QStringLiteral("OfflinePlayer:%1").arg(name).toUtf8(),
                                                 QCryptographicHash::Md5);
    // The high half of byte 6 becomes version 3 and the low half stays: 0xAB turns into 0x3B.
    digest[6] = char((digest[6] & 0x0F) | 0x30);
    // The top two bits of byte 8 become binary 10, the RFC 4122 variant: 0xFF turns into 0xBF.
    digest[8] = char((digest[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(digest);
}

void MinecraftAccount::setClock(Clock clock)
{
    clockInUse() = std::move(clock);
}

QDateTime MinecraftAccount::now()
{
    return clockInUse() ? clockInUse()() : QDateTime::currentDateTimeUtc();
}

// While a flow is running the requested action is ignored, and the caller gets that flow whatever
// its own action is.
AuthFlow::Ptr MinecraftAccount::beginLogin(AuthFlow::Action action)
{
    // Two flows writing into one record would leave it half of each.
    if (m_currentTask)
        return m_currentTask;
    return startFlow(action);
}

AuthFlow::Ptr MinecraftAccount::beginSilentRefresh()
{
    if (m_currentTask)
        return m_currentTask;
    return startFlow(AuthFlow::Action::SilentRefresh);
}

AuthFlow::Ptr MinecraftAccount::startFlow(AuthFlow::Action action)
{
    // The flow gets the address of this account's record, which is why the destructor has to stop
    // it. It is connected here but not started, so the caller's start cannot outrun the handlers.
    m_currentTask = makeShared<AuthFlow>(&m_data, action);
    AuthFlow *flow = m_currentTask.get();
    connect(flow, &Task::succeeded, this, &MinecraftAccount::authSucceeded);
    connect(flow, &Task::failed, this, &MinecraftAccount::authFailed);
    connect(flow, &Task::aborted, this, [this] { authFailed(tr("Aborted")); });
    emit activityChanged(true);
    return m_currentTask;
}

void MinecraftAccount::authSucceeded()
{
    if (!m_currentTask)
        return;
    // Dropped before the signals go out, so a slot that asks isActive gets false.
    m_currentTask.reset();
    emit changed();
    emit activityChanged(false);
}

void MinecraftAccount::authFailed(const QString &reason)
{
    Q_UNUSED(reason) // the flow has put it into the record already
    if (!m_currentTask)
        return;
    // The flow's last state decides what happens to the record, so it has to be read before
    // endFlow lets go of the flow.
    switch (m_currentTask->taskState()) {
    case AccountTaskState::Working:
        // The flow ended without a verdict, for example when aborted midway, so the account goes
        // back to not having been checked.
        m_data.accountState = AccountState::Unchecked;
        break;
    case AccountTaskState::FailedHard:
        if (m_data.type == AccountType::Offline) {
            m_data.gameToken.token.clear();
            m_data.gameToken.validity = TokenValidity::None;
        } else {
            m_data.msaToken.token.clear();
            m_data.msaToken.refreshToken.clear();
            m_data.msaToken.validity = TokenValidity::None;
        }
        // With None, needsTokenRefresh answers false, so the background refresh leaves the account
        // alone.
        m_data.validity = TokenValidity::None;
        emit changed();
        break;
    case AccountTaskState::FailedGone:
        m_data.validity = TokenValidity::None;
        emit changed();
        break;
    // The remaining outcomes, such as FailedSoft and Offline, leave tokens and validity as they
    // are, so a later attempt can still use them.
    default:
        break;
    }
    endFlow();
}

void MinecraftAccount::endFlow()
{
    m_currentTask.reset();
    emit activityChanged(false);
}

bool MinecraftAccount::needsTokenRefresh() const
{
    if (isInUse())
        return false;
    switch (m_data.validity) {
    case TokenValidity::None:
        return false;
    case TokenValidity::Assumed:
        return true;
    case TokenValidity::Certain:
        break;
    }
    QDateTime expiry = m_data.gameToken.notAfter;
    // Without an expiry the token is taken to last 24 hours (86400 seconds) from its issue. Issued
    // at 08:00, it is due for renewal once 20:00 has passed. If the issue time is invalid too,
    // secsTo yields 0 and the answer is true.
    if (!expiry.isValid())
        expiry = m_data.gameToken.issueInstant.addSecs(86400);
    // Twelve hours of margin, so a token never runs out during an evening's play.
    return now().secsTo(expiry) < 43200;
}

void MinecraftAccount::populateAuthSession(const std::shared_ptr<AuthSession> &session) const
{
    session->accessToken = m_data.gameToken.token;
    session->playerName = m_data.profileName();
    // A record without a profile id gets the id an offline player of that name would have.
    session->uuid =
        m_data.profile.id.isEmpty() ? compactUuid(offlinePlayerUuid(session->playerName)) : m_data.profile.id;
    switch (m_data.type) {
    case AccountType::MSA:
        session->userType = QStringLiteral("msa");
        break;
    case AccountType::Offline:
        session->userType = QStringLiteral("offline");
        break;
    default:
        session->userType = QStringLiteral("unknown");
        break;
    }
    // The "0" of an offline account is not empty, so its session reads "token:0:<profile id>"
    // rather than "-".
    session->session = session->accessToken.isEmpty()
                           ? QStringLiteral("-")
                           : QStringLiteral("token:%1:%2").arg(session->accessToken, m_data.profile.id);
}

QString MinecraftAccount::labelWithStatus() const
{
    switch (m_data.accountState) {
    case AccountState::Unchecked:
    case AccountState::Working:
    case AccountState::Offline:
    case AccountState::Ready:
        return m_data.profileName();
    default:
        return tr("⚠ %1").arg(m_data.profileName());
    }
}

QPixmap MinecraftAccount::renderHeadIcon(int width, int height) const
{
    QImage skin;
    if (!skin.loadFromData(m_data.profile.skin.data, "PNG"))
        return {};
    QPixmap head(8, 8);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    head.fill(Qt::transparent);
    {
        // The braces end the painter before the pixmap it draws on is scaled.
        QPainter painter(&head);
        painter.drawImage(QPoint(0, 0), skin, QRect(8, 8, 8, 8));
        // The hat goes on second, over the face, which shows through wherever the hat is
        // transparent.
        painter.drawImage(QPoint(0, 0), skin, QRect(40, 8, 8, 8));
    }
    // Fast transformation keeps the pixels hard-edged, and the head stays square: asking for 64 by
    // 32 gives 32 by 32.
    return head.scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation);
}

void MinecraftAccount::acquireUse()
{
    // Read before the count goes up, so only the step from no use to one is announced; a second
    // game starting is silent.
    const bool wasIdle = !isInUse();
    Usable::acquireUse();
    if (!wasIdle)
        return;
    emit changed();
    qInfo() << "Profile" << m_data.profile.id << "is now in use.";
}

void MinecraftAccount::releaseUse()
{
    // Returning here keeps a surplus release from announcing an end of use that did not happen.
    if (!isInUse())
        return;
    Usable::releaseUse();
    if (isInUse())
        return;
    emit changed();
    qInfo() << "Profile" << m_data.profile.id << "is no longer in use.";
}
