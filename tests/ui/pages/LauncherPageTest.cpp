/*
 * Checks that the launcher settings page shows stored settings and writes back only what the user
 * changed. Each test puts its values into the fixture first, then makes the page, works its
 * controls by object name, and reads the settings after apply. Message boxes and the folder
 * chooser are answered from lists in the fixture, which also counts the boxes and the writes to
 * the updater. A data folder is entered before each test, because folders picked below it are
 * stored relative to it.
 */
#include "ui/pages/global/launcher/LauncherPage.h"

#include "core/BuildInfo.h"
#include "core/settings/Setting.h"
#include "tests/ui/pages/SettingsPageFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

// The settings registered for the page, with their defaults. picksFolder() compares with these
// defaults to show that nothing was stored, so its expected texts for an unchanged box, such as
// "icons", have to match them.
const SettingsPageFixture::Keys launcherKeys{
    {"MenuBarInsteadOfToolBar", false},
    {"EditInstanceOnDoubleClick", false},
    {"InstSortMode", QStringLiteral("Name")},
    {"InstRenamingMode", QStringLiteral("AskEverytime")},
    {"NumberOfConcurrentTasks", 10},
    {"NumberOfConcurrentDownloads", 6},
    {"NumberOfManualRetries", 1},
    {"RequestTimeout", 60},
    {"ConsoleMaxLines", 100000},
    {"ConsoleOverflowStop", true},
    {"InstanceDir", QStringLiteral("instances")},
    {"AdditionalInstanceDirs", QStringList()},
    {"CentralModsDir", QStringLiteral("mods")},
    {"IconsDir", QStringLiteral("icons")},
    {"DownloadsDir", QStringLiteral("downloads")},
    {"DownloadsDirWatchRecursive", false},
    {"MoveModsFromDownloadsDir", false},
    {"SkinsDir", QStringLiteral("skins")},
    {"JavaDir", QStringLiteral("java")},
    {"ModMetadataDisabled", false},
    {"ModDependenciesDisabled", false},
    {"SkipModpackUpdatePrompt", false},
    {"ShowModIncompat", false},
    {"DownloadGameFilesDuringInstanceCreation", true},
    {"ModUpdateReleaseTypes", QStringLiteral("[]")},
};

// What a control shows: checked state, number, index or text.
QVariant shownBy(QWidget *control)
{
    // Check boxes and radio buttons are both abstract buttons, so one branch serves them. The last
    // line takes whatever is left for a line edit, so a row may only name one of these four kinds
    // of control.
    if (auto *box = qobject_cast<QAbstractButton *>(control))
        return box->isChecked();
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return spin->value();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentIndex();
    return qobject_cast<QLineEdit *>(control)->text();
}

// Goes through the same kinds as shownBy(), so one row can use the same sort of value for what is
// shown and what is set. Setting the value a control already has is no change to Qt and sends no
// change signal, which the "release and alpha" row makes use of.
void edit(QWidget *control, const QVariant &value)
{
    if (auto *box = qobject_cast<QAbstractButton *>(control))
        box->setChecked(value.toBool());
    else if (auto *spin = qobject_cast<QSpinBox *>(control))
        spin->setValue(value.toInt());
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setCurrentIndex(value.toInt());
    else
        qobject_cast<QLineEdit *>(control)->setText(value.toString());
}

} // namespace

class LauncherPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SettingsPageFixture> m_env;

    QString dataFolder() const { return m_env->root() + "/data"; }

    std::unique_ptr<LauncherPage> makePage() { return m_env->makePage<LauncherPage>(); }

