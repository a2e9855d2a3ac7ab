// The dashboard's Home and Modules pages.

#include "ui/shell/VeltraneShellWidget.h"

#include "client/ClientManager.h"
#include "ui/shell/ShellBuilders.h"
#include "ui/shell/VeltraneAvatarStage.h"
#include "ui/shell/VeltraneFadeCover.h"
#include "ui/shell/VeltraneHeroFrame.h"
#include "ui/shell/VeltraneHoverMotion.h"
#include "ui/shell/VeltraneReflow.h"
#include "ui/shell/VeltraneToggle.h"

#include <QComboBox>
#include <QDateTime>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using ShellBuilders::makeButton;
using ShellBuilders::makeMutedLabel;
using ShellBuilders::makeTitleLabel;

namespace {

// Puts a title at the left of a card and an optional button at the right, with the stretch taking
// the width between them. The row comes back without a parent: it belongs to nobody until the
// caller passes it to addLayout, which both cards on the Home page do at once.
QHBoxLayout *shellCardHeader(const QString &title, QPushButton *action, QWidget *card)
{
    auto *row = new QHBoxLayout;
    row->addWidget(makeTitleLabel(title, 17, card));
    row->addStretch(1);
    // A null action is allowed and leaves the title alone in the row.
    if (action)
        row->addWidget(action);
    return row;
}

// Gives the button a coloured glow that swells and shrinks for as long as the button lives. The
// effect and the animation are both children of the button, so nothing has to stop or delete them.
// A widget holds one graphics effect at a time: setting another on this button deletes the glow,
// and the pulse ends with it.
void startPlayGlow(QPushButton *play)
{
    auto *glow = new QGraphicsDropShadowEffect(play);
    glow->setColor(QColor(255, 103, 40, 76));
    // With no offset the shadow spreads evenly on all sides and reads as a glow; the default
    // offset would push it down and to the right.
    glow->setOffset(0, 0);
    glow->setBlurRadius(14);
    play->setGraphicsEffect(glow);
    auto *pulse = new QPropertyAnimation(glow, "blurRadius", play);
    pulse->setDuration(2100);
    // Start and end must stay equal, or the glow jumps each time the loop restarts. One round
    // takes 2100 ms: the radius is 9 at 0 ms, 27 at 1050 ms and 9 again at 2100 ms.
    pulse->setStartValue(9);
    pulse->setKeyValueAt(0.5, 27);
    pulse->setEndValue(9);
    pulse->setEasingCurve(QEasingCurve::InOutSine);
    // A loop count of -1 repeats without end.
    pulse->setLoopCount(-1);
    pulse->start();
}

} // namespace

// Nests two layouts: one without margins that lets the scroll area fill the page, and one inside
// the scrolled body that callers fill. Callers get the body back through parentWidget() of the
// returned layout and use it as parent for their widgets. The page must not have a layout yet,
// since a widget takes only one.
QVBoxLayout *VeltraneShellWidget::makeScrolledBody(QWidget *page)
{
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(page);
    auto *layout = new QVBoxLayout(body);
    // Keeps the content clear of the scroll bar.
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(14);
    pageLayout->addWidget(makeScrollPage(body, page));
    return layout;
}

