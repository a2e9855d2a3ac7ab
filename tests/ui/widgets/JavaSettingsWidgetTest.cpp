/*
 * Checks the Java settings editor in its two modes, for the global settings and for one instance
 * that may override them. A fixture builds the settings in a temporary folder and hands the widget
 * a scripted environment, which answers dialogs at once and records the boxes the widget would
 * open. Tests set values on one side, either the settings or the named child widgets, and read the
 * other side after storeToSettings() or fillFromSettings(). The Java test itself starts a fake
 * executable, so its result arrives later through the event loop.
 */
#include "ui/widgets/settings/JavaSettingsWidget.h"

#include "core/BuildInfo.h"
#include "core/settings/INISettingsObject.h"
#include "java/JavaInstall.h"
#include "java/JavaInstallList.h"
#include "java/JavaPrompts.h"
#include "minecraft/MinecraftInstance.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/java/FakeJava.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Keeps a line per box, title and text joined by a tab, so a test can match both with one
// startsWith(). The kind of box is not recorded.
class RecordingPrompts : public JavaPrompts {
public:
    void showModal(Kind, const QString &title, const QString &text) override { boxes.append(title + '\t' + text); }
    void show(Kind, const QString &title, const QString &text) override { boxes.append(title + '\t' + text); }

    QStringList boxes;
};

// Answers the widget's dialogs by script and records what it was asked.
class ScriptedEnvironment : public JavaSettingsWidget::Environment {
public:
    // Zero stands for a machine that cannot tell its memory.
    quint64 physicalMemoryMiB() const override { return memoryMiB; }
    QString browseForExecutable(QWidget *) override { return browseAnswer; }
    BaseVersion::Ptr chooseInstallation(QWidget *, BaseVersionList *list) override
    {
        // Stays null when the widget never gets as far as asking, which detect() relies on.
        offeredList = list;
        return chosen;
    }
    void warnModal(QWidget *, const QString &title, const QString &text) override
    {
        warnings.append(title + '\t' + text);
    }
    std::shared_ptr<JavaPrompts> javaPrompts(QWidget *) override
    {
        // Counted at the request, before any box appears, so a test can tell at once whether a
        // click started a new run.
        ++promptRequests;
        return prompts;
    }
    // With the downloader available here, a hidden download button can only come from the widget's
    // mode.
    bool hasJavaDownloader() const override { return true; }

    quint64 memoryMiB = 16384;
    QString browseAnswer;
    BaseVersion::Ptr chosen;
    BaseVersionList *offeredList = nullptr;
    QStringList warnings;
    // The same recorder is handed out for each request, so the boxes of successive runs add up in
    // one list.
    std::shared_ptr<RecordingPrompts> prompts = std::make_shared<RecordingPrompts>();
    int promptRequests = 0;
};

// A data folder with the global Java settings registered as the application registers them, and
// optionally one game instance on top of them.
class JavaSettingsFixture {
public:
    // Builds the global settings first, since the services and the instance both point to them.
    explicit JavaSettingsFixture(bool withInstance)
    {
        global = std::make_unique<INISettingsObject>(dir.filePath("global.cfg"));
        // The defaults matter to the tests: 512 and 4096 are what an instance falls back to once
        // its own memory values are gone.
        const QList<QPair<const char *, QVariant>> rows{
            {"JavaPath", QString()},          {"IgnoreJavaCompatibility", false}, {"IgnoreJavaWizard", false},
            {"AutomaticJavaSwitch", true},    {"AutomaticJavaDownload", true},    {"MinMemAlloc", 512},
            {"MaxMemAlloc", 4096},            {"PermGen", 128},                   {"LowMemWarning", true},
            {"JvmArgs", QString()}};
        for (const auto &[id, value] : rows)
            global->registerSettingKey(QLatin1String(id), value);
        services.settings = global.get();
        if (withInstance) {
            const QString root = dir.filePath("instances/one");
            instance = std::make_unique<MinecraftInstance>(
                global.get(), std::make_unique<INISettingsObject>(root + "/instance.cfg"), root);
        }
    }

