#pragma once

#include <QString>

class QMenu;

// Helpers for menus that are built again from current data each time they may have changed.
namespace MenuEntries {

// Empties a menu for rebuilding: its own actions go, and so do the action groups and submenus
// made as its children, so that rebuilding does not pile them up. Actions owned elsewhere stay.
void clear(QMenu *menu);
// Outside text (names of instances, groups, accounts, themes, news titles) as the text of an
// entry or a tool button: an ampersand is shown, not taken as a shortcut marker.
QString plainText(const QString &text);

} // namespace MenuEntries
