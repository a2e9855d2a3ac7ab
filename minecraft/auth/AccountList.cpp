/*
 * Holds the accounts as a Qt table model, loads and saves them as JSON, and renews their tokens in
 * the background. Edits by the user end in userChanged, while changes an account makes itself go
 * through saveIfAutosave, which holds back while an unloaded file must be kept. For the refresh,
 * fillQueue collects internal ids and tryNext starts one flow; the end of that flow starts
 * m_nextTimer, which calls tryNext again, and an empty queue starts m_refreshTimer, which leads
 * back to fillQueue. The constructor starts neither timer, so the cycle needs a first call from
 * outside.
 */
#include "minecraft/auth/AccountList.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/files/TSaveFile.h"
#include "core/text/Json.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSize>

namespace {

// Written into each saved file and the one version accepted on reading. After raising it, files
// with the old number are no longer loaded and are set aside at the next save by the user.
constexpr int currentFormatVersion = 3;
const QString backupFileName = QStringLiteral("accounts-old.json");

} // namespace

AccountList::AccountList(QObject *parent) : QAbstractListModel(parent)
{
    // Both timers fire once per start. The next wait begins only when a flow has ended or the
    // queue has run empty, so a slow refresh is not overtaken by a repeating timer.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(std::chrono::hours(1));
    m_nextTimer.setSingleShot(true);
    m_nextTimer.setInterval(std::chrono::seconds(20));
    connect(&m_refreshTimer, &QTimer::timeout, this, &AccountList::fillQueue);
    connect(&m_nextTimer, &QTimer::timeout, this, &AccountList::tryNext);
}

AccountList::~AccountList() = default;

void AccountList::setRefreshIntervals(std::chrono::milliseconds betweenRounds,
                                      std::chrono::milliseconds betweenAccounts)
{
    m_refreshTimer.setInterval(betweenRounds);
    m_nextTimer.setInterval(betweenAccounts);
}

// --- The file ---

void AccountList::setStoragePath(const QString &path)
{
    m_filePath = path;
    m_autosave = true;
}

// True means the list was loaded, even if single entries were skipped. False covers a first start
// as well as a failure; m_keepFile records whether there is a file that must not be overwritten.
// Loaded accounts are appended to those already in the list.
bool AccountList::readAccountsFile()
{
    if (m_filePath.isEmpty()) {
        qCritical() << "Can't load Mojang account list. No file path given and no default set.";
        return false;
    }
    // Cleared first, so the result of an earlier read does not linger. A folder does not set it
    // again, because writeAccountsFile checks for a folder itself.
    m_keepFile = false;
    if (QFileInfo(m_filePath).isDir()) {
        qCritical() << "Failed to read the account list file" << m_filePath
                    << "because it is a folder; it is left as it is and no accounts are saved there";
        return false;
    }
    // A save killed before its rename leaves a full copy of the accounts beside the file.
    TSaveFile::removeLeftovers(m_filePath);
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // On a first start there is no file yet: nothing went wrong.
        if (!file.exists() && !QFileInfo(m_filePath).isSymLink()) {
            qDebug().noquote() << QStringLiteral("There is no account list file %1 yet.").arg(m_filePath);
            return false;
        }
        qCritical().noquote() << QStringLiteral("Failed to read the account list file %1 (%2).")
                                     .arg(m_filePath, file.errorString());
        // A symbolic link with a missing target also gets here, but exists() follows the link and
        // finds nothing, so there is no content to keep.
        if (file.exists())
            m_keepFile = true;
        return false;
    }
    // readAll() returns whatever it got before an error, so only the error state tells a partial
    // read from a whole one. State and text are copied before close(), which resets them.
    const QByteArray bytes = file.readAll();
    const bool readWhole = file.error() == QFileDevice::NoError;
    const QString readError = file.errorString();
    file.close();
    if (!readWhole) {
        qCritical().noquote()
            << QStringLiteral("Failed to read the account list file %1 (%2).").arg(m_filePath, readError);
        m_keepFile = true;
        return false;
    }

    const auto object = Json::parseObjectOrError(bytes, QStringLiteral("account list file"));
    if (!object) {
        qCritical().noquote() << "Failed to parse account list file:" << object.error();
        m_keepFile = true;
        return false;
    }
    // A missing or non-numeric version converts to 0 and is refused like any other unknown one,
    // while the string "3" converts to 3 and passes.
    if (object->value(QStringLiteral("formatVersion")).toVariant().toInt() != currentFormatVersion) {
        qWarning() << "Unknown format version when loading account list. Existing one will be renamed to"
                   << backupFileName << "(or the next free name after it) when the accounts are next saved.";
        m_keepFile = true;
        return false;
    }
    // Without its list the file is damaged, not empty: it is kept like any file we cannot use.
    const QJsonValue accounts = object->value(QStringLiteral("accounts"));
    if (!accounts.isArray()) {
        qCritical().noquote() << QStringLiteral("Failed to parse account list file: %1 has no \"accounts\" list.")
                                     .arg(m_filePath);
        m_keepFile = true;
        return false;
    }
    loadAccountsArray(accounts.toArray());
    return true;
}

