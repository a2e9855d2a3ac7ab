/*
 * Edits the Java executable, the memory sizes and the JVM arguments, either in the global settings
 * or in those of one instance. The constructor builds the widgets, adapts them to the mode,
 * connects the signals and loads the stored values, in that order. Edits then stay in the widgets
 * until storeToSettings() writes them, except that changing the path of an instance clears
 * AutomaticJava at once. In instance mode the check mark of a group box is its override switch: a
 * checked group is stored, an unchecked one is reset. Dialogs and the memory query go through the
 * Environment, which can be replaced.
 */
#include "ui/widgets/settings/JavaSettingsWidget.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/MachineInfo.h"
#include "core/files/FileSystem.h"
#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"
#include "java/JavaChecker.h"
#include "java/JavaCommon.h"
#include "java/JavaInstall.h"
#include "java/JavaInstallList.h"
#include "java/TestCheck.h"
#include "minecraft/instances/BaseInstance.h"
#include "ui/WidgetLaunchDialogs.h"
#include "ui/dialogs/InstallJavaDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/dialogs/instance/VersionSelectDialog.h"
#include "ui/widgets/WrappingCheckBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A 32-bit JVM cannot reserve more heap than this.
constexpr int javaSettings32BitLimitMiB = 2048;

QSpinBox *javaSettingsSpinBox(QWidget *parent, const char *name, int minimum, int step, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The range has to come before the value: a new QSpinBox ends at 99 and would clamp a start
    // value such as 256. Later setValue() calls are clamped too, so a stored 0 shows as the
    // minimum.
    box->setRange(minimum, 1048576);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

// A spin box with its JVM option beside it, as the value of a form row.
QHBoxLayout *javaSettingsOptionRow(const char *layoutName, QSpinBox *box, const char *labelName, const char *option)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QLatin1String(layoutName));
    row->addWidget(box);
    // The row has no parent widget until the form takes it in, so the label gets its parent from
    // the spin box.
    auto *label = new QLabel(QLatin1String(option), box->parentWidget());
    label->setObjectName(QLatin1String(labelName));
    row->addWidget(label);
    return row;
}

QCheckBox *javaSettingsCheckBox(QWidget *parent, const char *name)
{
    // Returned as a plain QCheckBox, so the callers and the header need not know the wrapping
    // subclass.
    auto *box = new WrappingCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton *javaSettingsButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QSpacerItem *javaSettingsGap()
{
    // The caller must hand the item to a layout, which then owns and deletes it.
    return new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

} // namespace

quint64 JavaSettingsWidget::Environment::physicalMemoryMiB() const
{
    return MachineInfo::physicalMemoryMiB();
}

QString JavaSettingsWidget::Environment::browseForExecutable(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, JavaSettingsWidget::tr("Find Java executable"));
}

// Blocks until the dialog closes. The dialog lives on the stack, so the selected version is
// fetched before it goes out of scope.
BaseVersion::Ptr JavaSettingsWidget::Environment::chooseInstallation(QWidget *parent, BaseVersionList *installations)
{
    VersionSelectDialog dialog(installations, JavaSettingsWidget::tr("Select a Java version"), parent, true);
    dialog.setResizeOn(2);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return dialog.selectedVersion();
}

void JavaSettingsWidget::Environment::warnModal(QWidget *parent, const QString &title, const QString &text)
{
    // The box is owned here and deleted once exec() has returned.
    std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(parent, title, text, QMessageBox::Warning,
                                                                  QMessageBox::Ok, QMessageBox::Ok));
    box->exec();
}

std::shared_ptr<JavaPrompts> JavaSettingsWidget::Environment::javaPrompts(QWidget *parent)
{
    // The launch's boxes are the ones the Java test shows; only their parent differs.
    auto dialogs = std::make_shared<WidgetLaunchDialogs>(WidgetLaunchDialogs::WindowOpener());
    // Each call makes a new object bound to the given parent, so the caller decides how long it
    // lives by keeping the shared pointer.
    dialogs->setParentWidget(parent);
    return dialogs;
}