    // The settings object the widget is expected to edit: the instance's when there is one,
    // otherwise the global one.
    SettingsObject *settings() { return instance ? instance->settingsObject() : global.get(); }

    // The value the instance's own file holds; invalid when it holds none.
    QVariant instanceFileValue(const QString &key) const
    {
        // Reads the file directly, past the settings object, whose value for a key may come from
        // the global settings and so would hide that the instance has none.
        return QSettings(dir.filePath("instances/one/instance.cfg"), QSettings::IniFormat).value(key);
    }

    // The widget with a scripted environment the fixture keeps an eye on.
    std::unique_ptr<JavaSettingsWidget> makeWidget()
    {
        auto scripted = std::make_unique<ScriptedEnvironment>();
        // The plain pointer is taken before ownership moves into the widget, and is good only as
        // long as that widget lives.
        environment = scripted.get();
        // Copied when the widget is made, so a test that wants another amount must set the
        // fixture's value before makeWidget().
        scripted->memoryMiB = memoryMiB;
        return std::make_unique<JavaSettingsWidget>(instance.get(), nullptr, std::move(scripted));
    }

    // Members are destroyed in reverse order: the instance goes before the global settings it
    // refers to, and the folder with the files goes last.
    QTemporaryDir dir;
    TestServices services;
    std::unique_ptr<INISettingsObject> global;
    std::unique_ptr<MinecraftInstance> instance;
    ScriptedEnvironment *environment = nullptr; // owned by the last widget made
    quint64 memoryMiB = 16384;
};

// Finds a child by its object name and type. A missing one ends the whole run with its name in the
// message, so callers use the result without a null check.
template <typename T>
T *child(QWidget &widget, const char *name)
{
    auto *found = widget.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

} // namespace

class JavaSettingsWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void adaptsToMode_data();
    void adaptsToMode();
    void desktopOffersJavaDownloader();
    void roundTrip_data();
    void roundTrip();
    void storesMemoryInOrder_data();
    void storesMemoryInOrder();
    void clearedGroupsGiveUpInstanceValues();
    void typedPathEndsAutomaticJava();
    void showsChangesMadeElsewhere();
    void autodetectGovernsAutodownload();
    void memoryNotice_data();
    void memoryNotice();
    void browse_data();
    void browse();
    void detect_data();
    void detect();
    void javaTestRunsShownValues_data();
    void javaTestRunsShownValues();
};

void JavaSettingsWidgetTest::adaptsToMode_data()
{
    QTest::addColumn<bool>("withInstance");
    QTest::newRow("global") << false;
    QTest::newRow("instance") << true;
}

void JavaSettingsWidgetTest::adaptsToMode()
{
    QFETCH(bool, withInstance);
    JavaSettingsFixture env(withInstance);
    QVERIFY(env.dir.isValid());
    auto widget = env.makeWidget();
    // These three choices belong to the program as a whole, so an instance does not show them.
    for (const char *name : {"skipWizardCheckBox", "autodetectJavaCheckBox", "autodownloadJavaCheckBox"})
        QVERIFY2(child<QCheckBox>(*widget, name)->isHidden() == withInstance, name);
    // A checkable group is the instance's override switch; globally there is nothing to override.
    for (const char *name : {"javaInstallationGroupBox", "memoryGroupBox", "javaArgumentsGroupBox"})
        QVERIFY2(child<QGroupBox>(*widget, name)->isCheckable() == withInstance, name);
    // The scripted downloader is available in both modes, yet the button needs an instance to
    // install for.
    QCOMPARE(child<QPushButton>(*widget, "javaDownloadBtn")->isHidden(), !withInstance);
}

// Without a scripted environment the widget has the program's own, which opens the Java install
// dialog for the instance.
void JavaSettingsWidgetTest::desktopOffersJavaDownloader()
{
    JavaSettingsFixture env(true);
    QVERIFY(env.dir.isValid());
    // No environment is passed, so the button now follows the build's own downloader flag instead
    // of the scripted answer.
    JavaSettingsWidget widget(env.instance.get());
    QCOMPARE(child<QPushButton>(widget, "javaDownloadBtn")->isHidden(), !BuildInfo::current().javaDownloaderEnabled);
}