void AccountList::loadAccountsArray(const QJsonArray &accounts)
{
    // The whole load is one model reset, so views read the rows again once instead of following
    // each insertion. Nothing is saved here, as the data has just come from the file.
    beginResetModel();
    for (const QJsonValue &entry : accounts) {
        const QJsonObject object = entry.toObject();
        MinecraftAccount::Ptr account = MinecraftAccount::loadFromJson(object);
        // One unusable entry is passed over and does not reject the entries after it.
        if (!account) {
            qWarning() << "Failed to load an account.";
            continue;
        }
        // The first entry of a profile wins; a copy of it would be refreshed and saved twice.
        if (!account->profileId().isEmpty() && indexOfProfileId(account->profileId()) != -1)
            continue;
        connectAccount(account);
        m_accounts.append(account);
        // When several loaded entries are marked active, the last one wins: with A and B both
        // marked, B becomes the default. The mark of a skipped duplicate is never looked at.
        if (object.value(QStringLiteral("active")).toBool())
            m_defaultAccount = account;
    }
    endResetModel();
}

// The checks run before any data is built, and the file at m_filePath is replaced only by
// commit(), so a failure while writing leaves the previous list in place.
bool AccountList::writeAccountsFile()
{
    if (m_filePath.isEmpty()) {
        qCritical() << "Can't save Mojang account list. No file path given and no default set.";
        return false;
    }
    // A folder in the way holds somebody's files: it is reported, never removed.
    if (QFileInfo(m_filePath).isDir()) {
        qCritical() << "Failed to save the account list file" << m_filePath
                    << "because a folder is in its place; the folder is left as it is";
        return false;
    }
    // Has to come before the new file is committed. If the unloaded file cannot be moved away, the
    // save is given up rather than replacing it.
    if (m_keepFile && !setAsideKeptFile())
        return false;
    if (!FS::makeParentFolder(m_filePath)) {
        qCritical() << "Failed to save the account list file" << m_filePath
                    << "because its folder cannot be made";
        return false;
    }

    qDebug() << "Writing account list to" << m_filePath;
    qDebug() << "Building JSON data structure.";
    QJsonObject root{{QStringLiteral("formatVersion"), currentFormatVersion}};
    qDebug() << "Building account array.";
    QJsonArray array;
    for (const auto &account : std::as_const(m_accounts)) {
        QJsonObject entry = account->saveToJson();
        // The default is compared by pointer and written as a mark on its own entry. Without a
        // default no entry gets the mark, and the next load ends without one too.
        if (account == m_defaultAccount)
            entry.insert(QStringLiteral("active"), true);
        array.append(entry);
    }
    root.insert(QStringLiteral("accounts"), array);
    qDebug() << "Writing account list to file.";

    TSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCritical().noquote() << QStringLiteral("Failed to save the account list file %1 (%2).")
                                     .arg(m_filePath, file.errorString());
        return false;
    }
    // Owner-only before the first byte: the file holds the tokens that let anyone play as the
    // user. An existing file's looser rights are not carried over either.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                             QFileDevice::WriteUser)) {
        qCritical() << "Failed to save the account list file" << m_filePath
                    << "because it cannot be made private:" << file.errorString();
        file.cancelWriting();
        return false;
    }
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // commit() is tried only if every byte was accepted; a short write, as on a full disk, skips
    // it.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // Uncommitted, the temporary file goes with the save file and the old list stays.
        qCritical() << "Failed to save accounts to" << m_filePath << "error:" << file.errorString();
        return false;
    }
    qDebug() << "Saved account list to" << m_filePath;
    return true;
}

