#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The dashboard that fills the main window: a sidebar, a top bar with the account button and the
// window buttons (the window has no system frame), and the pages below. It holds no data of its
// own: the main window pushes state in through the setters and answers its requests.
class VeltraneShellWidget : public QWidget {
    Q_OBJECT

public:
    // Page numbers, passed as plain integers; 3 to 7 share the page the main window fills.
    enum Page { Home = 0, Modules, Instances, Mods, ResourcePacks, Servers, Profiles, Settings, Logs };
    Q_ENUM(Page)

    explicit VeltraneShellWidget(QWidget *parent = nullptr);

    // Shows the page; a number outside the pages changes nothing.
    void setPage(int page);
    int currentPage() const { return m_page; }
    bool isLogsPage() const { return m_page == Logs; }
    // While busy, Play, the selectors and the settings button are off; the text shows while busy
    // or while it is not empty.
    void setBusy(bool busy, const QString &text = {});
    // An empty title shows the product's name.
    void setNews(const QString &title, const QString &body);
    // Empty text and a null pixmap: no account.
    void setAccount(const QString &text, const QPixmap &avatar);
    void setLogText(const QString &text);

    QString busyText() const;
    QString newsTitle() const;

    // Reached directly by the main window; set once by the constructor.
    QVBoxLayout *instancesPageLayout = nullptr;
    QVBoxLayout *embeddedBodyLayout = nullptr;
    QLabel *embeddedTitleLabel = nullptr;
    QLabel *embeddedSubtitleLabel = nullptr;
    QToolButton *accountButton = nullptr;
    QComboBox *profileCombo = nullptr; // the game version; its items carry the version as user data
    QComboBox *channelCombo = nullptr; // the client channel; its items carry the channel id

signals:
    void playRequested();
    void stopRequested();
    void addInstanceRequested();
    void editInstanceRequested();
    void settingsRequested();
    void accountsRequested();
    void refreshLogsRequested();
    void openGameConsoleRequested();
    void launcherLogsRequested();
    void addMicrosoftRequested();
    void refreshClientRequested();
    void openModsRequested();
    void openResourcePacksRequested();
    void openServersRequested();
    void openProfilesRequested();
    void openSettingsPageRequested();
    void openInstanceFolderRequested();
    void recentInstancePlayRequested(const QString &instanceId);
    void modulePreferenceChanged(const QString &moduleId, bool enabled);
    void minecraftVersionChanged(const QString &version);
    void veltraneChannelChanged(const QString &channelId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSidebar();
    QWidget *buildHeader();
    QWidget *buildHomePage();
    QWidget *buildInstancesPage();
    QWidget *buildEmbeddedPage();
    QWidget *buildLogsPage();

    QStackedWidget *m_pages = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_homePage = nullptr;
    QWidget *m_modulesPage = nullptr;
    QWidget *m_instancesPage = nullptr;
    QWidget *m_embeddedPage = nullptr;
    QWidget *m_logsPage = nullptr;
    QLabel *m_newsTitle = nullptr;
    QLabel *m_newsBody = nullptr;
    QLabel *m_busyLabel = nullptr;
    QPushButton *m_playButton = nullptr;
    QPushButton *m_settingsButton = nullptr;
    QPlainTextEdit *m_logView = nullptr;
    int m_page = Home;
};
