#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;
class QLineEdit;

// Keeps the search field of a pack page to searching. Return and the keypad's Enter search at
// once and go no further: the new-instance dialog would take them for its OK button and
// install the pack offered before. An edit by the user withdraws that offer by clearing the
// list's current row, so the pack must be chosen again. A child of the field.
class SearchFieldFilter : public QObject {
    Q_OBJECT

public:
    // list: the view whose current row makes the offer; asked at each edit, as a page may show
    // one of several lists.
    SearchFieldFilter(QLineEdit *searchEdit, std::function<void()> searchNow,
                      std::function<QAbstractItemView *()> list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void withdrawOffer();

    std::function<void()> m_searchNow;
    std::function<QAbstractItemView *()> m_list;
};
