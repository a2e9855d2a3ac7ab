#include "ui/dialogs/PageDialog.h"

#include "ui/pages/BasePage.h"
#include "ui/pages/BasePageProvider.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

PageDialog::PageDialog(BasePageProvider *provider, const QString &defaultPageId, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(provider->dialogTitle());
    setModal(true);
    m_list = new QListWidget(this);
    m_stack = new QStackedWidget(this);

    for (BasePage *page : provider->getPages()) {
        auto *widget = dynamic_cast<QWidget *>(page);
        if (!widget) {
            delete page;
            continue;
        }
        m_pages.append(page);
        m_stack->addWidget(widget);
        m_list->addItem(page->displayName());
    }
    connect(m_list, &QListWidget::currentRowChanged, m_stack, &QStackedWidget::setCurrentIndex);
    int first = 0;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages.at(i)->id() == defaultPageId)
            first = i;
    }
    m_list->setCurrentRow(first);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PageDialog::applyAndAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *pages = new QHBoxLayout;
    pages->addWidget(m_list, 1);
    pages->addWidget(m_stack, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pages);
    layout->addWidget(buttons);
}

QString PageDialog::currentPageId() const
{
    const int row = m_stack->currentIndex();
    return row >= 0 && row < m_pages.size() ? m_pages.at(row)->id() : QString();
}

void PageDialog::applyAndAccept()
{
    for (BasePage *page : std::as_const(m_pages)) {
        if (!page->apply())
            return;
    }
    emit applied();
    accept();
}
