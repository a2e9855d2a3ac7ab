#include "tests/road/RoadActions.h"

#include "tests/road/RoadWidgets.h"

#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>

namespace {

// The row showing the text: by its display text in any column (a table's first may show only a
// check box), or in the platform lists, whose rows a delegate draws, by the title it draws.
QModelIndex roadRowShowing(const QAbstractItemModel *model, const QString &text)
{
    for (const int role : {int(Qt::DisplayRole), int(ProjectItemDelegate::TitleRole)}) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndexList found =
                model->match(model->index(0, column), role, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty())
                return found.first();
        }
    }
    return {};
}

// Where a user clicks the widget: its middle, but on the mark and text of a radio button or a
// check box, which take clicks there alone however wide the layout makes them.
QPoint roadClickPoint(QWidget *widget)
{
    const auto *button = qobject_cast<QAbstractButton *>(widget);
    const bool radio = qobject_cast<QRadioButton *>(widget) != nullptr;
    if (!button || (!radio && !qobject_cast<QCheckBox *>(widget)))
        return widget->rect().center();
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return widget->style()
        ->subElementRect(radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &option, widget)
        .center();
}

} // namespace

RoadActions::RoadActions(QObject *context) : m_context(context) {}

void RoadActions::later(QWidget *widget, const std::function<void(QWidget *)> &action)
{
    QTimer::singleShot(0, m_context, [target = QPointer<QWidget>(widget), action] {
        if (target)
            action(target);
    });
}

bool RoadActions::click(const QString &name)
{
    QWidget *widget = RoadWidgets::find(name);
    if (!widget) {
        // An action shown by no visible widget is reached through its menu; a user does the
        // same through the menu bar. A hidden one is out of the user's reach.
        QAction *action = RoadWidgets::findAction(name);
        if (!action || !action->isEnabled() || !action->isVisible())
            return false;
        QTimer::singleShot(0, action, &QAction::trigger);
        return true;
    }
    if (!widget->isEnabled())
        return false;
    later(widget, [](QWidget *target) { QTest::mouseClick(target, Qt::LeftButton, {}, roadClickPoint(target)); });
    return true;
}

bool RoadActions::choose(const QString &name, const QString &entry)
{
    QWidget *widget = RoadWidgets::find(name);
    QMenu *menu = nullptr;
    if (auto *button = qobject_cast<QToolButton *>(widget))
        menu = button->menu();
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        menu = button->menu();
    if (!menu || !widget->isEnabled())
        return false;
    // The menu may be filled as it is about to show.
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (RoadWidgets::plainText(action->text()) == entry && action->isEnabled()) {
            QTimer::singleShot(0, action, &QAction::trigger);
            return true;
        }
    }
    return false;
}

bool RoadActions::type(const QString &name, const QString &text)
{
    // A text field, or a number field (a port, say), which takes typed digits the same way.
    QWidget *field = RoadWidgets::find(name);
    if ((!qobject_cast<QLineEdit *>(field) && !qobject_cast<QAbstractSpinBox *>(field)) || !field->isEnabled())
        return false;
    later(field, [text](QWidget *target) {
        target->setFocus();
        if (auto *box = qobject_cast<QAbstractSpinBox *>(target))
            box->selectAll();
        else
            static_cast<QLineEdit *>(target)->selectAll();
        QTest::keyClick(target, Qt::Key_Delete);
        QTest::keyClicks(target, text);
    });
    return true;
}

bool RoadActions::pick(const QString &name, const QString &text, bool twice)
{
    return pickIn([&name](const QAbstractItemView *view) { return view->objectName() == name; }, text, twice);
}

