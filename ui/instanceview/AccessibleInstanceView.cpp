#include "ui/instanceview/AccessibleInstanceView.h"

QAccessibleInterface *instanceViewAccessibleFactory(const QString &className, QObject *object)
{
    Q_UNUSED(className)
    Q_UNUSED(object)
    return nullptr;
}
