/*
 * Builds the shortcut form in code and keeps its suggested name and OK button in step with what
 * the user picks. The constructor lays out the widgets, connects them and only then fills the
 * lists, so slots already run during filling. Changes of target, world, server or account override
 * end in refreshNameAndButtons(), which reads the widgets afresh instead of keeping a copy of the
 * choice. writeShortcut() reads the same widgets again and hands the result to an
 * InstanceShortcutWriter, so the dialog object must still exist when it is called.
 */
#include "ui/dialogs/instance/CreateShortcutDialog.h"

#include "minecraft/auth/AccountList.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/world/World.h"
#include "minecraft/world/WorldList.h"
#include "ui/dialogs/instance/IconPickerDialog.h"
#include "ui/dialogs/instance/InstanceShortcutWriter.h"
#include "ui/icons/IconList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

// The widgets must exist before connectSlots() uses them. A null instance leaves the form as
// built, with no places, worlds or accounts listed.
CreateShortcutDialog::CreateShortcutDialog(BaseInstance *instance, WorldList *worlds,
                                           const ShortcutDialogServices &services, QWidget *parent)
    : QDialog(parent), m_instance(instance), m_services(services)
{
    buildForm();
    connectSlots();
    if (!m_instance)
        return;

    m_iconKey = m_instance->iconName();
    if (m_services.icons)
        m_iconButton->setIcon(m_services.icons->iconFor(m_iconKey));
    m_nameBox->setPlaceholderText(instanceName());
    // Worlds are offered only if the profile carries this trait; without it they stay hidden,
    // however many the instance has.
    m_joinsWorlds = m_instance->profileTraits().contains(QStringLiteral("feature:is_quick_play_singleplayer"));

    if (worlds)
        worlds->reload();
    // With no world to join, a server is the only target. Its radio button is checked and then
    // hidden behind a plain label: refreshNameAndButtons() and writeShortcut() ask whether the
    // button is checked, and hiding it does not change that.
    if (!m_joinsWorlds || !worlds || worlds->worlds().isEmpty()) {
        m_worldTarget->hide();
        m_worldBox->hide();
        m_serverTarget->setChecked(true);
        m_serverTarget->hide();
        m_serverLabel->show();
    }

    // Qt returns an empty path when the system has no such location, and that place is then left
    // out. The last entry is added in every case, so index 0 exists even if both folders are
    // missing.
    if (!QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).isEmpty())
        m_saveTargetBox->addItem(tr("Desktop"), QVariant::fromValue(ShortcutTarget::Desktop));
    if (!QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation).isEmpty())
        m_saveTargetBox->addItem(tr("Applications"), QVariant::fromValue(ShortcutTarget::Applications));
    m_saveTargetBox->addItem(tr("Other..."), QVariant::fromValue(ShortcutTarget::Other));
    m_saveTargetBox->setCurrentIndex(0);

    if (m_joinsWorlds && worlds)
        fillWorlds(worlds);
    fillAccounts();
}

CreateShortcutDialog::~CreateShortcutDialog() = default;

