#pragma once

#include <QListView>

// The side list of a page container. It is as wide as its widest entry, and widens while its
// vertical scroll bar shows so that the bar covers no text.
class PageView : public QListView {
    Q_OBJECT

public:
    explicit PageView(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