bool RoadActions::pickIn(const std::function<bool(const QAbstractItemView *)> &accepts, const QString &text,
                         bool twice)
{
    // Pages may hold several lists of one name (a dialog's version lists, say): the one showing
    // the row is meant.
    QAbstractItemView *view = nullptr;
    QModelIndexList found;
    for (QWidget *widget : RoadWidgets::visible()) {
        auto *candidate = qobject_cast<QAbstractItemView *>(widget);
        if (!candidate || !candidate->model() || !accepts(candidate))
            continue;
        const QModelIndex row = roadRowShowing(candidate->model(), text);
        if (row.isValid()) {
            found = {row};
            view = candidate;
            break;
        }
    }
    if (!view)
        return false;
    const QRect rect = view->visualRect(found.first());
    if (!rect.isValid())
        return false;
    later(view->viewport(), [point = rect.center(), twice](QWidget *viewport) {
        // A real double click arrives as press, release, double click, release.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
        if (twice) {
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
        }
    });
    return true;
}

bool RoadActions::select(const QString &name, const QString &text, bool atOnce)
{
    auto *box = qobject_cast<QComboBox *>(RoadWidgets::find(name));
    if (!box || !box->isEnabled())
        return false;
    const int wanted = box->findText(text);
    if (wanted < 0)
        return false;
    later(box, [wanted, atOnce](QWidget *target) {
        auto *combo = static_cast<QComboBox *>(target);
        combo->setFocus();
        const int steps = wanted - combo->currentIndex();
        const Qt::Key key = steps > 0 ? Qt::Key_Down : Qt::Key_Up;
        if (!atOnce) {
            for (int step = 0; step < std::abs(steps); ++step)
                QTest::keyClick(combo, key);
            return;
        }
        // The list opened, the entry stepped to inside it and taken with Enter.
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        for (int step = 0; step < std::abs(steps); ++step)
            QTest::keyClick(list, key);
        QTest::keyClick(list, Qt::Key_Return);
    });
    return true;
}

bool RoadActions::scrollTo(const QString &name, const QString &text)
{
    for (QWidget *widget : RoadWidgets::visible()) {
        auto *view = qobject_cast<QAbstractItemView *>(widget);
        if (!view || view->objectName() != name || !view->model())
            continue;
        const QModelIndex found = roadRowShowing(view->model(), text);
        if (!found.isValid())
            continue;
        later(view, [index = QPersistentModelIndex(found)](QWidget *target) {
            if (index.isValid())
                static_cast<QAbstractItemView *>(target)->scrollTo(index);
        });
        return true;
    }
    return false;
}

bool RoadActions::close(const QString &name)
{
    QWidget *widget = RoadWidgets::find(name);
    if (!widget)
        return false;
    later(widget->window(), [](QWidget *window) { window->close(); });
    return true;
}

bool RoadActions::choosePage(const QString &text)
{
    // Done once the page is the current one: the click is made later, and on a list that was
    // still being laid out (a page just shown, on a busy machine) it can land on another row;
    // it is then made again.
    const auto isPageView = [](const QAbstractItemView *view) { return view->inherits("PageView"); };
    for (QWidget *widget : RoadWidgets::visible()) {
        const auto *view = qobject_cast<const QAbstractItemView *>(widget);
        if (!view || !view->model() || !isPageView(view))
            continue;
        const QModelIndex row = roadRowShowing(view->model(), text);
        if (row.isValid() && view->currentIndex().isValid() && view->currentIndex().siblingAtColumn(row.column()) == row)
            return true;
    }
    pickIn(isPageView, text);
    return false;
}

bool RoadActions::chooseTab(const QString &name, const QString &text)
{
    auto *tabs = qobject_cast<QTabWidget *>(RoadWidgets::find(name));
    if (!tabs)
        return false;
    QTabBar *bar = tabs->tabBar();
    for (int index = 0; index < bar->count(); ++index) {
        if (RoadWidgets::plainText(bar->tabText(index)) != text || !bar->isTabEnabled(index))
            continue;
        later(bar, [point = bar->tabRect(index).center()](QWidget *target) {
            QTest::mouseClick(target, Qt::LeftButton, {}, point);
        });
        return true;
    }
    return false;
}