bool AccountList::setAsideKeptFile()
{
    // The backup path is built from the folder of the account file, so the kept copy stays beside
    // it.
    const auto backup = FS::setAside(m_filePath, QFileInfo(m_filePath).dir().filePath(backupFileName));
    if (!backup) {
        qCritical().noquote() << "Not saving the account list: the file there could not be loaded, and"
                              << backup.error();
        return false;
    }
    // Empty when the file is gone meanwhile: nothing left to protect.
    if (!backup->isEmpty())
        qWarning() << "The account list file" << m_filePath << "could not be loaded; it was kept as" << *backup
                   << "and a new one is written in its place";
    // Lifted only after the move worked. On failure the hold stays, and the next change by the
    // user tries again.
    m_keepFile = false;
    return true;
}

// A failed save is logged by writeAccountsFile but not passed on: the change stays in memory and
// is written with the next save that works.
void AccountList::userChanged()
{
    if (m_autosave)
        writeAccountsFile();
}

void AccountList::saveIfAutosave()
{
    // An account changing by itself (a refresh, a launch) does not replace a file that was
    // not loaded; only the user's own change does.
    if (m_autosave && !m_keepFile)
        writeAccountsFile();
}

// --- Rows ---

void AccountList::connectAccount(const MinecraftAccount::Ptr &account)
{
    // The lambda captures a plain pointer, because a shared one stored in the account's own
    // connection would keep the account alive for ever. The pointer is only compared in rowOf.
    MinecraftAccount *raw = account.get();
    connect(raw, &MinecraftAccount::changed, this, &AccountList::accountChanged);
    connect(raw, &MinecraftAccount::activityChanged, this,
            [this, raw](bool active) { accountActivityChanged(raw, active); });
}

void AccountList::disconnectAccount(const MinecraftAccount::Ptr &account)
{
    // Cuts every connection from the account to this list, the lambda included, since the list is
    // its context object. A background flow is a sender of its own and stays connected.
    disconnect(account.get(), nullptr, this, nullptr);
    // Its end will not reach the list any more; counted on, it would keep the list busy for
    // the rest of the run.
    if (account->isActive())
        countActivity(false);
}

int AccountList::rowOf(const MinecraftAccount *account) const
{
    for (int row = 0; row < m_accounts.size(); ++row) {
        if (m_accounts.at(row).get() == account)
            return row;
    }
    return -1;
}

MinecraftAccount::Ptr AccountList::at(int row) const
{
    if (row < 0 || row >= m_accounts.size())
        return nullptr;
    return m_accounts.at(row);
}

// An empty id would match the first account that has no profile id, so loadAccountsArray and
// insertAccount test for that before they call.
int AccountList::indexOfProfileId(const QString &id) const
{
    for (int row = 0; row < m_accounts.size(); ++row) {
        if (m_accounts.at(row)->profileId() == id)
            return row;
    }
    return -1;
}

MinecraftAccount::Ptr AccountList::accountNamed(const QString &name) const
{
    for (const auto &account : m_accounts) {
        if (account->profileName() == name)
            return account;
    }
    return nullptr;
}

// Three outcomes: the same object again is ignored, an account with a known profile id takes over
// the row of the old one, and anything else is appended. Accounts without a profile id never
// replace each other.
void AccountList::insertAccount(const MinecraftAccount::Ptr &account)
{
    if (!account)
        return;
    if (rowOf(account.get()) != -1) {
        qDebug() << "Tried to add account that's already on the accounts list!";
        return;
    }
    connectAccount(account);
    const int sameProfile = account->profileId().isEmpty() ? -1 : indexOfProfileId(account->profileId());
    if (sameProfile != -1) {
        qDebug() << "Replacing old account with a new one with the same profile ID!";
        // This copy keeps the old account alive after its slot is overwritten, for the comparison
        // and the disconnecting below. The default is held by pointer, so it has to move to the
        // new object or it would name an account that is in no row.
        const MinecraftAccount::Ptr old = m_accounts.at(sameProfile);
        m_accounts[sameProfile] = account;
        if (old == m_defaultAccount)
            m_defaultAccount = account;
        disconnectAccount(old);
        emit dataChanged(index(sameProfile, 0), index(sameProfile, ColumnCount - 1));
        userChanged();
        emit listChanged();
        return;
    }
    const int row = count();
    qDebug() << "Inserting account at index" << row;
    beginInsertRows(QModelIndex(), row, row);
    m_accounts.append(account);
    endInsertRows();
    userChanged();
    emit listChanged();
}