// Builds the page from top to bottom: hero card, profile row, busy text, then two columns of
// cards. The hero and the profile row have to come first, because the reflow set up at the end
// needs the widgets and the row they create. On the way it fills the member pointers for the
// labels, switches and buttons that change later.
QWidget *VeltraneShellWidget::buildHomePage()
{
    // m_pages must exist by now. This only sets the parent: a stacked widget treats a child as one
    // of its pages once addWidget is called for it.
    auto *page = new QWidget(m_pages);
    QVBoxLayout *layout = makeScrolledBody(page);
    QWidget *body = layout->parentWidget();

    layout->addWidget(buildHeroCard(body));
    QBoxLayout *profileRow = buildProfileRow(body);
    layout->addLayout(profileRow);
    // Starts hidden, and a hidden widget takes no room in a layout, so the columns sit directly
    // below the profile row until there is text to show.
    m_busyLabel = makeMutedLabel(QString(), body);
    m_busyLabel->setObjectName(QStringLiteral("veltraneBusyText"));
    m_busyLabel->hide();
    layout->addWidget(m_busyLabel);

    // Held as a QBoxLayout because its direction is not fixed: the reflow below may stack the two
    // columns.
    auto *columns = new QBoxLayout(QBoxLayout::LeftToRight);
    columns->setSpacing(14);
    auto *left = new QVBoxLayout;
    left->setSpacing(14);
    auto *stats = new QBoxLayout(QBoxLayout::LeftToRight);
    stats->setSpacing(12);
    // Equal stretch factors give the three cards equal shares of the row. Each call also stores
    // its value label in the member whose address is passed, so the figure can be changed later.
    stats->addWidget(makeStatCard(tr("Mods"), &m_statMods, QStringLiteral("loadermods")), 1);
    stats->addWidget(makeStatCard(tr("Resource Packs"), &m_statResourcePacks, QStringLiteral("resourcepacks")), 1);
    stats->addWidget(makeStatCard(tr("Last Played"), &m_statLastPlayed, QStringLiteral("clock")), 1);
    left->addLayout(stats);

    QFrame *recent = makeCard(QStringLiteral("veltraneCard"));
    auto *recentLayout = new QVBoxLayout(recent);
    recentLayout->setContentsMargins(16, 14, 16, 16);
    recentLayout->setSpacing(10);
    m_recentViewAll = makeButton(tr("View All  \u2192"), "veltraneTextButton", recent);
    // The lambda drops the checked flag that clicked carries. Connected directly, false would
    // reach setPage as 0, which is Home.
    connect(m_recentViewAll, &QPushButton::clicked, this, [this] { setPage(Instances); });
    recentLayout->addLayout(shellCardHeader(tr("Recent Instances"), m_recentViewAll, recent));
    // The list has a widget and layout of its own, apart from the card's header, so m_recentLayout
    // holds list content alone. The empty text is its first item.
    auto *recentList = new QWidget(recent);
    m_recentLayout = new QVBoxLayout(recentList);
    m_recentLayout->setContentsMargins(0, 0, 0, 0);
    m_recentLayout->setSpacing(5);
    m_recentEmptyLabel =
        makeMutedLabel(tr("No instances yet. Create your first Veltrane profile to get started."), recentList);
    m_recentEmptyLabel->setAlignment(Qt::AlignCenter);
    // Keeps the card from shrinking to a single line of text while there is nothing to list.
    m_recentEmptyLabel->setMinimumHeight(130);
    m_recentLayout->addWidget(m_recentEmptyLabel);
    recentLayout->addWidget(recentList, 1);
    left->addWidget(recent, 1);
    // The left column weighs 3 against 2 for the right one. With 1014 pixels, less the gap of 14,
    // they get about 600 and 400, as long as the minimum widths of their cards allow it.
    columns->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    right->setSpacing(14);
    QFrame *modules = makeCard(QStringLiteral("veltraneCard"));
    auto *modulesLayout = new QVBoxLayout(modules);
    modulesLayout->setContentsMargins(16, 14, 16, 16);
    modulesLayout->setSpacing(5);
    QPushButton *manage = makeButton(tr("Manage  \u2192"), "veltraneTextButton", modules);
    connect(manage, &QPushButton::clicked, this, [this] { setPage(Modules); });
    modulesLayout->addLayout(shellCardHeader(tr("Modules"), manage, modules));
    // The id strings are the keys under which the switches are read and stored, so changing one
    // loses touch with the value the user saved. Titles and descriptions are translated and can
    // change freely.
    m_optimizersToggle = makeModuleToggle(tr("FPS Boost"), tr("Client-side optimizer defaults"),
                                          QStringLiteral("optimizers"), modules);
    m_fullbrightToggle = makeModuleToggle(tr("Fullbright"), tr("Brighter client-side rendering"),
                                          QStringLiteral("fullbright"), modules);
    m_keystrokesToggle = makeModuleToggle(tr("Keystrokes"), tr("Show movement input HUD"),
                                          QStringLiteral("keystrokes"), modules);
    m_discordToggle = makeModuleToggle(tr("Discord RPC"), tr("Show Veltrane activity in Discord"),
                                       QStringLiteral("discord_rpc"), modules);
    // The order of this list is the order on the card, since makeModuleToggle creates a switch
    // without placing it.
    for (VeltraneToggle *toggle : {m_optimizersToggle, m_fullbrightToggle, m_keystrokesToggle, m_discordToggle})
        modulesLayout->addWidget(toggle);
    right->addWidget(modules, 1);

    QFrame *system = makeCard(QStringLiteral("veltraneCard"));
    auto *systemLayout = new QVBoxLayout(system);
    systemLayout->setContentsMargins(16, 14, 16, 16);
    systemLayout->setSpacing(7);
    systemLayout->addWidget(makeTitleLabel(tr("System"), 17, system));
    auto *memoryRow = new QHBoxLayout;
    memoryRow->addWidget(makeTitleLabel(tr("Memory allocation"), 12, system));
    memoryRow->addStretch(1);
    QPushButton *settings = makeButton(tr("Settings"), "veltraneTextButton", system);
    // Goes out as a signal for the main window to answer, unlike View All and Manage, which switch
    // the page here.
    connect(settings, &QPushButton::clicked, this, &VeltraneShellWidget::settingsRequested);
    memoryRow->addWidget(settings);
    systemLayout->addLayout(memoryRow);
    m_systemNote = makeMutedLabel(tr("RAM and Java limits are controlled by your launcher settings."), system);
    m_systemNote->setWordWrap(true);
    systemLayout->addWidget(m_systemNote);
    auto *bar = new QProgressBar(system);
    bar->setObjectName(QStringLiteral("veltraneSystemBar"));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(8);
    systemLayout->addWidget(bar);
    right->addWidget(system, 0);
    columns->addLayout(right, 2);
    // Until this call the columns belong to no widget. Adding them to the body's layout also makes
    // the cards inside them children of the body, including the stat cards, which were created as
    // children of the shell.
    layout->addLayout(columns, 1);

    // A small or scaled screen gives the page less width than its cards want side by side: it
    // stacks them rather than cutting them off or scrolling sideways; the clock goes first.
    auto *reflow = new VeltraneReflow(page->findChild<QScrollArea *>());
    // Takes the pointers as they are now, so buildHeroCard must already have set all four.
    reflow->addOptional(m_heroCard, {m_avatarStage, m_clockLabel, m_dateLabel});
    for (QBoxLayout *row : {profileRow, stats, columns})
        reflow->addRow(row);
    return page;
}

