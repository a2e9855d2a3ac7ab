/*
 * Takes the tool bar toggles out of the window's popup menu and answers a language change with
 * retranslate().
 */
#include "ui/pages/ToolBarPage.h"

#include <QEvent>
#include <QMenu>
#include <QToolBar>

ToolBarPage::ToolBarPage(QWidget *parent) : QMainWindow(parent) {}

QMenu *ToolBarPage::createPopupMenu()
{
    QMenu *menu = QMainWindow::createPopupMenu();
    // Qt gives no menu when the window has neither tool bars nor dock widgets.
    if (!menu)
        return nullptr;
    for (QToolBar *bar : findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        menu->removeAction(bar->toggleViewAction());
    return menu;
}

void ToolBarPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}
