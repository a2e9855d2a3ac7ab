/*
 * Provides a page that stays blank until setCurrentLog gives it a log model; the model stays the
 * caller's.
 */
#include "ui/pages/instance/OtherLogsPage.h"

#include <QListView>
#include <QVBoxLayout>

OtherLogsPage::OtherLogsPage(const QString &pageId, const QString &displayName, const QString &helpPageId,
                             BaseInstance * /*instance*/, QWidget *parent)
    : QWidget(parent), m_id(pageId), m_displayName(displayName), m_helpPage(helpPageId)
{
}

void OtherLogsPage::setCurrentLog(QAbstractItemModel *log)
{
    // The list is built on the first call only, since a widget takes just one layout; later calls
    // merely swap the model.
    if (!m_view) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new QListView(this);
        m_view->setUniformItemSizes(true);
        m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        layout->addWidget(m_view);
    }
    m_view->setModel(log);
    m_view->scrollToBottom();
}
