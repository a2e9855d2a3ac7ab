#include "ui/shell/VeltraneShellWidget.h"

#include "core/BuildInfo.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QPushButton *shellButton(QWidget *parent, const QString &text, const char *objectName)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}

QLabel *shellMutedLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("muted", true);
    label->setWordWrap(true);
    // News and instance texts come from outside: never rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

VeltraneShellWidget::VeltraneShellWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("veltraneShell"));
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildSidebar());

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("veltraneContent"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(buildHeader());
    m_pages = new QStackedWidget(content);
    m_pages->setObjectName(QStringLiteral("veltranePages"));
    contentLayout->addWidget(m_pages, 1);
    root->addWidget(content, 1);

    m_homePage = buildHomePage();
    m_modulesPage = new QWidget(m_pages);
    m_instancesPage = buildInstancesPage();
    m_embeddedPage = buildEmbeddedPage();
    m_logsPage = buildLogsPage();
    for (QWidget *page : {m_homePage, m_modulesPage, m_instancesPage, m_embeddedPage, m_logsPage})
        m_pages->addWidget(page);
    setPage(Home);
}

QWidget *VeltraneShellWidget::buildSidebar()
{
    auto *sidebar = new QFrame(this);
    sidebar->setObjectName(QStringLiteral("veltraneSidebar"));
    auto *layout = new QVBoxLayout(sidebar);
    auto *brand = new QLabel(BuildInfo::current().displayName, sidebar);
    brand->setObjectName(QStringLiteral("veltraneBrand"));
    layout->addWidget(brand);
    const auto navigation = [this, sidebar, layout](const QString &text, auto onClick) {
        QPushButton *button = shellButton(sidebar, text, "veltraneNavButton");
        connect(button, &QPushButton::clicked, this, onClick);
        layout->addWidget(button);
    };
    navigation(tr("Home"), [this] { setPage(Home); });
    navigation(tr("Instances"), [this] { setPage(Instances); });
    navigation(tr("Mods"), [this] { emit openModsRequested(); });
    navigation(tr("Modules"), [this] { setPage(Modules); });
    navigation(tr("Settings"), [this] { emit settingsRequested(); });
    navigation(tr("Logs"), [this] { emit openGameConsoleRequested(); });
    layout->addStretch(1);
    return sidebar;
}

QWidget *VeltraneShellWidget::buildHeader()
{
    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("veltraneWindowHeader"));
    // Pressing the bar moves the window: it has no system frame to grab.
    m_header->installEventFilter(this);
    auto *layout = new QHBoxLayout(m_header);
    layout->addStretch(1);
    accountButton = new QToolButton(m_header);
    accountButton->setObjectName(QStringLiteral("veltraneTopAccountButton"));
    accountButton->setPopupMode(QToolButton::InstantPopup);
    accountButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(accountButton);
    const auto windowButton = [this, layout](const QString &glyph, const char *name, auto onClick) {
        auto *button = new QToolButton(m_header);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(glyph);
        connect(button, &QToolButton::clicked, this, onClick);
        layout->addWidget(button);
    };
    windowButton(QStringLiteral("\u2013"), "veltraneWindowButton", [this] { window()->showMinimized(); });
    windowButton(QStringLiteral("\u25a1"), "veltraneWindowButton", [this] {
        window()->isMaximized() ? window()->showNormal() : window()->showMaximized();
    });
    windowButton(QStringLiteral("\u2715"), "veltraneCloseButton", [this] { window()->close(); });
    setAccount({}, {});
    return m_header;
}

QWidget *VeltraneShellWidget::buildHomePage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    m_newsTitle = new QLabel(page);
    m_newsTitle->setTextFormat(Qt::PlainText);
    m_newsBody = shellMutedLabel(page, {});
    layout->addWidget(m_newsTitle);
    layout->addWidget(m_newsBody);

    auto *row = new QHBoxLayout;
    profileCombo = new QComboBox(page);
    channelCombo = new QComboBox(page);
    channelCombo->hide();
    m_playButton = shellButton(page, tr("Play"), "veltranePlayButton");
    m_settingsButton = shellButton(page, tr("Settings"), "veltraneSecondaryButton");
    row->addWidget(profileCombo, 1);
    row->addWidget(channelCombo);
    row->addWidget(m_playButton);
    row->addWidget(m_settingsButton);
    layout->addLayout(row);
    m_busyLabel = shellMutedLabel(page, {});
    layout->addWidget(m_busyLabel);
    layout->addStretch(1);

    connect(m_playButton, &QPushButton::clicked, this, [this] {
        setPage(Home);
        m_playButton->property("running").toBool() ? emit stopRequested() : emit playRequested();
    });
    connect(m_settingsButton, &QPushButton::clicked, this, &VeltraneShellWidget::editInstanceRequested);
    // Only the user's choice is a request; items the main window fills in are not.
    connect(profileCombo, &QComboBox::activated, this,
            [this] { emit minecraftVersionChanged(profileCombo->currentData(Qt::UserRole).toString()); });
    connect(channelCombo, &QComboBox::activated, this,
            [this] { emit veltraneChannelChanged(channelCombo->currentData(Qt::UserRole).toString()); });
    return page;
}

