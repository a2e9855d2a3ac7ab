#pragma once

#include <QAbstractListModel>

// The languages the launcher can be shown in, one row each. The translations folder, its
// index download and the language choice come with the translations themselves; until then
// the list holds none.
class TranslationsModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TranslationsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
