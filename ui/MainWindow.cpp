/*
 * Shows the instances as a plain list, answers each import request with a log warning and a status
 * bar message, and on closing saves its toolbar state and geometry to the global settings before
 * listeners hear isClosing.
 */
#include "ui/MainWindow.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/settings/SettingsObject.h"

#include <QCloseEvent>
#include <QDebug>
#include <QListView>
#include <QStatusBar>

MainWindow::MainWindow(QAbstractItemModel *instances, QWidget *parent) : QMainWindow(parent)
{
    // An accepted close deletes the window, so it must be created on the heap and not be used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(BuildInfo::current().displayName);
    auto *view = new QListView(this);
    view->setModel(instances);
    setCentralWidget(view);
    resize(800, 600);
}

void MainWindow::openUrlOrFile(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        qWarning() << "Cannot import" << url.toString() << "- importing is not available in this version";
        // Each message replaces the one before it: after three links the status bar shows the
        // third, while the log names them all.
        statusBar()->showMessage(tr("Importing %1 is not available in this version.").arg(url.toString()));
    }
}

void MainWindow::checkInstallLocation()
{
}

void MainWindow::setUpdateActionEnabled(bool enabled)
{
    m_updateActionEnabled = enabled;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The application restores these when it opens the next main window.
    if (SettingsObject *settings = AppServices::instance() ? AppServices::instance()->globalSettings() : nullptr) {
        // saveState() and saveGeometry() return binary data; Base64 turns them into plain ASCII
        // that survives being stored as a string. Whoever restores them has to decode Base64
        // first.
        settings->setValue(QStringLiteral("MainWindowState"), QString::fromLatin1(saveState().toBase64()));
        settings->setValue(QStringLiteral("MainWindowGeometry"), QString::fromLatin1(saveGeometry().toBase64()));
    }
    emit isClosing();
    event->accept();
}
