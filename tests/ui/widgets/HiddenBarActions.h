#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QStringList>
#include <QToolBar>
#include <QWidget>

// The texts of the buttons of the bar's shown actions that are out of sight, moved into the
// bar's extension menu; the menu's arrow counts as one when it shows.
inline QStringList hiddenBarActions(const QToolBar &bar)
{
    QStringList hidden;
    const auto *more = bar.findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
    if (more && more->isVisible())
        hidden << QStringLiteral("the extension menu's arrow");
    for (QAction *action : bar.actions()) {
        const auto *button = qobject_cast<const QAbstractButton *>(bar.widgetForAction(action));
        if (action->isVisible() && !action->isSeparator() && button && !button->isVisible())
            hidden << button->text();
    }
    return hidden;
}
