#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;
class QLineEdit;

// Keeps the search field of a pack page to searching. Return and the keypad's Enter search at
// once and go no further: the dialog would take them for its default button (the new-instance
// dialog's OK would install the pack offered before). Where the list's current row makes an
// offer, an edit by the user withdraws it by clearing that row, so the pack must be chosen
// again. A child of the field.
class SearchFieldFilter : public QObject {
    Q_OBJECT

public:
    // list: the view whose current row makes the offer; asked at each edit, as a page may show
    // one of several lists. None: no row makes an offer.
    SearchFieldFilter(QLineEdit *searchEdit, std::function<void()> searchNow,
                      std::function<QAbstractItemView *()> list = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void withdrawOffer();

    std::function<void()> m_searchNow;
    std::function<QAbstractItemView *()> m_list;
};
