#include "ui/shell/VeltraneShellWidget.h"

#include "ui/pages/PageContainer.h"
#include "ui/shell/ShellBuilders.h"
#include "ui/shell/VeltraneFadeCover.h"
#include "ui/shell/VeltraneHoverMotion.h"
#include "ui/shell/VeltraneWindowHeader.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using ShellBuilders::makeButton;
using ShellBuilders::makeMutedLabel;
using ShellBuilders::makeTitleLabel;

namespace {

QPushButton *shellWindowButton(const QString &glyph, const char *objectName, const QString &toolTip, QWidget *parent)
{
    QPushButton *button = makeButton(glyph, objectName, parent);
    button->setFixedSize(44, 36);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

VeltraneShellWidget::VeltraneShellWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("veltraneShell"));
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildSidebar(), 0);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("veltraneContent"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(30, 0, 30, 24);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(buildTopBar(content));

    // On a small or scaled screen the pages scroll rather than hold the window larger than the
    // screen; wherever they fit, the scroll area is just their frame.
    auto *pageScroll = new QScrollArea(content);
    pageScroll->setObjectName(QStringLiteral("veltranePageScroll"));
    pageScroll->setFrameShape(QFrame::NoFrame);
    pageScroll->setWidgetResizable(true);
    // Only a frame: Tab stops at the controls it holds, and it scrolls to show them.
    pageScroll->setFocusPolicy(Qt::NoFocus);
    auto *pageHost = new QWidget(pageScroll);
    pageHost->setObjectName(QStringLiteral("veltranePageHost"));
    auto *pageHostLayout = new QVBoxLayout(pageHost);
    pageHostLayout->setContentsMargins(0, 0, 0, 0);
    pageHostLayout->setSpacing(14);
    m_pages = new QStackedWidget(pageHost);
    m_pages->setObjectName(QStringLiteral("veltranePages"));
    pageHostLayout->addWidget(m_pages, 1);
    pageScroll->setWidget(pageHost);
    contentLayout->addWidget(pageScroll, 1);

    m_homePage = buildHomePage();
    m_modulesPage = buildModulesPage();
    m_instancesPage = buildInstancesPage();
    m_embeddedPage = buildEmbeddedPage();
    m_logsPage = buildLogsPage();
    for (QWidget *page : {m_homePage, m_modulesPage, m_instancesPage, m_embeddedPage, m_logsPage})
        m_pages->addWidget(page);
    // A stack is as big as its biggest page, hidden ones included: a page a big font widens
    // (the Instances page's subtitle, say) would make every other page scroll sideways. Only the
    // page shown sizes the stack.
    const auto sizeByShownPage = [this] {
        for (int index = 0; index < m_pages->count(); ++index) {
            const auto policy = index == m_pages->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            m_pages->widget(index)->setSizePolicy(policy, policy);
        }
    };
    sizeByShownPage();
    connect(m_pages, &QStackedWidget::currentChanged, this, sizeByShownPage);
    root->addWidget(content, 1);

    wireNavigation();
    orderTabChain();
    setStats(QStringLiteral("0"), QStringLiteral("0"), tr("Never"));
    scheduleFadeIns();
    setPage(Home);
}

