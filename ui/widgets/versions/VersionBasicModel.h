#pragma once

#include <QIdentityProxyModel>

// A version list reduced to its bare version ids: the display role and the user role both
// answer the id, every other role nothing. The filter widget's version controls show it.
class VersionBasicModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    explicit VersionBasicModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
};
