#pragma once

#include <QScrollArea>

class QToolBar;

// Holds a vertical tool bar beside a page and scrolls it when the page is shorter than its
// buttons. A tool bar given less height than its buttons need moves the last ones into its
// extension menu, out of sight behind a small arrow; here it keeps its whole height instead and
// the area scrolls, widening by the scroll bar while that is shown.
class BarScrollArea : public QScrollArea {
    Q_OBJECT

public:
    // bar: becomes the area's widget and its child.
    explicit BarScrollArea(QToolBar *bar, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int neededWidth() const;
};
