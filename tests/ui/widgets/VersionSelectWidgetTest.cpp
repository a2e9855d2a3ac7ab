/*
 * Drives a version picker widget, its empty-list view and the dialog around it against a fake
 * version list whose load task the tests end by hand. A typical test fills or empties the list,
 * attaches it to the widget, then calls succeed() or fail() on the task and checks the selection,
 * progress bar, message boxes or painted pixels. Rows reach the view through a proxy model, so row
 * numbers in the checks are proxy rows. Message boxes are counted across the whole application,
 * which makes them state shared between tests and is why they are closed after each one.
 */
#include "ui/dialogs/instance/VersionSelectDialog.h"
#include "ui/widgets/versions/VersionListView.h"
#include "ui/widgets/versions/VersionProxyModel.h"
#include "ui/widgets/versions/VersionSelectWidget.h"

#include "FakeVersionList.h"
#include "tests/common/ImageChecks.h"
#include "ui/themes/BrightTheme.h"
#include "ui/themes/ColorUtils.h"
#include "ui/themes/DarkTheme.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using Role = BaseVersionList::Role;

namespace {

// A null version becomes an empty string, so a missing selection shows up as a failed comparison
// and not as a crash.
QString currentName(const VersionSelectWidget &widget)
{
    const BaseVersion::Ptr version = widget.currentVersion();
    return version ? version->displayName() : QString();
}

// The message box of an empty list: a shade off the view's background.
QColor bubbleColour(const QWidget *viewport)
{
    // Taken from the viewport's own palette, so the expected colour follows whatever theme is
    // active. The tests compare it with painted pixels exactly; a change to the blend or the 0.12
    // in the view's painting has to be repeated here.
    return ColorUtils::mixed(viewport->palette().color(QPalette::Base), viewport->palette().color(QPalette::Text),
                             0.12);
}

// Counts visible boxes only, because topLevelWidgets() also returns hidden ones: a box that has
// been closed but not yet deleted must not count.
int openMessageBoxes()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox *>(widget) && widget->isVisible())
            ++count;
    }
    return count;
}

// topLevelWidgets() returns a list by value, so closing boxes inside the loop does not disturb the
// iteration.
void closeMessageBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            box->close();
    }
}