// Each widget gets the dialog or one of its group boxes as parent, so Qt deletes it with the
// dialog. Both group boxes start disabled because their checkboxes start unticked.
void CreateShortcutDialog::buildForm()
{
    setObjectName(QStringLiteral("CreateShortcutDialog"));
    setWindowTitle(tr("Create Instance Shortcut"));
    setWindowModality(Qt::ApplicationModal);
    resize(450, 370);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    auto *iconLayout = new QHBoxLayout;
    iconLayout->setObjectName(QStringLiteral("iconBtnLayout"));
    m_iconButton = new QToolButton(this);
    m_iconButton->setObjectName(QStringLiteral("iconButton"));
    m_iconButton->setIconSize(QSize(80, 80));
    m_iconButton->setIcon(QIcon(QStringLiteral(":/icons/instances/grass")));
    iconLayout->addWidget(m_iconButton);
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("iconBtnGridLayout"));
    auto *saveToLabel = new QLabel(tr("Save To:"), this);
    saveToLabel->setObjectName(QStringLiteral("saveToLabel"));
    m_saveTargetBox = new QComboBox(this);
    m_saveTargetBox->setObjectName(QStringLiteral("saveTargetSelectionBox"));
    m_saveTargetBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *nameLabel = new QLabel(tr("Name:"), this);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName(QStringLiteral("instNameTextBox"));
    m_nameBox->setPlaceholderText(tr("Name"));
    grid->addWidget(saveToLabel, 0, 0);
    grid->addWidget(m_saveTargetBox, 0, 1);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(m_nameBox, 1, 1);
    iconLayout->addLayout(grid);
    layout->addLayout(iconLayout);

    m_overrideAccount = new QCheckBox(tr("Override the default account"), this);
    m_overrideAccount->setObjectName(QStringLiteral("overrideAccountCheckbox"));
    m_overrideAccount->setToolTip(tr("Use a different account than the default specified."));
    layout->addWidget(m_overrideAccount);
    m_accountOptions = new QGroupBox(this);
    m_accountOptions->setObjectName(QStringLiteral("accountOptionsGroup"));
    m_accountOptions->setEnabled(false);
    auto *accountLayout = new QVBoxLayout(m_accountOptions);
    accountLayout->setObjectName(QStringLiteral("accountOptionsLayout"));
    m_accountBox = new QComboBox(m_accountOptions);
    m_accountBox->setObjectName(QStringLiteral("accountSelectionBox"));
    accountLayout->addWidget(m_accountBox);
    layout->addWidget(m_accountOptions);

    m_targetCheckbox = new QCheckBox(tr("Select a target to join on launch"), this);
    m_targetCheckbox->setObjectName(QStringLiteral("targetCheckbox"));
    m_targetCheckbox->setToolTip(tr("Specify a world or server to automatically join on launch."));
    layout->addWidget(m_targetCheckbox);
    m_targetOptions = new QGroupBox(this);
    m_targetOptions->setObjectName(QStringLiteral("targetOptionsGroup"));
    m_targetOptions->setEnabled(false);
    auto *targetGrid = new QGridLayout(m_targetOptions);
    targetGrid->setObjectName(QStringLiteral("targetOptionsGridLayout"));
    auto *worldOverlap = new QVBoxLayout;
    worldOverlap->setObjectName(QStringLiteral("worldOverlap"));
    worldOverlap->setSpacing(0);
    m_worldTarget = new QRadioButton(tr("World:"), m_targetOptions);
    m_worldTarget->setObjectName(QStringLiteral("worldTarget"));
    worldOverlap->addWidget(m_worldTarget);
    m_worldBox = new QComboBox(m_targetOptions);
    m_worldBox->setObjectName(QStringLiteral("worldSelectionBox"));
    targetGrid->addLayout(worldOverlap, 0, 0);
    targetGrid->addWidget(m_worldBox, 0, 1);
    auto *serverOverlap = new QVBoxLayout;
    serverOverlap->setObjectName(QStringLiteral("serverOverlap"));
    serverOverlap->setSpacing(0);
    m_serverTarget = new QRadioButton(tr("Server Address:"), m_targetOptions);
    m_serverTarget->setObjectName(QStringLiteral("serverTarget"));
    m_serverLabel = new QLabel(tr("Server Address:"), m_targetOptions);
    m_serverLabel->setObjectName(QStringLiteral("serverLabel"));
    // Hidden explicitly, or the label would appear together with its parent; the constructor shows
    // it when no world can be joined.
    m_serverLabel->hide();
    serverOverlap->addWidget(m_serverTarget);
    serverOverlap->addWidget(m_serverLabel);
    m_serverAddressBox = new QLineEdit(m_targetOptions);
    m_serverAddressBox->setObjectName(QStringLiteral("serverAddressBox"));
    m_serverAddressBox->setPlaceholderText(tr("Server Address"));
    targetGrid->addLayout(serverOverlap, 1, 0);
    targetGrid->addWidget(m_serverAddressBox, 1, 1);
    // The group makes the two buttons exclusive, and neither is checked at first. When worlds are
    // offered, ticking the target checkbox therefore disables OK until the user picks one of the
    // two.
    auto *targetGroup = new QButtonGroup(this);
    targetGroup->setObjectName(QStringLiteral("targetBtnGroup"));
    targetGroup->addButton(m_worldTarget);
    targetGroup->addButton(m_serverTarget);
    layout->addWidget(m_targetOptions);

    auto *note = new QLabel(
        tr("Note: If a shortcut is moved after creation, it won't be deleted when deleting the instance."), this);
    note->setObjectName(QStringLiteral("noteLabel"));
    auto *note2 = new QLabel(tr("You'll need to delete them manually if that is the case."), this);
    note2->setObjectName(QStringLiteral("noteLabel2"));
    layout->addWidget(note);
    layout->addWidget(note2);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The slot names follow the pattern that QMetaObject::connectSlotsByName() binds by object name.
