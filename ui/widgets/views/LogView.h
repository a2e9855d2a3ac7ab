#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QList>
#include <QTextCharFormat>
#include <QVariant>

#include <utility>

class QAbstractItemModel;
class QLineEdit;

// The read-only text view of every log: one text block per row of a list model, each block in
// the font and colours the model gives for that row. It appends rows as the model grows, drops
// the blocks of rows the model drops (so a bounded model keeps the text bounded too), keeps the
// bottom in view while the user is at the bottom, and finds text with wrap-around.
class LogView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LogView(QWidget *parent = nullptr);

    // Not owned; null empties the view.
    virtual void setModel(QAbstractItemModel *model);
    // Makes the search field a page's way to find in this view: Find focuses it, Find Next and
    // Find Previous search from it, and Enter searches (backwards with Shift). The shortcuts
    // belong to the owner, so they work anywhere on its page.
    void attachSearchBar(QLineEdit *searchBar, QWidget *shortcutOwner);

    // Wrapping a line costs the text layout far more than its length: a game printing dumps of
    // tens of thousands of characters a line keeps the window busy while its pipe fills and
    // the game waits. A console shows the start of such a line (this many characters, ending
    // in the cut marker); copying the log still takes the model's whole line. 0 shows whole
    // lines, as a view of a log file does.
    void setLineCut(qsizetype characters);
    static constexpr qsizetype consoleLineCut = 1024;

public slots:
    void setWordWrap(bool wrapping);
    void setColorLines(bool colorLines);
    void findNext(const QString &what, bool reverse);
    void scrollToBottom();

protected slots:
    void repopulate();
    void rowsInserted(const QModelIndex &parent, int first, int last);
    void rowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void rowsRemoved(const QModelIndex &parent, int first, int last);
    void modelDestroyed(QObject *model);

private:
    QTextCharFormat rowFormat(const QModelIndex &index);
    // Until the event loop's next turn, the text layout's change signals wait.
    void holdLayoutSignals();
    void releaseLayoutSignals();

    // What a row's format is made of: its font and, while colouring, its colours.
    struct FormatKey {
        QVariant font;
        QVariant foreground;
        QVariant background;
    };
    static constexpr qsizetype maxKnownFormats = 32;

    QPointer<QAbstractItemModel> m_model;
    QList<std::pair<FormatKey, QTextCharFormat>> m_formats;
    QTextCharFormat m_defaultFormat;
    bool m_follow = false;
    bool m_scrollPending = false;
    bool m_layoutHeld = false;
    bool m_colorLines = true;
    qsizetype m_lineCut = 0;
};
