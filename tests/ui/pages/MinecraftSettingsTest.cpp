/*
 * Drives the real settings pages as widgets and checks what ends up in the settings objects and in
 * the instance's configuration file. A test seeds settings through the shared fixture, opens a
 * global or an instance page, changes widgets found by object name, and then applies or relies on
 * the page writing at once. Both the value read back and the presence of the key in the file
 * matter, since an instance setting falls back to the global one when it is dropped. The fixture
 * is rebuilt around every test row, and pages and instances are locals that go before it does.
 */
#include "ui/pages/global/game/MinecraftPage.h"
#include "ui/pages/global/game/MinecraftSettingsWidget.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/auth/MinecraftAccount.h"
#include "tests/ui/pages/GameSettingsFixture.h"
#include "ui/pages/global/GlobalSettingsSignals.h"
#include "ui/pages/instance/InstanceSettingsPage.h"
#include "ui/widgets/settings/CustomCommands.h"
#include "ui/widgets/settings/EnvironmentVariables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// The search goes through the whole widget tree and matches class as well as object name, so a
// widget of another class gives null just as a misspelt name does. Callers use the result
// directly; the warning tells which name was missing.
template <typename Widget> Widget *child(const QWidget &parent, const char *name)
{
    auto *widget = parent.findChild<Widget *>(QLatin1String(name));
    if (!widget)
        qWarning() << "no widget" << name;
    return widget;
}

// The check box that is the gate of a group: the group's own, or the override switch of the
// commands and environment widgets.
void setGate(const QWidget &page, const QString &group, bool on)
{
    // A plain group box carries its own check mark. For a group that is no QGroupBox, such as
    // customCommands, this lookup yields null and the code goes on to the inner check box.
    if (auto *box = page.findChild<QGroupBox *>(group)) {
        box->setChecked(on);
        return;
    }
    // The switch has the same object name in more than one widget, so the search starts at the
    // group and not at the page, where it could hit the switch of the other one.
    page.findChild<QWidget *>(group)->findChild<QCheckBox *>(QStringLiteral("overrideCheckBox"))->setChecked(on);
}

