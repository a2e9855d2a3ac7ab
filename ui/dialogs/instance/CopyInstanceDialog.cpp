/*
 * Lets the user choose the name, group, icon and options for a copy of an instance and holds the
 * choices; no files are copied here. The constructor builds the form, connects the slots and then
 * fills the boxes, so a change already passes through its slot into m_options. A slot writes its
 * field first, then the update methods enable, disable and untick the boxes that depend on it.
 * These calls nest, because unticking a box runs its slot in turn, and they end because a box
 * whose state stays the same sends no signal.
 */
#include "ui/dialogs/instance/CopyInstanceDialog.h"

#include "core/BuildInfo.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "ui/DesktopShell.h"
#include "ui/WindowSettings.h"
#include "ui/dialogs/instance/IconPickerDialog.h"
#include "ui/icons/IconList.h"
#include "ui/widgets/PageScrollArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QFrame *copyDialogLine(const char *objectName, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(objectName));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// source is kept by reference and has to outlive the dialog, while instances and namer are used
// only during construction. Without instances the group list has just the empty entry, and without
// icons the button gets no picture here.
CopyInstanceDialog::CopyInstanceDialog(BaseInstance &source, const InstanceList *instances, IconList *icons,
                                       QWidget *parent, const FileSystemNamer &namer)
    : QDialog(parent), m_source(source), m_icons(icons)
{
    buildForm();
    connectSlots();
    // Tall enough to show every option where the screen has room; shown as it opens, the dialog
    // is then kept on its screen, the options scrolling above the buttons.
    resize(WindowSettings::showingWhole(this, findChild<QScrollArea *>(QStringLiteral("optionsScrollArea"))));

    m_iconKey = source.iconName();
    if (m_icons)
        m_iconButton->setIcon(m_icons->iconFor(m_iconKey));
    m_nameBox->setText(source.instanceName());
    // An empty name sends no change: OK must still learn of it.
    on_instNameTextBox_textChanged(m_nameBox->text());
    m_nameBox->setFocus();

    // The empty entry at index 0 stands for no group; a source whose group is not found in the
    // list falls back to it.
    m_groupBox->addItem(QString());
    if (instances) {
        m_groupBox->addItems(instances->groupNames());
        const int index = m_groupBox->findText(instances->groupNameOf(source.id()));
        m_groupBox->setCurrentIndex(index < 0 ? 0 : index);
    }
    // There is a line edit only because buildForm() made the box editable.
    m_groupBox->lineEdit()->setPlaceholderText(tr("No group"));

    fillFromOptions();

    // Support is judged by the folder of the source. A namer, if given, supplies the type name in
    // place of FS::describeStorage().
    const QString folder = source.instanceRoot();
    const QString typeName = namer ? namer(folder) : FS::describeStorage(folder).fsTypeName;
    const FS::FilesystemType type = FS::detectFilesystemType(typeName);
    // The two tests lean opposite ways: a type that is in neither set gets no cloning but may be
    // linked.
    m_cloneSupported = FS::cloneCapableFileSystems.contains(type);
    m_linkSupported = !FS::linklessFileSystems.contains(type);
    m_cloneSupportedLabel->setText(m_cloneSupported
                                       ? tr("Reflinks are supported on %1").arg(FS::fileSystemTypeName(type))
                                       : tr("Reflinks aren't supported on %1").arg(FS::fileSystemTypeName(type)));

    m_symbolicLinks->setIcon(style()->standardIcon(QStyle::SP_VistaShield));
    m_symbolicLinks->setToolTip(tr("Use symbolic links instead of copying files.") + QLatin1Char('\n') +
                                tr("On Windows, symbolic links may require admin permission to create."));

    // Both calls need the two support flags, so they come after the detection. They open the boxes
    // that buildForm() left disabled, where these apply.
    updateLinkOptions();
    updateUseCloneCheckbox();

    connect(m_buttonBox->button(QDialogButtonBox::Help), &QPushButton::clicked, this, &CopyInstanceDialog::help);
    m_buttonBox->button(QDialogButtonBox::Help)->setText(tr("Help"));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
}