// Gives each name its own entry, with the recommended flag true only where the name equals the
// given one. Recommending "1.20" among "1.21", "1.20" and "1.19" flags the second entry alone; a
// name that is not in the list flags nothing.
QList<QHash<int, QVariant>> gameVersions(const QStringList &names, const QString &recommended)
{
    QList<QHash<int, QVariant>> entries;
    for (const QString &name : names)
        entries.append({{Role::VersionRole, name}, {Role::RecommendedRole, name == recommended}});
    return entries;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row.
class VersionSelectWidgetTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and data row, failed ones included, so a box
    // left open by one cannot raise the count in the next.
    void cleanup() { closeMessageBoxes(); }

    // The rows walk the fallback order. "1.19" is in the list and wins; "1.7" is not, so the
    // recommended "1.20" is taken; without the recommended role the first row, "1.21", is what
    // remains.
    void preselectsOnceWhenAttachingALoadedList_data()
    {
        QTest::addColumn<QList<int>>("roles");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("selected");
        const QList<int> withRecommended{Role::BaseVersionRole, Role::VersionRole, Role::RecommendedRole};
        QTest::newRow("preferred present") << withRecommended << "1.19" << "1.19";
        QTest::newRow("preferred missing") << withRecommended << "1.7" << "1.20";
        QTest::newRow("no preferred") << withRecommended << "" << "1.20";
        QTest::newRow("no recommended role") << QList<int>{Role::BaseVersionRole, Role::VersionRole} << "1.7"
                                             << "1.21";
    }

    void preselectsOnceWhenAttachingALoadedList()
    {
        QFETCH(QList<int>, roles);
        QFETCH(QString, preferred);
        QFETCH(QString, selected);
        FakeVersionList list(roles);
        list.setVersions(gameVersions({"1.21", "1.20", "1.19"}, "1.20"));
        VersionSelectWidget widget;
        // The spy has to exist before the list is attached, since the selection happens during
        // that call and an earlier signal would go unseen.
        QSignalSpy changed(&widget, &VersionSelectWidget::selectedVersionChanged);
        widget.setPreferredVersion(preferred);
        widget.attachVersionList(&list);
        // A list that is already loaded must be used as it is, without asking for another load.
        QCOMPARE(list.loadRequests, 0);
        QCOMPARE(currentName(widget), selected);
        // Exactly one signal: picking a first row and then correcting it to the preferred version
        // would announce two selections to listeners.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).value<BaseVersion::Ptr>()->displayName(), selected);
    }

    void aReloadKeepsTheUsersChoice()
    {
        FakeVersionList list({Role::BaseVersionRole, Role::VersionRole});
        list.setNames({"1.21", "1.20", "1.19"});
        VersionSelectWidget widget;
        widget.setPreferredVersion("1.20");
        widget.attachVersionList(&list);
        // Row 2 is "1.19", while the preferred version "1.20" sits in row 1. The two must differ,
        // or the check after the reload could not tell a kept choice from a fresh preselection.
        widget.listView()->setCurrentIndex(widget.proxyModel()->index(2, 0));

        widget.reloadList(true);
        list.task()->succeed();
        QCOMPARE(currentName(widget), QStringLiteral("1.19"));
    }

    void loadsAnUnloadedListAndPreselectsWhenItEnds()
    {
        FakeVersionList list({Role::BaseVersionRole, Role::VersionRole});
        // With the list marked as not ready, attaching it is enough to start the load; the test
        // never calls reloadList() itself.
        list.ready = false;
        VersionSelectWidget widget;
        widget.setPreferredVersion("1.20");
        widget.attachVersionList(&list);
        QCOMPARE(list.task()->starts, 1);
        QVERIFY(!widget.progressBar()->isHidden());

        emit list.task()->progress(3, 4);
        QCOMPARE(widget.progressBar()->value(), 3);
        QCOMPARE(widget.progressBar()->maximum(), 4);

        // The names go in before the task ends because the preselection is made when the load
        // finishes and needs the rows to be there.
        list.setNames({"1.21", "1.20"});
        list.task()->succeed();
        QVERIFY(widget.progressBar()->isHidden());
        QCOMPARE(currentName(widget), QStringLiteral("1.20"));
        // The proxy adds the suffix to the display text, while the version's own displayName()
        // stays plain "1.20", as the check before this one shows.
        QCOMPARE(widget.proxyModel()->index(1, 0).data().toString(), QStringLiteral("1.20 (installed)"));
    }

    void aRunningLoadHandedBackAddsNoHandlers()
    {
        FakeVersionList list({Role::BaseVersionRole, Role::VersionRole});
        list.ready = false;
        VersionSelectWidget widget;
        widget.attachVersionList(&list);
        widget.reloadList(false);
        widget.reloadList(true);
        // Attaching and the two reloads make three requests, yet the task is started once because
        // it is still running when it is handed back.
        QCOMPARE(list.loadRequests, 3);
        QCOMPARE(list.task()->starts, 1);

        list.task()->fail("server gone");
        // If each of the three requests had connected its own handlers, this single failure would
        // open three boxes.
        QCOMPARE(openMessageBoxes(), 1);
        QVERIFY(widget.progressBar()->isHidden());
        // The first box must be gone before the second failure, otherwise the count below would
        // include it.
        closeMessageBoxes();

        // Reattached to the same task object after the end: still one box per failure.
        widget.reloadList(true);
        widget.reloadList(false);
        list.task()->fail("server gone again");
        QCOMPARE(openMessageBoxes(), 1);
    }

    // The widget may be the load's only owner (the new-instance dialog closed during a load):
    // the load ends on its own instead of going while it runs.
    void aLoadOutlivesTheWidgetUntilItEnds()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("disposed while running")));
        FakeVersionList list({Role::BaseVersionRole, Role::VersionRole});
        list.ready = false;
        // Here the list does not keep handing back one shared task, so the test must get hold of
        // the new one through lastFreshTask.
        list.freshTasks = true;
        auto widget = std::make_unique<VersionSelectWidget>();
        widget->attachVersionList(&list);
        // QPointer turns null when the task is destroyed, which lets the test watch its lifetime
        // without owning it or keeping it alive.
        const QPointer<FakeLoadTask> load = list.lastFreshTask;
        QVERIFY(load && load->isRunning());

        widget.reset();
        // Carries out any pending deleteLater() at once. Without this, a task already scheduled
        // for deletion would still look alive in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(load);
        list.setNames({"1.21"});
        load->succeed();
        // Once the load has ended the task must go away by itself. The check retries while events
        // are processed, since that deletion may need a turn of the event loop.
        QTRY_VERIFY(!load);
    }

    void anEmptyTableSaysWhy_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("loaded empty") << false << "Could not load." << "Nothing for this version.";
        QTest::newRow("load failed") << true << "Could not load." << "Could not load.";
        // A picker whose owner gave no load-error text still says why the table is empty.
        QTest::newRow("load failed, no error text") << true << "" << "List update failed:\noffline";
    }

    void anEmptyTableSaysWhy()
    {
        QFETCH(bool, fails);
        QFETCH(QString, errorText);
        QFETCH(QString, expected);
        FakeVersionList list({Role::BaseVersionRole, Role::VersionRole});
        list.ready = false;
        VersionSelectWidget widget;
        widget.setEmptyText("Nothing for this version.");
        // The setter is skipped for an empty text, so that row tests a widget whose owner never
        // called it.
        if (!errorText.isEmpty())
            widget.setLoadErrorText(errorText);
        widget.resize(300, 200);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.attachVersionList(&list);
        if (fails)
            list.task()->fail("offline");
        else
            list.task()->succeed();
        // The accessible description must carry the same reason that the bubble shows, so screen
        // readers get it too.
        QCOMPARE(widget.listView()->accessibleDescription(), expected);

        // The bubble is drawn in the middle of the empty view.
        const QImage image = widget.listView()->viewport()->grab().toImage();
        const QColor bubble = bubbleColour(widget.listView()->viewport());
        const QPoint centre = image.rect().center();
        bool bubbleFound = false;
        // Text drawn over the bubble can cover any one pixel, so the scan tries 81 columns at two
        // heights and stops at the first exact match. With the centre at x = 150 it looks at x =
        // 110 to 190, on the centre line and 12 pixels above it.
        for (int x = centre.x() - 40; x <= centre.x() + 40 && !bubbleFound; ++x)
            bubbleFound = image.pixel(x, centre.y() - 12) == bubble.rgb() || image.pixel(x, centre.y()) == bubble.rgb();
        QVERIFY(bubbleFound);
    }

    void rowsArrivingHideTheBubble()
    {
        FakeVersionList list({Role::BaseVersionRole, Role::VersionRole});
        VersionSelectWidget widget;
        widget.attachVersionList(&list);
        const QColor bubble = bubbleColour(widget.listView()->viewport());
        widget.resize(300, 200);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // The list was attached and shown while empty, so this row arrives in a view that is
        // already on screen; the bubble has to go without a new attach or reload.
        list.setNames({"1.21"});
        const QImage image = widget.listView()->viewport()->grab().toImage();
        QVERIFY(image.pixel(image.rect().center()) != bubble.rgb());
    }

    // The note of an empty list ("No mod loader is selected.", the accounts' welcome) reads in
    // every theme, and on a dark one is no light box glaring from the dark page.
    void emptyNoteIsLegibleInEveryTheme_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("dark") << DarkTheme().palette();
        QTest::newRow("bright") << BrightTheme().palette();
    }

    void emptyNoteIsLegibleInEveryTheme()
    {
        QFETCH(QPalette, palette);
        // The whole program's palette, as a theme sets it.
        const QPalette before = QApplication::palette();
        // Set on the application before the view is created. The guard that follows puts the old
        // palette back even when a failed check returns early, so later tests do not inherit this
        // theme.
        QApplication::setPalette(palette);
        const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
        VersionListView view;
        view.setEmptyText("No mod loader is selected.");
        view.setEmptyMode(VersionListView::EmptyMode::EmptyText);
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = view.viewport()->grab().toImage();
        // A 240 by 32 area around the middle of the view. For a centre at (200, 100) it spans x =
        // 80 to 319 and y = 84 to 115, enough to hold both box and text pixels.
        const QRect note(image.rect().center() - QPoint(120, 16), QSize(240, 32));
        const QColor box = ImageChecks::commonColour(image, note);
        // Two limits pull against each other: the text must contrast with its box by at least
        // 4.5:1, while the box must stay below 1.6:1 against the list's background.
        const double ink = ImageChecks::inkContrast(image, note);
        QVERIFY2(ink >= 4.5, qPrintable(QStringLiteral("the text stands out %1:1 from its box").arg(ink)));
        const double glare = ImageChecks::contrast(box, palette.color(QPalette::Base));
        QVERIFY2(glare < 1.6, qPrintable(QStringLiteral("the box stands out %1:1 from the list").arg(glare)));
    }

    // The keys are sent to the search box but move the row in the list. Both ends are clamped:
    // Down on row 2 of three stays on 2, and Up on row 0 stays on 0.
    void searchBoxKeys_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expectedRow");
        QTest::newRow("down without a current row") << -1 << int(Qt::Key_Down) << 0;
        QTest::newRow("down in the middle") << 1 << int(Qt::Key_Down) << 2;
        QTest::newRow("down on the last row") << 2 << int(Qt::Key_Down) << 2;
        QTest::newRow("up on row 0") << 0 << int(Qt::Key_Up) << 0;
        QTest::newRow("up") << 2 << int(Qt::Key_Up) << 1;
    }

    void searchBoxKeys()
    {
        QFETCH(int, startRow);
        QFETCH(int, key);
        QFETCH(int, expectedRow);
        FakeVersionList list({Role::BaseVersionRole, Role::VersionRole});
        list.setNames({"a", "b", "c"});
        VersionSelectWidget widget;
        widget.attachVersionList(&list);
        // A start row of -1 gives an invalid index, which clears the current row that attaching
        // the list had preselected.
        widget.listView()->setCurrentIndex(widget.proxyModel()->index(startRow, 0));

        QTest::keyClick(widget.searchBox(), Qt::Key(key));
        QCOMPARE(widget.listView()->currentIndex().row(), expectedRow);
        // The selection must move along with the current row; one that only grew would leave two
        // rows selected after a step.
        QCOMPARE(widget.listView()->selectionModel()->selectedRows().size(), 1);
    }

    void typingSelectsTheFirstMatchAndClearingKeepsTheChoice()
    {
        FakeVersionList list({Role::BaseVersionRole, Role::VersionRole});
        list.setNames({"1.21", "1.20.4", "1.20.1"});
        VersionSelectWidget widget;
        widget.attachVersionList(&list);
        // "1.20" matches "1.20.4" and "1.20.1" but not "1.21", so two rows stay and the first of
        // them becomes current.
        QTest::keyClicks(widget.searchBox(), "1.20");
        QCOMPARE(widget.proxyModel()->rowCount(), 2);
        QCOMPARE(currentName(widget), QStringLiteral("1.20.4"));

        QTest::keyClick(widget.searchBox(), Qt::Key_Down);
        widget.searchBox()->clear();
        // QLineEdit::clear() emits textChanged but not textEdited, which stands for edits by the
        // user, so the test sends that signal itself.
        emit widget.searchBox()->textEdited(QString());
        QCOMPARE(widget.proxyModel()->rowCount(), 3);
        // Down had moved the choice to "1.20.1". Removing the filter brings back "1.21" as the
        // first row, and the choice must not jump to it.
        QCOMPARE(currentName(widget), QStringLiteral("1.20.1"));
    }

    void dialogWithoutCancelDisablesIt_data()
    {
        QTest::addColumn<bool>("cancelable");
        QTest::newRow("cancelable") << true;
        QTest::newRow("not cancelable") << false;
    }

    void dialogWithoutCancelDisablesIt()
    {
        QFETCH(bool, cancelable);
        FakeVersionList list({Role::BaseVersionRole, Role::VersionRole});
        VersionSelectDialog dialog(&list, "Choose", nullptr, cancelable);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose"));
        // The Cancel button exists in both cases and is merely disabled when the dialog cannot be
        // cancelled, so looking it up does not yield null.
        QCOMPARE(dialog.buttonBox()->button(QDialogButtonBox::Cancel)->isEnabled(), cancelable);
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled());
    }

    void dialogStretchesTheChosenColumn()
    {
        FakeVersionList list({Role::BaseVersionRole, Role::VersionRole, Role::PathRole, Role::ArchitectureRole});
        list.setVersions({{{Role::VersionRole, "21.0.2"}, {Role::PathRole, "/usr/lib/jvm/21"}, {Role::ArchitectureRole, "amd64"}}});
        VersionSelectDialog dialog(&list, "Java");
        // The column to stretch and the version to preselect are both set before the dialog opens.
        // Column 2 takes the spare width, while columns 0 and 1 fit their contents.
        dialog.setResizeOn(2);
        dialog.setCurrentVersion("21.0.2");
        dialog.openWithList();
        QHeaderView *header = dialog.versionsWidget()->listView()->header();
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::ResizeToContents);
        QCOMPARE(header->sectionResizeMode(1), QHeaderView::ResizeToContents);
        QCOMPARE(header->sectionResizeMode(2), QHeaderView::Stretch);
        list.task()->succeed();
        QCOMPARE(dialog.selectedVersion()->displayName(), QStringLiteral("21.0.2"));
        dialog.reject();
    }

    void dialogFiltersByGameVersion_data()
    {
        QTest::addColumn<bool>("ifPresent");
        QTest::addColumn<int>("rows");
        QTest::newRow("exact") << false << 1;
        QTest::newRow("exact or empty") << true << 2;
    }

    void dialogFiltersByGameVersion()
    {
        QFETCH(bool, ifPresent);
        QFETCH(int, rows);
        FakeVersionList list({Role::BaseVersionRole, Role::VersionRole, Role::ParentGameVersionRole});
        // "a" matches the filter, "b" names no game version and "c" names another one. The exact
        // filter keeps only "a"; the exact-if-present filter also keeps "b", giving two rows; "c"
        // is dropped by both.
        list.setVersions({{{Role::VersionRole, "a"}, {Role::ParentGameVersionRole, "1.20.1"}},
                          {{Role::VersionRole, "b"}, {Role::ParentGameVersionRole, ""}},
                          {{Role::VersionRole, "c"}, {Role::ParentGameVersionRole, "1.21"}}});
        VersionSelectDialog dialog(&list, "Loader");
        if (ifPresent)
            dialog.setExactIfPresentFilter("1.20.1");
        else
            dialog.setExactFilter("1.20.1");
        dialog.openWithList();
        QCOMPARE(dialog.versionsWidget()->proxyModel()->rowCount(), rows);
        dialog.reject();
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included below,
// after the class definition.
QTEST_MAIN(VersionSelectWidgetTest)
#include "VersionSelectWidgetTest.moc"