MinecraftAccount::Ptr AccountList::insertOfflineAccount(const QString &name)
{
    const MinecraftAccount::Ptr account = MinecraftAccount::makeOfflineAccount(name);
    // The account is not connected to the list yet, so signals from this login cause no save and
    // no activity count; insertAccount then saves it once.
    account->beginLogin()->start();
    insertAccount(account);
    return account;
}

void AccountList::dropAccount(const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= count())
        return;
    const int row = index.row();
    // Holds the account beyond its removal from the list. Its id may still wait in m_refreshQueue;
    // tryNext discards ids that no longer match an account.
    const MinecraftAccount::Ptr account = m_accounts.at(row);
    // The default is cleared and announced while the row still exists, so listeners can still find
    // the account in the list. The save at the end then writes the list without it.
    if (account == m_defaultAccount) {
        m_defaultAccount.reset();
        userChanged();
        emit defaultAccountChanged();
    }
    disconnectAccount(account);
    beginRemoveRows(QModelIndex(), row, row);
    m_accounts.removeAt(row);
    endRemoveRows();
    userChanged();
    emit listChanged();
}

void AccountList::shiftAccount(const QModelIndex &index, int step)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const int target = row + step;
    // A move beyond either end is ignored, so callers need not check for the first or last row.
    if (row < 0 || row >= count() || target < 0 || target >= count())
        return;
    // The model's destination counts rows before the move: moving down lands after the target.
    const int destination = step > 0 ? target + 1 : target;
    // Moving row 1 by +1 gives target 2 and destination 3: Qt is told 3, while QList::move takes
    // the final position 2. Moving row 2 by -1 uses 1 for both. A step of 0 makes the destination
    // equal the row, which Qt refuses.
    if (!beginMoveRows(QModelIndex(), row, row, QModelIndex(), destination)) {
        qCritical().noquote() << "AccountList: failed to move account from" << row << "to" << target
                              << QStringLiteral("(%1 accounts in total)").arg(count());
        return;
    }
    m_accounts.move(row, target);
    endMoveRows();
    userChanged();
    emit listChanged();
}

void AccountList::changeDefaultAccount(const MinecraftAccount::Ptr &account)
{
    if (!account) {
        if (!m_defaultAccount)
            return;
        // Looked up before the reset, since afterwards there is no pointer left to find the row
        // by.
        const int oldRow = rowOf(m_defaultAccount.get());
        m_defaultAccount.reset();
        reportRowChanged(oldRow);
        userChanged();
        emit defaultAccountChanged();
        return;
    }
    // An account in no row leaves the default as it is, and choosing the current default again
    // neither saves nor signals.
    const int newRow = rowOf(account.get());
    if (newRow == -1 || account == m_defaultAccount)
        return;
    const int oldRow = m_defaultAccount ? rowOf(m_defaultAccount.get()) : -1;
    // Set before the rows are reported, because views answer dataChanged by calling data(), which
    // works out the check mark from this pointer. Both the old and the new row change their mark.
    m_defaultAccount = account;
    reportRowChanged(oldRow);
    reportRowChanged(newRow);
    userChanged();
    emit defaultAccountChanged();
}

