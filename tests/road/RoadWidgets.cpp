/*
 * Turns a name from a road step into a live widget or action, and turns widgets into the text they
 * show. Lookups start from the application's top-level windows on each call and nothing is cached,
 * so a result reflects the interface at that moment. find() searches the widgets from visible() by
 * object name first, then falls back to findAction() and looks for a widget that shows that
 * action. textOf() does the reading for both find() and textFor(), and passes item views on to
 * modelTexts().
 */
#include "tests/road/RoadWidgets.h"

#include "ui/widgets/ActionButton.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

#include <algorithm>

namespace RoadWidgets {

QString plainText(QString text)
{
    // An ampersand goes only when no other follows it, so a doubled one leaves a single one
    // behind: "Save && &Exit" becomes "Save & Exit".
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

QList<QWidget *> visible()
{
    QList<QWidget *> widgets;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Skipping a hidden window skips its children with it.
        if (!window->isVisible())
            continue;
        widgets << window;
        for (QWidget *child : window->findChildren<QWidget *>())
            if (child->isVisible())
                widgets << child;
    }
    return widgets;
}

QWidget *find(const QString &name)
{
    // "name=Text" tells apart widgets sharing a name by what they show.
    const QString objectName = name.section(QLatin1Char('='), 0, 0);
    // The text runs from the first "=" to the end, so "title=a=b" asks for a widget "title" that
    // shows "a=b". Without "=" it is empty and the first widget of that name wins.
    const QString shown = name.section(QLatin1Char('='), 1);
    // While a dialog is modal the user can reach only its widgets: they come first, so its "OK"
    // is meant rather than that of a notice left open behind it.
    QList<QWidget *> widgets = visible();
    // The partition is stable, so within the dialog and within the rest the widgets keep the order
    // visible() gave them.
    if (const QWidget *modal = QApplication::activeModalWidget())
        std::stable_partition(widgets.begin(), widgets.end(),
                              [modal](const QWidget *widget) { return widget->window() == modal; });
    for (QWidget *widget : widgets) {
        if (widget->objectName() != objectName)
            continue;
        if (shown.isEmpty() || textOf(widget) == shown)
            return widget;
    }
    QAction *action = findAction(name);
    if (!action)
        return nullptr;
    // An open menu also counts as a visible widget of the action, but it is the popup and not the
    // control, so it is passed over.
    for (QObject *object : action->associatedObjects()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && widget->isVisible() && !qobject_cast<QMenu *>(widget))
            return widget;
    }
    // A list page's bar shows its actions on buttons of its own, which the action does not know.
    for (QWidget *widget : widgets) {
        const auto *button = qobject_cast<const ActionButton *>(widget);
        if (button && button->action() == action)
            return widget;
    }
    return nullptr;
}

QAction *findAction(const QString &name)
{
    // Hidden windows are searched as well, unlike in visible(): an action can be found while
    // nothing shows it.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *action = window->findChild<QAction *>(name))
            return action;
    return nullptr;
}

QStringList modelTexts(const QAbstractItemView *view)
{
    QStringList texts;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return texts;
    // Every column: a table shows more than its rows' names (a server's players, a mod's version).
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->index(row, column).data().toString();
        // Delegates may paint a title that the display role does not hold, so the title role is
        // read too. Child rows are read one level deep and from their first column only.
        texts << index.data(ProjectItemDelegate::TitleRole).toString();
        for (int child = 0; child < model->rowCount(index); ++child)
            texts << model->index(child, 0, index).data().toString();
    }
    return texts;
}

QString textOf(const QWidget *widget)
{
    // A widget can match several branches: a message box gives its window title, then its text and
    // its informative text, one per line. A widget that matches none gives an empty string.
    QStringList parts;
    if (widget->isWindow())
        parts << widget->windowTitle();
    if (const auto *box = qobject_cast<const QMessageBox *>(widget))
        parts << box->text() << box->informativeText();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        parts << label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        parts << plainText(button->text());
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        parts << edit->text();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        parts << text->toPlainText();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        parts << text->toPlainText();
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
        parts << modelTexts(view);
    return parts.join(QLatin1Char('\n'));
}

QString textFor(const QString &name)
{
    if (name != QLatin1String("*")) {
        const QWidget *widget = find(name);
        return widget ? textOf(widget) : QString();
    }
    QStringList texts;
    for (const QWidget *widget : visible())
        texts << textOf(widget);
    // Widgets without text would otherwise leave blank lines in the joined result.
    texts.removeAll(QString());
    return texts.join(QLatin1Char('\n'));
}

} // namespace RoadWidgets
