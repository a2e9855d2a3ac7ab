#pragma once

#include <QIdentityProxyModel>
#include <QStringList>

// Adds a check box to every item of its source. Items are known by their display text, so items
// with equal texts share one state; the checked texts keep the order in which they were checked.
class CheckComboModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    explicit CheckComboModel(QObject *parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QStringList checkedTexts() const { return m_checked; }

signals:
    void checkStateChanged();

private:
    QStringList m_checked;
};
