#pragma once

#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class VeltraneAvatarStage;
class VeltraneToggle;

// One recent instance as the Home page lists it.
struct RecentInstanceEntry {
    QString id; // the instance folder's name
    QString name;
    QString subtitle;
    QString lastPlayed;
    QPixmap icon; // may be null
};

// The dashboard that fills the main window: a sidebar, a top bar with the account button and the
// window buttons (the window has no system frame), and the pages below. It holds no data of its
// own: the main window pushes state in through the setters and answers its requests. It sets no
// style sheet: the product theme picks its widgets by object name and by the "muted" and
// "running" properties.
class VeltraneShellWidget : public QWidget {
    Q_OBJECT

public:
    // Page numbers, passed as plain integers; 3 to 7 and 9 share the page the main window fills.
    // An instance's settings are a page of their own: they belong to Instances, not to Settings.
    enum Page { Home = 0, Modules, Instances, Mods, ResourcePacks, Servers, Profiles, Settings, Logs, InstanceSettings };
    Q_ENUM(Page)

    explicit VeltraneShellWidget(QWidget *parent = nullptr);

    // Shows the page with a fade; a number outside the pages changes nothing. Leaving the
    // embedded page applies its pages' edits; when they refuse, the embedded page stays.
    void setPage(int page);
    // The page last shown through setPage.
    int currentPage() const { return m_page; }
    bool isLogsPage() const { return m_page == Logs; }
    // Empties the embedded page before the main window fills it again. A page container whose
    // pages refuse to apply their edits stays, shown, so the edits are not lost: false then.
    bool clearEmbeddedPage();
    // Asks every page container in the embedded page to apply; false at the first refusal. The
    // embedded settings have no OK button: leaving them, or closing the window, is applying.
    bool applyEmbeddedPages();

    void setAccount(const QString &name, const QPixmap &avatar);
    void setSelectedInstance(const QString &name, const QString &minecraftVersion, const QString &loaderVersion,
                             const QString &detail, bool canLaunch, bool running);
    void setStats(const QString &mods, const QString &resourcePacks, const QString &lastPlayed);
    void setRecentInstances(const QList<RecentInstanceEntry> &entries);
    // The dashboard has no news area: nothing visible changes.
    void setNews(const QString &title, const QString &body);
    void setClientStatus(const QString &installed, const QString &channel, const QString &detail);
    // Fills both selectors without emitting their change signals.
    void setSelectors(const QStringList &versions, const QList<QPair<QString, QString>> &channels,
                      const QString &currentVersion, const QString &currentChannelId);
    // Shows the switches' states; stores nothing and emits nothing.
    void setModuleStates(bool optimizers, bool fullbright, bool keystrokes, bool discordRpc);
    void setLogText(const QString &text);
    // While busy, Play, the selectors and the settings button are off; the text shows while busy
    // or while it is not empty.
    void setBusy(bool busy, const QString &text = {});

    QString busyText() const;

    // Reached directly by the main window; set once by the constructor.
    QVBoxLayout *instancesPageLayout = nullptr;
    QVBoxLayout *embeddedBodyLayout = nullptr;
    QLabel *embeddedTitleLabel = nullptr;
    QLabel *embeddedSubtitleLabel = nullptr;
    QToolButton *accountButton = nullptr;
    QPushButton *newInstanceButton = nullptr; // on the Instances page, above the grid the main window adds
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

private:
    // The navigation buttons, in the order they are made.
    enum Nav { NavHome, NavPlay, NavInstances, NavMods, NavResourcePacks, NavServers, NavModules, NavProfiles,
               NavSettings, NavLogs, NavCount };

    QFrame *buildSidebar();
    QWidget *buildTopBar(QWidget *content);
    QWidget *buildHomePage();
    QWidget *buildHeroCard(QWidget *body);
    QBoxLayout *buildProfileRow(QWidget *body);
    QWidget *buildModulesPage();
    QWidget *buildInstancesPage();
    QWidget *buildEmbeddedPage();
    QWidget *buildLogsPage();
    void wireNavigation();
    // Tab goes the way the eye does: the sidebar, the shown page's controls, then the top bar.
    void orderTabChain();

    void updateNavState(int page);
    void moveNavIndicator(QPushButton *target);
    QPushButton *makeNavButton(const QString &label, const QString &iconName, bool checkable);
    QFrame *makeCard(const QString &objectName);
    QScrollArea *makeScrollPage(QWidget *body, QWidget *page);
    // The page's only child is a scroll area; returns the layout of the body it scrolls.
    QVBoxLayout *makeScrolledBody(QWidget *page);
    QFrame *makeStatCard(const QString &caption, QLabel **value, const QString &iconName);
    VeltraneToggle *makeModuleToggle(const QString &title, const QString &description, const QString &moduleId,
                                     QWidget *card);
    void storeModuleToggle(const QString &moduleId, bool checked);
    void scheduleFadeIns();
    void scheduleFadeIn(QWidget *widget, int delayMs);
    void addModuleGroup(QVBoxLayout *library, const QString &title, const QString &modules, const QString &count);
    QFrame *makeRecentRow(const RecentInstanceEntry &entry);
    void emitPlayOrStop();

    QStackedWidget *m_pages = nullptr;
    QWidget *m_homePage = nullptr;
    QWidget *m_modulesPage = nullptr;
    QWidget *m_instancesPage = nullptr;
    QWidget *m_embeddedPage = nullptr;
    QWidget *m_logsPage = nullptr;
    QPushButton *m_nav[NavCount] = {};
    QList<QPushButton *> m_windowButtons; // minimise, maximise, close
    QFrame *m_navIndicator = nullptr;
    QPropertyAnimation *m_navAnimation = nullptr;
    VeltraneAvatarStage *m_avatarStage = nullptr;
    QPlainTextEdit *m_logView = nullptr;

    QLabel *m_heroProfileName = nullptr;
    QLabel *m_clockLabel = nullptr;
    QLabel *m_dateLabel = nullptr;
    QFrame *m_selectorFrame = nullptr;
    QLabel *m_selectorDetail = nullptr;
    QPushButton *m_playButton = nullptr;
    QPushButton *m_settingsButton = nullptr;
    QPushButton *m_moreButton = nullptr;
    QLabel *m_busyLabel = nullptr;
    QLabel *m_statMods = nullptr;
    QLabel *m_statResourcePacks = nullptr;
    QLabel *m_statLastPlayed = nullptr;
    QVBoxLayout *m_recentLayout = nullptr;
    QPushButton *m_recentViewAll = nullptr;
    QLabel *m_recentEmptyLabel = nullptr;
    VeltraneToggle *m_optimizersToggle = nullptr;
    VeltraneToggle *m_fullbrightToggle = nullptr;
    VeltraneToggle *m_keystrokesToggle = nullptr;
    VeltraneToggle *m_discordToggle = nullptr;
    QWidget *m_heroCard = nullptr;
    QLabel *m_systemNote = nullptr;

    QLabel *m_installedClient = nullptr;
    QLabel *m_channelLabel = nullptr;
    QLabel *m_clientDetail = nullptr;

    QString m_recentSignature;
    int m_page = Home;
    // The embedded page last shown, to return to when its edits were refused.
    int m_embeddedPageShown = Mods;
};
