/*
 * An empty list model: it reports zero rows for every parent and an invalid QVariant for every
 * index.
 */
#include "app/TranslationsModel.h"

TranslationsModel::TranslationsModel(QObject *parent) : QAbstractListModel(parent) {}

int TranslationsModel::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 0;
}

QVariant TranslationsModel::data(const QModelIndex &index, int role) const
{
    Q_UNUSED(index)
    Q_UNUSED(role)
    return {};
}