// Takes the -1 of rowOf and does nothing with it, so callers can pass the result on unchecked.
void AccountList::reportRowChanged(int row)
{
    if (row >= 0 && row < count())
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void AccountList::accountChanged()
{
    saveIfAutosave();
    emit listChanged();
}

void AccountList::accountActivityChanged(MinecraftAccount *account, bool active)
{
    const int row = rowOf(account);
    if (row == -1)
        return;
    reportRowChanged(row);
    // Sent before the counter moves, so during this signal isActive() still gives the earlier
    // value; activityChanged follows once the count is updated.
    emit listActivityChanged();
    countActivity(active);
}

// Only the edges are signalled. With two overlapping flows the count goes 0, 1, 2, 1, 0: the first
// step emits true, the last emits false and those between emit nothing.
void AccountList::countActivity(bool active)
{
    if (active) {
        if (m_activityCount++ == 0)
            emit activityChanged(true);
        return;
    }
    // An end without a counted start must not push the count to -1: the next start would then not
    // begin from 0, and its activityChanged(true) would be lost.
    if (m_activityCount == 0) {
        qWarning() << "Activity count would become below zero";
        return;
    }
    if (--m_activityCount == 0)
        emit activityChanged(false);
}

// --- Background refresh ---

void AccountList::fillQueue()
{
    if (m_defaultAccount && m_defaultAccount->needsTokenRefresh()) {
        m_refreshQueue.append(m_defaultAccount->internalId());
        qDebug() << "AccountList: Queued default account with internal ID" << m_defaultAccount->internalId()
                 << "to refresh first";
    }
    // The default account was dealt with above, and ids already waiting are not queued a second
    // time. The queue holds ids rather than pointers, so it does not keep removed accounts alive.
    for (const auto &account : std::as_const(m_accounts)) {
        if (account == m_defaultAccount || !account->needsTokenRefresh() ||
            m_refreshQueue.contains(account->internalId()))
            continue;
        m_refreshQueue.append(account->internalId());
        qDebug() << "AccountList: Queued account with internal ID" << account->internalId() << "to refresh";
    }
    // Needed even when nothing was queued: tryNext then restarts m_refreshTimer, without which no
    // further round would come.
    tryNext();
}

void AccountList::tryNext()
{
    // Entries that need no work are passed over at once, without the pause between accounts. The
    // loop ends with the first flow started or with an empty queue.
    while (!m_refreshQueue.isEmpty()) {
        const QString id = m_refreshQueue.takeFirst();
        MinecraftAccount::Ptr account;
        for (const auto &candidate : std::as_const(m_accounts)) {
            if (candidate->internalId() == id) {
                account = candidate;
                break;
            }
        }
        if (!account) {
            // The account was dropped while it waited; its forced mark goes too, or it would stay
            // in the set.
            m_forcedRefresh.remove(id);
            qDebug() << "RefreshSchedule: Account with internal ID" << id << "not found.";
            continue;
        }
        // remove() returns true if the id was marked, so a forced refresh skips the token check
        // and uses up its mark in one step. For the others the need is tested again, as the tokens
        // may have been renewed since they were queued.
        if (!m_forcedRefresh.remove(id) && !account->needsTokenRefresh()) {
            qDebug() << "RefreshSchedule: Skipping account" << account->profileName() << "with internal ID"
                     << id << "(no longer needs refresh)";
            continue;
        }
        m_backgroundFlow = account->beginSilentRefresh();
        // Connected before start(), so that a flow ending within that call is still noticed and
        // the schedule goes on.
        connect(m_backgroundFlow.get(), &Task::succeeded, this, &AccountList::authSucceeded);
        connect(m_backgroundFlow.get(), &Task::failed, this, &AccountList::authFailed);
        // A flow the user stops (a sign-in of the same account) ends the refresh too; waited on
        // for ever, it would end the schedule for the rest of the run.
        connect(m_backgroundFlow.get(), &Task::aborted, this, [this] { authFailed(tr("Aborted")); });
        const QString name = account->profileName();
        m_backgroundFlow->start();
        qDebug() << "RefreshSchedule: Processing account" << name << "with internal ID" << id;
        return;
    }
    // Reached only when no flow was started, so the wait between rounds counts from the end of a
    // round. With the default intervals, the hour begins 20 seconds after the last flow ended.
    m_refreshTimer.start();
}

void AccountList::authSucceeded()
{
    qDebug() << "RefreshSchedule: Background account refresh succeeded";
    m_backgroundFlow.reset();
    m_nextTimer.start();
}

// Failure and success move the schedule on alike. A failed account is not put back in the queue;
// it gets another turn when fillQueue finds it in need again or requestRefresh names it.
void AccountList::authFailed(const QString &reason)
{
    qDebug() << "RefreshSchedule: Background account refresh failed:" << reason;
    m_backgroundFlow.reset();
    m_nextTimer.start();
}

void AccountList::requestRefresh(const QString &internalId)
{
    // Removing before prepending moves a waiting id instead of doubling it: with a, b, c in the
    // queue, a request for c gives c, a, b.
    m_refreshQueue.removeAll(internalId);
    m_refreshQueue.prepend(internalId);
    m_forcedRefresh.insert(internalId);
    qDebug() << "AccountList: Pushed account with internal ID" << internalId << "to the front of the queue";
    // While a login or refresh is running the id just waits at the front for the next tryNext
    // call.
    if (!isActive())
        tryNext();
}

// --- Model ---

int AccountList::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is one of its cells, and cells have no children.
    return parent.isValid() ? 0 : count();
}

