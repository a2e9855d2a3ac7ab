#include "ui/ViewLogWindow.h"

#include "ui/WindowSettings.h"
#include "ui/pages/instance/logs/OtherLogsPage.h"

#include <QCloseEvent>

ViewLogWindow::ViewLogWindow(QWidget *openedFrom) : QMainWindow(nullptr)
{
    m_page = new OtherLogsPage(QStringLiteral("launcher-logs"), tr("Launcher Logs"),
                               QStringLiteral("Launcher-Logs"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("log")));
    setWindowTitle(tr("View Launcher Logs"));
    setCentralWidget(m_page);
    setMinimumSize(m_page->size());
    setContentsMargins(6, 6, 0, 6);
    m_page->isOpened = true;
    m_page->opened();
    WindowSettings::placeNew(this, openedFrom, QSize(900, 640));
    show();
}

void ViewLogWindow::closeEvent(QCloseEvent *event)
{
    m_page->isOpened = false;
    m_page->closed();
    emit isClosing();
    event->accept();
}
