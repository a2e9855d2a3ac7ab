/*
 * Builds and configures the widgets that pack pages have in common, and keeps no state of its own.
 * The add functions append to the layout they are given, so the order of the calls is the order on
 * screen. delaySearch and setUpVersionBox have effects beyond their return: they leave connections
 * behind that react to typing and to changes of the version box's entries.
 */
#include "ui/pages/modplatform/ModpackPageFrame.h"

#include "core/text/SafeHtml.h"
#include "ui/pages/modplatform/SearchFieldFilter.h"
#include "ui/widgets/ProgressWidget.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace ModpackPageFrame {

SearchRow addSearchRow(QWidget *page, QVBoxLayout *layout)
{
    // The row has no parent until addLayout hands it to the page's layout, which owns it from then
    // on.
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    SearchRow widgets;
    widgets.filterButton = new QPushButton(page);
    widgets.filterButton->setObjectName(QStringLiteral("filterButton"));
    widgets.searchEdit = new QLineEdit(page);
    widgets.searchEdit->setObjectName(QStringLiteral("searchEdit"));
    row->addWidget(widgets.filterButton);
    row->addWidget(widgets.searchEdit);
    layout->addLayout(row);
    return widgets;
}

QLineEdit *addSearchField(QWidget *page, QVBoxLayout *layout)
{
    auto *field = new QLineEdit(page);
    field->setObjectName(QStringLiteral("searchEdit"));
    layout->addWidget(field);
    return field;
}

ProjectDescriptionPage *addListRow(QWidget *page, QVBoxLayout *layout, QAbstractItemView *view,
                                   const QSize &iconSize)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    view->setObjectName(QStringLiteral("packView"));
    view->setAlternatingRowColors(true);
    view->setIconSize(iconSize);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view may come without a parent; it gets one when the row joins a layout that is
    // installed on a widget.
    row->addWidget(view);
    auto *description = new ProjectDescriptionPage(page);
    description->setObjectName(QStringLiteral("packDescription"));
    row->addWidget(description);
    layout->addLayout(row);
    return description;
}

void showCatalogue(QTreeView *view, QSortFilterProxyModel *filter)
{
    view->setModel(filter);
    // Enabling sorting sorts at once by the header's current column and order, so the model is set
    // before.
    view->setSortingEnabled(true);
    view->header()->hide();
    view->setIndentation(0);
}

VersionRow addVersionRow(QWidget *page, QVBoxLayout *layout, const QString &rowName)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(rowName);
    VersionRow widgets;
    widgets.sortByBox = new QComboBox(page);
    widgets.sortByBox->setObjectName(QStringLiteral("sortByBox"));
    widgets.versionLabel = new QLabel(page);
    widgets.versionLabel->setObjectName(QStringLiteral("label"));
    widgets.versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widgets.versionSelectionBox = new QComboBox(page);
    widgets.versionSelectionBox->setObjectName(QStringLiteral("versionSelectionBox"));
    row->addWidget(widgets.sortByBox);
    row->addWidget(widgets.versionLabel);
    row->addWidget(widgets.versionSelectionBox);
    layout->addLayout(row);
    return widgets;
}

// The timer is captured by reference and must live as long as the search field can report edits or
// Return. The search is copied into the connections, so the caller's function object may go.
void delaySearch(QTimer &timer, QLineEdit *searchEdit, QObject *context, const std::function<void()> &search,
                 std::function<QAbstractItemView *()> offeringList)
{
    timer.setTimerType(Qt::CoarseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, context, search);
    // textEdited reports the user's typing but not setText, so a search text entered by code does
    // not start the timer.
    QObject::connect(searchEdit, &QLineEdit::textEdited, context, [&timer] {
        if (timer.isActive())
            timer.stop();
        // Edits at 0, 200 and 400 ms lead to one search, at about 750 ms.
        timer.start(350);
    });
    new SearchFieldFilter(
        searchEdit,
        [&timer, search] {
            // Without the stop, a timeout still pending from the last edit would run the same
            // search a second time.
            timer.stop();
            search();
        },
        std::move(offeringList));
}

ProgressWidget *insertFetchProgress(QWidget *page, QVBoxLayout *layout, int position)
{
    auto *progress = new ProgressWidget(page, false);
    progress->setHideWhenInactive(true);
    progress->setFixedHeight(24);
    progress->setProgressFormat(QString());
    // The position counts the layout's items from 0; a negative one appends.
    layout->insertWidget(position, progress);
    progress->hide();
    return progress;
}

// The label is hidden and in no layout yet: the caller places it, sets the text and shows it.
QLabel *makeMessageLabel(QWidget *page)
{
    auto *label = new QLabel(page);
    label->setObjectName(QStringLiteral("messageLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->hide();
    return label;
}

// The list has no parent, so the caller has to put it into a layout or delete it.
QListView *makePackView()
{
    auto *view = new QListView;
    view->setObjectName(QStringLiteral("packView"));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAlternatingRowColors(true);
    view->setIconSize(QSize(48, 48));
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return view;
}

// Call this once the box has its final model and before it is filled: the connections belong to
// the model found here, and entries already present are not measured until a row is removed.
void setUpVersionBox(QComboBox *box)
{
    QAbstractItemView *view = box->view();
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (auto *list = qobject_cast<QListView *>(view))
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The versions of a pack differ mostly at their end, where a box of the dialog's width
    // cuts them: the drop-down is as wide as its longest entry, and the closed box tells its
    // whole entry when pointed at. Entries come one by one; each is measured once.
    QAbstractItemModel *model = box->model();
    // Starts from the present minimum, so new rows can only widen the list. With a minimum of 180,
    // an entry of 200, a scroll bar of 14 and a frame of 1, the result is 200 + 14 + 2 = 216.
    const auto fitRows = [box, view, model](int first, int last) {
        int width = view->minimumWidth();
        for (int row = first; row <= last; ++row)
            width = std::max(width, view->sizeHintForIndex(model->index(row, box->modelColumn())).width() +
                                        view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth());
        view->setMinimumWidth(width);
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, box,
                     [fitRows](const QModelIndex &, int first, int last) { fitRows(first, last); });
    // The widest entry may be among those removed, so the width is measured afresh from 0. When no
    // row is left, the loop runs from 0 to -1, not at all, and the minimum stays 0.
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, box, [view, model, fitRows] {
        view->setMinimumWidth(0);
        fitRows(0, model->rowCount() - 1);
    });
    // Qt shows a tool tip that looks like markup as rich text, so the entry is converted from
    // plain text first.
    QObject::connect(box, &QComboBox::currentTextChanged, box,
                     [box](const QString &text) { box->setToolTip(SafeHtml::fromPlainText(text)); });
}

} // namespace ModpackPageFrame