// Nothing here calls it; adding such a call would connect these slots a second time.
void CreateShortcutDialog::connectSlots()
{
    connect(m_iconButton, &QToolButton::clicked, this, &CreateShortcutDialog::on_iconButton_clicked);
    connect(m_overrideAccount, &QCheckBox::stateChanged, this,
            &CreateShortcutDialog::on_overrideAccountCheckbox_stateChanged);
    connect(m_targetCheckbox, &QCheckBox::stateChanged, this, &CreateShortcutDialog::on_targetCheckbox_stateChanged);
    connect(m_worldTarget, &QRadioButton::toggled, this, &CreateShortcutDialog::on_worldTarget_toggled);
    connect(m_serverTarget, &QRadioButton::toggled, this, &CreateShortcutDialog::on_serverTarget_toggled);
    connect(m_worldBox, &QComboBox::currentIndexChanged, this,
            &CreateShortcutDialog::on_worldSelectionBox_currentIndexChanged);
    connect(m_serverAddressBox, &QLineEdit::textChanged, this, &CreateShortcutDialog::on_serverAddressBox_textChanged);
}

// The first entry added becomes current by itself, which runs the selection slot while the loop is
// still going. The target checkbox is unticked then, so the suggested name stays the plain
// instance name.
void CreateShortcutDialog::fillWorlds(WorldList *worlds)
{
    for (World world : worlds->worlds()) {
        if (!world.detailsLoaded())
            world.loadDetails();
        // A world without a level name is shown by its folder. The arg() call with three texts
        // fills them in one pass, so a "%2" inside a name stays as it is.
        const QString shown = world.levelName().isEmpty() ? world.folderName() : world.levelName();
        // The game finds a world to join by its folder; the level name is only what it shows.
        m_worldBox->addItem(tr("%1 [%2] - Last Played: %3")
                                .arg(shown, world.gameType().toDisplayString(),
                                     world.lastPlayed().toString(Qt::ISODate)),
                            world.folderName());
    }
}

// Each account gets one entry, usable or not, so a row in the box equals the row in the account
// list; disabling an item and the final selection both rely on that. A null list skips the loop.
void CreateShortcutDialog::fillAccounts()
{
    AccountList *accounts = m_services.accounts;
    auto *model = qobject_cast<QStandardItemModel *>(m_accountBox->model());
    int current = -1;
    int firstUsable = -1;
    for (int row = 0; accounts && row < accounts->count(); ++row) {
        const MinecraftAccount::Ptr account = accounts->at(row);
        const QString profile = account->accountData().profile.name;
        QString text = profile.isEmpty() ? tr("No Minecraft profile") : profile;
        // The mark goes into the shown text only; the entry's data stays the bare profile name,
        // which writeShortcut() passes on.
        if (account->isInUse())
            text = tr("%1 (in use)").arg(text);
        const QPixmap face = account->renderHeadIcon(64, 64);
        m_accountBox->addItem(face.isNull() ? QIcon::fromTheme(QStringLiteral("noaccount")) : QIcon(face), text,
                              profile);
        // The program finds the account by its profile name: one without a profile cannot be
        // named on the command line.
        if (profile.isEmpty()) {
            if (model)
                model->item(row)->setEnabled(false);
            continue;
        }
        if (firstUsable < 0)
            firstUsable = row;
        if (account == accounts->defaultAccount())
            current = row;
    }
    // If row 0 has no profile, row 1 is usable and row 2 is the default account, row 2 is
    // selected. If the default were row 0, current would stay -1 and row 1 be selected. With no
    // usable account, -1 clears the selection that adding the first entry made.
    m_accountBox->setCurrentIndex(current >= 0 ? current : firstUsable);
    if (firstUsable < 0)
        m_overrideAccount->setEnabled(false);
}

QString CreateShortcutDialog::instanceName() const
{
    return m_instance ? m_instance->instanceName() : QString();
}

void CreateShortcutDialog::on_iconButton_clicked()
{
    const std::optional<QString> key = IconPickerDialog::pick(m_services.icons, this, m_iconKey);
    // No value means the user cancelled or there is no icon list, so below this point the list is
    // known to exist.
    if (!key)
        return;
    m_iconKey = *key;
    m_iconButton->setIcon(m_services.icons->iconFor(m_iconKey));
}

