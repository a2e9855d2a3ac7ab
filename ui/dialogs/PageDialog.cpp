/*
 * Wraps a page container in a dialog and lets the pages decide whether it may close. OK goes
 * through accept() and the window frame through closeEvent(); both ask handleClose(), which
 * prepares the pages, stores the geometry and emits applied(). Cancel is wired straight to
 * QDialog::reject() and so skips all of that.
 */
#include "ui/dialogs/PageDialog.h"

#include "ui/WindowSettings.h"
#include "ui/pages/BasePageProvider.h"
#include "ui/pages/PageContainer.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

PageDialog::PageDialog(BasePageProvider *provider, const QString &defaultPageId, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(provider->dialogTitle());
    m_container = new PageContainer(provider, defaultPageId, this);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    // Enter in a page's field must not press OK: an invisible default button takes it.
    auto *focusTrap = new QPushButton(this);
    focusTrap->setDefault(true);
    focusTrap->setVisible(false);
    mainLayout->addWidget(focusTrap);
    mainLayout->addWidget(m_container);

    auto *buttons =
        new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Cancel"));
    buttons->button(QDialogButtonBox::Help)->setText(tr("Help"));
    buttons->setContentsMargins(0, 0, 6, 6);
    m_container->addButtons(buttons);

    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &PageDialog::accept);
    connect(buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, m_container,
            &PageContainer::help);

    WindowSettings::restore(this, QStringLiteral("PagedGeometry"));
}

void PageDialog::accept()
{
    if (handleClose())
        QDialog::accept();
}

void PageDialog::closeEvent(QCloseEvent *event)
{
    if (!handleClose()) {
        // Ignoring the event keeps the window open after a page has refused.
        event->ignore();
        return;
    }
    // The base class rejects a visible dialog here, so the result is Rejected even though the
    // pages were applied; applied() is what tells a caller about it.
    QDialog::closeEvent(event);
}

bool PageDialog::handleClose()
{
    qDebug() << "Paged dialog close requested";
    // Asked first, so a refusal leaves the stored geometry untouched and emits nothing.
    if (!m_container->prepareToClose())
        return false;
    qDebug() << "Paged dialog close approved";
    WindowSettings::writeBytes(QStringLiteral("PagedGeometry"), saveGeometry());
    qDebug() << "Paged dialog geometry saved";
    emit applied();
    return true;
}