bool JavaSettingsWidget::Environment::hasJavaDownloader() const
{
    return true;
}

void JavaSettingsWidget::Environment::openJavaDownloader(QWidget *parent, BaseInstance *instance)
{
    Java::InstallDialog dialog(QString(), instance, parent);
    dialog.exec();
}

// The order of the steps matters. The mode must be set up before the values are loaded, because a
// QGroupBox ignores setChecked() until it is checkable, and the total memory must be known before
// the first updateThresholds(). A null environment is replaced here, so m_environment can be used
// without a check everywhere else.
JavaSettingsWidget::JavaSettingsWidget(BaseInstance *instance, QWidget *parent,
                                       std::unique_ptr<Environment> environment)
    : QWidget(parent), m_instance(instance),
      m_environment(environment ? std::move(environment) : std::make_unique<Environment>())
{
    setupUi();
    retranslateUi();
    // The machine's memory does not change while the settings are open.
    m_totalMemoryMiB = m_environment->physicalMemoryMiB();
    if (isGlobal())
        adaptToGlobal();
    else
        adaptToInstance();

    connect(m_javaTestBtn, &QPushButton::clicked, this, &JavaSettingsWidget::onJavaTest);
    connect(m_javaDetectBtn, &QPushButton::clicked, this, &JavaSettingsWidget::onJavaAutodetect);
    connect(m_javaBrowseBtn, &QPushButton::clicked, this, &JavaSettingsWidget::onJavaBrowse);
    connect(m_maxMemSpinBox, &QSpinBox::valueChanged, this, &JavaSettingsWidget::updateThresholds);
    connect(m_minMemSpinBox, &QSpinBox::valueChanged, this, &JavaSettingsWidget::updateThresholds);

    fillFromSettings();
    // Needed although the spin boxes are connected: valueChanged is emitted only on a real change,
    // so stored sizes of 256 and 1024, equal to the start values, would leave the notice label
    // showing its placeholder.
    updateThresholds();
}

JavaSettingsWidget::~JavaSettingsWidget() = default;

