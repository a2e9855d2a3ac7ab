#pragma once

#include "minecraft/auth/AuthFlow.h"
#include "minecraft/auth/MinecraftAccount.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>

// The accounts of the application, one row each: the model the account views show, the keeper
// of the default account, the reader and writer of "accounts.json", and the background refresh
// that renews the accounts' game tokens one at a time.
//
// A file that exists but cannot be used (unreadable, not JSON, another format version) is left
// in place: nothing is written while the user changes nothing, and the first change moves it
// to a free "accounts-old.json" name beside it before a new file is written.
class AccountList : public QAbstractListModel {
    Q_OBJECT

public:
    enum Column { NameColumn = 0, TypeColumn, StatusColumn, ColumnCount };
    enum Role { AccountObjectRole = 0x34B1CB48 };

    explicit AccountList(QObject *parent = nullptr);
    ~AccountList() override;

    // Where the file is read and written; saving after every change starts here.
    void setStoragePath(const QString &path);
    bool readAccountsFile();
    bool writeAccountsFile();

    void insertAccount(const MinecraftAccount::Ptr &account);
    // Makes the offline account of this name, settles its login (it has no steps) and inserts
    // it, so it is never listed half made. Returns the account inserted.
    MinecraftAccount::Ptr insertOfflineAccount(const QString &name);
    void dropAccount(const QModelIndex &index);
    void shiftAccount(const QModelIndex &index, int step);

    MinecraftAccount::Ptr defaultAccount() const { return m_defaultAccount; }
    // An account that is no row, or the empty pointer to clear the default.
    void changeDefaultAccount(const MinecraftAccount::Ptr &account);

    int count() const { return int(m_accounts.size()); }
    MinecraftAccount::Ptr at(int row) const;
    // The row holding this very account object; -1 when none does.
    int rowOf(const MinecraftAccount *account) const;
    // The row whose profile id equals id exactly; -1 when none does.
    int indexOfProfileId(const QString &id) const;
    // The first account whose profile name equals name exactly.
    MinecraftAccount::Ptr accountNamed(const QString &name) const;

    // Whether any account has a login or refresh running.
    bool isActive() const { return m_activityCount > 0; }
    // Puts the account first in the refresh queue; it is refreshed whatever its tokens say.
    void requestRefresh(const QString &internalId);
    // The time between two rounds of the background refresh and between two accounts of one.
    void setRefreshIntervals(std::chrono::milliseconds betweenRounds,
                             std::chrono::milliseconds betweenAccounts);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void listChanged();
    void listActivityChanged();
    void defaultAccountChanged();
    // The count of running flows left 0 (true) or returned to it (false).
    void activityChanged(bool active);

public slots:
    void fillQueue();
    void tryNext();

private slots:
    void authSucceeded();
    void authFailed(const QString &reason);

private:
    void loadAccountsArray(const QJsonArray &accounts);
    void connectAccount(const MinecraftAccount::Ptr &account);
    // Forgets the account's signals; a flow of it still running no longer counts as activity.
    void disconnectAccount(const MinecraftAccount::Ptr &account);
    void accountChanged();
    void accountActivityChanged(MinecraftAccount *account, bool active);
    void countActivity(bool active);
    // After a change the user made: saves, and lifts the hold on a file that was not loaded.
    void userChanged();
    void saveIfAutosave();
    bool setAsideKeptFile();
    void reportRowChanged(int row);
    QString typeText(const MinecraftAccount &account) const;
    QString statusText(AccountState state) const;

    QList<MinecraftAccount::Ptr> m_accounts;
    MinecraftAccount::Ptr m_defaultAccount;
    QString m_filePath;
    bool m_autosave = false;
    // The file at m_filePath was there but not loaded; it is set aside before anything is
    // written over it.
    bool m_keepFile = false;
    int m_activityCount = 0;

    QStringList m_refreshQueue;
    QSet<QString> m_forcedRefresh;
    QTimer m_refreshTimer;
    QTimer m_nextTimer;
    AuthFlow::Ptr m_backgroundFlow;
};
