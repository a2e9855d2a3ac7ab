#include "ui/widgets/views/LogView.h"

#include "core/logs/LogModel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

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

void LogView::setLineCut(qsizetype characters)
{
    characters = std::max<qsizetype>(characters, 0);
    if (characters == m_lineCut)
        return;
    m_lineCut = characters;
    repopulate();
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

void LogView::attachSearchBar(QLineEdit *searchBar, QWidget *shortcutOwner)
{
    auto *find = new QShortcut(QKeySequence::Find, shortcutOwner);
    connect(find, &QShortcut::activated, searchBar, [searchBar] {
        if (searchBar->hasFocus())
            return;
        searchBar->setFocus();
        searchBar->selectAll();
    });
    auto *next = new QShortcut(QKeySequence::FindNext, shortcutOwner);
    connect(next, &QShortcut::activated, this, [this, searchBar] { findNext(searchBar->text(), false); });
    auto *previous = new QShortcut(QKeySequence::FindPrevious, shortcutOwner);
    connect(previous, &QShortcut::activated, this, [this, searchBar] { findNext(searchBar->text(), true); });
    connect(searchBar, &QLineEdit::returnPressed, this, [this, searchBar] {
        findNext(searchBar->text(), QApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
    });
}

void LogView::scrollToBottom()
{
    m_scrollPending = false;
    // The scroll bar's range must take the held lines in first.
    releaseLayoutSignals();
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->maximum());
}

void LogView::holdLayoutSignals()
{
    if (m_layoutHeld)
        return;
    // Each size change of the layout makes the edit lay out a screenful of lines from the bottom
    // to size its scroll bar; for a game writing thousands of lines between two paints, that is
    // most of the cost. The text goes in at once; the scroll bar and the paint follow once, when
    // the event loop gets its turn.
    m_layoutHeld = true;
    document()->documentLayout()->blockSignals(true);
    QMetaObject::invokeMethod(this, &LogView::releaseLayoutSignals, Qt::QueuedConnection);
}

void LogView::releaseLayoutSignals()
{
    if (!m_layoutHeld)
        return;
    m_layoutHeld = false;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    layout->blockSignals(false);
    emit layout->documentSizeChanged(layout->documentSize());
    viewport()->update();
}

void LogView::repopulate()
{
    m_formats.clear();
    document()->clear();
    if (!m_model)
        return;
    rowsInserted(QModelIndex(), 0, m_model->rowCount() - 1);
}

void LogView::rowsInserted(const QModelIndex &parent, int first, int last)
{
    if (!m_model || first > last)
        return;

    holdLayoutSignals();
    // Its own cursor, so the user's cursor and selection stay where they are; one edit block, so
    // the layout takes the batch in once.
    QTextCursor end(document());
    // Set inside the edit block: a cursor moved, or set outside one, lays out the block it lands in.
    end.beginEditBlock();
    end.setPosition(document()->characterCount() - 1);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        const QString line = index.data(Qt::DisplayRole).toString();
        end.insertText(m_lineCut > 0 ? LogModel::cutLongLine(line, m_lineCut) : line, rowFormat(index));
        end.insertBlock();
    }
    end.endEditBlock();

    if (m_follow && !m_scrollPending) {
        m_scrollPending = true;
        // Queued, so it runs after the layout has taken the new text in.
        QMetaObject::invokeMethod(this, &LogView::scrollToBottom, Qt::QueuedConnection);
    }
}

QTextCharFormat LogView::rowFormat(const QModelIndex &index)
{
    FormatKey key{index.data(Qt::FontRole), {}, {}};
    if (m_colorLines) {
        key.foreground = index.data(Qt::ForegroundRole);
        key.background = index.data(Qt::BackgroundRole);
    }
    // Lines share a handful of formats (one per level); a format made once also keeps the hash
    // the document files it under.
    for (const auto &[known, format] : std::as_const(m_formats)) {
        if (known.font == key.font && known.foreground == key.foreground && known.background == key.background)
            return format;
    }

    QTextCharFormat format = m_defaultFormat;
    if (key.font.isValid())
        format.setFont(key.font.value<QFont>(), QTextCharFormat::FontPropertiesAll);
    if (key.foreground.isValid())
        format.setForeground(QBrush(key.foreground.value<QColor>()));
    if (key.background.isValid())
        format.setBackground(QBrush(key.background.value<QColor>()));
    if (m_formats.size() >= maxKnownFormats)
        m_formats.clear();
    m_formats.append({std::move(key), format});
    return format;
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
    holdLayoutSignals();
    const QTextBlock from = document()->findBlockByNumber(first);
    const QTextBlock to = document()->findBlockByNumber(last + 1);
    if (!from.isValid() || !to.isValid())
        return;
    QTextCursor cursor(document());
    // Inside an edit block, so placing the cursor lays nothing out: laying out the first block of
    // a log held at its limit makes the layout look through every line for the widest one.
    cursor.beginEditBlock();
    cursor.setPosition(from.position());
    cursor.setPosition(to.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void LogView::modelDestroyed(QObject *model)
{
    // The QPointer is already null by now; compare addresses only.
    if (model == m_model.data() || !m_model)
        setModel(nullptr);
}