// Creates the widgets and layouts without any visible text apart from the JVM option labels;
// retranslateUi() supplies the rest, so it can be repeated when the language changes. Both modes
// get the full set of widgets, and the adapt methods hide what does not apply, so no member
// pointer is null afterwards.
void JavaSettingsWidget::setupUi()
{
    setObjectName(QStringLiteral("JavaSettingsWidget"));
    resize(500, 1000);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    m_javaInstallationGroupBox = new QGroupBox(this);
    m_javaInstallationGroupBox->setObjectName(QStringLiteral("javaInstallationGroupBox"));
    auto *installation = new QGridLayout(m_javaInstallationGroupBox);
    installation->setObjectName(QStringLiteral("gridLayout_2"));
    m_javaExecutableLabel = new QLabel(m_javaInstallationGroupBox);
    m_javaExecutableLabel->setObjectName(QStringLiteral("label_4"));
    installation->addWidget(m_javaExecutableLabel, 0, 0);
    m_javaPathTextBox = new QLineEdit(m_javaInstallationGroupBox);
    m_javaPathTextBox->setObjectName(QStringLiteral("javaPathTextBox"));
    // The buddy receives the focus when the mnemonic in the label's text is pressed.
    m_javaExecutableLabel->setBuddy(m_javaPathTextBox);
    installation->addWidget(m_javaPathTextBox, 1, 0);
    auto *pathButtons = new QHBoxLayout;
    pathButtons->setObjectName(QStringLiteral("horizontalLayout"));
    m_javaDetectBtn = javaSettingsButton(m_javaInstallationGroupBox, "javaDetectBtn");
    pathButtons->addWidget(m_javaDetectBtn);
    m_javaBrowseBtn = javaSettingsButton(m_javaInstallationGroupBox, "javaBrowseBtn");
    pathButtons->addWidget(m_javaBrowseBtn);
    pathButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    installation->addLayout(pathButtons, 2, 0);
    installation->addItem(javaSettingsGap(), 3, 0);
    m_skipCompatibilityCheckBox = javaSettingsCheckBox(m_javaInstallationGroupBox, "skipCompatibilityCheckBox");
    installation->addWidget(m_skipCompatibilityCheckBox, 4, 0);
    m_skipWizardCheckBox = javaSettingsCheckBox(m_javaInstallationGroupBox, "skipWizardCheckBox");
    installation->addWidget(m_skipWizardCheckBox, 5, 0);
    m_autodetectJavaCheckBox = javaSettingsCheckBox(m_javaInstallationGroupBox, "autodetectJavaCheckBox");
    installation->addWidget(m_autodetectJavaCheckBox, 7, 0);
    m_autodownloadJavaCheckBox = javaSettingsCheckBox(m_javaInstallationGroupBox, "autodownloadJavaCheckBox");
    installation->addWidget(m_autodownloadJavaCheckBox, 8, 0);
    installation->addItem(javaSettingsGap(), 9, 0);
    auto *testButtons = new QHBoxLayout;
    testButtons->setObjectName(QStringLiteral("horizontalLayout_4"));
    m_javaTestBtn = javaSettingsButton(m_javaInstallationGroupBox, "javaTestBtn");
    testButtons->addWidget(m_javaTestBtn);
    m_javaDownloadBtn = javaSettingsButton(m_javaInstallationGroupBox, "javaDownloadBtn");
    testButtons->addWidget(m_javaDownloadBtn);
    testButtons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    installation->addLayout(testButtons, 10, 0);
    verticalLayout->addWidget(m_javaInstallationGroupBox);

    m_memoryGroupBox = new QGroupBox(this);
    m_memoryGroupBox->setObjectName(QStringLiteral("memoryGroupBox"));
    auto *memory = new QVBoxLayout(m_memoryGroupBox);
    memory->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Where the label and its field do not fit side by side, the field goes on below the label.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_minMemSpinBox = javaSettingsSpinBox(m_memoryGroupBox, "minMemSpinBox", 8, 128, 256);
    m_maxMemSpinBox = javaSettingsSpinBox(m_memoryGroupBox, "maxMemSpinBox", 8, 128, 1024);
    m_permGenSpinBox = javaSettingsSpinBox(m_memoryGroupBox, "permGenSpinBox", 4, 8, 64);
    m_labelMinMem = new QLabel(m_memoryGroupBox);
    m_labelMinMem->setObjectName(QStringLiteral("labelMinMem"));
    // Set by hand because the form row receives a layout as its field, and QFormLayout picks a
    // buddy by itself only for a text label with a widget field. Without it the mnemonic would
    // lead nowhere.
    m_labelMinMem->setBuddy(m_minMemSpinBox);
    form->addRow(m_labelMinMem, javaSettingsOptionRow("horizontalLayout_3", m_minMemSpinBox, "label", "(-Xms)"));
    m_labelMaxMem = new QLabel(m_memoryGroupBox);
    m_labelMaxMem->setObjectName(QStringLiteral("labelMaxMem"));
    m_labelMaxMem->setBuddy(m_maxMemSpinBox);
    form->addRow(m_labelMaxMem, javaSettingsOptionRow("horizontalLayout_5", m_maxMemSpinBox, "label_2", "(-Xmx)"));
    m_labelPermGen = new QLabel(m_memoryGroupBox);
    m_labelPermGen->setObjectName(QStringLiteral("label_11"));
    m_labelPermGen->setBuddy(m_permGenSpinBox);
    form->addRow(m_labelPermGen,
                 javaSettingsOptionRow("horizontalLayout_6", m_permGenSpinBox, "label_3", "(-XX:PermSize)"));
    memory->addLayout(form);
    m_lowMemWarningCheckBox = javaSettingsCheckBox(m_memoryGroupBox, "lowMemWarningCheckBox");
    memory->addWidget(m_lowMemWarningCheckBox);
    m_labelMaxMemNotice = new QLabel(m_memoryGroupBox);
    m_labelMaxMemNotice->setObjectName(QStringLiteral("labelMaxMemNotice"));
    memory->addWidget(m_labelMaxMemNotice);
    verticalLayout->addWidget(m_memoryGroupBox);

    m_javaArgumentsGroupBox = new QGroupBox(this);
    m_javaArgumentsGroupBox->setObjectName(QStringLiteral("javaArgumentsGroupBox"));
    auto *arguments = new QGridLayout(m_javaArgumentsGroupBox);
    arguments->setObjectName(QStringLiteral("gridLayout_6"));
    m_jvmArgsTextBox = new QPlainTextEdit(m_javaArgumentsGroupBox);
    m_jvmArgsTextBox->setObjectName(QStringLiteral("jvmArgsTextBox"));
    arguments->addWidget(m_jvmArgsTextBox, 1, 1);
    // The stretch factor of 1 gives spare height to the arguments box, while the other two groups
    // have a factor of 0.
    verticalLayout->addWidget(m_javaArgumentsGroupBox, 1);

    // Tab order would otherwise follow creation order, in which the three spin boxes are
    // neighbours but later layout changes could shift others. Add a new input here at its visual
    // position; hidden widgets may stay in the list, as Qt skips them when tabbing.
    const QList<QWidget *> tabOrder{m_javaPathTextBox,          m_javaDetectBtn,         m_javaBrowseBtn,
                                    m_skipCompatibilityCheckBox, m_skipWizardCheckBox,   m_autodetectJavaCheckBox,
                                    m_autodownloadJavaCheckBox,  m_javaTestBtn,          m_javaDownloadBtn,
                                    m_minMemSpinBox,             m_maxMemSpinBox,        m_permGenSpinBox,
                                    m_lowMemWarningCheckBox,     m_jvmArgsTextBox};
    // Links each widget to the one before it, so the loop starts at the second entry.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Sets every translated text anew and may run any number of times. It also puts the placeholder
// into the memory notice label, so a caller has to run updateThresholds() afterwards to bring back
// a current warning.
void JavaSettingsWidget::retranslateUi()
{
    setWindowTitle(tr("Form"));
    m_javaInstallationGroupBox->setTitle(tr("Java Insta&llation"));
    m_javaExecutableLabel->setText(tr("Java &Executable"));
    m_javaDetectBtn->setText(tr("&Detect"));
    m_javaBrowseBtn->setText(tr("&Browse"));
    m_skipCompatibilityCheckBox->setText(tr("Skip Java compatibility checks"));
    m_skipCompatibilityCheckBox->setToolTip(
        tr("If enabled, the launcher will not check if an instance is compatible with the selected Java version."));
    m_skipWizardCheckBox->setText(tr("Skip Java setup prompt on startup"));
    m_skipWizardCheckBox->setToolTip(
        tr("If enabled, the launcher won't prompt you to choose a Java version if one is not found on startup."));
    m_autodetectJavaCheckBox->setText(tr("Auto-&detect Java version"));
    m_autodownloadJavaCheckBox->setText(tr("Auto-download &Mojang Java"));
    m_autodownloadJavaCheckBox->setToolTip(
        tr("Automatically downloads and selects the Java build recommended by Mojang."));
    m_javaTestBtn->setText(tr("Test S&ettings"));
    m_javaDownloadBtn->setText(tr("Open Java &Downloader"));

    m_memoryGroupBox->setTitle(tr("Memor&y"));
    m_labelMinMem->setText(tr("M&inimum Memory Usage:"));
    m_labelMaxMem->setText(tr("Ma&ximum Memory Usage:"));
    m_labelPermGen->setText(tr("&PermGen Size:"));
    const QString suffix = tr(" MiB");
    m_minMemSpinBox->setSuffix(suffix);
    m_minMemSpinBox->setToolTip(tr("The amount of memory Minecraft is started with."));
    m_maxMemSpinBox->setSuffix(suffix);
    m_maxMemSpinBox->setToolTip(tr("The maximum amount of memory Minecraft is allowed to use."));
    m_permGenSpinBox->setSuffix(suffix);
    m_permGenSpinBox->setToolTip(tr("The amount of memory available to store loaded Java classes."));
    m_lowMemWarningCheckBox->setText(tr("Warn when there is not enough free memory"));
    m_labelMaxMemNotice->setText(tr("Memory Notice"));

    m_javaArgumentsGroupBox->setTitle(tr("Java Argumen&ts"));
}

void JavaSettingsWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        // Must follow retranslateUi(), which has just overwritten the notice. This also rebuilds
        // the warning in the new language.
        updateThresholds();
    }
    QWidget::changeEvent(event);
}

