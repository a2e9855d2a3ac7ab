#include "ui/widgets/ActionButton.h"

#include <QAction>
#include <QMenu>

ActionButton::ActionButton(QAction *action, QWidget *parent, bool useDefaultAction)
    : QToolButton(parent), m_action(action), m_useDefaultAction(useDefaultAction)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Styles that honour it (Breeze) align the icon and text to the left instead of centring them.
    setProperty("_kde_toolButton_alignment", 1);
    if (m_useDefaultAction)
        setDefaultAction(action);
    else
        connect(this, &QToolButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, this, &ActionButton::actionChanged);
    actionChanged();
}

void ActionButton::actionChanged()
{
    setEnabled(m_action->isEnabled());
    if (m_action->menu())
        setPopupMode(QToolButton::MenuButtonPopup);
    if (!m_useDefaultAction) {
        setMenu(m_action->menu());
        setChecked(m_action->isChecked());
        setCheckable(m_action->isCheckable());
        setText(m_action->text());
        setIcon(m_action->icon());
        setToolTip(m_action->toolTip());
    }
    // A default action's visibility is not passed on to its button by Qt: an invisible action
    // must not leave a live button behind in either mode.
    setHidden(!m_action->isVisible());
    setFocusPolicy(Qt::NoFocus);
}