void JavaSettingsWidgetTest::roundTrip_data()
{
    // Adds the same column and rows to this test's own table, so both tests run once globally and
    // once for an instance.
    adaptsToMode_data();
}

void JavaSettingsWidgetTest::roundTrip()
{
    QFETCH(bool, withInstance);
    JavaSettingsFixture env(withInstance);
    QVERIFY(env.dir.isValid());
    SettingsObject *settings = env.settings();
    // The override switches go on first: while one is off, the widget shows the global value for
    // its group, as clearedGroupsGiveUpInstanceValues() checks.
    if (withInstance) {
        for (const char *gate : {"OverrideJavaLocation", "OverrideMemory", "OverrideJavaArgs"})
            settings->setValue(QLatin1String(gate), true);
    } else {
        settings->setValue("IgnoreJavaWizard", true);
        settings->setValue("AutomaticJavaSwitch", true);
        settings->setValue("AutomaticJavaDownload", false);
    }
    // From here on each value differs from the fixture's default, so a widget that showed defaults
    // would be caught.
    settings->setValue("JavaPath", "/opt/java/bin/java");
    settings->setValue("IgnoreJavaCompatibility", true);
    settings->setValue("MinMemAlloc", 1024);
    settings->setValue("MaxMemAlloc", 3072);
    settings->setValue("PermGen", 256);
    settings->setValue("LowMemWarning", false);
    settings->setValue("JvmArgs", "-ea -Dx=1");

    auto widget = env.makeWidget();
    QCOMPARE(child<QLineEdit>(*widget, "javaPathTextBox")->text(), QStringLiteral("/opt/java/bin/java"));
    QVERIFY(child<QCheckBox>(*widget, "skipCompatibilityCheckBox")->isChecked());
    QCOMPARE(child<QSpinBox>(*widget, "minMemSpinBox")->value(), 1024);
    QCOMPARE(child<QSpinBox>(*widget, "maxMemSpinBox")->value(), 3072);
    QCOMPARE(child<QSpinBox>(*widget, "permGenSpinBox")->value(), 256);
    QVERIFY(!child<QCheckBox>(*widget, "lowMemWarningCheckBox")->isChecked());
    QCOMPARE(child<QPlainTextEdit>(*widget, "jvmArgsTextBox")->toPlainText(), QStringLiteral("-ea -Dx=1"));
    // In global mode the groups are not checkable, and isChecked() is false for them.
    for (const char *name : {"javaInstallationGroupBox", "memoryGroupBox", "javaArgumentsGroupBox"})
        QVERIFY2(child<QGroupBox>(*widget, name)->isChecked() == withInstance, name); // only gates check
    if (!withInstance) {
        QVERIFY(child<QCheckBox>(*widget, "skipWizardCheckBox")->isChecked());
        QVERIFY(child<QCheckBox>(*widget, "autodetectJavaCheckBox")->isChecked());
        QVERIFY(!child<QCheckBox>(*widget, "autodownloadJavaCheckBox")->isChecked());
    }

    // The second set differs from the loaded one in each field, so a value that was not stored
    // shows up below.
    child<QLineEdit>(*widget, "javaPathTextBox")->setText("/usr/lib/jvm/17/bin/java");
    child<QCheckBox>(*widget, "skipCompatibilityCheckBox")->setChecked(false);
    child<QSpinBox>(*widget, "minMemSpinBox")->setValue(512);
    child<QSpinBox>(*widget, "maxMemSpinBox")->setValue(6144);
    child<QSpinBox>(*widget, "permGenSpinBox")->setValue(96);
    child<QCheckBox>(*widget, "lowMemWarningCheckBox")->setChecked(true);
    // Lines typed apart reach the JVM as one argument list.
    child<QPlainTextEdit>(*widget, "jvmArgsTextBox")->setPlainText("-XX:+UseG1GC\n-Dfile.encoding=UTF-8");
    // Auto-detection stays on here, because switching it off would also clear the download box.
    if (!withInstance) {
        child<QCheckBox>(*widget, "skipWizardCheckBox")->setChecked(false);
        child<QCheckBox>(*widget, "autodownloadJavaCheckBox")->setChecked(true);
    }
    widget->storeToSettings();

    QCOMPARE(settings->value("JavaPath").toString(), QStringLiteral("/usr/lib/jvm/17/bin/java"));
    QCOMPARE(settings->value("IgnoreJavaCompatibility").toBool(), false);
    QCOMPARE(settings->value("MinMemAlloc").toInt(), 512);
    QCOMPARE(settings->value("MaxMemAlloc").toInt(), 6144);
    QCOMPARE(settings->value("PermGen").toInt(), 96);
    QCOMPARE(settings->value("LowMemWarning").toBool(), true);
    // The line break between the two arguments is stored as a space.
    QCOMPARE(settings->value("JvmArgs").toString(), QStringLiteral("-XX:+UseG1GC -Dfile.encoding=UTF-8"));
    if (withInstance) {
        // The instance keeps its own values; the global ones are untouched.
        QCOMPARE(env.instanceFileValue("JavaPath").toString(), QStringLiteral("/usr/lib/jvm/17/bin/java"));
        QCOMPARE(env.global->value("JavaPath").toString(), QString());
        QCOMPARE(env.global->value("MaxMemAlloc").toInt(), 4096);
    } else {
        QCOMPARE(settings->value("IgnoreJavaWizard").toBool(), false);
        QCOMPARE(settings->value("AutomaticJavaDownload").toBool(), true);
    }

    // A second editor shows what the first stored.
    auto second = env.makeWidget();
    // Read through a new widget, so the values must have come from the settings and not from the
    // first editor's state.
    QCOMPARE(child<QLineEdit>(*second, "javaPathTextBox")->text(), QStringLiteral("/usr/lib/jvm/17/bin/java"));
    QCOMPARE(child<QSpinBox>(*second, "maxMemSpinBox")->value(), 6144);
    QCOMPARE(child<QPlainTextEdit>(*second, "jvmArgsTextBox")->toPlainText(),
             QStringLiteral("-XX:+UseG1GC -Dfile.encoding=UTF-8"));
}

