#pragma once

#include <QStyledItemDelegate>

class NoReturnTextEdit;

// Paints one cell of the instance grid: the icon in a 48-pixel band, the name below it on a
// tinted label, wrapped over as many lines as it needs, and a status badge in the top-right
// corner. Edits the name in place in a NoReturnTextEdit. Everything painted comes from the
// model's roles: display (name), decoration (a QIcon), edit (name to edit) and
// InstanceList::InstanceObjectRole (the instance, for the badge; other models go without).
class ListViewDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Always 100 wide (the view's column pitch); as high as the wrapped name needs.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // Makes the edited text one line, trimmed and cut to 128 characters; stores it and announces
    // the rename, or does nothing when no text is left.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

signals:
    // The name was committed: before is the name the model showed, after the text given to it.
    void textChanged(QString before, QString after) const;

private:
    // Return or Enter in the editor: keep the text and close it.
    void editingDone(NoReturnTextEdit *editor);
};