QFrame *VeltraneShellWidget::buildSidebar()
{
    auto *sidebar = new QFrame(this);
    sidebar->setObjectName(QStringLiteral("veltraneSidebar"));
    // At least the design's width, wider where the fonts need it: the brand must not be cut off.
    sidebar->setMinimumWidth(216);
    sidebar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(18, 22, 18, 18);
    layout->setSpacing(7);

    auto *brandRow = new QHBoxLayout;
    brandRow->setSpacing(10);
    auto *logo = new QLabel(sidebar);
    logo->setPixmap(ShellBuilders::logoPixmap(50));
    logo->setFixedSize(52, 52);
    logo->setAlignment(Qt::AlignCenter);
    brandRow->addWidget(logo);
    auto *brand = new QLabel(QStringLiteral("<span style='font-weight:800'>VELTRANE</span> "
                                            "<span style='color:#9297a2;font-weight:500'>CLIENT</span>"),
                             sidebar);
    brand->setObjectName(QStringLiteral("veltraneBrand"));
    brand->setTextFormat(Qt::RichText);
    brandRow->addWidget(brand, 1);
    layout->addLayout(brandRow);
    layout->addSpacing(22);

    m_nav[NavHome] = makeNavButton(tr("Home"), QStringLiteral("home"), true);
    m_nav[NavPlay] = makeNavButton(tr("Play"), QStringLiteral("launch"), false);
    m_nav[NavInstances] = makeNavButton(tr("Instances"), QStringLiteral("viewfolder"), true);
    m_nav[NavMods] = makeNavButton(tr("Mods"), QStringLiteral("loadermods"), true);
    m_nav[NavResourcePacks] = makeNavButton(tr("Resource Packs"), QStringLiteral("resourcepacks"), true);
    m_nav[NavServers] = makeNavButton(tr("Servers"), QStringLiteral("server"), true);
    m_nav[NavModules] = makeNavButton(tr("Modules"), QStringLiteral("settings"), true);
    m_nav[NavProfiles] = makeNavButton(tr("Profiles"), QStringLiteral("accounts"), true);
    m_nav[NavSettings] = makeNavButton(tr("Settings"), QStringLiteral("settings"), true);
    m_nav[NavLogs] = makeNavButton(tr("Logs"), QStringLiteral("log"), false);
    // The hidden ones keep their wiring for the pages reached from elsewhere; only the sidebar's
    // are laid out.
    for (Nav hidden : {NavLogs, NavPlay, NavResourcePacks, NavServers, NavProfiles})
        m_nav[hidden]->hide();
    for (Nav shown : {NavHome, NavInstances, NavMods, NavModules, NavSettings})
        layout->addWidget(m_nav[shown]);
    layout->addStretch(1);

    m_navIndicator = new QFrame(sidebar);
    m_navIndicator->setObjectName(QStringLiteral("veltraneNavIndicator"));
    m_navIndicator->setGeometry(6, 135, 3, 28);
    m_navIndicator->raise();
    m_navAnimation = new QPropertyAnimation(m_navIndicator, "pos", this);
    m_navAnimation->setDuration(360);
    m_navAnimation->setEasingCurve(QEasingCurve::OutCubic);
    return sidebar;
}

QPushButton *VeltraneShellWidget::makeNavButton(const QString &label, const QString &iconName, bool checkable)
{
    QPushButton *button = makeButton(label, "veltraneNavButton", this);
    button->setIcon(QIcon::fromTheme(iconName));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(label);
    button->setAccessibleName(label);
    // Not auto-exclusive: Qt takes Tab away from the unchecked buttons of an exclusive group,
    // so Tab would reach only the page shown. updateNavState keeps one checked per group.
    button->setCheckable(checkable);
    // Without the dashboard's sheet a theme draws no box around each entry, only the checked one.
    button->setFlat(true);
    button->setMinimumHeight(50);
    new VeltraneHoverMotion(button);
    return button;
}

QWidget *VeltraneShellWidget::buildTopBar(QWidget *content)
{
    auto *header = new VeltraneWindowHeader(content);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addStretch(1);

    accountButton = new QToolButton(header);
    accountButton->setObjectName(QStringLiteral("veltraneTopAccountButton"));
    accountButton->setPopupMode(QToolButton::InstantPopup);
    accountButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    accountButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // At least this big, and bigger when a big font needs it: a tool button cannot shorten its text.
    accountButton->setMinimumSize(154, 32);
    accountButton->setIconSize(QSize(23, 23));
    accountButton->setIcon(QIcon::fromTheme(QStringLiteral("noaccount")));
    accountButton->setText(tr("Minecraft Account\nAdd Microsoft account"));
    accountButton->setToolTip(tr("Switch or add a Microsoft Minecraft account"));
    layout->addWidget(accountButton);
    layout->addSpacing(12);

    QPushButton *minimise = shellWindowButton(QStringLiteral("\u2014"), "veltraneWindowButton", tr("Minimize"), header);
    QPushButton *maximise = shellWindowButton(QStringLiteral("\u25a1"), "veltraneWindowButton", tr("Maximize"), header);
    QPushButton *close = shellWindowButton(QStringLiteral("\u00d7"), "veltraneCloseButton", tr("Close"), header);
    connect(minimise, &QPushButton::clicked, this, [this] { window()->showMinimized(); });
    connect(maximise, &QPushButton::clicked, this, [this] {
        QWidget *top = window();
        top->isMaximized() ? top->showNormal() : top->showMaximized();
    });
    connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
    m_windowButtons = {minimise, maximise, close};
    for (QPushButton *button : m_windowButtons)
        layout->addWidget(button);
    return header;
}

