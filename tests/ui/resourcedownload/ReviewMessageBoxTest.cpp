/*
 * Drives the confirmation box from outside: entries go in through addResourceEntry, and the tree,
 * the toggle button and the lists of unchecked names or keys are read back. An entry becomes a row
 * under a single root item, with its details as child lines and a tick that decides whether it is
 * reported as unchecked. Ticks flow both ways between root and rows, and the toggle button changes
 * only the rows that some other resource requires. Every test builds its own box, so nothing
 * carries over between them.
 */
#include "ui/resourcedownload/ReviewMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using Entry = ReviewMessageBox::ReviewEntry;

// The defaults describe a resource the user picked directly: nothing requires it, it is enabled
// and it has no key of its own. A non-empty requiredBy is what turns the row into a dependency
// row.
Entry entry(const QString &name, const QStringList &requiredBy = {}, bool enabled = true, const QString &key = {})
{
    // The braces fill the fields by position, so this order has to match the declaration of
    // ReviewEntry. The file name is derived from the name: "a" gives "a.jar".
    return Entry{name, name + ".jar", QStringLiteral("Modrinth"), requiredBy, QStringLiteral("Release"), enabled, key};
}

// The texts below a row, its lines' own lines indented by two spaces.
QStringList linesOf(const QTreeWidgetItem *row)
{
    QStringList lines;
    for (int i = 0; i < row->childCount(); ++i) {
        lines << row->child(i)->text(0);
        // Two levels are enough, because only the list of several requirers nests: requirers B, C
        // and D give "Required by:" followed by "  B", "  C" and "  D", while a single requirer
        // stays on the line itself.
        for (int j = 0; j < row->child(i)->childCount(); ++j)
            lines << QStringLiteral("  ") + row->child(i)->child(j)->text(0);
    }
    return lines;
}

} // namespace

class ReviewMessageBoxTest : public QObject {
    Q_OBJECT

    static QTreeWidget *treeOf(ReviewMessageBox &box) { return box.findChild<QTreeWidget *>("modTreeWidget"); }
    // Relies on the root being the first top-level item; emptyBoxHasOnlyTheRoot checks that there
    // is exactly one, even before any entry is added.
    static QTreeWidgetItem *rootOf(ReviewMessageBox &box) { return treeOf(box)->topLevelItem(0); }
    static QPushButton *toggleOf(ReviewMessageBox &box) { return box.findChild<QPushButton *>("toggleDepsButton"); }

private slots:
    void showsDetailLines_data()
    {
        QTest::addColumn<QStringList>("requiredBy");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no dependency")
            << QStringList{} << QStringList{"Filename: a.jar", "Provider: Modrinth", "Version Type: Release"};
        QTest::newRow("one requirer")
            << QStringList{"B"}
            << QStringList{"Filename: a.jar", "Provider: Modrinth", "Required by: B", "Version Type: Release"};
        QTest::newRow("three requirers")
            << QStringList{"B", "C", "D"}
            << QStringList{"Filename: a.jar", "Provider: Modrinth", "Required by:", "  B", "  C", "  D",
                           "Version Type: Release"};
    }

    void showsDetailLines()
    {
        QFETCH(QStringList, requiredBy);
        QFETCH(QStringList, lines);
        ReviewMessageBox box;
        box.addResourceEntry(entry("a", requiredBy));
        QTreeWidgetItem *row = rootOf(box)->child(0);
        QCOMPARE(row->text(0), QStringLiteral("a"));
        QCOMPARE(linesOf(row), lines);
        QVERIFY(row->isExpanded());
        // isVisibleTo tells whether the button would be seen if the box were shown, so the test
        // needs no window. isVisible would be false here in every row.
        QCOMPARE(toggleOf(box)->isVisibleTo(&box), !requiredBy.isEmpty());
        // An item without check state data is drawn without a check box. Reading checkState would
        // not do, since it gives Unchecked for missing data too.
        for (int i = 0; i < row->childCount(); ++i)
            QVERIFY2(!row->child(i)->data(0, Qt::CheckStateRole).isValid(), "a detail line has no check box");
    }

    void emptyBoxHasOnlyTheRoot()
    {
        ReviewMessageBox box;
        box.setResourceKind(QStringLiteral("mods"));
        QCOMPARE(treeOf(box)->topLevelItemCount(), 1);
        QCOMPARE(rootOf(box)->text(0), QStringLiteral("Resources"));
        QCOMPARE(rootOf(box)->childCount(), 0);
        QVERIFY(!toggleOf(box)->isVisibleTo(&box));
        QVERIFY(box.uncheckedResourceNames().isEmpty());
        QCOMPARE(box.windowTitle(), QStringLiteral("Confirm mods selection"));
    }

