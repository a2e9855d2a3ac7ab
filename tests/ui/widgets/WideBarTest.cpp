/*
 * Checks a tool bar that keeps its own list of entries next to the actions Qt's tool bar holds,
 * and that can build a context menu from them. The helpers turn the entries, the visible bar and
 * the menu into short strings of letters, so that one expected string can be compared with all
 * three after an operation. The remaining tests cover what the strings cannot show: inserted
 * widgets, triggering through menu and button, and buttons that follow later changes to their
 * action.
 */
#include "ui/widgets/ActionButton.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The bar's entries as letters: the action's object name, "|" for a separator, "~" for a spacer.
QString entryText(const WideBar &bar)
{
    // Reads the bar's own bookkeeping, not the widgets, so a mismatch with barText() reveals
    // entries and tool bar drifting apart.
    QString text;
    for (const WideBar::BarEntry &entry : bar.entries()) {
        switch (entry.type) {
        case WideBar::BarEntry::Type::Action:
            text += entry.action->objectName();
            break;
        case WideBar::BarEntry::Type::Separator:
            text += u'|';
            break;
        case WideBar::BarEntry::Type::Spacer:
            text += u'~';
            break;
        }
    }
    return text;
}

// What the tool bar itself shows, in its order, in the same letters.
QString barText(const WideBar &bar)
{
    // Whatever is neither a separator nor an ActionButton counts as a spacer, so a widget added
    // with placeWidgetBefore() would also read as "~".
    QString text;
    for (QAction *barAction : bar.actions()) {
        if (barAction->isSeparator()) {
            text += u'|';
        } else if (auto *button = qobject_cast<ActionButton *>(bar.widgetForAction(barAction))) {
            text += button->action()->objectName();
        } else {
            text += u'~';
        }
    }
    return text;
}

QString menuText(const QMenu &menu)
{
    QString text;
    for (QAction *action : menu.actions())
        text += action->isSeparator() ? QStringLiteral("|") : action->objectName();
    return text;
}

} // namespace

class WideBarTest : public QObject {
    Q_OBJECT

private:
    // The object name is what the text helpers print, so it has to be a single distinct letter.
    // The parent only owns the action; being a child of the bar does not place it there.
    QAction *makeAction(QObject *parent, const QString &name)
    {
        auto *action = new QAction(name, parent);
        action->setObjectName(name);
        return action;
    }

private slots:
    void placesEntries_data()
    {
        // The bar starts as A | B; "x" is not on the bar.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("expected");
        // "N" is the added action. Separators keep their place: after "A" means between "A" and
        // the separator, giving "AN|B", and forgetting "A" leaves its separator behind as "|B".
        QTest::newRow("before first") << "before" << "A" << "NA|B";
        QTest::newRow("before last") << "before" << "B" << "A|NB";
        QTest::newRow("after first") << "after" << "A" << "AN|B";
        QTest::newRow("after last appends") << "after" << "B" << "A|BN";
        QTest::newRow("spacer before last") << "spacer" << "B" << "A|~B";
        // An action that is not on the bar gives no position, so the operation must change
        // nothing; in particular "N" must not be appended at the end.
        QTest::newRow("before unknown") << "before" << "x" << "A|B";
        QTest::newRow("after unknown") << "after" << "x" << "A|B";
        QTest::newRow("spacer before unknown") << "spacer" << "x" << "A|B";
        // Separators and spacers have no action: a null action must not find them.
        QTest::newRow("before null") << "before" << "" << "A|B";
        QTest::newRow("after null") << "after" << "" << "A|B";
        QTest::newRow("forget first") << "forget" << "A" << "|B";
        QTest::newRow("forget unknown") << "forget" << "x" << "A|B";
    }