void JavaSettingsWidgetTest::storesMemoryInOrder_data()
{
    QTest::addColumn<int>("minimum"); // as entered, or as stored
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::newRow("in order") << 1024 << 4096 << 1024 << 4096;
    // Entered as 4096 and 2048, stored as 2048 and 4096: the smaller number always becomes the
    // minimum.
    QTest::newRow("inverted") << 4096 << 2048 << 2048 << 4096;
    QTest::newRow("equal") << 2048 << 2048 << 2048 << 2048;
}

// Checks the ordering in both directions, first from the boxes to the settings and then from the
// settings to the boxes.
void JavaSettingsWidgetTest::storesMemoryInOrder()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, lower);
    QFETCH(int, upper);
    JavaSettingsFixture env(false);
    QVERIFY(env.dir.isValid());

    auto widget = env.makeWidget();
    // The boxes themselves may stand inverted until they are stored; memoryNotice() expects a
    // notice for that state.
    child<QSpinBox>(*widget, "minMemSpinBox")->setValue(minimum);
    child<QSpinBox>(*widget, "maxMemSpinBox")->setValue(maximum);
    widget->storeToSettings();
    QCOMPARE(env.global->value("MinMemAlloc").toInt(), lower);
    QCOMPARE(env.global->value("MaxMemAlloc").toInt(), upper);

    // A file written by hand may hold them inverted; the boxes still show them in order.
    env.global->setValue("MinMemAlloc", maximum);
    // Written the other way round than entered: the row "in order" now stores 4096 as minimum and
    // 1024 as maximum, while the row "inverted" stores its pair in order.
    env.global->setValue("MaxMemAlloc", minimum);
    widget->fillFromSettings();
    QCOMPARE(child<QSpinBox>(*widget, "minMemSpinBox")->value(), lower);
    QCOMPARE(child<QSpinBox>(*widget, "maxMemSpinBox")->value(), upper);
}

