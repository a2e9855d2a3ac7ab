#pragma once

#include <QList>
#include <QToolBar>

class QMenu;

// The tool bar of the main window's instance side and of the list pages. Every action shows as
// an ActionButton that takes the bar's full width; the bar keeps its entries in order so callers
// can place actions and spacers relative to ones already on it and build a context menu offering
// the same actions in the same order.
class WideBar : public QToolBar {
    Q_OBJECT
    // Read when a button is made: set it before adding actions.
    Q_PROPERTY(bool useDefaultAction MEMBER m_useDefaultAction)

public:
    struct BarEntry {
        enum class Type { Action = 1, Separator = 2, Spacer = 3 };
        Type type = Type::Action;
        QAction *barAction = nullptr; // the tool bar's own action for the button, spacer or separator
        QAction *action = nullptr;    // the caller's action; null for separators and spacers
    };

    explicit WideBar(QWidget *parent = nullptr);

    void appendAction(QAction *action);
    void appendSeparator();
    // These do nothing when the existing action has no entry on the bar.
    void placeActionBefore(QAction *existing, QAction *action);
    void placeActionAfter(QAction *existing, QAction *action);
    void placeSpacerBefore(QAction *existing);
    // The widget is put on the bar but not remembered as an entry.
    void placeWidgetBefore(QAction *existing, QWidget *widget);
    void forgetAction(QAction *action);

    // A new menu for the caller to run and delete: the entries' actions in bar order, separators
    // for separators and spacers.
    QMenu *createContextMenu(QWidget *parent = nullptr, const QString &title = {});

    const QList<BarEntry> &entries() const { return m_entries; }
    QList<BarEntry>::const_iterator findEntry(QAction *action) const;

private:
    QAction *insertButton(QAction *before, QAction *action);

    QList<BarEntry> m_entries;
    bool m_useDefaultAction = false;
};
