/*
 * Checks the two settings editors through their real child widgets, found by object name, and
 * reads the outcome back through the getters. CustomCommands is filled and read as plain strings,
 * EnvironmentVariables as a map built from the rows of a tree. Both share one gate: on instance
 * level an override switch enables the editors, on global level the switch is hidden and the
 * editors stay enabled. Each test builds its own widgets, so no state passes between tests, but
 * renaming a child object breaks the lookups.
 */
#include "ui/widgets/settings/CustomCommands.h"
#include "ui/widgets/settings/EnvironmentVariables.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using EnvRows = QList<QPair<QString, QString>>;

QStringList rowNames(QTreeWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        names.append(list->topLevelItem(row)->text(0));
    return names;
}

} // namespace

class SettingsEditorsTest : public QObject {
    Q_OBJECT

private slots:
    void overrideSwitchGatesEditors_data()
    {
        QTest::addColumn<bool>("instanceLevel");
        QTest::addColumn<bool>("overridden");
        QTest::addColumn<bool>("switchVisible");
        QTest::addColumn<bool>("enabled");
        // The flag is false here and the editors are still enabled, since it only counts on
        // instance level.
        QTest::newRow("global ignores the flag") << false << false << false << true;
        QTest::newRow("instance, not overridden") << true << false << true << false;
        QTest::newRow("instance, overridden") << true << true << true << true;
    }

    void overrideSwitchGatesEditors()
    {
        QFETCH(bool, instanceLevel);
        QFETCH(bool, overridden);
        QFETCH(bool, switchVisible);
        QFETCH(bool, enabled);

        CustomCommands commands;
        commands.setCommands(instanceLevel, overridden, "a", "b", "c", "d");
        EnvironmentVariables environment;
        environment.setVariables(instanceLevel, overridden, {});
        // A child reports isVisible() as false until its top-level widget is shown, so both
        // editors are shown before the switch is looked at.
        commands.show();
        environment.show();

        const QList<QPair<QWidget *, QString>> editors{
            {&commands, "customCommandsWidget"}, {&environment, "settingsWidget"}};
        for (const auto &[root, gated] : editors) {
            auto *overrideBox = root->findChild<QCheckBox *>("overrideCheckBox");
            QCOMPARE(overrideBox->isVisible(), switchVisible);
            QCOMPARE(root->findChild<QWidget *>(gated)->isEnabled(), enabled);
            if (!instanceLevel)
                continue;
            // Toggling must flip the gate at once: the row that starts overridden goes from
            // enabled to disabled, the other one the opposite way.
            overrideBox->setChecked(!overrideBox->isChecked());
            QCOMPARE(root->findChild<QWidget *>(gated)->isEnabled(), !enabled);
        }
    }

    void commandsReadBackAsTyped()
    {
        CustomCommands commands;
        // Spaces at either end must survive, unlike in the variables editor, and an empty command
        // reads back as an empty string.
        commands.setCommands(true, true, " pre load ", "launch", "", "exit ");
        QCOMPARE(commands.preLoadCommand(), QStringLiteral(" pre load "));
        QCOMPARE(commands.preLaunchCommand(), QStringLiteral("launch"));
        QCOMPARE(commands.wrapperCommand(), QString());
        commands.findChild<QLineEdit *>("wrapperCmdTextBox")->setText("optirun");
        QCOMPARE(commands.wrapperCommand(), QStringLiteral("optirun"));
        QCOMPARE(commands.postExitCommand(), QStringLiteral("exit "));
        QVERIFY(commands.isOverridden());
    }

    void variablesReadBack_data()
    {
        QTest::addColumn<EnvRows>("rows");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("trimmed") << EnvRows{{" A ", " one "}} << QVariantMap{{"A", "one"}};
        QTest::newRow("empty name is dropped")
            << EnvRows{{"", "x"}, {"   ", "y"}, {"B", "2"}} << QVariantMap{{"B", "2"}};
        // Once trimmed, both names are A, and the map can hold only one of the two values.
        QTest::newRow("lower row wins")
            << EnvRows{{"A", "upper"}, {"A ", "lower"}} << QVariantMap{{"A", "lower"}};
    }

    void variablesReadBack()
    {
        // The alias is needed here: the comma inside the pair type would split the macro's
        // arguments.
        QFETCH(EnvRows, rows);
        QFETCH(QVariantMap, expected);
        EnvironmentVariables environment;
        auto *list = environment.findChild<QTreeWidget *>("list");
        for (const auto &[name, value] : rows) {
            environment.findChild<QPushButton *>("add")->click();
            // The new row is the selected one. Holding the item rather than a row number keeps
            // both edits on it wherever sorting puts it.
            QTreeWidgetItem *item = list->selectedItems().first();
            item->setText(0, name);
            item->setText(1, value);
        }
        QCOMPARE(environment.variables(), expected);
    }

    void addTwiceGivesOneEntry()
    {
        EnvironmentVariables environment;
        auto *list = environment.findChild<QTreeWidget *>("list");
        environment.findChild<QPushButton *>("add")->click();
        environment.findChild<QPushButton *>("add")->click();
        QCOMPARE(list->topLevelItemCount(), 2);
        // The second click must drop the first row from the selection, or a test that takes the
        // first selected item could edit the wrong row.
        QCOMPARE(list->selectedItems().size(), 1);
        list->topLevelItem(1)->setText(1, "lower");
        QCOMPARE(environment.variables(), (QVariantMap{{"ENV_VAR", "lower"}}));
    }

    void rowsStaySortedByName()
    {
        EnvironmentVariables environment;
        environment.setVariables(false, false, {{"ZED", "1"}, {"ALPHA", "2"}, {"MID", "3"}});
        auto *list = environment.findChild<QTreeWidget *>("list");
        QCOMPARE(rowNames(list), (QStringList{"ALPHA", "MID", "ZED"}));
        environment.findChild<QPushButton *>("add")->click();
        QCOMPARE(rowNames(list), (QStringList{"ALPHA", "ENV_VAR", "MID", "ZED"}));
    }

    void deleteKeyAndButtonsRemoveRows()
    {
        EnvironmentVariables environment;
        environment.setVariables(false, false, {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}});
        auto *list = environment.findChild<QTreeWidget *>("list");
        list->topLevelItem(0)->setSelected(true);
        // Rows 0 and 2 are A and C, so B and D remain. Row 1 of the shortened list is then D, and
        // removing it leaves B.
        list->topLevelItem(2)->setSelected(true);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(rowNames(list), (QStringList{"B", "D"}));

        list->topLevelItem(1)->setSelected(true);
        environment.findChild<QPushButton *>("remove")->click();
        QCOMPARE(rowNames(list), QStringList{"B"});
        environment.findChild<QPushButton *>("clear")->click();
        QCOMPARE(list->topLevelItemCount(), 0);
    }
};

QTEST_MAIN(SettingsEditorsTest)
#include "SettingsEditorsTest.moc"