void JavaSettingsWidgetTest::clearedGroupsGiveUpInstanceValues()
{
    JavaSettingsFixture env(true);
    QVERIFY(env.dir.isValid());
    SettingsObject *settings = env.settings();
    // The global values differ from the instance's own, so the end of the test can tell which of
    // the two is shown.
    env.global->setValue("JavaPath", "/global/java");
    env.global->setValue("JvmArgs", "-Dglobal");
    for (const char *gate : {"OverrideJavaLocation", "OverrideMemory", "OverrideJavaArgs"})
        settings->setValue(QLatin1String(gate), true);
    settings->setValue("JavaPath", "/own/java");
    settings->setValue("IgnoreJavaCompatibility", true);
    settings->setValue("MinMemAlloc", 1024);
    settings->setValue("MaxMemAlloc", 8192);
    settings->setValue("PermGen", 256);
    settings->setValue("LowMemWarning", false);
    settings->setValue("JvmArgs", "-Down");

    auto widget = env.makeWidget();
    // Unchecking the three groups is how a user gives the overrides up; storing then has to drop
    // the values, not just the switches.
    for (const char *name : {"javaInstallationGroupBox", "memoryGroupBox", "javaArgumentsGroupBox"})
        child<QGroupBox>(*widget, name)->setChecked(false);
    widget->storeToSettings();

    // The names passed along make a failure say which switch or key was left behind.
    for (const char *gate : {"OverrideJavaLocation", "OverrideMemory", "OverrideJavaArgs"})
        QVERIFY2(!settings->value(QLatin1String(gate)).toBool(), gate);
    for (const char *key :
         {"JavaPath", "IgnoreJavaCompatibility", "MinMemAlloc", "MaxMemAlloc", "PermGen", "LowMemWarning", "JvmArgs"})
        QVERIFY2(!env.instanceFileValue(QLatin1String(key)).isValid(), key);

    // With its own values gone, the instance shows the global ones: the path and arguments set
    // above, and the fixture's 512 and 4096 for memory.
    widget->fillFromSettings();
    QCOMPARE(child<QLineEdit>(*widget, "javaPathTextBox")->text(), QStringLiteral("/global/java"));
    QCOMPARE(child<QSpinBox>(*widget, "maxMemSpinBox")->value(), 4096);
    QCOMPARE(child<QSpinBox>(*widget, "minMemSpinBox")->value(), 512);
    QCOMPARE(child<QPlainTextEdit>(*widget, "jvmArgsTextBox")->toPlainText(), QStringLiteral("-Dglobal"));
}

void JavaSettingsWidgetTest::typedPathEndsAutomaticJava()
{
    JavaSettingsFixture env(true);
    QVERIFY(env.dir.isValid());
    SettingsObject *settings = env.settings();
    settings->setValue("OverrideJavaLocation", true);
    settings->setValue("JavaPath", "/auto/java");
    // Marks the stored path as picked by the program; only a change made by the user may clear it.
    settings->setValue("AutomaticJava", true);

    auto widget = env.makeWidget();
    auto *path = child<QLineEdit>(*widget, "javaPathTextBox");
    // A second load on top of the one made at construction, since refreshing must not count as
    // typing either.
    widget->fillFromSettings();
    QVERIFY2(settings->value("AutomaticJava").toBool(), "loading the stored path is no choice of the user");
    // setText() emits textChanged() but not textEdited(), so a path set by code leaves the mark
    // alone.
    path->setText("/auto/java");
    QVERIFY(settings->value("AutomaticJava").toBool());

    // A real key press does emit textEdited(). It shortens the box's text to "/auto/jav", while
    // the stored path keeps its last letter.
    QTest::keyClick(path, Qt::Key_Backspace);
    QVERIFY(!settings->value("AutomaticJava").toBool());
    // Nothing stored yet: only the automatic choice was given up.
    QCOMPARE(settings->value("JavaPath").toString(), QStringLiteral("/auto/java"));
}

