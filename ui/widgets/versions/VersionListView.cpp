#include "ui/widgets/versions/VersionListView.h"

#include "ui/themes/ColorUtils.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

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
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("sans"), 20);
    font.setBold(true);
    painter.setFont(font);

    QRect area = viewport()->geometry();
    area.moveTop(0);
    const QRect textArea = area.adjusted(10, 10, -10, -10);
    // A box a shade off the view's own background with the view's text colour: it reads on a
    // dark theme as on a bright one, where a box of the text colour would glare or vanish.
    const QPalette colours = viewport()->palette();
    const QColor textColor = colours.color(QPalette::Text);
    const QColor bubbleColor = ColorUtils::mixed(colours.color(QPalette::Base), textColor, 0.12);

    const int flags = Qt::TextWordWrap | Qt::AlignHCenter;
    const QString text = currentEmptyText();
    // No text, no bubble: an empty one only looks like something failed to draw.
    if (text.isEmpty())
        return;
    QRect textRect = painter.boundingRect(textArea, flags, text);
    textRect.moveCenter(area.center());
    const QRect bubble = textRect.adjusted(-10, -10, 10, 10);
    if (!event->rect().intersects(bubble))
        return;
    QPainterPath path;
    path.addRoundedRect(bubble, 5.0, 5.0);
    painter.setPen(textColor);
    painter.fillPath(path, bubbleColor);
    painter.drawPath(path);
    painter.drawText(textRect, flags, text);
}
