#include "ui/widgets/LogView.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

LogView::LogView(QWidget *parent) : QPlainTextEdit(parent)
{
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_defaultFormat = currentCharFormat();
    // A long game session would otherwise keep every inserted batch as undo history.
    setUndoRedoEnabled(false);
}

void LogView::setModel(QAbstractItemModel *model)
{
    if (m_model)
        disconnect(m_model.data(), nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &LogView::repopulate);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &LogView::rowsInserted);
        connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, &LogView::rowsAboutToBeInserted);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &LogView::rowsRemoved);
        connect(m_model, &QObject::destroyed, this, &LogView::modelDestroyed);
    }
    repopulate();
}

void LogView::setWordWrap(bool wrapping)
{
    if (wrapping) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setLineWrapMode(QPlainTextEdit::NoWrap);
    }
}

void LogView::setColorLines(bool colorLines)
{
    if (m_colorLines == colorLines)
        return;
    m_colorLines = colorLines;
    repopulate();
}

void LogView::findNext(const QString &what, bool reverse)
{
    if (what.isEmpty())
        return;
    const QTextDocument::FindFlags flags = reverse ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (find(what, flags))
        return;

    // Wrap around, unless the search already covered the whole document.
    QTextCursor from = textCursor();
    if (reverse) {
        if (from.atEnd())
            return;
        from.movePosition(QTextCursor::End);
    } else {
        if (from.atStart())
            return;
        from.movePosition(QTextCursor::Start);
    }
    const QTextCursor found = document()->find(what, from, flags);
    if (!found.isNull())
        setTextCursor(found);
}

void LogView::scrollToBottom()
{
    m_scrollPending = false;
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->maximum());
}

void LogView::repopulate()
{
    document()->clear();
    if (!m_model)
        return;
    rowsInserted(QModelIndex(), 0, m_model->rowCount() - 1);
}

void LogView::rowsInserted(const QModelIndex &parent, int first, int last)
{
    if (!m_model || first > last)
        return;

    // The batch is built apart and enters the view as one fragment: one layout per batch.
    QTextDocument scratch;
    QTextCursor cursor(&scratch);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        QTextCharFormat format = m_defaultFormat;
        const QVariant font = index.data(Qt::FontRole);
        if (font.isValid())
            format.setFont(font.value<QFont>(), QTextCharFormat::FontPropertiesAll);
        if (m_colorLines) {
            const QVariant foreground = index.data(Qt::ForegroundRole);
            if (foreground.isValid())
                format.setForeground(QBrush(foreground.value<QColor>()));
            const QVariant background = index.data(Qt::BackgroundRole);
            if (background.isValid())
                format.setBackground(QBrush(background.value<QColor>()));
        }
        cursor.insertText(index.data(Qt::DisplayRole).toString(), format);
        cursor.insertBlock();
    }
    cursor.endEditBlock();

    // A copy of the cursor, so the user's own cursor and selection stay where they are.
    QTextCursor end = textCursor();
    end.movePosition(QTextCursor::End);
    end.insertFragment(QTextDocumentFragment(&scratch));

    if (m_follow && !m_scrollPending) {
        m_scrollPending = true;
        // Queued, so it runs after the layout has taken the new text in.
        QMetaObject::invokeMethod(this, &LogView::scrollToBottom, Qt::QueuedConnection);
    }
}

void LogView::rowsAboutToBeInserted(const QModelIndex &, int, int)
{
    const QScrollBar *bar = verticalScrollBar();
    const int distance = bar->maximum() - bar->value();
    // A one-step drift does not unglue a following view; a stopped one follows again only
    // once the user is back at the very bottom.
    m_follow = m_follow ? distance <= 1 : distance == 0;
}

void LogView::rowsRemoved(const QModelIndex &parent, int first, int last)
{
    // Rows are blocks one to one; dropping the blocks of dropped rows keeps the text as
    // bounded as the model, however long the game runs.
    if (parent.isValid() || first > last)
        return;
    const QTextBlock from = document()->findBlockByNumber(first);
    const QTextBlock to = document()->findBlockByNumber(last + 1);
    if (!from.isValid() || !to.isValid())
        return;
    QTextCursor cursor(document());
    cursor.setPosition(from.position());
    cursor.setPosition(to.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void LogView::modelDestroyed(QObject *model)
{
    // The QPointer is already null by now; compare addresses only.
    if (model == m_model.data() || !m_model)
        setModel(nullptr);
}