void JavaSettingsWidgetTest::showsChangesMadeElsewhere()
{
    JavaSettingsFixture env(true);
    QVERIFY(env.dir.isValid());
    SettingsObject *settings = env.settings();
    // The widget is made before the settings change, and fillFromSettings() is not called
    // afterwards: it has to follow the changes by itself.
    auto widget = env.makeWidget();
    auto *group = child<QGroupBox>(*widget, "javaInstallationGroupBox");
    QVERIFY(!group->isChecked());

    settings->setValue("OverrideJavaLocation", true);
    settings->setValue("JavaPath", "/picked/automatically/java");
    QVERIFY(group->isChecked());
    QCOMPARE(child<QLineEdit>(*widget, "javaPathTextBox")->text(), QStringLiteral("/picked/automatically/java"));
    // Following works in both directions, so switching the override off elsewhere unchecks the
    // group again.
    settings->setValue("OverrideJavaLocation", false);
    QVERIFY(!group->isChecked());
}

void JavaSettingsWidgetTest::autodetectGovernsAutodownload()
{
    JavaSettingsFixture env(false);
    QVERIFY(env.dir.isValid());
    // A stored pair that the boxes could not produce by clicking: the download stays on although
    // detection is off.
    env.global->setValue("AutomaticJavaSwitch", false);
    env.global->setValue("AutomaticJavaDownload", true);
    auto widget = env.makeWidget();
    auto *detect = child<QCheckBox>(*widget, "autodetectJavaCheckBox");
    auto *download = child<QCheckBox>(*widget, "autodownloadJavaCheckBox");
    QVERIFY2(download->isChecked() && !download->isEnabled(), "shown as stored, but out of reach");

    // Switching detection on frees the download box and leaves its check mark as it was.
    detect->setChecked(true);
    QVERIFY(download->isEnabled());
    QVERIFY(download->isChecked());
    // Switching detection off by hand also clears the download box, unlike loading, which shows
    // the stored value.
    detect->setChecked(false);
    QVERIFY(!download->isEnabled());
    QVERIFY(!download->isChecked());
}

void JavaSettingsWidgetTest::memoryNotice_data()
{
    QTest::addColumn<quint64>("totalMiB"); // 0: the machine cannot tell
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("notice"); // a word of the notice; empty: hidden

    // Assigning exactly the whole memory already counts as exceeding it.
    QTest::newRow("all of it") << quint64(16384) << 256 << 16384 << "exceeds";
    QTest::newRow("more than there is") << quint64(16384) << 256 << 32768 << "exceeds";
    // 90 percent of 16384 is 14745.6, so 14746 is the first whole number above the line and 14745
    // in the next row the last below it.
    QTest::newRow("above 90 percent") << quint64(16384) << 256 << 14746 << "close";
    QTest::newRow("just at 90 percent") << quint64(16384) << 256 << 14745 << "";
    QTest::newRow("below the minimum") << quint64(16384) << 2048 << 1024 << "below";
    QTest::newRow("ordinary") << quint64(16384) << 512 << 4096 << "";
    QTest::newRow("unknown memory, ordinary") << quint64(0) << 512 << 4096 << "";
    // Without a known total there is nothing to compare the maximum with, so even a huge one
    // brings no notice; the check against the minimum still applies, as the next row shows.
    QTest::newRow("unknown memory, much") << quint64(0) << 512 << 1048576 << "";
    QTest::newRow("unknown memory, below the minimum") << quint64(0) << 2048 << 1024 << "below";
}

void JavaSettingsWidgetTest::memoryNotice()
{
    QFETCH(quint64, totalMiB);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QString, notice);
    JavaSettingsFixture env(false);
    QVERIFY(env.dir.isValid());
    // Has to come before makeWidget(), which copies it into the environment.
    env.memoryMiB = totalMiB;
    auto widget = env.makeWidget();
    auto *label = child<QLabel>(*widget, "labelMaxMemNotice");

    child<QSpinBox>(*widget, "minMemSpinBox")->setValue(minimum);
    child<QSpinBox>(*widget, "maxMemSpinBox")->setValue(maximum);
    // The widget is never shown, so isHidden() is asked: isVisible() would be false in all rows.
    QCOMPARE(label->isHidden(), notice.isEmpty());
    if (!notice.isEmpty())
        QVERIFY2(label->text().contains(notice), qPrintable(label->text()));
}

