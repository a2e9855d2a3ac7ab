/*
 * Swaps the problem word in a list's first column for a status icon; data asks the source model
 * first and replaces only that one value.
 */
#include "ui/pages/instance/IconProxy.h"

#include <QAbstractItemView>
#include <QIcon>

// The view is also the parent, so the proxy is deleted with it.
IconProxy::IconProxy(QAbstractItemView *view) : QIdentityProxyModel(view), m_view(view)
{
    connect(view, &QObject::destroyed, this, &IconProxy::widgetGone);
}

QVariant IconProxy::data(const QModelIndex &proxyIndex, int role) const
{
    QVariant value = QIdentityProxyModel::data(proxyIndex, role);
    if (proxyIndex.column() != 0 || role != Qt::DecorationRole || !m_view)
        return value;
    const QString word = value.toString();
    if (word == QLatin1String("warning"))
        return QIcon::fromTheme(QStringLiteral("status-yellow"));
    if (word == QLatin1String("error"))
        return QIcon::fromTheme(QStringLiteral("status-bad"));
    // Any other value, an empty one included, means no problem.
    return QIcon::fromTheme(QStringLiteral("status-good"));
}

void IconProxy::widgetGone()
{
    m_view.clear();
}
