/*
 * Drives an OptionalModDialog through its child widgets, found by object name, and checks the
 * names that selectedOptionalMods returns. The first test is data-driven: each row holds a small
 * script of steps, run on a fresh dialog with the same three names, and the result is compared as
 * an ordered list. The dialog is not shown, as clicks, signals and check state changes also work
 * on hidden widgets.
 */
#include "ui/dialogs/modpacks/OptionalModDialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

class OptionalModDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Each step: "all", "none", "toggle N" (the list's activation of row N) or "uncheck N".
    void returnsTheCheckedNamesInListOrder_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("untouched") << QStringList{} << QStringList{};
        QTest::newRow("select all") << QStringList{"all"}
                                    << QStringList{"mods/a.jar", "mods/b.jar", "config/c.cfg"};
        QTest::newRow("select all, uncheck one")
            << QStringList{"all", "uncheck 1"} << QStringList{"mods/a.jar", "config/c.cfg"};
        QTest::newRow("select all, deselect all") << QStringList{"all", "none"} << QStringList{};
        QTest::newRow("activated once") << QStringList{"toggle 2"} << QStringList{"config/c.cfg"};
        QTest::newRow("activated twice") << QStringList{"toggle 2", "toggle 2"} << QStringList{};
        // Row 2 is checked before row 0, yet "mods/a.jar" comes first in the result.
        QTest::newRow("later rows first")
            << QStringList{"toggle 2", "toggle 0"} << QStringList{"mods/a.jar", "config/c.cfg"};
    }

    void returnsTheCheckedNamesInListOrder()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, selected);
        OptionalModDialog dialog(nullptr, {"mods/a.jar", "mods/b.jar", "config/c.cfg"});
        auto *list = dialog.findChild<QListWidget *>("list");
        // Comes before the steps because QListWidget::item returns null for a row out of range.
        QCOMPARE(list->count(), 3);
        // "toggle " has 7 characters and "uncheck " has 8, so mid() leaves the row number: "toggle
        // 2" gives 2. A step that matches no branch is passed over without an error.
        for (const QString &step : std::as_const(steps)) {
            if (step == "all")
                dialog.findChild<QPushButton *>("selectAllButton")->click();
            else if (step == "none")
                dialog.findChild<QPushButton *>("clearAllButton")->click();
            else if (step.startsWith("toggle "))
                emit list->itemActivated(list->item(step.mid(7).toInt()));
            else if (step.startsWith("uncheck "))
                list->item(step.mid(8).toInt())->setCheckState(Qt::Unchecked);
        }
        QCOMPARE(dialog.selectedOptionalMods(), selected);
    }

    // The caller gets back the names it gave, whatever a row shows.
    void returnsTheGivenNamesNotTheShownTexts()
    {
        OptionalModDialog dialog(nullptr, {"mods/a.jar"});
        auto *item = dialog.findChild<QListWidget *>("list")->item(0);
        // setCheckState works from code whatever the flags are; without this flag a user could not
        // tick the row.
        QVERIFY(item->flags() & Qt::ItemIsUserCheckable);
        item->setText("shown differently");
        item->setCheckState(Qt::Checked);
        QCOMPARE(dialog.selectedOptionalMods(), QStringList{"mods/a.jar"});
    }
};

QTEST_MAIN(OptionalModDialogTest)
#include "OptionalModDialogTest.moc"