// The refresh is needed because OK depends on the chosen account while the override is ticked; the
// suggested name does not.
void CreateShortcutDialog::on_overrideAccountCheckbox_stateChanged(int state)
{
    m_accountOptions->setEnabled(state == Qt::Checked);
    refreshNameAndButtons();
}

void CreateShortcutDialog::on_targetCheckbox_stateChanged(int state)
{
    m_targetOptions->setEnabled(state == Qt::Checked);
    // No toggled signal has come yet if neither radio button was ever checked, so the boxes are
    // set from the buttons here. Otherwise both would be open for input before a target is picked.
    m_worldBox->setEnabled(m_worldTarget->isChecked());
    m_serverAddressBox->setEnabled(m_serverTarget->isChecked());
    refreshNameAndButtons();
}

void CreateShortcutDialog::on_worldTarget_toggled(bool on)
{
    m_worldBox->setEnabled(on);
    refreshNameAndButtons();
}

void CreateShortcutDialog::on_serverTarget_toggled(bool on)
{
    m_serverAddressBox->setEnabled(on);
    refreshNameAndButtons();
}

void CreateShortcutDialog::on_worldSelectionBox_currentIndexChanged(int)
{
    refreshNameAndButtons();
}

void CreateShortcutDialog::on_serverAddressBox_textChanged(const QString &)
{
    refreshNameAndButtons();
}

// Works out the name to use if the user types none, and whether the form is complete. The name
// becomes placeholder text, so it does not overwrite what the user typed. An unticked target or
// override sets no condition for OK.
void CreateShortcutDialog::refreshNameAndButtons()
{
    QString suggested = instanceName();
    bool ok = true;
    if (m_targetCheckbox->isChecked()) {
        if (m_worldTarget->isChecked()) {
            // For an instance "Pack" and the world folder "New World" this gives "Pack - New
            // World"; the data holds the folder, not the longer text shown. Index -1 means that no
            // world is selected.
            suggested = QStringLiteral("%1 - %2").arg(suggested, m_worldBox->currentData().toString());
            ok = m_worldBox->currentIndex() >= 0;
        } else if (m_serverTarget->isChecked()) {
            suggested = QStringLiteral("%1 - Server %2").arg(suggested, m_serverAddressBox->text());
            ok = !m_serverAddressBox->text().isEmpty();
        } else {
            ok = false;
        }
    }
    // This can only turn ok off, so an incomplete target still blocks OK when the account is fine.
    if (m_overrideAccount->isChecked() && m_accountBox->currentData().toString().isEmpty())
        ok = false;
    m_nameBox->setPlaceholderText(suggested);
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

// Turns the widgets into the writer's fields and extra arguments. For the world folder "New World"
// and an override with profile "Player1" the arguments are --world, New World, --profile, Player1,
// in that order. An unticked target or override adds none.
void CreateShortcutDialog::writeShortcut()
{
    InstanceShortcutWriter shortcut;
    shortcut.subjectText = tr("instance");
    if (m_targetCheckbox->isChecked()) {
        if (m_worldTarget->isChecked()) {
            shortcut.subjectText = tr("world");
            shortcut.extraArguments = {QStringLiteral("--world"), m_worldBox->currentData().toString()};
        } else if (m_serverTarget->isChecked()) {
            shortcut.subjectText = tr("server");
            shortcut.extraArguments = {QStringLiteral("--server"), m_serverAddressBox->text()};
        }
    }
    shortcut.target = m_saveTargetBox->currentData().value<ShortcutTarget>();
    // An empty name box means the suggestion, which refreshNameAndButtons() keeps in the
    // placeholder, so it is read back from there.
    shortcut.name = m_nameBox->text().isEmpty() ? m_nameBox->placeholderText() : m_nameBox->text();
    const QString profile = m_accountBox->currentData().toString();
    if (m_overrideAccount->isChecked() && !profile.isEmpty())
        shortcut.extraArguments += {QStringLiteral("--profile"), profile};
    shortcut.instance = m_instance;
    shortcut.parentWidget = this;
    shortcut.iconKey = m_iconKey;
    shortcut.icons = m_services.icons;
    shortcut.dialogs = m_services.dialogs;
    shortcut.program = m_services.program;
    switch (shortcut.target) {
    case ShortcutTarget::Desktop:
        shortcut.placeOnDesktop();
        break;
    case ShortcutTarget::Applications:
        shortcut.placeInApplications();
        break;
    default:
        shortcut.placeAtChosenPath();
        break;
    }
}