    void rootTicksAndUnticksEveryRow()
    {
        ReviewMessageBox box;
        for (const char *name : {"a", "b", "c"})
            box.addResourceEntry(entry(QString::fromLatin1(name)));
        QTreeWidgetItem *root = rootOf(box);
        QCOMPARE(root->checkState(0), Qt::Checked);
        QVERIFY(box.uncheckedResourceNames().isEmpty());

        root->setCheckState(0, Qt::Unchecked);
        QCOMPARE(box.uncheckedResourceNames(), (QStringList{"a", "b", "c"}));

        // Ticking one row of three leaves the root neither on nor off, and the remaining names
        // keep the order in which the rows were added.
        root->child(1)->setCheckState(0, Qt::Checked);
        QCOMPARE(root->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(box.uncheckedResourceNames(), (QStringList{"a", "c"}));
    }

    void disabledEntryStartsUnticked()
    {
        ReviewMessageBox box;
        box.addResourceEntry(entry("a"));
        box.addResourceEntry(entry("b", {}, false));
        QTreeWidgetItem *row = rootOf(box)->child(1);
        QCOMPARE(row->checkState(0), Qt::Unchecked);
        QCOMPARE(row->toolTip(0), QStringLiteral("Mod was disabled as it may be already installed."));
        QVERIFY(rootOf(box)->child(0)->toolTip(0).isEmpty());
        // The disabled entry counts as unchecked from the start, without any click, and ticking it
        // by hand takes it off the list again.
        QCOMPARE(box.uncheckedResourceNames(), QStringList{"b"});
        row->setCheckState(0, Qt::Checked);
        QVERIFY(box.uncheckedResourceNames().isEmpty());
    }

    void rowsOfOneNameKeepTheirKeys()
    {
        ReviewMessageBox box;
        box.addResourceEntry(entry("Same", {}, true, "modrinth:AAA"));
        box.addResourceEntry(entry("Same", {}, true, "curseforge:123"));
        // Added without a key, so the key list below falls back to its name, "Other". The two rows
        // called "Same" can be told apart only by their keys.
        box.addResourceEntry(entry("Other"));
        rootOf(box)->child(1)->setCheckState(0, Qt::Unchecked);
        rootOf(box)->child(2)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(box.uncheckedResourceKeys(), (QStringList{"curseforge:123", "Other"}));
        QCOMPARE(box.uncheckedResourceNames(), (QStringList{"Same", "Other"}));
    }

    void toggleButtonSwitchesDependencyRows()
    {
        ReviewMessageBox box;
        box.addResourceEntry(entry("picked"));
        QVERIFY(!toggleOf(box)->isVisibleTo(&box));
        box.addResourceEntry(entry("dep1", {"picked"}));
        QVERIFY(toggleOf(box)->isVisibleTo(&box));
        box.addResourceEntry(entry("later"));
        QVERIFY2(toggleOf(box)->isVisibleTo(&box), "the button stays once shown");
        // This dependency arrives disabled and so starts unticked. The first click must still
        // untick dep1 rather than take the mixed state as a reason to tick both.
        box.addResourceEntry(entry("dep2", {"picked", "later"}, false));

        toggleOf(box)->click();
        QCOMPARE(box.uncheckedResourceNames(), (QStringList{"dep1", "dep2"}));
        // Whatever the user did to single rows, the next click ticks them all again.
        rootOf(box)->child(1)->setCheckState(0, Qt::Checked);
        toggleOf(box)->click();
        QVERIFY(box.uncheckedResourceNames().isEmpty());
        // The click before ticked everything, so this one unticks the two dependencies again.
        // "picked" and "later" stay ticked throughout, as nothing requires them.
        toggleOf(box)->click();
        QCOMPARE(box.uncheckedResourceNames(), (QStringList{"dep1", "dep2"}));
    }

    void copyPutsTheBareValue_data()
    {
        QTest::addColumn<int>("line"); // -1: the resource row itself
        QTest::addColumn<QString>("copied");
        QTest::newRow("file name line") << 0 << "a.jar";
        QTest::newRow("provider line") << 1 << "Modrinth";
        QTest::newRow("version type line") << 2 << "Release";
        QTest::newRow("resource row") << -1 << "a";
    }

    void copyPutsTheBareValue()
    {
        QFETCH(int, line);
        QFETCH(QString, copied);
        ReviewMessageBox box;
        box.addResourceEntry(entry("a"));
        box.show();
        // The key press below is sent to the tree as real input, so the window has to be on screen
        // before it.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTreeWidgetItem *row = rootOf(box)->child(0);
        treeOf(box)->setCurrentItem(line < 0 ? row : row->child(line), 0);
        // Text left from an earlier data row must not pass for the result of this copy.
        QApplication::clipboard()->clear();
        QTest::keySequence(treeOf(box), QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), copied);
    }

    void collapsingTheRootSwitchesTheRows()
    {
        ReviewMessageBox box;
        box.addResourceEntry(entry("a"));
        box.addResourceEntry(entry("b"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTreeWidgetItem *root = rootOf(box);
        QTreeWidget *tree = treeOf(box);

        // Collapsing the root is used as a command: the root itself opens again at once and its
        // rows close instead. With the rows already closed, the next collapse opens them.
        tree->collapseItem(root);
        QVERIFY(root->isExpanded());
        QVERIFY(!root->child(0)->isExpanded() && !root->child(1)->isExpanded());

        tree->collapseItem(root);
        QVERIFY(root->isExpanded());
        QVERIFY(root->child(0)->isExpanded() && root->child(1)->isExpanded());

        // One row open is enough for the next collapse to close all.
        tree->collapseItem(root->child(1));
        tree->collapseItem(root);
        QVERIFY(root->isExpanded());
        QVERIFY(!root->child(0)->isExpanded() && !root->child(1)->isExpanded());
    }

    void buttonsEndTheBox_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << int(QDialog::Accepted);
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << int(QDialog::Rejected);
    }

    void buttonsEndTheBox()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        ReviewMessageBox box;
        box.open();
        // open() returns at once, unlike exec(), which would wait for an answer and never reach
        // this click. The button travels through the data table as an int, hence the cast back.
        box.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::StandardButton(button))->click();
        QCOMPARE(box.result(), result);
        QVERIFY(!box.isVisible());
    }
};

// Provides the main function with a QApplication, which widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ReviewMessageBoxTest)
#include "ReviewMessageBoxTest.moc"