CopyInstanceDialog::~CopyInstanceDialog() = default;

QCheckBox *CopyInstanceDialog::addCheckBox(const char *objectName, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(objectName));
    return box;
}

// Makes and places the widgets; the option slots are connected later. A new copy option takes more
// than a box: it also goes into the grid, the tab order, m_copyOptions and allCopyOptionsSet().
// Widgets made with the dialog as parent move to the scrolled body when its layout takes them.
void CopyInstanceDialog::buildForm()
{
    setObjectName(QStringLiteral("CopyInstanceDialog"));
    setWindowTitle(tr("Copy Instance"));
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral(":/icons/toolbar/copy")));

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("outerLayout"));
    // The options scroll in their own area, the buttons under it: all of them make the dialog
    // taller than a small screen.
    auto *area = new PageScrollArea(this);
    area->setObjectName(QStringLiteral("optionsScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto *body = new QWidget(area);
    body->setObjectName(QStringLiteral("optionsBody"));
    area->setWidget(body);
    area->viewport()->setAutoFillBackground(false);
    outer->addWidget(area);
    auto *layout = new QVBoxLayout(body);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);

    auto *iconLayout = new QHBoxLayout;
    iconLayout->setObjectName(QStringLiteral("iconBtnLayout"));
    m_iconButton = new QToolButton(this);
    m_iconButton->setObjectName(QStringLiteral("iconButton"));
    m_iconButton->setIconSize(QSize(80, 80));
    iconLayout->addStretch();
    iconLayout->addWidget(m_iconButton);
    iconLayout->addStretch();
    layout->addLayout(iconLayout);

    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName(QStringLiteral("instNameTextBox"));
    m_nameBox->setPlaceholderText(tr("Name"));
    layout->addWidget(m_nameBox);
    layout->addWidget(copyDialogLine("line", this));

    auto *groupLayout = new QGridLayout;
    groupLayout->setObjectName(QStringLiteral("groupDropdownLayout"));
    groupLayout->setVerticalSpacing(6);
    auto *groupLabel = new QLabel(tr("&Group"), this);
    groupLabel->setObjectName(QStringLiteral("labelVersion_3"));
    m_groupBox = new QComboBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    // Editable, so that a group not yet in the list can be typed.
    m_groupBox->setEditable(true);
    m_groupBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    groupLabel->setBuddy(m_groupBox);
    groupLayout->addWidget(groupLabel, 0, 0);
    groupLayout->addWidget(m_groupBox, 0, 1);
    layout->addLayout(groupLayout);

    auto *copyGroup = new QGroupBox(tr("Instance Copy Options"), this);
    copyGroup->setObjectName(QStringLiteral("copyOptionsGroup"));
    auto *copyLayout = new QGridLayout(copyGroup);
    copyLayout->setObjectName(QStringLiteral("copyOptionsLayout"));
    auto *keepPlaytime = addCheckBox("keepPlaytimeCheckbox", tr("Keep play time"), copyGroup);
    auto *screenshots = addCheckBox("copyScreenshotsCheckbox", tr("Copy screenshots"), copyGroup);
    auto *saves = addCheckBox("copySavesCheckbox", tr("Copy saves"), copyGroup);
    auto *shaderPacks = addCheckBox("copyShaderPacksCheckbox", tr("Copy shader packs"), copyGroup);
    auto *gameOptions = addCheckBox("copyGameOptionsCheckbox", tr("Copy game options"), copyGroup);
    gameOptions->setToolTip(tr("Copy the in-game options like FOV, max framerate, etc."));
    auto *servers = addCheckBox("copyServersCheckbox", tr("Copy servers"), copyGroup);
    auto *resPacks = addCheckBox("copyResPacksCheckbox", tr("Copy resource packs"), copyGroup);
    auto *mods = addCheckBox("copyModsCheckbox", tr("Copy mods"), copyGroup);
    mods->setToolTip(tr("Disabling this will still keep the mod loader (ex: Fabric, Quilt, etc.) but erase the mods "
                        "folder and their configs."));
    m_selectAll = addCheckBox("selectAllCheckbox", tr("Select all"), copyGroup);
    // Two to a row by index: servers has index 5 and lands in row 2, column 1. The eight boxes
    // fill rows 0 to 3, which leaves row 4 to "Select all"; a tenth box would land on its cell.
    const QList<QCheckBox *> grid{keepPlaytime, screenshots, saves, shaderPacks, gameOptions, servers, resPacks, mods};
    for (int i = 0; i < grid.size(); ++i)
        copyLayout->addWidget(grid.at(i), i / 2, i % 2);
    copyLayout->addWidget(m_selectAll, 4, 1);
    layout->addWidget(copyGroup);
    // Ties each box to its field through a pointer to member, so that connecting, filling and
    // selecting all can loop over one table.
    m_copyOptions = {
        {saves, &InstanceCopyOptions::copySaves},
        {keepPlaytime, &InstanceCopyOptions::keepPlayTime},
        {gameOptions, &InstanceCopyOptions::copyGameOptions},
        {resPacks, &InstanceCopyOptions::copyResourcePacks},
        {shaderPacks, &InstanceCopyOptions::copyShaderPacks},
        {servers, &InstanceCopyOptions::copyServers},
        {mods, &InstanceCopyOptions::copyMods},
        {screenshots, &InstanceCopyOptions::copyScreenshots},
    };

    layout->addWidget(copyDialogLine("line_2", this));
    auto *advancedLabel = new QLabel(tr("Advanced Copy Options"), this);
    advancedLabel->setObjectName(QStringLiteral("advancedOptionsLabel"));
    advancedLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(advancedLabel);

    auto *modeLayout = new QVBoxLayout;
    modeLayout->setObjectName(QStringLiteral("copyModeLayout"));
    auto *linkGroup = new QGroupBox(tr("Symbolic and Hard Link Options"), this);
    linkGroup->setObjectName(QStringLiteral("linkFilesGroup"));
    linkGroup->setToolTip(tr("Use symbolic or hard links instead of copying files."));
    auto *linkLayout = new QVBoxLayout(linkGroup);
    linkLayout->setObjectName(QStringLiteral("linkOptionsLayout"));
    auto *linkLabel = new QLabel(tr("Links are supported on most filesystems except FAT"), linkGroup);
    linkLabel->setObjectName(QStringLiteral("linkOptionsLabel"));
    linkLabel->setAlignment(Qt::AlignCenter);
    linkLayout->addWidget(linkLabel);
    auto *linkGrid = new QGridLayout;
    linkGrid->setObjectName(QStringLiteral("linkOptionsGridLayout"));
    linkGrid->setContentsMargins(6, 6, 6, 6);
    m_symbolicLinks = addCheckBox("symbolicLinksCheckbox", tr("Use symbolic links"), linkGroup);
    m_recursiveLink = addCheckBox("recursiveLinkCheckbox", tr("Link files recursively"), linkGroup);
    m_recursiveLink->setToolTip(tr("Link each resource individually instead of linking whole folders at once"));
    // Hard links force this option and symbolic links offer it, so updateLinkOptions() alone opens
    // the box.
    m_recursiveLink->setEnabled(false);
    m_hardLinks = addCheckBox("hardLinksCheckbox", tr("Use hard links"), linkGroup);
    m_hardLinks->setToolTip(tr("Use hard links instead of copying files."));
    m_dontLinkSaves = addCheckBox("dontLinkSavesCheckbox", tr("Don't link saves"), linkGroup);
    m_dontLinkSaves->setToolTip(tr("If \"copy saves\" is selected world save data will be copied instead of linked "
                                   "and thus not shared between instances."));
    m_dontLinkSaves->setEnabled(false);
    linkGrid->addWidget(m_symbolicLinks, 0, 0);
    linkGrid->addWidget(m_recursiveLink, 0, 1);
    linkGrid->addWidget(m_hardLinks, 1, 0);
    linkGrid->addWidget(m_dontLinkSaves, 1, 1);
    linkLayout->addLayout(linkGrid);
    modeLayout->addWidget(linkGroup);

    auto *cloneGroup = new QGroupBox(tr("CoW (Copy-on-Write) Options"), this);
    cloneGroup->setObjectName(QStringLiteral("horizontalGroupBox"));
    auto *cloneLayout = new QHBoxLayout(cloneGroup);
    cloneLayout->setObjectName(QStringLiteral("useCloneLayout"));
    m_useClone = addCheckBox("useCloneCheckbox", tr("Clone instead of copying"), cloneGroup);
    m_useClone->setToolTip(tr("Files cloned with reflinks take up no extra space until they are modified."));
    m_useClone->setEnabled(false);
    m_cloneSupportedLabel = new QLabel(tr("Your filesystem and/or OS doesn't support reflinks"), cloneGroup);
    m_cloneSupportedLabel->setObjectName(QStringLiteral("cloneSupportedLabel"));
    m_cloneSupportedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_cloneSupportedLabel->setMargin(4);
    m_cloneSupportedLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    cloneLayout->addWidget(m_useClone);
    cloneLayout->addStretch();
    cloneLayout->addWidget(m_cloneSupportedLabel, 1);
    modeLayout->addWidget(cloneGroup);
    layout->addLayout(modeLayout);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(m_buttonBox);
    // Help triggers neither signal and so leaves the dialog open; the constructor connects that
    // button by itself.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // setTabOrder() links two widgets at a time, so previous moves along with each call. The boxes
    // follow the rows on screen, and all of them must have been made by now.
    setTabOrder(m_iconButton, m_nameBox);
    setTabOrder(m_nameBox, m_groupBox);
    QWidget *previous = m_groupBox;
    for (QWidget *next : std::initializer_list<QWidget *>{keepPlaytime, screenshots, saves, shaderPacks, gameOptions,
                                                           servers, resPacks, mods, m_symbolicLinks, m_recursiveLink,
                                                           m_hardLinks, m_dontLinkSaves, m_useClone}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

void CopyInstanceDialog::connectSlots()
{
    connect(m_iconButton, &QToolButton::clicked, this, &CopyInstanceDialog::on_iconButton_clicked);
    connect(m_nameBox, &QLineEdit::textChanged, this, &CopyInstanceDialog::on_instNameTextBox_textChanged);
    connect(m_selectAll, &QCheckBox::stateChanged, this, &CopyInstanceDialog::on_selectAllCheckbox_stateChanged);
    for (const CopyOption &option : std::as_const(m_copyOptions)) {
        // Saves have a slot of their own, as unticking them also clears "Don't link saves"; the
        // other boxes of the table share the lambda below.
        if (option.field == &InstanceCopyOptions::copySaves) {
            connect(option.box, &QCheckBox::stateChanged, this, &CopyInstanceDialog::on_copySavesCheckbox_stateChanged);
            continue;
        }
        // field is captured by value, since the loop variable is gone when the signal comes. It is
        // written before the update, which reads the record.
        connect(option.box, &QCheckBox::stateChanged, this, [this, field = option.field](int state) {
            m_options.*field = state == Qt::Checked;
            updateSelectAllCheckbox();
        });
    }
    connect(m_symbolicLinks, &QCheckBox::stateChanged, this, &CopyInstanceDialog::on_symbolicLinksCheckbox_stateChanged);
    connect(m_hardLinks, &QCheckBox::stateChanged, this, &CopyInstanceDialog::on_hardLinksCheckbox_stateChanged);
    connect(m_recursiveLink, &QCheckBox::stateChanged, this, &CopyInstanceDialog::on_recursiveLinkCheckbox_stateChanged);
    connect(m_dontLinkSaves, &QCheckBox::stateChanged, this, &CopyInstanceDialog::on_dontLinkSavesCheckbox_stateChanged);
    connect(m_useClone, &QCheckBox::stateChanged, this, &CopyInstanceDialog::on_useCloneCheckbox_stateChanged);
}

void CopyInstanceDialog::fillFromOptions()
{
    // Copied first: the boxes' slots write the record while it is read.
    const InstanceCopyOptions options = m_options;
    // A box that already has the wanted state sends no signal, so its slot does not run and its
    // field stays as it was.
    for (const CopyOption &option : std::as_const(m_copyOptions))
        option.box->setChecked(options.*option.field);
    m_symbolicLinks->setChecked(options.useSymLinks);
    m_recursiveLink->setChecked(options.linkRecursively);
    m_hardLinks->setChecked(options.useHardLinks);
    m_dontLinkSaves->setChecked(options.dontLinkSaves);
    m_useClone->setChecked(options.useClone);
}

// Trimmed just as on_instNameTextBox_textChanged() tests it, so the name is not empty while OK is
// enabled.
QString CopyInstanceDialog::instName() const
{
    return m_nameBox->text().trimmed();
}

// As typed, without trimming; empty for no group. It may name a group that is not in the list.
QString CopyInstanceDialog::instGroup() const
{
    return m_groupBox->currentText();
}

// Asks the record and not the boxes, so a slot has to write its field before it calls
// updateSelectAllCheckbox(). The link and clone options do not count.
bool CopyInstanceDialog::allCopyOptionsSet(const InstanceCopyOptions &options)
{
    return options.copySaves && options.keepPlayTime && options.copyGameOptions && options.copyResourcePacks &&
           options.copyShaderPacks && options.copyServers && options.copyMods && options.copyScreenshots;
}

void CopyInstanceDialog::help()
{
    // The address has a place for the page name, which arg() fills with "instance-copy".
    const QString pattern = BuildInfo::current().helpUrl;
    // This build names no help site: there is nothing to open.
    if (!pattern.isEmpty())
        DesktopShell::openWebUrl(QUrl(pattern.arg(QStringLiteral("instance-copy"))));
}

// When the picker gives no key, the old key and picture stay.
void CopyInstanceDialog::on_iconButton_clicked()
{
    const std::optional<QString> key = IconPickerDialog::pick(m_icons, this, m_iconKey);
    if (!key)
        return;
    m_iconKey = *key;
    m_iconButton->setIcon(m_icons->iconFor(m_iconKey));
}

// Runs on each change of the text and once from the constructor. A name of blanks trims to nothing
// and disables OK just like an empty one.
void CopyInstanceDialog::on_instNameTextBox_textChanged(const QString &text)
{
    QPushButton *ok = m_buttonBox->button(QDialogButtonBox::Ok);
    const bool usable = !text.trimmed().isEmpty();
    if (ok->isEnabled() != usable)
        ok->setEnabled(usable);
}

void CopyInstanceDialog::on_selectAllCheckbox_stateChanged(int state)
{
    // Taken once, because the slot of each box sets "Select all" anew. When it is ticked with
    // nothing chosen, the first box done still leaves seven fields false and unticks it; the
    // eighth ticks it again. The loop must not follow these changes.
    const bool checked = state == Qt::Checked;
    for (const CopyOption &option : std::as_const(m_copyOptions))
        option.box->setChecked(checked);
}

void CopyInstanceDialog::on_copySavesCheckbox_stateChanged(int state)
{
    const bool checked = state == Qt::Checked;
    // Saves that are not copied need no exception from linking. The slot of that box clears its
    // field too, and choosing saves again does not bring the tick back.
    if (!checked)
        m_dontLinkSaves->setChecked(false);
    m_options.copySaves = checked;
    updateSelectAllCheckbox();
}

void CopyInstanceDialog::on_symbolicLinksCheckbox_stateChanged(int state)
{
    // Written first: updateLinkOptions() sets the box from the record and would undo the tick if
    // it still found false there.
    m_options.useSymLinks = state == Qt::Checked;
    // The clone box is settled before the links: updateLinkOptions() unticks both link boxes while
    // cloning is ticked, so the new link would lose.
    updateUseCloneCheckbox();
    updateLinkOptions();
}

void CopyInstanceDialog::on_hardLinksCheckbox_stateChanged(int state)
{
    const bool checked = state == Qt::Checked;
    // Has to be set before the recursive box is ticked below: the slot of that box calls
    // updateLinkOptions(), which would find the old false in the record and untick hard links
    // again.
    m_options.useHardLinks = checked;
    // Hard links are made file by file.
    if (checked && !m_recursiveLink->isChecked())
        m_recursiveLink->setChecked(true);
    updateUseCloneCheckbox();
    updateLinkOptions();
}

// Only symbolic links leave this box to the user; with hard links it is ticked by their slot and
// then disabled.
void CopyInstanceDialog::on_recursiveLinkCheckbox_stateChanged(int state)
{
    m_options.linkRecursively = state == Qt::Checked;
    updateLinkOptions();
}

void CopyInstanceDialog::on_dontLinkSavesCheckbox_stateChanged(int state)
{
    m_options.dontLinkSaves = state == Qt::Checked;
}

void CopyInstanceDialog::on_useCloneCheckbox_stateChanged(int state)
{
    // Without support the record stays false whatever the box says, and updateUseCloneCheckbox()
    // takes the tick off again.
    m_options.useClone = m_cloneSupported && state == Qt::Checked;
    updateUseCloneCheckbox();
    updateLinkOptions();
}

void CopyInstanceDialog::updateSelectAllCheckbox()
{
    // Without the blocker, unticking one copy option would untick "Select all", whose slot would
    // then untick the other seven.
    const QSignalBlocker blocker(m_selectAll);
    m_selectAll->setChecked(allCopyOptionsSet(m_options));
}

// Linking wins over cloning: with a link box ticked, the clone box is disabled and unticked. Its
// slot then clears useClone, so the tick does not return when the links go.
void CopyInstanceDialog::updateUseCloneCheckbox()
{
    const bool linking = m_symbolicLinks->isChecked() || m_hardLinks->isChecked();
    m_useClone->setEnabled(m_cloneSupported && !linking);
    m_useClone->setChecked(m_cloneSupported && m_options.useClone && !linking);
}

// Each kind of link disables the other while it is ticked, and cloning disables both; to change
// over, the user first unticks the one in force.
void CopyInstanceDialog::updateLinkOptions()
{
    // Each change below runs the box's own slot, which brings the record in line.
    const bool cloning = m_useClone->isChecked();
    m_symbolicLinks->setEnabled(m_linkSupported && !m_hardLinks->isChecked() && !cloning);
    m_hardLinks->setEnabled(m_linkSupported && !m_symbolicLinks->isChecked() && !cloning);

    m_symbolicLinks->setChecked(m_linkSupported && m_options.useSymLinks && !m_useClone->isChecked());
    m_hardLinks->setChecked(m_linkSupported && m_options.useHardLinks && !m_useClone->isChecked());

    // Read only after the two link boxes are settled. With no link left, both boxes below are
    // unticked and their slots clear the record, so recursion chosen for symbolic links is gone
    // after these are switched off and on again.
    const bool linking = m_symbolicLinks->isChecked() || m_hardLinks->isChecked();
    m_recursiveLink->setEnabled(m_linkSupported && linking && !m_hardLinks->isChecked());
    m_dontLinkSaves->setEnabled(m_linkSupported && linking);

    m_recursiveLink->setChecked(m_linkSupported && linking && m_options.linkRecursively);
    m_dontLinkSaves->setChecked(m_linkSupported && linking && m_options.dontLinkSaves);

    // The shield repeats on OK what the tooltip of the symbolic links box says, that Windows may
    // want admin permission. An empty icon takes it off when these links are not chosen.
    m_buttonBox->button(QDialogButtonBox::Ok)
        ->setIcon(m_options.useSymLinks ? style()->standardIcon(QStyle::SP_VistaShield) : QIcon());
}
