#include "ui/InstanceWindow.h"

#include "minecraft/instances/BaseInstance.h"

#include <QCloseEvent>
#include <QLabel>

InstanceWindow::InstanceWindow(BaseInstance *instance, QWidget *parent) : QMainWindow(parent), m_instance(instance)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(instance->instanceName());
    auto *label = new QLabel(instance->statusText(), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(640, 480);
}

BaseInstance *InstanceWindow::instance() const
{
    return m_instance;
}

bool InstanceWindow::selectPage(const QString &pageId)
{
    m_selectedPage = pageId;
    return true;
}

bool InstanceWindow::applyPages()
{
    return true;
}

void InstanceWindow::closeEvent(QCloseEvent *event)
{
    emit isClosing();
    event->accept();
}
