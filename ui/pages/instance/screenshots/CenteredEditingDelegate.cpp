/*
 * Lets the stock delegate build the editor, then restyles it if it is a line edit; other editors,
 * or null, are returned as they came.
 */
#include "ui/pages/instance/screenshots/CenteredEditingDelegate.h"

#include <QLineEdit>

QWidget *CenteredEditingDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setAlignment(Qt::AlignHCenter);
        line->setFrame(true);
        line->setMaximumWidth(192);
    }
    return editor;
}
