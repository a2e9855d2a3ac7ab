#include "ui/mainwindow/MenuEntries.h"

#include <QActionGroup>
#include <QMenu>

void MenuEntries::clear(QMenu *menu)
{
    menu->clear();
    // Collected first: deleting while walking the child list would change it.
    QList<QObject *> made;
    for (QObject *child : menu->children()) {
        if (qobject_cast<QActionGroup *>(child) || qobject_cast<QMenu *>(child))
            made << child;
    }
    qDeleteAll(made);
}

QString MenuEntries::plainText(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
