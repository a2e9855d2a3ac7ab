#pragma once

#include <QIdentityProxyModel>
#include <QPointer>

class QAbstractItemView;

// Passes a component list through unchanged, except that the first column's decoration, a
// problem word ("warning", "error" or nothing), becomes the matching status icon while the view
// it decorates is there.
class IconProxy : public QIdentityProxyModel {
    Q_OBJECT

public:
    // view: the view decorated, remembered until it is destroyed; not owned.
    explicit IconProxy(QAbstractItemView *view);

    QVariant data(const QModelIndex &proxyIndex, int role = Qt::DisplayRole) const override;

public slots:
    void widgetGone();

private:
    QPointer<QAbstractItemView> m_view;
};
