#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

// The accessibility factory of the instance view, installed once at start-up: the table
// interface for widgets of the class "InstanceView", nothing for others. The instance view
// comes with the main window; until then no widget is one.
QAccessibleInterface *instanceViewAccessibleFactory(const QString &className, QObject *object);