QWidget *VeltraneShellWidget::buildInstancesPage()
{
    auto *page = new QWidget(this);
    instancesPageLayout = new QVBoxLayout(page);
    instancesPageLayout->setContentsMargins(0, 0, 0, 0);
    instancesPageLayout->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new QLabel(tr("Instances"), page));
    titles->addWidget(shellMutedLabel(page, tr("Your Minecraft profiles and isolated modded setups")));
    header->addLayout(titles);
    header->addStretch(1);
    QPushButton *add = shellButton(page, tr("+  New Instance"), "veltraneAccentButton");
    connect(add, &QPushButton::clicked, this, &VeltraneShellWidget::addInstanceRequested);
    header->addWidget(add);
    instancesPageLayout->addLayout(header);
    return page;
}

QWidget *VeltraneShellWidget::buildEmbeddedPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    embeddedTitleLabel = new QLabel(QStringLiteral("Veltrane"), page);
    embeddedSubtitleLabel = shellMutedLabel(page, {});
    layout->addWidget(embeddedTitleLabel);
    layout->addWidget(embeddedSubtitleLabel);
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
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *refresh = shellButton(page, tr("Refresh"), "veltraneSecondaryButton");
    QPushButton *launcherLogs = shellButton(page, tr("Launcher Logs"), "veltraneSecondaryButton");
    connect(refresh, &QPushButton::clicked, this, &VeltraneShellWidget::refreshLogsRequested);
    connect(launcherLogs, &QPushButton::clicked, this, &VeltraneShellWidget::launcherLogsRequested);
    row->addWidget(refresh);
    row->addWidget(launcherLogs);
    layout->addLayout(row);
    m_logView = new QPlainTextEdit(page);
    m_logView->setObjectName(QStringLiteral("veltraneLogView"));
    m_logView->setReadOnly(true);
    layout->addWidget(m_logView, 1);
    return page;
}

void VeltraneShellWidget::setPage(int page)
{
    if (uint(page) > uint(Logs))
        return;
    m_page = page;
    switch (page) {
    case Home:
        m_pages->setCurrentWidget(m_homePage);
        break;
    case Modules:
        m_pages->setCurrentWidget(m_modulesPage);
        break;
    case Instances:
        m_pages->setCurrentWidget(m_instancesPage);
        break;
    case Logs:
        m_pages->setCurrentWidget(m_logsPage);
        break;
    default:
        m_pages->setCurrentWidget(m_embeddedPage);
        break;
    }
}

void VeltraneShellWidget::setBusy(bool busy, const QString &text)
{
    for (QWidget *control : {static_cast<QWidget *>(m_playButton), static_cast<QWidget *>(profileCombo),
                             static_cast<QWidget *>(channelCombo), static_cast<QWidget *>(m_settingsButton)})
        control->setEnabled(!busy);
    m_busyLabel->setText(text);
    m_busyLabel->setVisible(busy || !text.isEmpty());
}

QString VeltraneShellWidget::busyText() const
{
    return m_busyLabel->text();
}

void VeltraneShellWidget::setNews(const QString &title, const QString &body)
{
    m_newsTitle->setText(title.isEmpty() ? BuildInfo::current().displayName : title);
    m_newsBody->setText(body);
}

QString VeltraneShellWidget::newsTitle() const
{
    return m_newsTitle->text();
}

void VeltraneShellWidget::setAccount(const QString &text, const QPixmap &avatar)
{
    accountButton->setText(text.isEmpty() ? tr("No account") : text);
    accountButton->setIcon(avatar.isNull() ? QIcon::fromTheme(QStringLiteral("noaccount")) : QIcon(avatar));
}

void VeltraneShellWidget::setLogText(const QString &text)
{
    m_logView->setPlainText(text);
}

bool VeltraneShellWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (QWindow *handle = window()->windowHandle())
            handle->startSystemMove();
    }
    return QWidget::eventFilter(watched, event);
}