void VeltraneShellWidget::orderTabChain()
{
    // The top bar is made before the pages, so by default Tab met the account and window
    // buttons before any control of the page. They go last, after the last page's controls;
    // controls of hidden pages are skipped by Qt.
    QWidget *previous = m_logView;
    QList<QWidget *> topBar{accountButton};
    for (QPushButton *button : m_windowButtons)
        topBar << button;
    for (QWidget *next : topBar) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void VeltraneShellWidget::wireNavigation()
{
    // A click toggles the button; what is checked follows the page shown, set again first so
    // a refused page change leaves no second button checked.
    for (QPushButton *button : m_nav) {
        if (button->isCheckable())
            connect(button, &QPushButton::clicked, this, [this] { updateNavState(m_page); });
    }
    connect(m_nav[NavHome], &QPushButton::clicked, this, [this] { setPage(Home); });
    connect(m_nav[NavPlay], &QPushButton::clicked, this, [this] {
        setPage(Home);
        emitPlayOrStop();
    });
    connect(m_nav[NavInstances], &QPushButton::clicked, this, [this] { setPage(Instances); });
    connect(m_nav[NavModules], &QPushButton::clicked, this, [this] { setPage(Modules); });
    // These only ask: the main window fills the embedded page, then shows it.
    connect(m_nav[NavMods], &QPushButton::clicked, this, &VeltraneShellWidget::openModsRequested);
    connect(m_nav[NavResourcePacks], &QPushButton::clicked, this, &VeltraneShellWidget::openResourcePacksRequested);
    connect(m_nav[NavServers], &QPushButton::clicked, this, &VeltraneShellWidget::openServersRequested);
    connect(m_nav[NavProfiles], &QPushButton::clicked, this, &VeltraneShellWidget::openProfilesRequested);
    connect(m_nav[NavSettings], &QPushButton::clicked, this, &VeltraneShellWidget::openSettingsPageRequested);
}

void VeltraneShellWidget::emitPlayOrStop()
{
    if (m_playButton->property("running").toBool())
        emit stopRequested();
    else
        emit playRequested();
}

QFrame *VeltraneShellWidget::makeCard(const QString &objectName)
{
    auto *card = new QFrame(this);
    card->setObjectName(objectName);
    new VeltraneHoverMotion(card);
    return card;
}

QScrollArea *VeltraneShellWidget::makeScrollPage(QWidget *body, QWidget *page)
{
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("veltraneScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Narrowing with the window first; only a window narrower than the page's content scrolls
    // sideways instead of cutting the content off.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(body);
    scroll->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    return scroll;
}

QWidget *VeltraneShellWidget::buildInstancesPage()
{
    auto *page = new QWidget(m_pages);
    instancesPageLayout = new QVBoxLayout(page);
    instancesPageLayout->setContentsMargins(0, 0, 0, 0);
    instancesPageLayout->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeTitleLabel(tr("Instances"), 25, page));
    titles->addWidget(makeMutedLabel(tr("Your Minecraft profiles and isolated modded setups"), page));
    header->addLayout(titles);
    header->addStretch(1);
    newInstanceButton = makeButton(tr("+  New Instance"), "veltraneAccentButton", page);
    connect(newInstanceButton, &QPushButton::clicked, this, &VeltraneShellWidget::addInstanceRequested);
    header->addWidget(newInstanceButton);
    instancesPageLayout->addLayout(header);
    return page;
}

QWidget *VeltraneShellWidget::buildEmbeddedPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    embeddedTitleLabel = makeTitleLabel(tr("Veltrane"), 25, page);
    embeddedSubtitleLabel = makeMutedLabel(QString(), page);
    embeddedSubtitleLabel->setWordWrap(true);
    titles->addWidget(embeddedTitleLabel);
    titles->addWidget(embeddedSubtitleLabel);
    layout->addLayout(titles);
    auto *body = new QFrame(page);
    body->setObjectName(QStringLiteral("veltraneEmbeddedBody"));
    embeddedBodyLayout = new QVBoxLayout(body);
    embeddedBodyLayout->setContentsMargins(0, 0, 0, 0);
    embeddedBodyLayout->setSpacing(0);
    layout->addWidget(body, 1);
    return page;
}