    void placesEntries()
    {
        QFETCH(QString, operation);
        QFETCH(QString, existing);
        QFETCH(QString, expected);
        WideBar bar;
        QAction *a = makeAction(&bar, "A");
        QAction *b = makeAction(&bar, "B");
        QAction *unknown = makeAction(&bar, "x");
        QAction *added = makeAction(&bar, "N");
        bar.appendAction(a);
        bar.appendSeparator();
        bar.appendAction(b);
        // The empty name of the null rows matches none of the letters and ends up as a null
        // target.
        QAction *target = existing == "A" ? a : existing == "B" ? b : existing == "x" ? unknown : nullptr;
        if (operation == "before")
            bar.placeActionBefore(target, added);
        else if (operation == "after")
            bar.placeActionAfter(target, added);
        else if (operation == "spacer")
            bar.placeSpacerBefore(target);
        else
            bar.forgetAction(target);
        QCOMPARE(entryText(bar), expected);
        // The entries and the real tool bar must agree after every operation, including those that
        // do nothing.
        QCOMPARE(barText(bar), expected);
        const std::unique_ptr<QMenu> menu(bar.createContextMenu(nullptr, "Context menu"));
        // A menu has no spacers and shows a separator instead, so "A|~B" is expected as "A||B".
        // The copy is needed because replace() changes the string in place.
        QCOMPARE(menuText(*menu), QString(expected).replace(u'~', u'|'));
    }

    void widgetGoesBeforeItsActionWithoutAnEntry()
    {
        WideBar bar;
        QAction *a = makeAction(&bar, "A");
        bar.appendAction(a);
        auto *widget = new QWidget(&bar);
        bar.placeWidgetBefore(a, widget);
        // The widget appears among the tool bar's actions, ahead of "A", but is not recorded as an
        // entry, so entries() and actions() differ in length here.
        QCOMPARE(bar.entries().size(), 1);
        QCOMPARE(bar.widgetForAction(bar.actions().first()), widget);
    }

    void contextMenuTriggersTheButtonsAction()
    {
        WideBar bar;
        QAction *a = makeAction(&bar, "A");
        bar.appendAction(a);
        QSignalSpy triggered(a, &QAction::triggered);
        // Created without a parent, so the unique_ptr is the menu's owner and deletes it at the
        // end of the test, before the bar.
        const std::unique_ptr<QMenu> menu(bar.createContextMenu(nullptr, "Context menu"));
        QCOMPARE(menu->title(), QStringLiteral("Context menu"));
        menu->actions().first()->trigger();
        QCOMPARE(triggered.size(), 1);
        qobject_cast<ActionButton *>(bar.widgetForAction(bar.actions().first()))->click();
        // The count is cumulative: one from the menu and one from the button. A button that
        // triggered its action twice would give three.
        QCOMPARE(triggered.size(), 2);
    }

    void buttonFollowsItsAction_data()
    {
        QTest::addColumn<bool>("useDefaultAction");
        QTest::newRow("mirrored") << false;
        QTest::newRow("default action") << true;
    }

    void buttonFollowsItsAction()
    {
        QFETCH(bool, useDefaultAction);
        QWidget window;
        auto *bar = new WideBar(&window);
        // Set before the action is appended, so it is already in place when the button is made.
        bar->setProperty("useDefaultAction", useDefaultAction);
        QAction *a = makeAction(bar, "A");
        bar->appendAction(a);
        window.show();
        auto *button = qobject_cast<ActionButton *>(bar->widgetForAction(bar->actions().first()));
        QVERIFY(button);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

        // These changes come after the button was created, so they test that it keeps following
        // its action and does not just copy the initial state.
        a->setText("Renamed");
        a->setEnabled(false);
        QCOMPARE(button->text(), QStringLiteral("Renamed"));
        QVERIFY(!button->isEnabled());
        a->setVisible(false);
        // isHidden() reports the button's own hidden state, which does not depend on whether its
        // parent window is on screen.
        QVERIFY(button->isHidden());
        a->setVisible(true);
        QVERIFY(!button->isHidden());

        QMenu menu;
        a->setMenu(&menu);
        QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
        // A default action's menu is used by Qt straight from the action.
        if (!useDefaultAction)
            QCOMPARE(button->menu(), &menu);
        // Detaches the local menu before it goes out of scope; it is destroyed before the window,
        // which still owns the bar and its action.
        a->setMenu(nullptr);
    }
};

QTEST_MAIN(WideBarTest)
#include "WideBarTest.moc"
