// What keeps the main window's surroundings current: news, the background cat, the account
// display, the update check, the play-time label and the install-location warnings.

#include "ui/mainwindow/MainWindow.h"

#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "core/text/SafeHtml.h"
#include "core/text/Time.h"
#include "minecraft/auth/AccountList.h"
#include "net/services/NewsChecker.h"
#include "ui/mainwindow/MainWindowDialogs.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/mainwindow/MenuEntries.h"
#include "ui/instanceview/InstanceProxyModel.h"
#include "ui/instanceview/InstanceView.h"
#include "ui/shell/VeltraneShellWidget.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace {

// The news card shows the start of the article.
constexpr qsizetype mainWindowNewsCardLength = 520;

bool mainWindowIsInside(const QString &path, const QString &folder)
{
    // The slash keeps a sibling with the same beginning out: for the folder "/tmp" the prefix is
    // "/tmp/", so "/tmp/a" is inside and "/tmpfiles" is not. A folder that already ends in a
    // slash, such as the root, gets no second one.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path == folder || path.startsWith(prefix);
}

} // namespace

// News

void MainWindow::updateNewsLabel()
{
    // While a load runs, the label and the action change but the shell's news card keeps what it
    // showed before.
    if (newsChecker && newsChecker->isLoading()) {
        newsLabel->setText(tr("Loading news..."));
        newsLabel->setEnabled(false);
        ui->actionMoreNews->setVisible(false);
        return;
    }
    // Without a checker the list is empty, so that case shares the path for no news.
    const QList<NewsEntry::Ptr> entries = newsChecker ? newsChecker->entries() : QList<NewsEntry::Ptr>{};
    if (entries.isEmpty()) {
        newsLabel->setText(tr("No news available."));
        newsLabel->setEnabled(false);
        ui->actionMoreNews->setVisible(false);
        shell->setNews(tr("Welcome to Veltrane Client"), tr("Client and launcher announcements will appear here."));
        return;
    }
    const NewsEntry::Ptr &first = entries.first();
    newsLabel->setText(MenuEntries::plainText(first->title));
    newsLabel->setEnabled(true);
    ui->actionMoreNews->setVisible(true);
    // The feed's content is HTML from outside: the dashboard gets its text only, converted from a
    // bounded, shallow prefix so a hostile article cannot stall the window.
    const QString text = QTextDocumentFragment::fromHtml(SafeHtml::fromHtml(first->content)).toPlainText();
    // Cut after the conversion to plain text, so the limit counts visible text and can't split a
    // tag. A shorter text passes whole.
    shell->setNews(first->title, text.left(mainWindowNewsCardLength));
}

void MainWindow::newsButtonClicked()
{
    // Passes the same entries as on_actionMoreNews_triggered, and differs from it in the last
    // argument. Without a checker the list is empty.
    m_services.dialogs->showNews(this, newsChecker ? newsChecker->entries() : QList<NewsEntry::Ptr>{}, true);
}

void MainWindow::on_actionMoreNews_triggered()
{
    m_services.dialogs->showNews(this, newsChecker ? newsChecker->entries() : QList<NewsEntry::Ptr>{}, false);
}

// Background cat

void MainWindow::onCatToggled(bool enabled)
{
    // The view is changed and repainted at once, then the choice is stored for onCatChanged and
    // applyCatSettings to read back.
    view->setCatVisible(enabled);
    view->viewport()->repaint();
    m_services.settings->setValue(QStringLiteral("TheCat"), enabled);
}

// The argument is ignored. The stored setting decides whether the cat shows, and the repaint
// brings in the new picture.
void MainWindow::onCatChanged(int)
{
    view->setCatVisible(readBoolSetting(QStringLiteral("TheCat"), false));
    view->viewport()->repaint();
}

void MainWindow::applyCatSettings()
{
    const bool offered = readBoolSetting(QStringLiteral("EnableCat"), false);
    bool shown = readBoolSetting(QStringLiteral("TheCat"), false);
    // A cat switched on while cats were not offered goes away.
    if (!offered && shown) {
        // The stored value is cleared too. Otherwise the cat would come back by itself the next
        // time cats are offered.
        m_services.settings->setValue(QStringLiteral("TheCat"), false);
        shown = false;
    }
    ui->actionCAT->setVisible(offered);
    // The action, the view and the setting now agree. The same local value feeds the first two, so
    // they can't drift apart.
    ui->actionCAT->setChecked(shown);
    view->setCatVisible(shown);
    view->viewport()->repaint();
}

// Accounts

void MainWindow::defaultAccountChanged()
{
    // Runs first because it also sets the button's text when there is a default account. The lines
    // below then have the last word on text and icon.
    repopulateAccountsMenu();
    const MinecraftAccount::Ptr account = m_services.accounts ? m_services.accounts->defaultAccount() : nullptr;
    QString label;
    if (account) {
        // An account without a profile name gets a substitute text, so an empty label further down
        // means that there is no default account.
        label = account->profileName();
        if (label.isEmpty())
            label = QObject::tr("No Minecraft profile");
    }
    if (label.isEmpty()) {
        ui->actionAccountsButton->setIcon(QIcon::fromTheme(QStringLiteral("noaccount")));
        ui->actionAccountsButton->setText(tr("Accounts"));
        shell->setAccount(QString(), QPixmap());
        return;
    }
    QString text = account->labelWithStatus();
    // The button is marked in the same way as the account's entry in the menu built by
    // repopulateAccountsMenu.
    if (account->isInUse())
        text = QObject::tr("%1 (in use)").arg(text);
    ui->actionAccountsButton->setText(text);
    const QPixmap head = account->renderHeadIcon(64, 64);
    // A head that can't be rendered is replaced by a theme icon on the button. The shell gets the
    // pixmap as it is, which may be null.
    ui->actionAccountsButton->setIcon(head.isNull() ? QIcon::fromTheme(QStringLiteral("noaccount")) : QIcon(head));
    shell->setAccount(text, head);
}

