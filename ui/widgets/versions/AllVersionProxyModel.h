#pragma once

#include <QAbstractListModel>
#include <QPointer>

// A version list with "All Versions" (user role "all") as its first row, for a plain combo
// box. Row r > 0 is row r - 1 of the source's first column. A change of the source's rows
// resets this model, which keeps the shifted rows and the views in step.
class AllVersionProxyModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit AllVersionProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QPointer<QAbstractItemModel> m_source; // not owned
};