// Lays out the brand texts at the left and the clock and avatar at the right, with the free width
// between them. It sets m_heroCard, m_clockLabel, m_dateLabel and m_avatarStage, which
// buildHomePage hands to the reflow, and starts the timer that keeps the clock going.
QWidget *VeltraneShellWidget::buildHeroCard(QWidget *body)
{
    auto *hero = new VeltraneHeroFrame(body);
    m_heroCard = hero;
    auto *layout = new QHBoxLayout(hero);
    layout->setContentsMargins(26, 24, 26, 24);
    layout->setSpacing(12);

    auto *brandColumn = new QVBoxLayout;
    brandColumn->setSpacing(2);
    // This stretch and the one that closes the column share the spare height, which centres the
    // texts vertically; the clock column does the same.
    brandColumn->addStretch(1);
    auto *brand = new QLabel(QStringLiteral("<span style='font-weight:900'>VELTRANE</span> "
                                            "<span style='font-weight:400;letter-spacing:4px'>CLIENT</span>"),
                             hero);
    brand->setObjectName(QStringLiteral("veltraneHeroBrand"));
    brand->setTextFormat(Qt::RichText);
    // Its two words go on two lines where a big font makes them wider than the page.
    brand->setWordWrap(true);
    brandColumn->addWidget(brand);
    auto *tagline = new QLabel(tr("MINECRAFT, REIMAGINED"), hero);
    tagline->setObjectName(QStringLiteral("veltraneHeroTagline"));
    brandColumn->addWidget(tagline);
    m_heroProfileName = makeMutedLabel(tr("No profile selected"), hero);
    m_heroProfileName->setObjectName(QStringLiteral("veltraneHeroProfileName"));
    brandColumn->addWidget(m_heroProfileName);
    brandColumn->addStretch(1);
    layout->addLayout(brandColumn);
    layout->addStretch(1);

    auto *clockColumn = new QVBoxLayout;
    clockColumn->setSpacing(3);
    clockColumn->addStretch(1);
    // One reading serves both labels. With two, a start right at midnight could show 23:59 beside
    // the next day's date.
    const QDateTime now = QDateTime::currentDateTime();
    m_clockLabel = makeTitleLabel(now.toString(QStringLiteral("HH:mm")), 66, hero);
    m_clockLabel->setObjectName(QStringLiteral("veltraneHeroClock"));
    m_clockLabel->setAlignment(Qt::AlignCenter);
    clockColumn->addWidget(m_clockLabel);
    m_dateLabel = makeMutedLabel(now.toString(QStringLiteral("dddd, d MMMM")), hero);
    m_dateLabel->setObjectName(QStringLiteral("veltraneHeroDate"));
    m_dateLabel->setAlignment(Qt::AlignCenter);
    clockColumn->addWidget(m_dateLabel);
    clockColumn->addStretch(1);
    layout->addLayout(clockColumn);

    m_avatarStage = new VeltraneAvatarStage(hero);
    layout->addWidget(m_avatarStage, 0, Qt::AlignVCenter);

    // The timer is a child of the clock label, so it cannot outlive it. The label shows whole
    // minutes and is refreshed every ten seconds, so it lags by about ten seconds at most: with
    // ticks at 12:00:55 and 12:01:05, it reads 12:00 for five seconds too long.
    auto *clock = new QTimer(m_clockLabel);
    clock->setInterval(10000);
    connect(clock, &QTimer::timeout, this, [this] {
        // Both labels are rewritten on each tick, so the date moves on after midnight without a
        // timer of its own.
        const QDateTime current = QDateTime::currentDateTime();
        m_clockLabel->setText(current.toString(QStringLiteral("HH:mm")));
        m_dateLabel->setText(current.toString(QStringLiteral("dddd, d MMMM")));
    });
    clock->start();
    return hero;
}

