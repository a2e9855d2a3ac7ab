#include "ui/pages/modplatform/ModpackPageFrame.h"

#include "ui/widgets/ProgressWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ModpackPageFrame {

SearchRow addSearchRow(QWidget *page, QVBoxLayout *layout)
{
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

void delaySearch(QTimer &timer, QLineEdit *searchEdit, QObject *context, const std::function<void()> &search)
{
    timer.setTimerType(Qt::CoarseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, context, search);
    QObject::connect(searchEdit, &QLineEdit::textEdited, context, [&timer] {
        if (timer.isActive())
            timer.stop();
        timer.start(350);
    });
}

ProgressWidget *insertFetchProgress(QWidget *page, QVBoxLayout *layout, int position)
{
    auto *progress = new ProgressWidget(page, false);
    progress->setHideWhenInactive(true);
    progress->setFixedHeight(24);
    progress->setProgressFormat(QString());
    layout->insertWidget(position, progress);
    progress->hide();
    return progress;
}

QLabel *makeMessageLabel(QWidget *page)
{
    auto *label = new QLabel(page);
    label->setObjectName(QStringLiteral("messageLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->hide();
    return label;
}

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

void setUpVersionBox(QComboBox *box)
{
    box->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (auto *list = qobject_cast<QListView *>(box->view()))
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

} // namespace ModpackPageFrame
