/*
 * Runs the console window of one instance: it hosts the instance's pages in a container, adds the
 * launch, restart and kill buttons, and updates both from the instance's signals. Launching and
 * killing go through callbacks in the services, so the window only asks for them. A restart is a
 * kill followed by a new launch once the instance reports that it has stopped. Closing ends in
 * closeEvent, which asks the pages first unless m_doNotSave says that this was done or is
 * pointless.
 */
#include "ui/InstanceWindow.h"

#include "minecraft/launch/LaunchTask.h"
#include "ui/mainwindow/MenuEntries.h"
#include "ui/WindowSettings.h"
#include "ui/icons/IconList.h"
#include "ui/pages/BasePage.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/instance/InstancePageProvider.h"
#include "ui/pages/instance/managed/ManagedPackPage.h"

#include <QApplication>
#include <QShortcut>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>

InstanceWindow::InstanceWindow(BaseInstance *instance, InstanceWindowServices services,
                               BasePageProvider *pages)
    : QMainWindow(nullptr), m_services(std::move(services)), m_instance(instance)
{
    // The window deletes itself after an accepted close, so whoever keeps a pointer to it must let
    // go by then.
    setAttribute(Qt::WA_DeleteOnClose);
    if (m_services.icons)
        setWindowIcon(m_services.icons->iconFor(instance->iconName()));
    setWindowTitle(tr("Console window for ") + instance->instanceName());

    {
        // This provider serves when the caller passes none. It is destroyed at the end of the
        // block, so the container can use it only while being constructed.
        InstancePageProvider instancePages(instance);
        m_container = new PageContainer(pages ? pages : &instancePages, QStringLiteral("console"), this);
    }
    m_container->setParentContainer(this);
    setCentralWidget(m_container);
    setContentsMargins(0, 0, 0, 0);

    // Needs the container: the help button is connected to it and the finished row is handed to
    // it.
    createButtons();

    connect(instance, &BaseInstance::profilerChanged, this, &InstanceWindow::updateButtons);
    // Queued: the container tells of a new page before it shows it.
    connect(m_container, &PageContainer::selectedPageChanged, this, &InstanceWindow::widenForPage,
            Qt::QueuedConnection);
    restoreWindowState();

    m_launchTask = instance->launchTask();
    connect(instance, &BaseInstance::launchTaskChanged, this, &InstanceWindow::instanceLaunchTaskChanged);
    connect(instance, &BaseInstance::runningStatusChanged, this, &InstanceWindow::runningStateChanged);
    connect(instance, &BaseInstance::statusChanged, this, &InstanceWindow::on_instanceStatusChanged);

    // The cast gives null both when the instance has no such page and when the page is of another
    // type, and the wiring is then skipped.
    if (auto *packPage =
            dynamic_cast<ManagedPackPage *>(m_container->getPage(QStringLiteral("managed_pack")))) {
        packPage->setInstanceWindow(this);
        packPage->setInstanceList(m_services.instances);
    }

    // Comes last because showing runs showEvent, which measures the selected page and may widen
    // the size restored above.
    show();
}