// Builds the version selector and the action buttons below the hero card and connects them to the
// shell's signals. Widgets get the body as parent straight away, but the returned row has none
// until buildHomePage adds it to the page. This is also where the public profileCombo and
// channelCombo are created, so they are null before it runs.
QBoxLayout *VeltraneShellWidget::buildProfileRow(QWidget *body)
{
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(12);
    // Play and the two square buttons stay together when the row is stacked.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);

    m_selectorFrame = new QFrame(body);
    m_selectorFrame->setObjectName(QStringLiteral("veltraneProfileSelector"));
    m_selectorFrame->setMinimumSize(380, 68);
    auto *selector = new QVBoxLayout(m_selectorFrame);
    selector->setContentsMargins(14, 7, 14, 7);
    selector->setSpacing(1);
    profileCombo = new QComboBox(m_selectorFrame);
    profileCombo->setObjectName(QStringLiteral("veltraneProfileCombo"));
    profileCombo->setMinimumHeight(30);
    selector->addWidget(profileCombo);
    m_selectorDetail = makeMutedLabel(tr("Fabric Loader \u2022 Select or create a Veltrane profile"), m_selectorFrame);
    // The page narrows with the window instead of scrolling sideways: with a big font the line
    // goes on below rather than being cut off.
    m_selectorDetail->setWordWrap(true);
    selector->addWidget(m_selectorDetail);
    // Outside the layout: it only holds the channel the main window reads.
    channelCombo = new QComboBox(m_selectorFrame);
    channelCombo->setObjectName(QStringLiteral("veltraneHiddenChannelCombo"));
    // A child outside any layout would still be drawn with its parent, at the frame's top left
    // corner over the version selector, so it has to be hidden explicitly.
    channelCombo->hide();
    row->addWidget(m_selectorFrame, 3);

    m_playButton = makeButton(tr("\u25b6   Play"), "veltranePlayButton", body);
    m_playButton->setMinimumSize(230, 68);
    startPlayGlow(m_playButton);
    actions->addWidget(m_playButton, 1);

    m_settingsButton = makeButton(QString(), "veltraneSquareButton", body);
    // The button has no text, so the icon and the tooltip alone tell what it does. When the icon
    // theme lacks the name, fromTheme gives an empty icon and the button looks blank.
    m_settingsButton->setIcon(QIcon::fromTheme(QStringLiteral("settings")));
    m_settingsButton->setIconSize(QSize(22, 22));
    m_settingsButton->setToolTip(tr("Manage selected instance"));
    m_settingsButton->setFixedSize(68, 68);
    actions->addWidget(m_settingsButton);

    m_moreButton = makeButton(QStringLiteral("\u2022\u2022\u2022"), "veltraneSquareButton", body);
    m_moreButton->setToolTip(tr("More instance actions"));
    m_moreButton->setFixedSize(68, 68);
    // setMenu does not take ownership, so the parent given here is what deletes the menu along
    // with the button.
    auto *menu = new QMenu(m_moreButton);
    menu->addAction(tr("Manage Instance"), this, &VeltraneShellWidget::editInstanceRequested);
    menu->addAction(tr("Mods"), this, &VeltraneShellWidget::openModsRequested);
    menu->addAction(tr("Resource Packs"), this, &VeltraneShellWidget::openResourcePacksRequested);
    menu->addAction(tr("Servers"), this, &VeltraneShellWidget::openServersRequested);
    menu->addSeparator();
    menu->addAction(tr("Open Instance Folder"), this, &VeltraneShellWidget::openInstanceFolderRequested);
    // Emits the same signal as the two repair buttons on the Modules page, so one handler covers
    // all three.
    menu->addAction(tr("Repair Veltrane Client"), this, &VeltraneShellWidget::refreshClientRequested);
    // With a menu set, pressing the button opens it, so no clicked connection is needed.
    m_moreButton->setMenu(menu);
    actions->addWidget(m_moreButton);
    // Side by side the row needs 782 pixels: 380 for the selector, a gap of 12, and 390 for the
    // actions, which are 230 for Play, twice 68 for the square buttons and two gaps of 12. Raising
    // any of these minimum sizes makes the row too wide sooner.
    row->addLayout(actions, 2);

    connect(m_playButton, &QPushButton::clicked, this, &VeltraneShellWidget::emitPlayOrStop);
    // The same request as Manage Instance in the menu; the signal is forwarded without a slot
    // between.
    connect(m_settingsButton, &QPushButton::clicked, this, &VeltraneShellWidget::editInstanceRequested);
    // The index is -1 when nothing is selected, for instance after clear(), and the check keeps
    // that from going out as an empty version. The first item added to an empty box is selected by
    // itself, moving the index from -1 to 0, so code that fills the box must block its signals or
    // the main window hears of a choice nobody made.
    connect(profileCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            emit minecraftVersionChanged(profileCombo->itemData(index, Qt::UserRole).toString());
    });
    // Being hidden does not silence the box: a change of index made by code is reported just as a
    // user's choice would be.
    connect(channelCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            emit veltraneChannelChanged(channelCombo->itemData(index, Qt::UserRole).toString());
    });
    return row;
}