int AccountList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The second argument of tr() tells equal words apart, so "Offline" can be translated differently
// as a type here and as a status in statusText.
QString AccountList::typeText(const MinecraftAccount &account) const
{
    switch (account.accountType()) {
    case AccountType::MSA:
        return tr("MSA", "Account type");
    case AccountType::Offline:
        return tr("Offline", "Account type");
    }
    return tr("Unknown", "Account type");
}

QString AccountList::statusText(AccountState state) const
{
    switch (state) {
    case AccountState::Unchecked:
        return tr("Unchecked", "Account status");
    case AccountState::Offline:
        return tr("Offline", "Account status");
    case AccountState::Working:
        return tr("Working", "Account status");
    case AccountState::Ready:
        return tr("Ready", "Account status");
    case AccountState::Disabled:
        return tr("Disabled", "Account status");
    case AccountState::Errored:
        return tr("Errored", "Account status");
    case AccountState::Expired:
        return tr("Expired", "Account status");
    case AccountState::Gone:
        return tr("Gone", "Account status");
    }
    // Reached only by a value outside the cases above. A new state needs its own case there, or it
    // is shown as unknown.
    return tr("Unknown", "Account status");
}

QVariant AccountList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= count() ||
        index.column() < 0 || index.column() >= ColumnCount)
        return {};
    const MinecraftAccount::Ptr &account = m_accounts.at(index.row());
    // Answered before the column is looked at, so the account can be fetched from any cell of its
    // row.
    if (role == AccountObjectRole)
        return QVariant::fromValue(account);
    switch (index.column()) {
    case NameColumn:
        switch (role) {
        case Qt::DisplayRole:
            return account->profileName();
        case Qt::DecorationRole: {
            // Without a head image the theme's "noaccount" icon fills the same 24 by 24 space.
            const QPixmap head = account->renderHeadIcon(24, 24);
            return head.isNull() ? QIcon::fromTheme(QStringLiteral("noaccount")).pixmap(24, 24) : head;
        }
        case Qt::CheckStateRole:
            // The mark is not stored per row but derived from m_defaultAccount, so at most one
            // account object shows as checked.
            return account == m_defaultAccount ? Qt::Checked : Qt::Unchecked;
        case Qt::SizeHintRole:
            return QSize(0, 30);
        default:
            return {};
        }
    case TypeColumn:
        return role == Qt::DisplayRole ? QVariant(typeText(*account)) : QVariant();
    case StatusColumn:
        return role == Qt::DisplayRole ? QVariant(statusText(account->accountState())) : QVariant();
    default:
        return {};
    }
}

QVariant AccountList::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(orientation)
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NameColumn:
            return tr("Username");
        case TypeColumn:
            return tr("Type");
        case StatusColumn:
            return tr("Status");
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case NameColumn:
            return tr("Minecraft username associated with the account.");
        case TypeColumn:
            return tr("Type of the account (MSA or Offline)");
        case StatusColumn:
            return tr("Current status of the account.");
        default:
            return {};
        }
    }
    return {};
}

Qt::ItemFlags AccountList::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= count())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

// Checking a row makes its account the default, which also unchecks the previous one. Unchecking
// clears the default only if this row holds it. Other roles change nothing, yet still return true.
bool AccountList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= count())
        return false;
    const MinecraftAccount::Ptr account = m_accounts.at(index.row());
    if (role == Qt::CheckStateRole) {
        if (value.toInt() == Qt::Checked)
            changeDefaultAccount(account);
        else if (account == m_defaultAccount)
            changeDefaultAccount(nullptr);
    }
    // Also sent when nothing was changed, so that views read the real state back from data().
    reportRowChanged(index.row());
    return true;
}