private slots:
    void init()
    {
        m_env = std::make_unique<SettingsPageFixture>(launcherKeys);
        // Has to come before a page is made, so that relative folders such as "mods" belong to the
        // data folder.
        QVERIFY(m_env->enter("data"));
    }

    void cleanup() { m_env.reset(); }

    // Each control shows its setting; apply writes a value only when the user changed the
    // control, so what a control cannot show exactly stays stored as it was.
    void loadsAndAppliesControl_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<QVariant>("edited"); // invalid: left alone
        QTest::addColumn<QVariant>("after");
        const QVariant none;
        // The setting says "disabled" and the box says "enable", so false shows as ticked, and
        // unticking the box stores true.
        QTest::newRow("inverted metadata, unticked")
            << "ModMetadataDisabled" << QVariant(false) << "metadataEnableBtn" << QVariant(true) << QVariant(false)
            << QVariant(true);
        // An inverted box that nobody touched must not flip the stored value on apply.
        QTest::newRow("inverted dependencies, left alone")
            << "ModDependenciesDisabled" << QVariant(true) << "dependenciesEnableBtn" << QVariant(false) << none
            << QVariant(true);
        QTest::newRow("inverted modpack prompt, ticked")
            << "SkipModpackUpdatePrompt" << QVariant(true) << "modpackUpdatePromptBtn" << QVariant(false)
            << QVariant(true) << QVariant(false);
        QTest::newRow("plain switch") << "ShowModIncompat" << QVariant(false) << "showModIncompatCheckBox"
                                      << QVariant(false) << QVariant(true) << QVariant(true);
        // The rows for this box use index 0 for all channels, 1 for release only, and 2 for
        // release and beta.
        QTest::newRow("release only") << "ModUpdateReleaseTypes" << QVariant("[\"release\"]")
                                      << "modUpdateChannelComboBox" << QVariant(1) << none
                                      << QVariant("[\"release\"]");
        // Shown as index 2 whatever the order and case, but the stored text keeps its own spelling
        // because the box was not changed.
        QTest::newRow("beta and release in any order and case")
            << "ModUpdateReleaseTypes" << QVariant("[\"Beta\",\"release\"]") << "modUpdateChannelComboBox"
            << QVariant(2) << none << QVariant("[\"Beta\",\"release\"]");
        // Index 0 is set while 0 is already shown, so nothing has changed and the stored list is
        // not replaced by "[]".
        QTest::newRow("release and alpha is all") << "ModUpdateReleaseTypes" << QVariant("[\"release\",\"alpha\"]")
                                                  << "modUpdateChannelComboBox" << QVariant(0) << QVariant(0)
                                                  << QVariant("[\"release\",\"alpha\"]");
        // Text that is not JSON shows as all channels. A real pick then replaces it with a new
        // list, compared as text down to the space after the comma.
        QTest::newRow("not JSON, then release and beta picked")
            << "ModUpdateReleaseTypes" << QVariant("release") << "modUpdateChannelComboBox" << QVariant(0)
            << QVariant(2) << QVariant("[\"release\", \"beta\"]");
        // All channels are stored as an empty list and not as a list naming each one.
        QTest::newRow("all picked") << "ModUpdateReleaseTypes" << QVariant("[\"release\"]")
                                    << "modUpdateChannelComboBox" << QVariant(1) << QVariant(0) << QVariant("[]");
        // The box cannot go below 1, so it shows 1 for a stored 0. Writing the shown number back
        // would turn 0 into 1 without the user having asked for it.
        QTest::newRow("download limit 0 shows 1") << "NumberOfConcurrentDownloads" << QVariant(0)
                                                   << "numberOfConcurrentDownloadsSpinBox" << QVariant(1) << none
                                                   << QVariant(0);
        QTest::newRow("download limit 0 edited") << "NumberOfConcurrentDownloads" << QVariant(0)
                                                  << "numberOfConcurrentDownloadsSpinBox" << QVariant(1)
                                                  << QVariant(3) << QVariant(3);
        // The other end of a range: 5000000 is shown as the box's maximum of 1000000 and yet stays
        // stored in full.
        QTest::newRow("log limit above range") << "ConsoleMaxLines" << QVariant(5000000) << "lineLimitSpinBox"
                                               << QVariant(1000000) << none << QVariant(5000000);
        QTest::newRow("unknown sort mode shows name")
            << "InstSortMode" << QVariant("Random") << "sortByNameBtn" << QVariant(true) << none << QVariant("Random");
        QTest::newRow("sort by play time picked") << "InstSortMode" << QVariant("Name") << "sortByPlaytimeBtn"
                                                  << QVariant(false) << QVariant(true) << QVariant("Playtime");
        // Unlike the sort mode, an unknown renaming mode does not fall back to the default's
        // button.
        QTest::newRow("unknown renaming mode checks none")
            << "InstRenamingMode" << QVariant("Sometimes") << "askToRenameDirBtn" << QVariant(false) << none
            << QVariant("Sometimes");
        // The button for never renaming is stored under a different word, "MetadataOnly".
        QTest::newRow("renaming picked") << "InstRenamingMode" << QVariant("AskEverytime") << "neverRenameDirBtn"
                                         << QVariant(false) << QVariant(true) << QVariant("MetadataOnly");
        QTest::newRow("folder typed") << "SkinsDir" << QVariant("skins") << "skinsDirTextBox" << QVariant("skins")
                                      << QVariant("/elsewhere/skins") << QVariant("/elsewhere/skins");
    }

    void loadsAndAppliesControl()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, control);
        QFETCH(QVariant, shown);
        QFETCH(QVariant, edited);
        QFETCH(QVariant, after);
        // Stored before the page is made, because the page takes its values when it loads.
        m_env->settings->setValue(key, stored);
        const auto page = makePage();
        auto *widget = page->findChild<QWidget *>(control);
        QVERIFY(widget);
        QCOMPARE(shownBy(widget), shown);
        // An invalid variant means that the control is not touched. An empty or zero value could
        // not mark this, since 0 is a real choice for the combo box.
        if (edited.isValid())
            edit(widget, edited);
        QVERIFY(page->apply());
        // Compared as text, so a bool or number matches whether the settings give it back as such
        // or as a string: QVariant(true) becomes "true".
        QCOMPARE(m_env->stored(key).toString(), after.toString());
    }

    void metadataWarningFollowsBox()
    {
        m_env->settings->setValue("ModMetadataDisabled", true);
        const auto page = makePage();
        auto *warning = page->findChild<QLabel *>("metadataWarningLabel");
        auto *box = page->findChild<QCheckBox *>("metadataEnableBtn");
        // The page is never shown, so isVisible() would be false throughout. isHidden() tells
        // whether the label itself was hidden, which is what the page controls.
        QVERIFY(!warning->isHidden());
        // The stored true means the box starts unticked; this click ticks it, the next one unticks
        // it again.
        box->click();
        QVERIFY(warning->isHidden());
        box->click();
        QVERIFY(!warning->isHidden());
    }

    void javaFolderTipNamesThisProgram()
    {
        const auto page = makePage();
        const QString tip = page->findChild<QLabel *>("labelJavaDir")->toolTip();
        QVERIFY2(tip.startsWith("Folder where " + BuildInfo::current().displayName + " stores"), qPrintable(tip));
    }

    void updaterInterval_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("editedHours"); // -1: left alone
        QTest::addColumn<double>("after");
        // 5400 seconds are 1.5 hours, but the box holds whole hours and shows 1. Left alone, the
        // interval must stay at 5400 and not become 3600.
        QTest::newRow("one and a half hours left alone") << 5400.0 << "Every 1 hours" << -1 << 5400.0;
        // Two hours are written as 2 * 3600 = 7200 seconds.
        QTest::newRow("one and a half hours edited") << 5400.0 << "Every 1 hours" << 2 << 7200.0;
        // Zero has a text of its own in place of "Every 0 hours".
        QTest::newRow("on launch") << 0.0 << "On Launch" << -1 << 0.0;
    }

    void updaterInterval()
    {
        QFETCH(double, seconds);
        QFETCH(QString, shown);
        QFETCH(int, editedHours);
        QFETCH(double, after);
        // Given to the host before the page is made, as the page decides by it whether to show the
        // update group.
        m_env->updater = SettingsPagesHost::UpdaterPreferences{true, seconds};
        const auto page = makePage();
        QVERIFY(!page->findChild<QGroupBox *>("updateSettingsBox")->isHidden());
        auto *interval = page->findChild<QSpinBox *>("updateIntervalSpinBox");
        QCOMPARE(interval->text(), shown);
        // Marked by -1 because 0 is itself a valid choice, the update on launch.
        if (editedHours >= 0)
            interval->setValue(editedHours);
        QVERIFY(page->apply());
        QCOMPARE(m_env->updater->intervalSeconds, after);
        // Counting the writes also catches a page that writes an untouched interval back with the
        // same value, which the comparison above would miss.
        QCOMPARE(m_env->updaterWrites, editedHours >= 0 ? 1 : 0);
    }

    void withoutUpdaterHidesItsGroup()
    {
        // init() made a fixture whose updater is not set, so the group is hidden and apply has
        // nothing to write for it, but still succeeds.
        const auto page = makePage();
        QVERIFY(page->findChild<QGroupBox *>("updateSettingsBox")->isHidden());
        QVERIFY(page->apply());
        QCOMPARE(m_env->updaterWrites, 0);
    }

    // Picked folders below the data folder are kept relative to it; a folder path with "!" is
    // taken only when the user agrees.
    void picksFolder_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("chosen"); // below the test folder; empty: cancelled
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("text"); // "@" stands for the test folder
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("key");
        // "data/mods" lies in the data folder, so the box gets just "mods".
        QTest::newRow("inside the data folder")
            << "modsDirBrowseBtn" << "modsDirTextBox" << "data/mods" << QMessageBox::Ok << "mods" << 0 << "CentralModsDir";
        // A folder elsewhere keeps its whole path; "@/other" is compared with the test folder's
        // path filled in.
        QTest::newRow("outside the data folder")
            << "skinsDirBrowseBtn" << "skinsDirTextBox" << "other" << QMessageBox::Ok << "@/other" << 0 << "SkinsDir";
        QTest::newRow("cancelled") << "iconsDirBrowseBtn" << "iconsDirTextBox" << QString() << QMessageBox::Ok
                                   << "icons" << 0 << "IconsDir";
        // The folder "gone" is never created by the test, so picking it leaves the box at "java"
        // without a question.
        QTest::newRow("folder missing") << "javaDirBrowseBtn" << "javaDirTextBox" << "gone" << QMessageBox::Ok
                                        << "java" << 0 << "JavaDir";
        // The bang leads to one question in either case; with Cancel the box keeps its old text,
        // with Ok it gets "bang!".
        QTest::newRow("instances with a bang, cancelled")
            << "instDirBrowseBtn" << "instDirTextBox" << "data/bang!" << QMessageBox::Cancel << "instances" << 1 << "InstanceDir";
        QTest::newRow("instances with a bang, taken")
            << "instDirBrowseBtn" << "instDirTextBox" << "data/bang!" << QMessageBox::Ok << "bang!" << 1 << "InstanceDir";
        QTest::newRow("downloads") << "downloadsDirBrowseBtn" << "downloadsDirTextBox" << "data/dl" << QMessageBox::Ok
                                   << "dl" << 0 << "DownloadsDir";
    }

    void picksFolder()
    {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, chosen);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, text);
        QFETCH(int, questions);
        QFETCH(QString, key);
        const QString root = m_env->root();
        for (const char *folder : {"data/mods", "other", "data/bang!", "data/dl"})
            QVERIFY(QDir(root).mkpath(folder));
        // With no answer listed, the chooser counts as cancelled.
        if (!chosen.isEmpty())
            m_env->chosen = {root + '/' + chosen};
        // An answer is supplied in every row, even where no question is expected; the number of
        // boxes below shows whether it was needed.
        m_env->answers = {answer};
        const auto page = makePage();
        page->findChild<QPushButton *>(button)->click();
        // replace() changes the string it is called on, so it works on a copy of the fetched text.
        QCOMPARE(page->findChild<QLineEdit *>(edit)->text(), QString(text).replace('@', root));
        QCOMPARE(m_env->boxes.size(), questions);
        // Nothing is stored before apply.
        QCOMPARE(m_env->stored(key), m_env->settings->findSetting(key)->defaultValue());
    }

    void addsAdditionalFolder_data()
    {
        QTest::addColumn<QString>("primary"); // "@" stands for the data folder
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("chosen"); // below the data folder
        QTest::addColumn<QString>("warning"); // empty: none
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new folder") << "instances" << QStringList{"more"} << "extra" << QString()
                                    << QStringList{"more", "extra"};
        // The primary folder is typed with its full path while the picked one would be kept as
        // "instances". Both name the same folder, so the two forms must be recognised as equal.
        QTest::newRow("primary typed absolute") << "@/instances" << QStringList() << "instances"
                                                << "This is already your primary instance directory." << QStringList();
        // "extra" counts as the listed "Extra": the check for duplicates ignores case, and the
        // entry keeps its first spelling.
        QTest::newRow("listed in another case") << "instances" << QStringList{"Extra"} << "extra"
                                                << "This directory has already been added." << QStringList{"Extra"};
    }

    void addsAdditionalFolder()
    {
        QFETCH(QString, primary);
        QFETCH(QStringList, listed);
        QFETCH(QString, chosen);
        QFETCH(QString, warning);
        QFETCH(QStringList, after);
        const QString data = dataFolder();
        // The picked folder has to exist, since a missing one would not be taken.
        QVERIFY(QDir(data).mkpath(chosen));
        m_env->settings->setValue("InstanceDir", QString(primary).replace('@', data));
        m_env->settings->setValue("AdditionalInstanceDirs", listed);
        m_env->chosen = {data + '/' + chosen};
        const auto page = makePage();
        page->findChild<QPushButton *>("addInstDirBtn")->click();
        // A refused folder causes exactly one box, an accepted one none.
        QCOMPARE(m_env->boxes.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty())
            QCOMPARE(m_env->boxes[0].text, warning);
        QVERIFY(page->apply());
        // The row with an empty result also starts from an empty list, so both sides of the choice
        // agree there.
        QCOMPARE(m_env->stored("AdditionalInstanceDirs").toStringList(), after.isEmpty() ? listed : after);
    }

    void removesSelectedAdditionalFolders()
    {
        m_env->settings->setValue("AdditionalInstanceDirs", QStringList{"one", "two", "three"});
        const auto page = makePage();
        auto *list = page->findChild<QListWidget *>("additionalInstDirsList");
        // Rows 0 and 2 are selected with one left between them. Once "one" is gone, "three" moves
        // from row 2 to row 1, so removal by row numbers noted beforehand would miss it; only
        // "two" may remain.
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        page->findChild<QPushButton *>("removeInstDirBtn")->click();
        QVERIFY(page->apply());
        QCOMPARE(m_env->stored("AdditionalInstanceDirs").toStringList(), QStringList{"two"});
    }
};

QTEST_MAIN(LauncherPageTest)
#include "LauncherPageTest.moc"