// Returns the card and, through value, the label that shows its figure. value must not be null, as
// it is written without a check. The label belongs to the card, so the stored pointer is good only
// while the card exists.
QFrame *VeltraneShellWidget::makeStatCard(const QString &caption, QLabel **value, const QString &iconName)
{
    // The shell is only a first parent; the card moves to the page's body when its layout is added
    // there.
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("veltraneStatCard"));
    card->setMinimumHeight(82);
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(15, 12, 15, 12);
    layout->setSpacing(12);
    auto *icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("veltraneStatIcon"));
    icon->setPixmap(QIcon::fromTheme(iconName).pixmap(26, 26));
    // A fixed size keeps the captions of the cards aligned even when the theme has no such icon
    // and the pixmap is empty. The 26 pixel picture gets 5 pixels of room on each side.
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(makeMutedLabel(caption, card));
    *value = makeTitleLabel(QStringLiteral("\u2014"), 18, card);
    // The label starts with a dash, so a figure not yet known is not taken for zero.
    column->addWidget(*value);
    layout->addLayout(column, 1);
    new VeltraneHoverMotion(card);
    return card;
}

// Creates a switch that starts from the stored preference and passes later changes to
// storeModuleToggle. One id serves reading, storing and reporting, so the three cannot drift
// apart. Adding the switch to a layout is left to the caller.
VeltraneToggle *VeltraneShellWidget::makeModuleToggle(const QString &title, const QString &description,
                                                      const QString &moduleId, QWidget *card)
{
    auto *toggle = new VeltraneToggle(title, description, card);
    toggle->setObjectName(QStringLiteral("veltraneModuleToggle"));
    toggle->setProperty("moduleId", moduleId);
    // The value handed over as the fallback for a preference is on for optimizers and discord_rpc,
    // and off for any other id, here fullbright and keystrokes. A new module that should start on
    // has to be added to this test.
    const bool fallback = moduleId == QLatin1String("optimizers") || moduleId == QLatin1String("discord_rpc");
    // Read before the connection below, so showing the stored value stores nothing.
    toggle->setChecked(ClientManager::modulePreference(nullptr, moduleId, fallback));
    // The id is captured by value, because the reference passed in may be gone by the time the
    // user flips the switch.
    connect(toggle, &VeltraneToggle::toggled, this,
            [this, moduleId](bool checked) { storeModuleToggle(moduleId, checked); });
    return toggle;
}