void MainWindow::changeActiveAccount()
{
    // Relies on sender, so this must run as the slot of an action. Called directly, it finds no
    // action and returns.
    const auto *action = qobject_cast<QAction *>(sender());
    AccountList *accounts = m_services.accounts;
    // The menu stores its rows as int. An action with no data or another type is ignored and does
    // not count as row 0.
    if (!action || !accounts || action->data().typeId() != QMetaType::Int)
        return;
    const int row = action->data().toInt();
    // The value -1 is what repopulateAccountsMenu puts on the entry for no default account. Rows
    // of real accounts start at 0.
    if (row == -1) {
        accounts->changeDefaultAccount(nullptr);
    } else {
        // A row from before the list changed under the open menu picks nobody.
        const MinecraftAccount::Ptr account = accounts->at(row);
        if (!account)
            return;
        accounts->changeDefaultAccount(account);
    }
    defaultAccountChanged();
}

void MainWindow::addMicrosoftAccount(QWidget *parent)
{
    const MinecraftAccount::Ptr account = m_services.dialogs->signInMicrosoft(parent);
    AccountList *accounts = m_services.accounts;
    if (!account || !accounts)
        return;
    // The list's signals bring the display up to date.
    accounts->insertAccount(account);
    // Made the default after the insertion, so the list already holds the account when it becomes
    // the default.
    accounts->changeDefaultAccount(account);
}

void MainWindow::addOfflineAccount(QWidget *parent)
{
    AccountList *accounts = m_services.accounts;
    if (!accounts)
        return;
    // An empty optional means that no name was given, and the list stays untouched.
    const std::optional<QString> name = m_services.dialogs->askOfflineName(parent);
    if (!name)
        return;
    // The inserted account is made the default at once, as after a Microsoft sign-in.
    accounts->changeDefaultAccount(accounts->insertOfflineAccount(*name));
}

// Updates and settings

void MainWindow::checkForUpdates()
{
    if (!m_services.host->updaterPresent()) {
        qWarning() << "Updater not set up. Cannot check for updates.";
        return;
    }
    if (!m_services.host->startUpdateCheck()) {
        qDebug() << "Updater not available.";
        return;
    }
    qDebug() << "Checking for updates.";
}

void MainWindow::setUpdateActionEnabled(bool enabled)
{
    if (!m_services.host->updaterPresent())
        return;
    // The flag and the action change together, and without an updater both keep their earlier
    // values.
    m_updateActionEnabled = enabled;
    ui->actionCheckUpdate->setEnabled(enabled);
}

void MainWindow::globalSettingsClosed()
{
    // The sort mode may have changed.
    proxymodel->invalidate();
    proxymodel->sort(0, Qt::AscendingOrder);
    updateMainToolBar();
    updateLaunchButton();
    updateThemeMenu();
    updatePlayTimeLabel();
    applyCatSettings();
    // Saved after the toolbar update so the stored state matches what is shown. The state is
    // binary, hence base64 to keep it as text in the settings.
    m_services.settings->setValue(QStringLiteral("MainWindowState"), QString::fromLatin1(saveState().toBase64()));
    update();
}

// Play time

void MainWindow::updatePlayTimeLabel()
{
    // Visibility follows the setting alone, even when there is no time to show yet.
    playTimeLabel->setVisible(readBoolSetting(QStringLiteral("ShowGlobalGameTime"), true));
    const qint64 total =
        m_services.playTime ? m_services.playTime->value(QStringLiteral("TotalPlayTime")).toLongLong() : 0;
    // With zero or no record the label keeps its present text, so a new user doesn't read a total
    // of nothing.
    if (total <= 0)
        return;
    const bool withoutDays = readBoolSetting(QStringLiteral("ShowGameTimeWithoutDays"), false);
    playTimeLabel->setText(tr("Total playtime: %1").arg(Time::formatDuration(total, withoutDays)));
}

// Install location

void MainWindow::checkInstallLocation()
{
    const QDir folder(m_services.settings->value(QStringLiteral("InstanceDir")).toString());
    MainWindowHost &host = *m_services.host;
    // Tested apart from the folder tests below, so a path such as "/tmp/a!b" on a system whose
    // temporary folder is "/tmp" brings two notices.
    if (FS::pathHasBang(folder)) {
        host.showNotice(this, tr("Your instance folder contains \'!\' and this is known to cause Java problems!"),
                           tr("You have now two options: <br/> - change the instance folder in the settings <br/> - "
                              "move this installation of %1 to a different folder")
                               .arg(BuildInfo::current().displayName.toHtmlEscaped()));
    }
    // Made absolute, because a relative setting could not be compared with the temporary folder's
    // path.
    const QString path = folder.absolutePath();
    const QString temp = QDir::tempPath();
    const QString danger = tr("This is a problem: <br/> - The launcher will likely be deleted without warning by the "
                              "operating system <br/> - close the launcher now and extract it to a real location, not "
                              "a temporary folder");
    // Comes before the temporary folder test: a folder unpacked by the archiver often lies inside
    // it, and this message names the cause more exactly. One of the two is shown at most.
    if (path.contains(QLatin1String("Rar$"), Qt::CaseInsensitive)) {
        host.showNotice(
            this, tr("Your instance folder contains \'Rar$\' - that means you haven\'t extracted the launcher archive!"),
            danger);
    } else if (mainWindowIsInside(path, temp) || path.contains(QLatin1String("/TempState/"))) {
        host.showNotice(this, tr("Your instance folder is in a temporary folder: \'%1\'!").arg(temp), danger);
    }
}