// Turns the form into an override editor: hides the options that exist only globally and makes the
// three groups checkable. Unchecking a group also disables the widgets inside it, which is how Qt
// treats a checkable group box.
void JavaSettingsWidget::adaptToInstance()
{
    // Both the build and the environment must offer a downloader for the button to appear.
    m_javaDownloadBtn->setVisible(BuildInfo::current().javaDownloaderEnabled && m_environment->hasJavaDownloader());
    m_skipWizardCheckBox->hide();
    m_autodetectJavaCheckBox->hide();
    m_autodownloadJavaCheckBox->hide();
    m_javaInstallationGroupBox->setCheckable(true);
    m_memoryGroupBox->setCheckable(true);
    m_javaArgumentsGroupBox->setCheckable(true);

    // Automatic Java selection changes these behind our back; show its choice at once.
    SettingsObject *settings = m_instance->settingsObject();
    QGroupBox *group = m_javaInstallationGroupBox;
    QLineEdit *path = m_javaPathTextBox;
    // A setting that is not registered yields null here, and the live update is then left out. The
    // group box is the context object, so the connection ends with it.
    if (const auto gate = settings->findSetting(QStringLiteral("OverrideJavaLocation")))
        connect(gate.get(), &Setting::SettingChanged, group, [group, settings] {
            group->setChecked(settings->value(QStringLiteral("OverrideJavaLocation")).toBool());
        });
    if (const auto javaPath = settings->findSetting(QStringLiteral("JavaPath")))
        connect(javaPath.get(), &Setting::SettingChanged, group, [path, settings] {
            // Setting the text emits textChanged, which reaches the handler below that watches for
            // a path chosen by the user.
            path->setText(settings->value(QStringLiteral("JavaPath")).toString());
        });

    connect(m_javaDownloadBtn, &QPushButton::clicked, this,
            [this] { m_environment->openJavaDownloader(this, m_instance); });
    // A path the user chose is no longer the automatic choice.
    connect(m_javaPathTextBox, &QLineEdit::textChanged, this, [settings](const QString &text) {
        // The comparison tells an edit from a mere refresh, since both emit textChanged. If the
        // setting becomes /opt/a/java and the box is filled from it, the two are equal and
        // AutomaticJava stays. If the user then types one more character they differ, and
        // AutomaticJava is cleared at once, without waiting for storeToSettings().
        if (settings->value(QStringLiteral("JavaPath")).toString() != text)
            settings->setValue(QStringLiteral("AutomaticJava"), false);
    });
}