void JavaSettingsWidgetTest::browse_data()
{
    QTest::addColumn<QString>("answer"); // relative to the test folder; "-": cancelled
    QTest::addColumn<bool>("taken");
    QTest::newRow("an executable") << "bin/java" << true;
    QTest::newRow("not executable") << "bin/readme" << false;
    QTest::newRow("missing file") << "bin/nothing" << false;
    QTest::newRow("cancelled") << "-" << false;
}

void JavaSettingsWidgetTest::browse()
{
    QFETCH(QString, answer);
    QFETCH(bool, taken);
    JavaSettingsFixture env(false);
    QVERIFY(env.dir.isValid());
    // Both files exist, but only the first is made to be run, which separates "not executable"
    // from "missing file".
    QVERIFY(FakeJava::write(env.dir.filePath("bin/java"), "exit 0\n"));
    QVERIFY(TestFiles::write(env.dir.filePath("bin/readme"), "text"));
    env.global->setValue("JavaPath", "/before/java");
    auto widget = env.makeWidget();
    // Set after the widget is made, since the environment comes into being with it. A null string
    // is what a cancelled dialog returns.
    env.environment->browseAnswer = answer == "-" ? QString() : env.dir.filePath(answer);

    child<QPushButton>(*widget, "javaBrowseBtn")->click();
    // A refused or cancelled choice leaves the earlier path standing.
    QCOMPARE(child<QLineEdit>(*widget, "javaPathTextBox")->text(),
             taken ? env.dir.filePath(answer) : QStringLiteral("/before/java"));
}

void JavaSettingsWidgetTest::detect_data()
{
    QTest::addColumn<bool>("checkerPresent");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<bool>("is64Bit");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("warning"); // start of the one box; empty: none

    QTest::newRow("64-bit, much memory") << true << true << true << 8192 << "";
    // The limit for 32-bit Java is inclusive: 2048 passes without a word, and 2176 in the next row
    // brings the warning.
    QTest::newRow("32-bit at its limit") << true << true << false << 2048 << "";
    QTest::newRow("32-bit above its limit") << true << true << false << 2176 << "Confirm Selection\tYou selected a 32-bit";
    QTest::newRow("cancelled") << true << false << false << 8192 << "";
    // A Java is scripted as the answer here too, so an unchanged path shows that the dialog was
    // never reached.
    QTest::newRow("checker missing") << false << true << true << 8192 << "Java test failure\tJava checker library";
}

