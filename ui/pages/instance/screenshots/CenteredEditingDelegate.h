#pragma once

#include <QStyledItemDelegate>

// Edits a thumbnail's name in a framed, centred line no wider than the grid cell.
class CenteredEditingDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
};