QWidget *VeltraneShellWidget::buildLogsPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->addWidget(makeTitleLabel(tr("Logs"), 25, page));
    header->addStretch(1);
    QPushButton *refresh = makeButton(tr("Refresh"), "veltraneSecondaryButton", page);
    QPushButton *console = makeButton(tr("Game Console"), "veltraneAccentButton", page);
    QPushButton *launcherLog = makeButton(tr("Launcher Log"), "veltraneSecondaryButton", page);
    connect(refresh, &QPushButton::clicked, this, &VeltraneShellWidget::refreshLogsRequested);
    connect(console, &QPushButton::clicked, this, &VeltraneShellWidget::openGameConsoleRequested);
    connect(launcherLog, &QPushButton::clicked, this, &VeltraneShellWidget::launcherLogsRequested);
    for (QPushButton *button : {refresh, console, launcherLog})
        header->addWidget(button);
    layout->addLayout(header);
    m_logView = new QPlainTextEdit(page);
    m_logView->setObjectName(QStringLiteral("veltraneLogView"));
    m_logView->setReadOnly(true);
    m_logView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_logView->setPlainText(tr("Select an instance to view its latest Minecraft log."));
    layout->addWidget(m_logView, 1);
    return page;
}

void VeltraneShellWidget::setPage(int page)
{
    QWidget *previous = m_pages->currentWidget();
    if (uint(page) <= uint(InstanceSettings)) {
        QWidget *shown = page == Home        ? m_homePage
                         : page == Modules   ? m_modulesPage
                         : page == Instances ? m_instancesPage
                         : page == Logs      ? m_logsPage
                                             : m_embeddedPage;
        // The embedded settings have no OK button: going elsewhere is how the user is done
        // with them, and a launch from there must see what was just typed.
        if (previous == m_embeddedPage && shown != m_embeddedPage && !applyEmbeddedPages()) {
            page = m_embeddedPageShown;
            shown = m_embeddedPage;
        }
        m_page = page;
        if (shown == m_embeddedPage)
            m_embeddedPageShown = page;
        m_pages->setCurrentWidget(shown);
    }
    QWidget *current = m_pages->currentWidget();
    if (current && current != previous)
        VeltraneFadeCover::fadeIn(current, 0.12, 0, 260);
    updateNavState(page);
}

void VeltraneShellWidget::updateNavState(int page)
{
    static constexpr Nav checkOrder[] = {NavHome,    NavInstances, NavMods,     NavResourcePacks, NavServers,
                                         NavModules, NavProfiles,  NavSettings, NavLogs};
    static constexpr Nav pageButton[] = {NavHome,    NavModules,  NavInstances, NavMods, NavResourcePacks, NavServers,
                                         NavProfiles, NavSettings, NavLogs,     NavInstances};
    if (uint(page) > uint(InstanceSettings))
        return;
    const Nav target = pageButton[page];
    // The buttons are not auto-exclusive, so each is set: a page without a button in the
    // sidebar (Profiles, Logs, …) leaves none of the sidebar's lit rather than the last one.
    for (Nav nav : checkOrder)
        m_nav[nav]->setChecked(nav == target);
    if (target != NavHome && target != NavModules && target != NavInstances && target != NavMods &&
        target != NavSettings) {
        m_navAnimation->stop();
        m_navIndicator->hide();
        return;
    }
    // Deferred: the button's geometry is read once the layout has settled.
    QTimer::singleShot(0, this, [this, button = QPointer(m_nav[target])] { moveNavIndicator(button); });
}

void VeltraneShellWidget::moveNavIndicator(QPushButton *target)
{
    if (!target || !target->isVisible())
        return;
    m_navAnimation->stop();
    m_navIndicator->show();
    m_navAnimation->setStartValue(m_navIndicator->pos());
    m_navAnimation->setEndValue(QPoint(6, target->y() + (target->height() - 28) / 2));
    m_navAnimation->start();
}

bool VeltraneShellWidget::applyEmbeddedPages()
{
    for (int i = 0; i < embeddedBodyLayout->count(); ++i) {
        auto *container = qobject_cast<PageContainer *>(embeddedBodyLayout->itemAt(i)->widget());
        if (container && !container->applyPages())
            return false;
    }
    return true;
}

bool VeltraneShellWidget::clearEmbeddedPage()
{
    for (int i = 0; i < embeddedBodyLayout->count(); ++i) {
        auto *container = qobject_cast<PageContainer *>(embeddedBodyLayout->itemAt(i)->widget());
        // Deleting a container whose pages refused would drop the user's edits without a word:
        // it stays in view, so they can be put right or undone there. One that applied has
        // closed its shown page.
        if (container && !container->prepareToClose()) {
            setPage(m_embeddedPageShown);
            return false;
        }
    }
    while (QLayoutItem *item = embeddedBodyLayout->takeAt(0)) {
        // Hidden at once: until it is deleted, the old page list would still be shown, the page
        // it showed marked, beside the content of the pages that replace it.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    return true;
}

QString VeltraneShellWidget::busyText() const
{
    return m_busyLabel->text();
}
