/*
 * Shows four command fields below an override switch and passes their text in and out unchanged.
 * The owner fills the form with setCommands and later reads it back through isOverridden and the
 * four getters; nothing is saved here. The switch enables or disables the area holding the fields,
 * and texts are set again whenever the language changes.
 */
#include "ui/widgets/settings/CustomCommands.h"

#include "ui/widgets/WrappingCheckBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CustomCommands::CustomCommands(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomCommands"));
    resize(518, 646);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);

    m_overrideCheckBox = new WrappingCheckBox(this);
    m_overrideCheckBox->setObjectName(QStringLiteral("overrideCheckBox"));
    m_overrideCheckBox->setChecked(true);
    layout->addWidget(m_overrideCheckBox);

    m_commandsWidget = new QWidget(this);
    m_commandsWidget->setObjectName(QStringLiteral("customCommandsWidget"));
    auto *grid = new QGridLayout(m_commandsWidget);
    grid->setObjectName(QStringLiteral("gridLayout_4"));
    // Keeps the bottom margin the style gives and drops the other three, so the fields are not
    // indented against the switch above.
    const QMargins styleMargins = grid->contentsMargins();
    grid->setContentsMargins(0, 0, 0, styleMargins.bottom());
    layout->addWidget(m_commandsWidget);

    // A command takes two rows, its label and the field below it. The commands start at rows 0, 3,
    // 7 and 10 and the gaps sit at 2, 6 and 9, so a new command needs two free rows of its own.
    const auto addCommand = [this, grid](int row, const QString &name, const QString &labelName) {
        auto *edit = new QLineEdit(m_commandsWidget);
        edit->setObjectName(name);
        auto *label = new QLabel(m_commandsWidget);
        label->setObjectName(labelName);
        label->setBuddy(edit);
        // The labels are kept in the order of the calls, and retranslateUi finds them by that
        // position. Reordering the addCommand calls alone would put captions on the wrong fields.
        m_labels.append(label);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row + 1, 0);
        return edit;
    };
    const auto addGap = [grid](int row) {
        grid->addItem(new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Fixed), row, 0);
    };
    m_preLoad = addCommand(0, QStringLiteral("preLoadCmdTextBox"), QStringLiteral("labelPreLoadCmd"));
    addGap(2);
    m_preLaunch = addCommand(3, QStringLiteral("preLaunchCmdTextBox"), QStringLiteral("labelPreLaunchCmd"));
    addGap(6);
    m_wrapper = addCommand(7, QStringLiteral("wrapperCmdTextBox"), QStringLiteral("labelWrapperCmd"));
    addGap(9);
    m_postExit = addCommand(10, QStringLiteral("postExitCmdTextBox"), QStringLiteral("labelPostExitCmd"));

    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("labelCustomCmdsDescription"));
    m_description->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_description->setWordWrap(true);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    layout->addWidget(m_description);
    // Takes up the spare height, so the fields and the description stay together at the top.
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The signal fires on changes only. It stays in step because the switch starts ticked and the
    // area starts enabled.
    connect(m_overrideCheckBox, &QCheckBox::toggled, m_commandsWidget, &QWidget::setEnabled);
    // Comes last because it reaches for four labels and the description, which must all exist by
    // then.
    retranslateUi();
}

void CustomCommands::retranslateUi()
{
    m_overrideCheckBox->setText(tr("Override &Global Settings"));
    m_labels.at(0)->setText(tr("&Pre-load Command"));
    m_labels.at(1)->setText(tr("&Pre-launch Command"));
    m_labels.at(2)->setText(tr("&Wrapper Command"));
    m_labels.at(3)->setText(tr("P&ost-exit Command"));
    m_description->setText(
        tr("<html><head/><body><p>Pre-load command runs before the instance's metadata is loaded, pre-launch command "
           "runs before the instance launches and post-exit command runs after it exits.</p><p>All will be run in "
           "the launcher's working folder with extra environment variables:</p><ul><li>$INST_NAME - Name of the "
           "instance</li><li>$INST_ID - ID of the instance (its folder name)</li><li>$INST_DIR - absolute path of "
           "the instance</li><li>$INST_MC_DIR - absolute path of Minecraft</li><li>$INST_JAVA - Java binary used "
           "for launch</li><li>$INST_JAVA_ARGS - command-line parameters used for launch (warning: will not work "
           "correctly if arguments contain spaces)</li></ul><p>Wrapper command allows launching using an extra "
           "wrapper program (like 'optirun' on Linux)</p></body></html>"));
}

// Qt sends LanguageChange when a translator is installed or removed. Only captions are rewritten,
// so commands already typed survive, and the event still goes on to the base class.
void CustomCommands::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Replaces whatever the form held. With instanceLevel false the switch is hidden and ticked, and
// the value of overridden is ignored.
void CustomCommands::setCommands(bool instanceLevel, bool overridden, const QString &preLoad,
    const QString &preLaunch, const QString &wrapper, const QString &postExit)
{
    m_overrideCheckBox->setVisible(instanceLevel);
    // At the global level there is nothing to override: the commands stay enabled.
    m_overrideCheckBox->setChecked(instanceLevel ? overridden : true);
    m_preLoad->setText(preLoad);
    m_preLaunch->setText(preLaunch);
    m_wrapper->setText(wrapper);
    m_postExit->setText(postExit);
}

// True at the global level even after setCommands(false, false, ...), because the hidden switch is
// ticked there; it says something about an instance only when one is being edited.
bool CustomCommands::isOverridden() const { return m_overrideCheckBox->isChecked(); }
// This and the getters below return the text as typed, without trimming, and do so even while the
// switch is off and the fields are disabled. The caller has to consult isOverridden itself.
QString CustomCommands::preLoadCommand() const { return m_preLoad->text(); }
QString CustomCommands::preLaunchCommand() const { return m_preLaunch->text(); }
QString CustomCommands::wrapperCommand() const { return m_wrapper->text(); }
QString CustomCommands::postExitCommand() const { return m_postExit->text(); }
