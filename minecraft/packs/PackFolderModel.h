#pragma once

#include "minecraft/resources/ResourceFolderModel.h"

#include <QPixmap>

// What the data, resource and texture pack models share: their own column lists, the Pack
// Format column, the base's cells for the columns named as the base's, and the pack image in
// front of each name.
class PackFolderModel : public ResourceFolderModel {
    Q_OBJECT

public:
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QList<RowIcon> rowDecorations(int row) const override;
    bool hasRowIcons() const override { return true; }

protected:
    struct Column {
        QString name; // untranslated: the key of the column settings
        QString header;
        SortType sortKey;
        ResizeMode resizeMode;
        bool hideable;
        QString toolTip;
    };
    // fallbackIcon: the theme icon shown for a pack without image. updateUserRoleOnly: the
    // Update column answers only its lock flag.
    PackFolderModel(const QDir &dir, BaseInstance *instance, bool isIndexed, bool createFolder,
                    const QList<Column> &columns, const QString &fallbackIcon, bool updateUserRoleOnly,
                    QObject *parent);

private:
    QPixmap rowImage(int row) const;

    QStringList m_toolTips;
    QList<int> m_baseColumns; // per column, the base column of the same name; -1 for none
    QString m_fallbackIcon;
    bool m_updateUserRoleOnly;
};
