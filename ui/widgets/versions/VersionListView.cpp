/*
 * Keeps its own row count beside the model's and uses it in paintEvent() to choose between the
 * normal table and a message bubble. The model-change overrides update the count before handing on
 * to QTreeView, and the text setters end in updateEmptyMessage(), which refreshes the accessible
 * description and repaints an empty view.
 */
#include "ui/widgets/versions/VersionListView.h"

#include "ui/widgets/EmptyNote.h"

#include <QPaintEvent>
#include <QPainter>

VersionListView::VersionListView(QWidget *parent)
    : QTreeView(parent), m_emptyText(tr("No versions are currently available."))
{}

void VersionListView::setEmptyText(const QString &text)
{
    m_emptyText = text;
    updateEmptyMessage();
}

void VersionListView::setLoadErrorText(const QString &text)
{
    m_errorText = text;
    updateEmptyMessage();
}

void VersionListView::setLoadFailure(const QString &reason)
{
    m_failureText = reason;
    updateEmptyMessage();
}

void VersionListView::setEmptyMode(EmptyMode mode)
{
    m_emptyMode = mode;
    updateEmptyMessage();
}

QString VersionListView::currentEmptyText() const
{
    // Unset reads like EmptyText, so an error text shows only after ErrorText was set.
    if (m_emptyMode != EmptyMode::ErrorText)
        return m_emptyText;
    return m_errorText.isEmpty() ? m_failureText : m_errorText;
}

void VersionListView::setModel(QAbstractItemModel *model)
{
    m_itemCount = model ? model->rowCount() : 0;
    updateEmptyMessage();
    QTreeView::setModel(model);
}

void VersionListView::reset()
{
    m_itemCount = model() ? model()->rowCount() : 0;
    updateEmptyMessage();
    QTreeView::reset();
}

void VersionListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    m_itemCount += end - start + 1;
    updateEmptyMessage();
    QTreeView::rowsInserted(parent, start, end);
}

void VersionListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // The rows are still in the model here, so the count is computed: removing rows 0 to 2 of 3
    // leaves 3 - (2 - 0 + 1) = 0 and the bubble appears.
    m_itemCount -= end - start + 1;
    updateEmptyMessage();
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void VersionListView::updateEmptyMessage()
{
    setAccessibleDescription(currentEmptyText());
    if (m_itemCount == 0)
        viewport()->update();
}

void VersionListView::paintEvent(QPaintEvent *event)
{
    if (m_itemCount > 0)
        QTreeView::paintEvent(event);
    else
        paintEmptyBubble(event);
}

void VersionListView::paintEmptyBubble(QPaintEvent *event)
{
    QPainter painter(viewport());
    EmptyNote::paint(painter, *viewport(), currentEmptyText(), event->region());
}