// Stores first and emits second, so a receiver that reads the preference back gets the new value.
// The null first argument matches the one makeModuleToggle reads with; change both together, or
// the switch may show a different setting from the one it stores.
void VeltraneShellWidget::storeModuleToggle(const QString &moduleId, bool checked)
{
    ClientManager::setModulePreference(nullptr, moduleId, checked);
    emit modulePreferenceChanged(moduleId, checked);
}

// The delays rise down the list, from 55 to 400 ms, so the parts appear one after another instead
// of all at once. It uses members that building the Home page sets, so it must run after that. Of
// the four switches only the first is faded.
void VeltraneShellWidget::scheduleFadeIns()
{
    scheduleFadeIn(m_heroCard, 55);
    scheduleFadeIn(m_selectorFrame, 175);
    scheduleFadeIn(m_recentEmptyLabel, 240);
    scheduleFadeIn(m_optimizersToggle, 315);
    scheduleFadeIn(m_systemNote, 400);
}

// Fixes the values all the fades share, leaving only the delay to the caller.
void VeltraneShellWidget::scheduleFadeIn(QWidget *widget, int delayMs)
{
    VeltraneFadeCover::fadeIn(widget, 0.0, delayMs, 670);
}

// Stacks a header, two status cards, the module library and a row of actions. Only the three
// labels kept in members can change afterwards; everything else, the library included, is fixed
// text. Unlike the Home page it sets up no reflow, so its rows stay side by side at any width.
QWidget *VeltraneShellWidget::buildModulesPage()
{
    auto *page = new QWidget(m_pages);
    QVBoxLayout *layout = makeScrolledBody(page);
    QWidget *body = layout->parentWidget();

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeTitleLabel(tr("Modules"), 25, body));
    titles->addWidget(makeMutedLabel(tr("Veltrane Client modules and managed client installation"), body));
    header->addLayout(titles, 1);
    QPushButton *check = makeButton(tr("Check / Repair Client"), "veltraneAccentButton", body);
    connect(check, &QPushButton::clicked, this, &VeltraneShellWidget::refreshClientRequested);
    header->addWidget(check);
    layout->addLayout(header);

    auto *status = new QHBoxLayout;
    status->setSpacing(12);
    QFrame *installedCard = makeCard(QStringLiteral("veltraneCard"));
    auto *installed = new QVBoxLayout(installedCard);
    installed->setContentsMargins(18, 16, 18, 16);
    installed->addWidget(makeMutedLabel(tr("INSTALLED CLIENT"), installedCard));
    // Placeholder text until the client's state is pushed in from outside.
    m_installedClient = makeTitleLabel(tr("Not checked"), 21, installedCard);
    installed->addWidget(m_installedClient);
    m_clientDetail = makeMutedLabel(tr("Client files are verified before launch."), installedCard);
    m_clientDetail->setWordWrap(true);
    installed->addWidget(m_clientDetail);
    status->addWidget(installedCard, 2);
    QFrame *channelCard = makeCard(QStringLiteral("veltraneCard"));
    auto *channel = new QVBoxLayout(channelCard);
    channel->setContentsMargins(18, 16, 18, 16);
    channel->addWidget(makeMutedLabel(tr("RELEASE CHANNEL"), channelCard));
    // Starts as fixed text and is not read from channelCombo, so it has to be updated whenever the
    // channel is set.
    m_channelLabel = makeTitleLabel(tr("Stable"), 21, channelCard);
    channel->addWidget(m_channelLabel);
    channel->addWidget(makeMutedLabel(tr("Change the channel from the Home profile selector."), channelCard));
    status->addWidget(channelCard, 1);
    layout->addLayout(status);

    QFrame *libraryCard = makeCard(QStringLiteral("veltraneCard"));
    auto *library = new QVBoxLayout(libraryCard);
    library->setContentsMargins(18, 16, 18, 16);
    library->setSpacing(9);
    library->addWidget(makeTitleLabel(tr("Veltrane Module Library"), 19, libraryCard));
    library->addWidget(makeMutedLabel(tr("Configure these modules in-game with Right Shift. Launcher defaults are "
                                         "kept with your Veltrane setup."),
                                      libraryCard));
    // Nothing counts the names: the badge is text typed beside the list, here 5 for the five names
    // given. Adding or removing a module means editing both.
    addModuleGroup(library, tr("PvP"),
                   tr("Shield Tweaks \u2022 Crosshair \u2022 Crosshair Addons \u2022 Damage Tint \u2022 Crossbow Tweaks"),
                   tr("5"));
    addModuleGroup(library, tr("Visuals"),
                   tr("TierTagger \u2022 Crystals \u2022 Hitboxes \u2022 Pop Chams \u2022 Nametags \u2022 Fullbright "
                      "\u2022 Motion Blur \u2022 Time / Weather and more"),
                   tr("20+"));
    addModuleGroup(library, tr("HUD"),
                   tr("Keystrokes \u2022 Totem Counter \u2022 Armor HUD \u2022 Potion HUD \u2022 FPS \u2022 Ping \u2022 "
                      "Coordinates \u2022 Sprint \u2022 Watermark \u2022 Music Player"),
                   tr("12+"));
    addModuleGroup(library, tr("Player / Misc"),
                   tr("Optimizers \u2022 Zoom \u2022 local Anti Alt \u2022 Screenshot \u2022 Sound Controller \u2022 "
                      "Discord RPC \u2022 Chat \u2022 Auto Text \u2022 Emotes"),
                   tr("10+"));
    layout->addWidget(libraryCard);

    QFrame *actionsCard = makeCard(QStringLiteral("veltraneCard"));
    auto *actions = new QHBoxLayout(actionsCard);
    actions->setContentsMargins(16, 13, 16, 13);
    QPushButton *openMods = makeButton(tr("Open Mods"), "veltraneSecondaryButton", actionsCard);
    QPushButton *openFolder = makeButton(tr("Open Instance Folder"), "veltraneSecondaryButton", actionsCard);
    QPushButton *repair = makeButton(tr("Repair Veltrane Client"), "veltraneAccentButton", actionsCard);
    connect(openMods, &QPushButton::clicked, this, &VeltraneShellWidget::openModsRequested);
    connect(openFolder, &QPushButton::clicked, this, &VeltraneShellWidget::openInstanceFolderRequested);
    connect(repair, &QPushButton::clicked, this, &VeltraneShellWidget::refreshClientRequested);
    actions->addWidget(openMods);
    actions->addWidget(openFolder);
    actions->addStretch(1);
    actions->addWidget(repair);
    layout->addWidget(actionsCard);
    // Takes up the spare height on a tall window, so the cards stay at the top at their natural
    // height instead of being pulled apart.
    layout->addStretch(1);
    return page;
}

// Appends one row to the library card, so the order of the calls is the order shown. The layout
// must already be installed on its card, because the new frame takes its parent from there.
void VeltraneShellWidget::addModuleGroup(QVBoxLayout *library, const QString &title, const QString &modules,
                                         const QString &count)
{
    auto *group = new QFrame(library->parentWidget());
    group->setObjectName(QStringLiteral("veltraneModuleGroup"));
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(13, 11, 13, 11);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(makeTitleLabel(title, 14, group));
    QLabel *list = makeMutedLabel(modules, group);
    // Without wrapping, the longest list of names would set the minimum width of the whole page.
    list->setWordWrap(true);
    column->addWidget(list);
    // The text column takes all the spare width, which leaves the badge at its own size against
    // the right edge.
    layout->addLayout(column, 1);
    auto *badge = new QLabel(count, group);
    badge->setObjectName(QStringLiteral("veltraneCountBadge"));
    layout->addWidget(badge);
    library->addWidget(group);
}