// Hides the downloader button, which needs an instance, and ties automatic download to automatic
// detection. In a build without the downloader the download option is hidden as well, so the link
// between the two boxes is not needed.
void JavaSettingsWidget::adaptToGlobal()
{
    m_javaDownloadBtn->hide();
    if (!BuildInfo::current().javaDownloaderEnabled) {
        m_autodownloadJavaCheckBox->hide();
        return;
    }
    // Qt 6.4 has no checkStateChanged.
    connect(m_autodetectJavaCheckBox, &QCheckBox::stateChanged, this, [this](int state) {
        // Turning detection off also clears the download box, so that a later storeToSettings()
        // writes both as false. Turning it on again enables the box but does not restore its
        // former check mark.
        const bool detecting = state != Qt::Unchecked;
        m_autodownloadJavaCheckBox->setEnabled(detecting);
        if (!detecting)
            m_autodownloadJavaCheckBox->setChecked(false);
    });
}

// Gives the store this widget edits, not owned by the caller. It is null in global mode when the
// application services are absent, so loading and storing check it first.
SettingsObject *JavaSettingsWidget::settings() const
{
    if (m_instance)
        return m_instance->settingsObject();
    AppServices *services = AppServices::instance();
    return services ? services->globalSettings() : nullptr;
}

// In global mode the groups have no switch and count as active whatever their check state.
bool JavaSettingsWidget::groupApplies(const QGroupBox *group) const
{
    return isGlobal() || group->isChecked();
}

