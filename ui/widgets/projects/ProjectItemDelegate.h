#pragma once

#include <QList>
#include <QPair>
#include <QStyledItemDelegate>

class QStyle;
class QTextLayout;

// Paints one search result per row: an optional check box, the logo, the title in a larger
// font with an installed mark, and up to two lines of the description. A left click on the
// check box becomes checkboxClicked. Everything comes from the model's roles, so any list model
// that serves them can be painted.
class ProjectItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The roles read besides decoration and check state.
    enum Role {
        TitleRole = Qt::UserRole + 1,
        DescriptionRole = Qt::UserRole + 2,
        InstalledRole = Qt::UserRole + 3, // bool
    };

    explicit ProjectItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Lines of that width as (natural width, text covered), and the total height.
    static QList<QPair<qreal, QString>> layoutTextLines(QTextLayout &layout, int width, qreal *height = nullptr);

signals:
    void checkboxClicked(const QModelIndex &index);

private:
    static QStyle *styleOf(const QStyleOptionViewItem &option);
    static QRect checkboxRect(const QStyleOptionViewItem &option, QStyle *style);
};