void InstanceWindow::createButtons()
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(0, 0, 6, 6);

    auto *helpButton = new QPushButton(tr("Help"), this);
    connect(helpButton, &QPushButton::clicked, m_container, &PageContainer::help);
    row->addWidget(helpButton);
    row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_launchButton = new QToolButton(this);
    m_launchButton->setObjectName(QStringLiteral("launchButton"));
    m_launchButton->setText(tr("&Launch"));
    m_launchButton->setToolTip(tr("Launch the instance"));
    m_launchButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_launchButton->setMinimumWidth(80);
    connect(m_launchButton, &QToolButton::clicked, this, &InstanceWindow::launch);
    row->addWidget(m_launchButton);

    m_restartButton = new QPushButton(tr("&Restart"), this);
    m_restartButton->setToolTip(tr("Restart the running instance"));
    connect(m_restartButton, &QPushButton::clicked, this, &InstanceWindow::restartInstance);
    m_restartButton->hide();
    row->addWidget(m_restartButton);

    m_killButton = new QPushButton(tr("&Kill"), this);
    m_killButton->setObjectName(QStringLiteral("killButton"));
    m_killButton->setToolTip(tr("Kill the running instance"));
    m_killButton->setShortcut(QKeySequence(tr("Ctrl+K")));
    connect(m_killButton, &QPushButton::clicked, this, [this] {
        // Without a kill callback the button is still there, but a click does nothing.
        if (m_instance && m_services.kill)
            m_services.kill(m_instance);
    });
    row->addWidget(m_killButton);

    // Runs once the launch, restart and kill buttons all exist, as it uses the three without
    // checking them.
    updateButtons();

    m_closeButton = new QPushButton(tr("Close"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(m_closeButton);
    // Escape closes the console as it closes any dialog; closing still asks the pages first.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    m_container->addButtons(row);
}

// Serves both the launch button and the second half of a restart. Without an instance or a launch
// callback it quietly does nothing.
void InstanceWindow::launch()
{
    if (m_instance && m_services.launch)
        m_services.launch(m_instance, LaunchMode::Normal, {});
}

void InstanceWindow::restoreWindowState()
{
    const QByteArray state = WindowSettings::readBytes(QStringLiteral("ConsoleWindowState"));
    if (!state.isEmpty())
        restoreState(state);
    // The first time, the console opens over the window it came from at a size that shows a
    // useful number of lines.
    if (!WindowSettings::restore(this, QStringLiteral("ConsoleWindowGeometry")))
        WindowSettings::placeNew(this, QApplication::activeWindow(), QSize(900, 640));
}

// A page wider than the window would scroll sideways and cut off its controls: where the screen
// has room, the window takes the width the page needs instead, also over a narrower saved size.
void InstanceWindow::widenForPage()
{
    // A maximized or full-screen window takes its size from the screen, and a hidden one is
    // measured when showEvent comes.
    if (!isVisible() || isMaximized() || isFullScreen())
        return;
    const QScrollArea *area = m_container->selectedPageArea();
    if (!area)
        return;
    const int wanted = WindowSettings::widthShowingWhole(this, area);
    // The window only ever grows here: at 900 wide, a page that needs 1040 widens it to 1040,
    // while one that needs 800 leaves it at 900.
    if (wanted <= width())
        return;
    resize(wanted, height());
    // Growing keeps the left edge in place and pushes the right one out, possibly past the edge of
    // the screen.
    WindowSettings::keepOnScreen(this);
}

void InstanceWindow::saveWindowState()
{
    WindowSettings::writeBytes(QStringLiteral("ConsoleWindowState"), saveState());
    WindowSettings::writeBytes(QStringLiteral("ConsoleWindowGeometry"), saveGeometry());
}

bool InstanceWindow::selectPage(const QString &pageId)
{
    return m_container->selectPage(pageId);
}

BasePage *InstanceWindow::selectedPage() const
{
    return m_container->selectedPage();
}

BasePage *InstanceWindow::getPage(const QString &pageId)
{
    return m_container->getPage(pageId);
}

void InstanceWindow::refreshContainer()
{
    m_container->refreshContainer();
}

// Closes the window from code and tells the caller how it went: false means a page refused and the
// window stays open, with m_doNotSave untouched so that a later close asks again.
bool InstanceWindow::requestClose()
{
    if (!m_container->prepareToClose())
        return false;
    // The pages applied and the shown one is closed: the close event must not do either again.
    m_doNotSave = true;
    close();
    return true;
}

void InstanceWindow::updateButtons()
{
    if (!m_instance)
        return;
    const bool running = m_instance->isRunning();
    // Launch and Restart take turns in the row, while Kill stays visible and is merely disabled
    // when nothing runs.
    m_launchButton->setVisible(!running);
    m_restartButton->setVisible(running);
    m_launchButton->setEnabled(m_instance->canStartLaunch());
    // Stays disabled while a restart is pending, so a second click cannot ask for another kill.
    m_restartButton->setEnabled(running && !m_shouldRestart);
    m_killButton->setEnabled(running);

    // The menu is made once and refilled on later calls; a new one each time would pile up as
    // children of the window until it closes.
    QMenu *menu = m_launchButton->menu();
    if (menu)
        MenuEntries::clear(menu);
    else
        menu = new QMenu(this);
    LaunchMenu::fill(menu, m_instance, m_services.launch);
    m_launchButton->setMenu(menu);
}

void InstanceWindow::instanceLaunchTaskChanged(LaunchTask *proc)
{
    m_launchTask = proc;
}

// Reacts to both ends of a run. A start brings the console page forward, whichever page was open;
// a stop launches again if restartInstance left a restart pending.
void InstanceWindow::runningStateChanged(bool running)
{
    updateButtons();
    m_container->refreshContainer();
    if (running) {
        selectPage(QStringLiteral("console"));
        return;
    }
    if (!m_shouldRestart)
        return;
    // Cleared before the launch, so that the end of the new run is not taken for another restart.
    // The timer is bound to this window and does not fire if the window is destroyed first.
    m_shouldRestart = false;
    // Later: the launch that just ended is still being wound up by whoever reported it.
    QTimer::singleShot(0, this, [this] {
        launch();
        updateButtons();
    });
}

void InstanceWindow::restartInstance()
{
    if (!m_instance || !m_instance->isRunning())
        return;
    // The restart is pending only if the kill callback exists and returns true. After a kill that
    // was turned down, the game may end on its own much later and must not start again then.
    m_shouldRestart = m_services.kill && m_services.kill(m_instance);
    updateButtons();
}

void InstanceWindow::on_instanceStatusChanged(BaseInstance::Status, BaseInstance::Status newStatus)
{
    if (newStatus != BaseInstance::Status::Vanished)
        return;
    // With the instance gone there is nothing to apply the pages to, and no page may keep the
    // window open by refusing.
    m_doNotSave = true;
    close();
}

void InstanceWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Measured now, as the theme draws the page once shown.
    widenForPage();
}

void InstanceWindow::closeEvent(QCloseEvent *event)
{
    if (!m_doNotSave && !m_container->prepareToClose()) {
        // A refusal leaves everything as it was: the page stays shown, no window state is written
        // and isClosing is not sent.
        event->ignore();
        return;
    }
    // Without applying (the instance is gone), the shown page is still told it is closed.
    m_container->showPage(-1);
    saveWindowState();
    // Sent while the window still exists, since it is deleted only after the close is accepted.
    emit isClosing();
    event->accept();
}
