#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QAction;
class QWidget;

// Finds the widgets a road step names among those a user can see, and reads what they show.
// A name is a widget's object name, or an action's (then the widget showing the action);
// "name=Text" is the one of several so named that shows Text.
namespace RoadWidgets {

// Every visible window and its visible widgets.
QList<QWidget *> visible();
QWidget *find(const QString &name);
QAction *findAction(const QString &name);
QString textOf(const QWidget *widget);
// Every visible widget's text when the name is "*".
QString textFor(const QString &name);
QStringList modelTexts(const QAbstractItemView *view);
// The text as a user reads it: "&Launch" is shown as "Launch".
QString plainText(QString text);

} // namespace RoadWidgets
