/*
 * Turns the entries an instance lists into menu actions and wires each to its effect: a launch
 * entry calls the given launcher, a profiler entry stores its key in the instance. Entries that
 * name the same submenu share one. The instance is held through a guarded pointer, so an action
 * triggered after its deletion does nothing.
 */
#include "ui/mainwindow/LaunchMenu.h"

#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/LaunchMenuEntry.h"

#include <QActionGroup>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QPointer>

namespace {

QAction *addAction(QMenu *menu, const LaunchMenuEntry &entry)
{
    QAction *action = menu->addAction(entry.text);
    // A standard key wins over the entry's own shortcut, and below, an icon wins over the name of
    // a theme icon.
    if (entry.standardKey != QKeySequence::UnknownKey)
        action->setShortcuts(entry.standardKey);
    else if (!entry.shortcut.isEmpty())
        action->setShortcut(entry.shortcut);
    if (!entry.icon.isNull())
        action->setIcon(QIcon(entry.icon));
    else if (!entry.iconName.isEmpty())
        action->setIcon(QIcon::fromTheme(entry.iconName));
    return action;
}

} // namespace

void LaunchMenu::fill(QMenu *menu, BaseInstance *instance, const Launcher &launch)
{
    const QPointer<BaseInstance> target(instance);
    QHash<QString, QMenu *> submenus;
    // One group for the whole menu, so checking a profiler unchecks the others even across
    // submenus.
    auto *profilers = new QActionGroup(menu);
    profilers->setExclusive(true);
    QObject::connect(profilers, &QActionGroup::triggered, menu, [target](QAction *action) {
        if (target)
            target->selectProfiler(action->data().toString());
    });

    for (const LaunchMenuEntry &entry : instance->launchMenu()) {
        QMenu *parent = menu;
        if (!entry.submenu.isEmpty()) {
            // A reference into the hash: a new name yields a null pointer there, and the menu made
            // for it is stored in place for later entries.
            QMenu *&submenu = submenus[entry.submenu];
            if (!submenu)
                submenu = menu->addMenu(entry.submenu);
            parent = submenu;
        }
        switch (entry.kind) {
        case LaunchMenuEntry::Kind::Launch: {
            QAction *action = addAction(parent, entry);
            QObject::connect(action, &QAction::triggered, action,
                             [target, launch, mode = entry.mode, account = entry.account] {
                                 if (target && launch)
                                     launch(target, mode, account);
                             });
            break;
        }
        case LaunchMenuEntry::Kind::Section:
            parent->addSection(entry.text);
            break;
        case LaunchMenuEntry::Kind::Profiler: {
            QAction *action = addAction(parent, entry);
            // The group's handler reads the key back from the action's data.
            action->setData(entry.profilerKey);
            action->setCheckable(true);
            action->setChecked(entry.checked);
            action->setEnabled(entry.enabled);
            profilers->addAction(action);
            break;
        }
        }
    }
}
