#pragma once

#include <QIdentityProxyModel>

// Shows a model without its check boxes: the account list's default-account marks mean nothing
// where an account is only being picked.
class HideCheckboxProxyModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override;
};
