/*
 * Puts buttons, separators and spacers on a tool bar and mirrors them in m_entries, whose order is
 * the bar's order. Relative placement looks up the caller's action there, inserts on the bar
 * before the matching bar action, then inserts an entry at the same index. The context menu is
 * built from that list alone, so a change to the bar that skips the list does not show in the
 * menu.
 */
#include "ui/widgets/WideBar.h"

#include "ui/widgets/ActionButton.h"

#include <QMenu>

WideBar::WideBar(QWidget *parent) : QToolBar(parent)
{
    setFloatable(false);
    setMovable(false);
}

QAction *WideBar::insertButton(QAction *before, QAction *action)
{
    auto *button = new ActionButton(action, this, m_useDefaultAction);
    return before ? insertWidget(before, button) : addWidget(button);
}

void WideBar::appendAction(QAction *action)
{
    m_entries.append({BarEntry::Type::Action, insertButton(nullptr, action), action});
}

void WideBar::appendSeparator()
{
    m_entries.append({BarEntry::Type::Separator, addSeparator(), nullptr});
}

// A null action matches the first separator or spacer, since their entries hold null; callers that
// take an action therefore test it for null as well as testing for the end.
QList<WideBar::BarEntry>::const_iterator WideBar::findEntry(QAction *action) const
{
    return std::find_if(m_entries.cbegin(), m_entries.cend(),
                        [action](const BarEntry &entry) { return entry.action == action; });
}

void WideBar::placeActionBefore(QAction *existing, QAction *action)
{
    const auto entry = findEntry(existing);
    if (!existing || entry == m_entries.cend())
        return;
    // The index is taken first because inserting into the list invalidates the iterator.
    const qsizetype at = entry - m_entries.cbegin();
    QAction *barAction = insertButton(entry->barAction, action);
    m_entries.insert(at, {BarEntry::Type::Action, barAction, action});
}

void WideBar::placeActionAfter(QAction *existing, QAction *action)
{
    const auto entry = findEntry(existing);
    if (!existing || entry == m_entries.cend())
        return;
    // With two entries, placing after the first gives 1 and inserts before the second's bar
    // action; placing after the second gives 2, the size, and appends.
    const qsizetype next = entry - m_entries.cbegin() + 1;
    if (next == m_entries.size()) {
        appendAction(action);
        return;
    }
    QAction *barAction = insertButton(m_entries.at(next).barAction, action);
    m_entries.insert(next, {BarEntry::Type::Action, barAction, action});
}

void WideBar::placeSpacerBefore(QAction *existing)
{
    const auto entry = findEntry(existing);
    if (!existing || entry == m_entries.cend())
        return;
    const qsizetype at = entry - m_entries.cbegin();
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QAction *barAction = insertWidget(entry->barAction, spacer);
    m_entries.insert(at, {BarEntry::Type::Spacer, barAction, nullptr});
}

void WideBar::placeWidgetBefore(QAction *existing, QWidget *widget)
{
    const auto entry = findEntry(existing);
    if (!existing || entry == m_entries.cend())
        return;
    insertWidget(entry->barAction, widget);
}

void WideBar::forgetAction(QAction *action)
{
    const auto entry = findEntry(action);
    if (!action || entry == m_entries.cend())
        return;
    // The entry is read for the last time before removeAt, which invalidates it.
    entry->barAction->setVisible(false);
    removeAction(entry->barAction);
    m_entries.removeAt(entry - m_entries.cbegin());
}

QMenu *WideBar::createContextMenu(QWidget *parent, const QString &title)
{
    auto *menu = new QMenu(title, parent);
    for (const BarEntry &entry : std::as_const(m_entries)) {
        if (entry.type == BarEntry::Type::Action)
            menu->addAction(entry.action);
        else
            menu->addSeparator();
    }
    return menu;
}
