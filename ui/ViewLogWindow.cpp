#include "ui/ViewLogWindow.h"

#include <QCloseEvent>
#include <QListView>

ViewLogWindow::ViewLogWindow(QAbstractItemModel *log, QWidget *parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Launcher Log"));
    auto *view = new QListView(this);
    view->setModel(log);
    view->setUniformItemSizes(true);
    setCentralWidget(view);
    resize(800, 600);
}

void ViewLogWindow::closeEvent(QCloseEvent *event)
{
    emit isClosing();
    event->accept();
}
