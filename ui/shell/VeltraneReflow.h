#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QBoxLayout;
class QScrollArea;
class QWidget;

// Lays a scrolled page out for the width it has instead of scrolling sideways: rows whose parts
// no longer fit side by side are stacked, and parts that only decorate are left out first. Looks
// again each time the scroll area's viewport changes width. A child of the scroll area.
class VeltraneReflow : public QObject {
    Q_OBJECT

public:
    explicit VeltraneReflow(QScrollArea *scroll);

    // A row laid out left to right while it fits, top to bottom otherwise.
    void addRow(QBoxLayout *row);
    // Parts of the holder that go, last first, while the holder is wider than the page.
    void addOptional(QWidget *holder, const QList<QWidget *> &parts);
    // Lays the page out for the viewport's present width.
    void reflow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Optional {
        QPointer<QWidget> holder;
        QList<QPointer<QWidget>> parts;
    };

    int availableWidth() const;

    QScrollArea *m_scroll; // not owned: the parent
    QList<QPointer<QBoxLayout>> m_rows;
    QList<Optional> m_optional;
    int m_width = -1; // the width last laid out for
};