// Joins the lines of the text box with spaces, since line breaks serve only to make the input
// readable: "-Xss1M", a line break and "-Da=b" become "-Xss1M -Da=b". An empty line leaves a
// second space.
QString JavaSettingsWidget::jvmArgumentsText() const
{
    return m_jvmArgsTextBox->toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Loads the stored values into the widgets and can be called again to drop unsaved edits. Without
// a settings object the widgets keep what they show.
void JavaSettingsWidget::fillFromSettings()
{
    SettingsObject *s = settings();
    if (!s)
        return;
    m_javaInstallationGroupBox->setChecked(s->value(QStringLiteral("OverrideJavaLocation")).toBool());
    m_javaPathTextBox->setText(s->value(QStringLiteral("JavaPath")).toString());
    m_skipCompatibilityCheckBox->setChecked(s->value(QStringLiteral("IgnoreJavaCompatibility")).toBool());

    // Global mode has no override switch, so the group counts as on and the override setting is
    // not read.
    m_javaArgumentsGroupBox->setChecked(isGlobal() || s->value(QStringLiteral("OverrideJavaArgs")).toBool());
    m_jvmArgsTextBox->setPlainText(s->value(QStringLiteral("JvmArgs")).toString());

    if (isGlobal()) {
        m_skipWizardCheckBox->setChecked(s->value(QStringLiteral("IgnoreJavaWizard")).toBool());
        // Detection has to be loaded before download: its change handler may clear the download
        // box, and the stored value set afterwards would otherwise be lost.
        m_autodetectJavaCheckBox->setChecked(s->value(QStringLiteral("AutomaticJavaSwitch")).toBool());
        // Set directly as well, because a box that starts unchecked emits no change when the
        // stored value is false, and the handler would not run.
        m_autodownloadJavaCheckBox->setEnabled(m_autodetectJavaCheckBox->isChecked());
        m_autodownloadJavaCheckBox->setChecked(s->value(QStringLiteral("AutomaticJavaDownload")).toBool());
    }

    m_memoryGroupBox->setChecked(isGlobal() || s->value(QStringLiteral("OverrideMemory")).toBool());
    const int min = s->value(QStringLiteral("MinMemAlloc")).toInt();
    const int max = s->value(QStringLiteral("MaxMemAlloc")).toInt();
    // A stored pair in the wrong order is swapped for display: a minimum of 4096 with a maximum of
    // 1024 shows as 1024 and 4096.
    m_minMemSpinBox->setValue(qMin(min, max));
    m_maxMemSpinBox->setValue(qMax(min, max));
    m_permGenSpinBox->setValue(s->value(QStringLiteral("PermGen")).toInt());
    m_lowMemWarningCheckBox->setChecked(s->value(QStringLiteral("LowMemWarning")).toBool());
}

// Writes an override switch in instance mode and does nothing in global mode. It uses settings()
// unchecked, so the caller must already know that it is not null.
void JavaSettingsWidget::storeGate(const QString &gate, bool checked)
{
    if (!isGlobal())
        settings()->setValue(gate, checked);
}

// Writes the widgets back group by group. A group that does not apply has its values reset rather
// than saved, so what the user typed there is not kept in the instance's settings. In global mode
// all three groups apply and nothing is reset.
void JavaSettingsWidget::storeToSettings()
{
    SettingsObject *s = settings();
    if (!s)
        return;
    // Read once up front: storing the switch can emit SettingChanged, whose handler sets the group
    // box, and the branch below must not depend on that.
    const bool location = groupApplies(m_javaInstallationGroupBox);
    storeGate(QStringLiteral("OverrideJavaLocation"), location);
    if (location) {
        s->setValue(QStringLiteral("JavaPath"), m_javaPathTextBox->text());
        s->setValue(QStringLiteral("IgnoreJavaCompatibility"), m_skipCompatibilityCheckBox->isChecked());
    } else {
        s->resetValue(QStringLiteral("JavaPath"));
        s->resetValue(QStringLiteral("IgnoreJavaCompatibility"));
    }

    // These options are hidden in instance mode and are not loaded there, so writing them would
    // store meaningless check states.
    if (isGlobal()) {
        s->setValue(QStringLiteral("IgnoreJavaWizard"), m_skipWizardCheckBox->isChecked());
        s->setValue(QStringLiteral("AutomaticJavaSwitch"), m_autodetectJavaCheckBox->isChecked());
        s->setValue(QStringLiteral("AutomaticJavaDownload"), m_autodownloadJavaCheckBox->isChecked());
    }

    const bool memory = groupApplies(m_memoryGroupBox);
    storeGate(QStringLiteral("OverrideMemory"), memory);
    if (memory) {
        // Never stored inverted: the launch passes them as -Xms and -Xmx as they are.
        const int a = m_minMemSpinBox->value();
        const int b = m_maxMemSpinBox->value();
        // Entries of 2048 and 512 are stored as a minimum of 512 and a maximum of 2048. The spin
        // boxes keep the order the user typed until the next fillFromSettings().
        s->setValue(QStringLiteral("MinMemAlloc"), qMin(a, b));
        s->setValue(QStringLiteral("MaxMemAlloc"), qMax(a, b));
        s->setValue(QStringLiteral("PermGen"), m_permGenSpinBox->value());
        s->setValue(QStringLiteral("LowMemWarning"), m_lowMemWarningCheckBox->isChecked());
    } else {
        // These are the same four keys that the branch above writes; a new memory setting has to
        // be added in both places.
        for (const char *id : {"MinMemAlloc", "MaxMemAlloc", "PermGen", "LowMemWarning"})
            s->resetValue(QLatin1String(id));
    }

    const bool arguments = groupApplies(m_javaArgumentsGroupBox);
    storeGate(QStringLiteral("OverrideJavaArgs"), arguments);
    if (arguments)
        s->setValue(QStringLiteral("JvmArgs"), jvmArgumentsText());
    else
        s->resetValue(QStringLiteral("JvmArgs"));
}

// Takes over a picked file only if it exists and can be executed; otherwise, or on cancel, the
// path box stays as it was.
void JavaSettingsWidget::onJavaBrowse()
{
    const QString chosen = m_environment->browseForExecutable(this);
    if (chosen.isEmpty())
        return;
    // The check below runs on the converted path, so it tests exactly the text that goes into the
    // box.
    const QString path = FS::relativeToCurrent(chosen);
    const QFileInfo file(path);
    if (file.exists() && file.isExecutable())
        m_javaPathTextBox->setText(path);
}

// Lets the user pick one of the listed installations and puts its path into the box. The checker
// jar is looked up first, and if it is absent the user is told so and no list is opened.
void JavaSettingsWidget::onJavaAutodetect()
{
    AppServices *services = AppServices::instance();
    if (!services || services->findJarFile(JavaChecker::jarFileName()).isEmpty()) {
        JavaCommon::reportCheckerJarMissing(m_environment->javaPrompts(this).get());
        return;
    }
    JavaInstallList *installations = services->javaInstallList();
    if (!installations)
        return;
    // The cast gives null both for a cancelled dialog and for an entry that is not a JavaInstall,
    // so one check covers both.
    const auto install = std::dynamic_pointer_cast<JavaInstall>(m_environment->chooseInstallation(this, installations));
    if (!install)
        return;
    // In instance mode a path that differs from the stored one also clears AutomaticJava through
    // the textChanged handler.
    m_javaPathTextBox->setText(install->path);
    // This only warns; the maximum is left for the user to lower. With a 32-bit Java, 2048 passes
    // without a message and 2049 brings it up.
    if (!install->is64Bit && m_maxMemSpinBox->value() > javaSettings32BitLimitMiB)
        m_environment->warnModal(this, tr("Confirm Selection"),
                                 tr("You selected a 32-bit version of Java.\nThis installation does not support more "
                                    "than 2048MiB of RAM.\nPlease make sure that the maximum memory value is lower."));
}

// Tests the values as they stand in the widgets, saved or not. The test runs on after this method
// returns, and m_testCheck keeps it alive and marks it as running.
void JavaSettingsWidget::onJavaTest()
{
    // A click during a running test is ignored; replacing the pointer would drop the test in
    // progress.
    if (m_testCheck)
        return;
    // An instance that does not override the arguments runs with the global ones.
    const QString arguments = groupApplies(m_javaArgumentsGroupBox) ? jvmArgumentsText()
                                                                     : AppServices::stringSetting(QStringLiteral("JvmArgs"));
    m_testCheck = makeShared<JavaCommon::TestCheck>(m_environment->javaPrompts(this), m_javaPathTextBox->text(),
                                                    arguments, m_minMemSpinBox->value(), m_maxMemSpinBox->value(),
                                                    m_permGenSpinBox->value());
    // Connected before the start, so that even a test that finishes within startTest() clears the
    // pointer and the button works again.
    connect(m_testCheck.get(), &JavaCommon::TestCheck::finished, this, [this] { m_testCheck.reset(); });
    m_testCheck->startTest();
}

void JavaSettingsWidget::updateThresholds()
{
    // A machine that cannot tell its memory gets no capacity notices: against 0 every value
    // would exceed it.
    const quint64 total = m_totalMemoryMiB;
    // Widened to the type of the total, which avoids comparing signed with unsigned numbers. The
    // spin box minimum is positive, so the conversion cannot wrap.
    const auto max = quint64(m_maxMemSpinBox->value());
    const auto min = quint64(m_minMemSpinBox->value());
    const QString red = QStringLiteral("<span style='color:red'>%1</span>");
    const QString yellow = QStringLiteral("<span style='color:#f5c211'>%1</span>");
    // The first matching case wins, so a capacity warning hides the one about the minimum. With
    // 16384 MiB in the machine, a maximum of 16384 gives red; 14746 gives yellow, since 147460 is
    // more than 147456; 14745 gives no capacity notice and leads on to the comparison with the
    // minimum. Multiplying both sides avoids the rounding of an integer division.
    QString notice;
    if (total != 0 && max >= total)
        notice = red.arg(tr("Your maximum memory allocation exceeds your system memory capacity."));
    else if (total != 0 && max * 10 > total * 9)
        notice = yellow.arg(tr("Your maximum memory allocation is close to your system memory capacity."));
    else if (max < min)
        notice = yellow.arg(tr("Your maximum memory allocation is below the minimum memory allocation."));
    m_labelMaxMemNotice->setText(notice.isEmpty() ? tr("Memory Notice") : notice);
    // The label takes up space in the layout only while there is something to report.
    m_labelMaxMemNotice->setVisible(!notice.isEmpty());
}