void JavaSettingsWidgetTest::detect()
{
    QFETCH(bool, checkerPresent);
    QFETCH(bool, picked);
    QFETCH(bool, is64Bit);
    QFETCH(int, maximum);
    QFETCH(QString, warning);
    JavaSettingsFixture env(false);
    QVERIFY(env.dir.isValid());
    JavaInstallList installations;
    // The widget is expected to offer this very list; its address is compared below.
    env.services.javaList = &installations;
    if (checkerPresent)
        env.services.jarFiles.insert("JavaCheck.jar", env.dir.filePath("jars/JavaCheck.jar"));
    env.global->setValue("JavaPath", "/before/java");
    auto widget = env.makeWidget();
    // Left null otherwise, which is how a cancelled dialog answers.
    if (picked)
        env.environment->chosen = std::make_shared<JavaInstall>(JavaVersionInfo("17.0.2"), is64Bit ? "amd64" : "x86",
                                                                "/picked/java", is64Bit);
    // Set before the click, because the warning compares the picked Java with the maximum shown at
    // that moment.
    child<QSpinBox>(*widget, "maxMemSpinBox")->setValue(maximum);

    child<QPushButton>(*widget, "javaDetectBtn")->click();
    const bool chosen = checkerPresent && picked;
    // Without the checker library the widget gives up before it offers a list.
    QCOMPARE(env.environment->offeredList, checkerPresent ? &installations : nullptr);
    QCOMPARE(child<QLineEdit>(*widget, "javaPathTextBox")->text(),
             chosen ? QStringLiteral("/picked/java") : QStringLiteral("/before/java"));
    // The two kinds of box are recorded in different places; joined, they prove that there was one
    // box or none, whichever way it was opened.
    const QStringList boxes = env.environment->warnings + env.environment->prompts->boxes;
    QCOMPARE(boxes.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY2(boxes[0].startsWith(warning), qPrintable(boxes[0]));
    // The warning leaves the memory to the user.
    QCOMPARE(child<QSpinBox>(*widget, "maxMemSpinBox")->value(), maximum);
}

void JavaSettingsWidgetTest::javaTestRunsShownValues_data()
{
    QTest::addColumn<bool>("withInstance");
    QTest::addColumn<bool>("ownArguments"); // the instance overrides the arguments
    QTest::addColumn<QStringList>("options");
    // Both heap options carry the maximum of 3072, although the minimum box was never set to that.
    QTest::newRow("global, lines joined")
        << false << true << QStringList{"-ea", "-Dshown=1", "-Xms3072m", "-Xmx3072m"};
    QTest::newRow("instance with its own arguments")
        << true << true << QStringList{"-ea", "-Dshown=1", "-Xms3072m", "-Xmx3072m"};
    // The text typed into the box is ignored because its group is off, so the global argument is
    // used.
    QTest::newRow("instance inheriting the arguments")
        << true << false << QStringList{"-Dglobal=1", "-Xms3072m", "-Xmx3072m"};
}

void JavaSettingsWidgetTest::javaTestRunsShownValues()
{
    QFETCH(bool, withInstance);
    QFETCH(bool, ownArguments);
    QFETCH(QStringList, options);
    JavaSettingsFixture env(withInstance);
    QVERIFY(env.dir.isValid());
    env.services.jarFiles.insert("JavaCheck.jar", env.dir.filePath("jars/JavaCheck.jar"));
    const QString record = env.dir.filePath("arguments");
    const QString java = env.dir.filePath("bin/java");
    // The script first records the arguments it was started with, then prints an answer the widget
    // can take for a working Java.
    QVERIFY(FakeJava::write(java, FakeJava::recordingArguments(record) + FakeJava::printing("amd64", "17.0.2", "X")));
    env.global->setValue("JvmArgs", "-Dglobal=1");
    auto widget = env.makeWidget();
    // The test button sits in the location group, out of reach while it is not overridden.
    child<QGroupBox>(*widget, "javaInstallationGroupBox")->setChecked(true);
    // Without an instance this does nothing, since QGroupBox ignores setChecked() while it is not
    // checkable.
    child<QGroupBox>(*widget, "javaArgumentsGroupBox")->setChecked(ownArguments);
    child<QLineEdit>(*widget, "javaPathTextBox")->setText(java);
    child<QPlainTextEdit>(*widget, "jvmArgsTextBox")->setPlainText("-ea\n-Dshown=1");
    // Nothing is stored before the click, so the expected options can only come from what the
    // boxes show.
    child<QSpinBox>(*widget, "maxMemSpinBox")->setValue(3072);

    auto *button = child<QPushButton>(*widget, "javaTestBtn");
    button->click();
    button->click(); // while the first test runs
    // Still one request: the second click is ignored while the first run is under way.
    QCOMPARE(env.environment->promptRequests, 1);
    // The fake Java runs as a process of its own, so the box appears only after the event loop has
    // turned for a while.
    QTRY_COMPARE_WITH_TIMEOUT(env.environment->prompts->boxes.size(), 1, 10000);
    QVERIFY2(env.environment->prompts->boxes[0].startsWith("Java test success"),
             qPrintable(env.environment->prompts->boxes[0]));
    const QStringList recorded = FakeJava::recordedLines(record);
    // The last two recorded arguments are left out of the comparison; only the options before them
    // are checked, including their order.
    QCOMPARE(recorded.mid(0, recorded.size() - 2), options);

    // Once a test is over, the next click runs another.
    button->click();
    // Counts on from the first run, since the environment and its recorder are the same.
    QCOMPARE(env.environment->promptRequests, 2);
    QTRY_COMPARE_WITH_TIMEOUT(env.environment->prompts->boxes.size(), 2, 10000);
}

QTEST_MAIN(JavaSettingsWidgetTest)
#include "JavaSettingsWidgetTest.moc"