// Returns the titles in tab order. count() includes tabs that are merely hidden, so a comparison
// with this list fails for a tab the page hides instead of leaving out.
QStringList tabTexts(const QWidget &page)
{
    const auto *tabs = child<QTabWidget>(page, "settingsTabs");
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test, takes the rows from the slot of the same name with
// _data, and calls init() and cleanup() around every row. m_env is the only state kept between
// these calls, so a test finds just what init() and its own body set up.
class MinecraftSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameSettingsFixture> m_env;

    // The fixture's prompts take the place of real dialogs, which would block the run waiting for
    // a user. The page receives a raw instance pointer, so callers declare the instance first and
    // the page, destroyed in reverse order, goes before it.
    std::unique_ptr<InstanceSettingsPage> openPage(MinecraftInstance *instance)
    {
        auto page = std::make_unique<InstanceSettingsPage>(instance);
        page->setPrompts(m_env->prompts());
        return page;
    }

private slots:
    void init()
    {
        // A new fixture for each row keeps settings written by one row from being read by the
        // next.
        m_env = std::make_unique<GameSettingsFixture>();
        QVERIFY2(m_env->error().isEmpty(), qPrintable(m_env->error()));
    }

    // The test function has returned by now, so its pages and instances are already destroyed when
    // the fixture goes.
    void cleanup() { m_env.reset(); }

    void globalPageHidesTheInstanceGroups()
    {
        MinecraftPage page;
        QCOMPARE(tabTexts(page), (QStringList{"General", "Tweaks", "Custom Commands", "Environment Variables"}));
        // isHidden() is asked because the page itself is not shown: isVisible() would be false for
        // every widget on it, while isHidden() is true only for those hidden explicitly.
        for (const char *name : {"openGlobalSettingsButton", "instanceAccountGroupBox", "serverJoinGroupBox",
                                 "globalDataPacksGroupBox", "loaderGroup", "countGameTime", "latestMCVersionGroupBox"})
            QVERIFY2(child<QWidget>(page, name)->isHidden(), name);
        // On the global page there is nothing to override, so these groups show their contents
        // without the check mark that serves as the gate on an instance page.
        for (const char *name : {"consoleSettingsBox", "windowSizeGroupBox", "gameTimeGroupBox"})
            QVERIFY2(!child<QGroupBox>(page, name)->isCheckable(), name);

        child<QSpinBox>(page, "windowWidthSpinBox")->setValue(1280);
        child<QCheckBox>(page, "showConsoleCheck")->setChecked(true);
        QVERIFY(page.apply());
        QCOMPARE(m_env->global().value("MinecraftWinWidth").toInt(), 1280);
        QCOMPARE(m_env->global().value("ShowConsole").toBool(), true);
        // findSetting() tells whether the key is registered at all, not what it holds. Applying
        // the global page must not bring instance-only keys into the global settings, not even
        // with a default value.
        for (const char *key : {"OverrideWindow", "JoinServerOnLaunch", "UseAccountForInstance",
                                "UseLatestMinecraftVersion", "CountGameTime"})
            QVERIFY2(!m_env->global().findSetting(key), key);
    }

    void windowSizeSpinBoxesAcceptTheFullRange()
    {
        MinecraftPage page;
        for (const char *name : {"windowWidthSpinBox", "windowHeightSpinBox"}) {
            // QSpinBox clamps a value set outside its range without a word. With a narrower range
            // a stored size would be changed on loading and the changed number saved at the next
            // apply.
            const auto *spin = child<QSpinBox>(page, name);
            QCOMPARE(spin->minimum(), 1);
            QCOMPARE(spin->maximum(), 65536);
        }
    }

    void maximizedWarningShowsWhileChecked()
    {
        MinecraftPage global;
        auto instance = m_env->open();
        auto page = openPage(instance.get());
        // The casts give the two page types one element type for the list, so the same steps run
        // on both. The last step unchecks the box again, which shows that the warning follows both
        // directions.
        for (QWidget *form : {static_cast<QWidget *>(&global), static_cast<QWidget *>(page.get())}) {
            auto *warning = child<QLabel>(*form, "maximizedWarning");
            QVERIFY(warning->isHidden());
            child<QCheckBox>(*form, "maximizedCheckBox")->setChecked(true);
            QVERIFY(!warning->isHidden());
            child<QCheckBox>(*form, "maximizedCheckBox")->setChecked(false);
            QVERIFY(warning->isHidden());
        }
    }

    // Each gate written first; its values stored while it is on, dropped while it is off.
    void gatesAreWrittenOrReset_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("gate");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("instanceValue");
        QTest::addColumn<QVariant>("globalValue");
        // In every row the instance value differs from the global one, here the default. Reading
        // the global value afterwards therefore proves that the instance's value is gone; equal
        // values would pass even if nothing had been reset.
        const struct {
            const char *name, *group, *gate, *key;
            QVariant instanceValue, globalValue;
        } groups[] = {
            {"console", "consoleSettingsBox", "OverrideConsole", "ShowConsole", true, false},
            {"window", "windowSizeGroupBox", "OverrideWindow", "MinecraftWinWidth", 1000, 854},
            {"native libraries", "nativeWorkaroundsGroupBox", "OverrideNativeWorkarounds", "CustomGLFWPath",
             "/lib/glfw.so", ""},
            {"game time", "gameTimeGroupBox", "OverrideGameTime", "ShowGameTime", false, true},
            {"legacy", "legacySettingsGroupBox", "OverrideLegacySettings", "OnlineFixes", true, false},
            {"commands", "customCommands", "OverrideCommands", "PreLaunchCommand", "echo hi", ""},
            {"environment", "environmentVariables", "OverrideEnv", "Env", "{\"A\":\"1\"}", "{}"},
            {"performance (hidden)", "perfomanceGroupBox", "OverridePerformance", "UseZink", true, false},
        };
        for (const auto &row : groups)
            QTest::newRow(row.name) << row.group << row.gate << row.key << row.instanceValue << row.globalValue;
    }

    void gatesAreWrittenOrReset()
    {
        QFETCH(QString, group);
        QFETCH(QString, gate);
        QFETCH(QString, key);
        QFETCH(QVariant, instanceValue);
        QFETCH(QVariant, globalValue);
        auto instance = m_env->open();
        SettingsObject *settings = instance->settingsObject();
        settings->setValue(gate, true);
        settings->setValue(key, instanceValue);
        {
            // The first page is destroyed at the end of this block, so the page opened later has
            // to take its state from the settings and not from widgets left over.
            auto page = openPage(instance.get());
            setGate(*page, group, false);
            QVERIFY(page->apply());
        }
        // The gate is stored as an explicit false while the value's key leaves the file. For the
        // window row, 1000 disappears and the setting reads 854 from the global settings again.
        // Values are compared as strings because the columns hold bools, numbers and texts.
        QVERIFY(m_env->fileHolds(gate));
        QCOMPARE(settings->value(gate).toBool(), false);
        QVERIFY2(!m_env->fileHolds(key), qPrintable(m_env->instanceFile()));
        QCOMPARE(settings->value(key).toString(), globalValue.toString());

        // Checked again, the group shows and keeps the global value under the instance's gate.
        auto page = openPage(instance.get());
        // Only the gate changes here, so apply() stores what the group was showing. In the window
        // row that is 854 and not the earlier 1000: switching the gate off and on does not bring
        // back a dropped value.
        setGate(*page, group, true);
        QVERIFY(page->apply());
        QCOMPARE(settings->value(gate).toBool(), true);
        QCOMPARE(settings->value(key).toString(), globalValue.toString());
    }

    void windowGroupFollowsEitherGate()
    {
        m_env->global().setValue("MinecraftWinWidth", 1600);
        auto instance = m_env->open();
        // Only the second gate is set and no width is stored for the instance. The group must
        // still open checked, with the global 1600 in the spin box.
        instance->settingsObject()->setValue("OverrideMiscellaneous", true);
        auto page = openPage(instance.get());
        QVERIFY(child<QGroupBox>(*page, "windowSizeGroupBox")->isChecked());
        QCOMPARE(child<QSpinBox>(*page, "windowWidthSpinBox")->value(), 1600);
        QVERIFY(page->apply());
        // Applying turns the window gate on as well and leaves the other gate as it was, since
        // that one is not the window group's to clear.
        QCOMPARE(instance->settingsObject()->value("OverrideWindow").toBool(), true);
        QCOMPARE(instance->settingsObject()->value("OverrideMiscellaneous").toBool(), true);
        QCOMPARE(instance->settingsObject()->value("MinecraftWinWidth").toInt(), 1600);
    }

    void environmentRowsBecomeOneObject_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("rows"); // name, value, name, value...
        QTest::addColumn<QString>("saved");
        QTest::newRow("no rows") << "{\"OLD\":\"1\"}" << QStringList() << "{}";
        // The stored text is valid JSON but an array, so it holds no names to show as rows.
        // Applying replaces it with an empty object.
        QTest::newRow("stored text that is no object") << "[1,2]" << QStringList() << "{}";
        // Spaces go from names and values alike, and the names come out in order: \" B \" with \"
        // 2 \" entered before A still gives A first and then B with the value 2.
        QTest::newRow("trimmed and sorted") << "{}" << QStringList{" B ", " 2 ", "A", "1"}
                                            << "{\"A\":\"1\",\"B\":\"2\"}";
        QTest::newRow("same name after trimming keeps the later")
            << "{}" << QStringList{"NAME", "first", "NAME ", "second"} << "{\"NAME\":\"second\"}";
    }

    void environmentRowsBecomeOneObject()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, rows);
        QFETCH(QString, saved);
        auto instance = m_env->open();
        instance->settingsObject()->setValue("OverrideEnv", true);
        instance->settingsObject()->setValue("Env", stored);
        auto page = openPage(instance.get());
        auto *list = child<QTreeWidget>(*page, "list");
        // Removes the rows the page loaded from the stored text, so that the saved object comes
        // from the test's rows alone. In the first row this is what makes OLD disappear.
        list->clear();
        // Rows come as name and value side by side, so the index moves by two; a name without a
        // value at the end would be left out, and an empty list adds nothing.
        for (int i = 0; i + 1 < rows.size(); i += 2)
            list->addTopLevelItem(new QTreeWidgetItem({rows[i], rows[i + 1]}));
        QVERIFY(page->apply());
        QCOMPARE(instance->settingsObject()->value("Env").toString(), saved);
    }

    void loaderBoxesShowTheInstanceLoaders()
    {
        QVERIFY(m_env->profiles.writePack({ProfileFixture::component("net.minecraft", "1.20.1", true),
                                           ProfileFixture::component("org.quiltmc.quilt-loader", "0.20.0")}));
        auto instance = m_env->profiles.openLoaded();
        QVERIFY(instance);
        auto page = openPage(instance.get());
        QStringList checked;
        // The pack names Quilt only, yet fabric is expected as well: an instance with Quilt is
        // offered Fabric mods too. The names are sorted before comparing because findChildren()
        // returns them in the order of the widget tree.
        for (auto *box : child<QGroupBox>(*page, "loaderGroup")->findChildren<QCheckBox *>()) {
            if (box->isChecked())
                checked << box->objectName();
        }
        checked.sort();
        QCOMPARE(checked, (QStringList{"fabric", "quilt"}));
        // Nothing is written until the user takes the choice over.
        QVERIFY(!m_env->fileHolds("ModDownloadLoaders"));
    }

    void loaderOverrideIsWrittenAtOnce()
    {
        auto instance = m_env->open();
        SettingsObject *settings = instance->settingsObject();
        {
            auto page = openPage(instance.get());
            // Checking the group writes both keys without apply(): the gate becomes true and the
            // list starts as an empty array, as this instance has no loader checked.
            child<QGroupBox>(*page, "loaderGroup")->setChecked(true);
            QCOMPARE(settings->value("OverrideModDownloadLoaders").toBool(), true);
            QCOMPARE(settings->value("ModDownloadLoaders").toString(), "[]");
            child<QCheckBox>(*page, "fabric")->setChecked(true);
            child<QCheckBox>(*page, "quilt")->setChecked(true);
            child<QCheckBox>(*page, "neoForge")->setChecked(true);
            // Closed without applying: the choice stays.
        }
        // The list has a fixed order and not that of the clicks: fabric, quilt and neoForge were
        // checked in turn, but neoforge is stored first. Comparing the text would fail if the
        // order followed the user.
        QCOMPARE(settings->value("ModDownloadLoaders").toString(), "[\"neoforge\",\"fabric\",\"quilt\"]");
        auto page = openPage(instance.get());
        QVERIFY(child<QCheckBox>(*page, "quilt")->isChecked());
        QVERIFY(!child<QCheckBox>(*page, "forge")->isChecked());
        // Switching the override off also takes effect at once and empties the list, so the
        // earlier choice does not linger behind a closed gate.
        child<QGroupBox>(*page, "loaderGroup")->setChecked(false);
        QCOMPARE(settings->value("OverrideModDownloadLoaders").toBool(), false);
        QCOMPARE(settings->value("ModDownloadLoaders").toString(), "[]");
    }

    void dataPackPathIsStoredAtOnce_data()
    {
        QTest::addColumn<QString>("typed");  // empty: chosen with Browse
        QTest::addColumn<QString>("chosen"); // relative to the instance folder, or absolute
        QTest::addColumn<QString>("stored");
        QTest::newRow("backslashes") << "C:\\packs\\global" << "" << "C:/packs/global";
        // Chosen folders within the instance are stored relative to the game folder, the
        // instance's minecraft folder. From there datapacks beside it becomes ../datapacks and
        // minecraft/packs becomes packs, while a folder outside the instance stays absolute.
        QTest::newRow("folder in the instance") << "" << "datapacks" << "../datapacks";
        QTest::newRow("folder in the game folder") << "" << "minecraft/packs" << "packs";
        QTest::newRow("folder outside") << "" << "/srv/packs" << "/srv/packs";
        QTest::newRow("chooser cancelled") << "" << "" << "old";
    }

    void dataPackPathIsStoredAtOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        auto instance = m_env->open();
        instance->settingsObject()->setValue("GlobalDataPacksEnabled", true);
        instance->settingsObject()->setValue("GlobalDataPacksPath", "old");
        auto page = openPage(instance.get());
        auto *edit = child<QLineEdit>(*page, "dataPacksPathEdit");
        if (!typed.isEmpty()) {
            edit->setText(typed);
            // setText() does not emit editingFinished, which Qt sends when the user presses Enter
            // or leaves the field, so the test emits it to have the page store the path.
            emit edit->editingFinished();
        } else {
            // An absolute path is handed over as it is and a relative one is put under the
            // instance root. For a cancelled chooser nothing is queued, and both the field and the
            // setting must keep the old path.
            if (!chosen.isEmpty())
                m_env->chosen << (chosen.startsWith('/') ? chosen : instance->instanceRoot() + '/' + chosen);
            QTest::mouseClick(child<QWidget>(*page, "dataPacksPathBrowse"), Qt::LeftButton);
            QCOMPARE(m_env->starts, QStringList{instance->gameFolder()});
        }
        QCOMPARE(edit->text(), stored);
        QCOMPARE(instance->settingsObject()->value("GlobalDataPacksPath").toString(), stored);
    }

    void uncheckingDataPacksDropsThePath()
    {
        auto instance = m_env->open();
        instance->settingsObject()->setValue("GlobalDataPacksEnabled", true);
        instance->settingsObject()->setValue("GlobalDataPacksPath", "packs");
        auto page = openPage(instance.get());
        child<QGroupBox>(*page, "globalDataPacksGroupBox")->setChecked(false);
        // There is no apply() here: unchecking alone clears the flag and removes the path from the
        // file. The field still shows the path, so the user has not lost the text when checking
        // the box again.
        QCOMPARE(instance->settingsObject()->value("GlobalDataPacksEnabled").toBool(), false);
        QVERIFY(!m_env->fileHolds("GlobalDataPacksPath"));
        QCOMPARE(child<QLineEdit>(*page, "dataPacksPathEdit")->text(), "packs");
    }

    // Without the quick-play trait only the address row shows; a stored world stays stored.
    void worldTargetSurvivesWithoutQuickPlay()
    {
        auto instance = m_env->open();
        SettingsObject *settings = instance->settingsObject();
        settings->setValue("JoinServerOnLaunch", true);
        settings->setValue("JoinWorldOnLaunch", "My World");
        auto page = openPage(instance.get());
        QVERIFY(child<QWidget>(*page, "worldsCb")->isHidden());
        QVERIFY(child<QRadioButton>(*page, "serverJoinAddressButton")->isChecked());
        QCOMPARE(child<QLineEdit>(*page, "serverJoinAddress")->text(), "");
        // The page shows an empty address while a world is stored. Applying must write neither the
        // empty address over the world nor the hidden world into the address.
        QVERIFY(page->apply());
        QCOMPARE(settings->value("JoinWorldOnLaunch").toString(), "My World");
        QCOMPARE(settings->value("JoinServerOnLaunchAddress").toString(), "");

        child<QLineEdit>(*page, "serverJoinAddress")->setText("play.example.org");
        // An address typed before the group is switched off is not saved: after apply() the gate
        // is false and the address reads empty.
        child<QGroupBox>(*page, "serverJoinGroupBox")->setChecked(false);
        QVERIFY(page->apply());
        QCOMPARE(settings->value("JoinServerOnLaunch").toBool(), false);
        QCOMPARE(settings->value("JoinServerOnLaunchAddress").toString(), "");
    }

    void accountChoiceKeepsAnUnknownId_data()
    {
        QTest::addColumn<QString>("storedName"); // the account stored; empty: an id no account has
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("savedName");  // empty: the unknown id stays
        QTest::newRow("known account") << "Second" << "Second" << "Second";
        QTest::newRow("unknown id") << "" << "" << "";
    }

    void accountChoiceKeepsAnUnknownId()
    {
        QFETCH(QString, storedName);
        QFETCH(QString, shown);
        QFETCH(QString, savedName);
        AccountList accounts;
        accounts.insertAccount(MinecraftAccount::makeOfflineAccount("First"));
        accounts.insertAccount(MinecraftAccount::makeOfflineAccount("Second"));
        // The services borrow a pointer to a list that lives on this function's stack; they do not
        // own it. It has to be in place before the page is opened, because the page fills its
        // selector from it.
        m_env->profiles.meta().services().accountList = &accounts;
        const QString unknownId = QStringLiteral("0123456789abcdef0123456789abcdef");
        const QString storedId = storedName.isEmpty() ? unknownId : accounts.accountNamed(storedName)->profileId();
        auto instance = m_env->open();
        instance->settingsObject()->setValue("UseAccountForInstance", true);
        instance->settingsObject()->setValue("InstanceAccountId", storedId);
        {
            auto page = openPage(instance.get());
            // An id that matches no account leaves the selector without a text. Applying then must
            // keep the stored id; falling back to the first entry would silently tie the instance
            // to the account First.
            QCOMPARE(child<QComboBox>(*page, "instanceAccountSelector")->currentText(), shown);
            QVERIFY(page->apply());
        }
        const QString expected = savedName.isEmpty() ? unknownId : accounts.accountNamed(savedName)->profileId();
        QCOMPARE(instance->settingsObject()->value("InstanceAccountId").toString(), expected);
        // Ends the loan of the local list, since the services live on until cleanup().
        m_env->profiles.meta().services().accountList = nullptr;
    }

    void openGlobalSettingsNamesThePageOfTheTab()
    {
        auto instance = m_env->open();
        auto page = openPage(instance.get());
        auto *tabs = child<QTabWidget>(*page, "settingsTabs");
        auto *button = child<QWidget>(*page, "openGlobalSettingsButton");
        // The first click happens on the tab the page opens with and the second on the Java tab,
        // so the recorded names show that the target is chosen at the click and not when the page
        // is built.
        QTest::mouseClick(button, Qt::LeftButton);
        tabs->setCurrentWidget(child<QWidget>(*page, "javaPage"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_env->openedSettings, (QStringList{"minecraft-settings", "java-settings"}));
    }

    void latestVersionFollowsTheSetting()
    {
        auto instance = m_env->open();
        auto page = openPage(instance.get());
        auto *group = child<QGroupBox>(*page, "latestMCVersionGroupBox");
        QVERIFY(!group->isChecked());
        // The setting changes behind the page's back while it is open, and the check mark has to
        // follow without a reload.
        instance->settingsObject()->setValue("UseLatestMinecraftVersion", true);
        QVERIFY(group->isChecked());
    }

    // Every open page saves before the global dialog opens and reloads after it applied.
    void pagesFollowTheGlobalDialog()
    {
        // The second instance needs its folder and configuration file on disk before it can be
        // opened by name.
        QVERIFY(m_env->profiles.writeFile("instance.cfg", "[General]\nname=second\n", "second"));
        auto first = m_env->open();
        auto second = m_env->profiles.openInstance("second");
        second->settingsObject()->setValue("OverrideWindow", true);
        second->settingsObject()->setValue("MinecraftWinWidth", 1000);
        auto firstPage = openPage(first.get());
        auto secondPage = openPage(second.get());
        child<QCheckBox>(*firstPage, "showConsoleCheck")->setChecked(true);
        child<QGroupBox>(*firstPage, "consoleSettingsBox")->setChecked(true);
        child<QLineEdit>(*secondPage, "serverJoinAddress")->setText("play.example.org");
        child<QGroupBox>(*secondPage, "serverJoinGroupBox")->setChecked(true);

        // Neither page has been applied. The signal alone makes both of them save, so edits still
        // sitting in the widgets are not overwritten by the reload that follows.
        emit GlobalSettingsSignals::instance().aboutToOpen();
        QCOMPARE(first->settingsObject()->value("ShowConsole").toBool(), true);
        QCOMPARE(second->settingsObject()->value("JoinServerOnLaunchAddress").toString(), "play.example.org");

        // Stands in for the user's change in the global dialog. The first page has no window
        // override and moves to 1920; the second keeps its own 1000, because its gate is on.
        m_env->global().setValue("MinecraftWinWidth", 1920);
        emit GlobalSettingsSignals::instance().applied();
        QCOMPARE(child<QSpinBox>(*firstPage, "windowWidthSpinBox")->value(), 1920);
        QCOMPARE(child<QSpinBox>(*secondPage, "windowWidthSpinBox")->value(), 1000);
    }
};

// Creates the QApplication that widgets need and runs the slots. The moc include below it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(MinecraftSettingsTest)
#include "MinecraftSettingsTest.moc"
