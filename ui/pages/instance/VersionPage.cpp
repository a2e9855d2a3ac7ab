/*
 * Lists the components of a Minecraft instance's profile, with the current one's problems in a
 * frame below and the actions in a bar at the side. Rows reach the view from the profile through
 * an icon proxy and then a search filter, so view rows and profile rows can differ; profileRow
 * maps back and selectComponentRow maps forward. A change of current row updates the action states
 * and the frame separately. Dialogs and other outside steps go through m_prompts, so a caller can
 * replace them. For an instance of another kind m_profile stays null, which the methods using it
 * check.
 */
#include "ui/pages/instance/VersionPage.h"

#include "core/AppServices.h"
#include "meta/Index.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "ui/DesktopShell.h"
#include "ui/dialogs/instance/InstallLoaderDialog.h"
#include "ui/dialogs/instance/NewComponentDialog.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/dialogs/instance/VersionSelectDialog.h"
#include "ui/pages/BasePageContainer.h"
#include "ui/pages/global/SettingsPagesHost.h"
#include "ui/pages/instance/IconProxy.h"
#include "ui/widgets/BarScrollArea.h"
#include "ui/widgets/InfoFrame.h"
#include "ui/widgets/views/ModListView.h"
#include "ui/widgets/UiHelpers.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

// Builds the set of prompts that opens real dialogs. Each entry is a plain callable, so another
// set can be handed to the constructor to answer without any window.
VersionPage::Prompts VersionPage::Prompts::desktop()
{
    Prompts prompts;
    prompts.ask = SettingsPrompts::desktop().ask;
    // show does not wait for an answer, so the box is created on the heap and deletes itself when
    // closed.
    prompts.inform = [](QWidget *parent, const SettingsPrompts::Box &box) {
        QMessageBox *message =
            SelectableMessageBox::create(parent, box.title, box.text, box.icon, box.buttons, box.defaultButton);
        message->setAttribute(Qt::WA_DeleteOnClose);
        message->show();
    };
    prompts.pickFiles = &UiHelpers::pickFiles;
    // Accepting the dialog is not enough: without a selected version the answer is false, so a
    // caller that gets true can rely on selectedVersion.
    prompts.chooseVersion = [](VersionSelectDialog &dialog) {
        return dialog.exec() == QDialog::Accepted && dialog.selectedVersion();
    };
    prompts.newComponent = [](NewComponentDialog &dialog) { return dialog.exec() == QDialog::Accepted; };
    // The dialog's result is not passed on; a caller cannot tell from this call whether something
    // was installed.
    prompts.installLoader = [](PackProfile *profile, QWidget *parent) {
        InstallLoaderDialog dialog(profile, QString(), parent);
        dialog.exec();
    };
    prompts.runTask = [](Task *task, QWidget *parent) {
        ProgressDialog dialog(parent);
        dialog.runTaskModal(task);
    };
    // The host is looked up when the prompt runs, not when it is made, so a host set later is the
    // one used.
    prompts.editJsonFile = [](const QString &path) { SettingsPagesHost::current().editJsonFile(path); };
    prompts.openFolder = [](const QString &folder) { DesktopShell::openLocalPath(QFileInfo(folder), true); };
    return prompts;
}

VersionPage::VersionPage(BaseInstance *instance, QWidget *parent, Prompts prompts)
    : ToolBarPage(parent), m_instance(instance), m_prompts(std::move(prompts))
{
    // Must come first: the lines below use m_view and m_filterEdit, which it creates.
    setupForm();
    // The cast gives null for an instance that is not a MinecraftInstance; the page then opens
    // with an empty list.
    if (auto *game = qobject_cast<MinecraftInstance *>(instance))
        m_profile = game->packProfile();
    // Opening the page reads the list from disk again and starts its resolution.
    reloadComponentList();

    // The chain is profile, icon proxy, filter proxy, view. Code that takes a row from the view
    // has to undo both proxies, which profileRow does.
    m_iconProxy = new IconProxy(m_view);
    m_iconProxy->setSourceModel(m_profile);
    m_filterProxy = new QSortFilterProxyModel(this);
    m_filterProxy->setDynamicSortFilter(true);
    m_filterProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filterProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    // -1 makes the search look in all columns instead of just the first.
    m_filterProxy->setFilterKeyColumn(-1);
    m_filterProxy->setSourceModel(m_iconProxy);
    m_view->setModel(m_filterProxy);
    m_view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // setModel gives the view a new selection model, so these connections have to follow it; made
    // earlier, they would listen to the wrong object.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &VersionPage::versionCurrent);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &VersionPage::packageCurrent);
    // The buttons can go out of date when the profile changes while the same row stays selected, a
    // case the selection signals do not report.
    if (m_profile)
        connect(m_profile, &PackProfile::minecraftChanged, this, &VersionPage::updateVersionControls);
    // Sets the buttons even when the list is empty, where selectComponentRow returns before
    // touching them. Selecting row 0 comes after the connections so that the frame is filled for
    // it as well.
    refreshActionStates(-1);
    selectComponentRow(0);

    connect(m_view, &ModListView::customContextMenuRequested, this, &VersionPage::showContextMenu);
    connect(m_view, &ModListView::activated, this, &VersionPage::toggleComponent);
    connect(m_filterEdit, &QLineEdit::textChanged, this, &VersionPage::onFilterTextChanged);
}

VersionPage::~VersionPage() = default;

// The name given here is what connectSlotsByName later matches against the on_..._triggered slots,
// so it must agree with the slot's name letter for letter.
QAction *VersionPage::newAction(const char *name)
{
    auto *action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    return action;
}

void VersionPage::setupForm()
{
    setObjectName(QStringLiteral("VersionPage"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *row = new QHBoxLayout(central);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    row->addLayout(column);

    m_view = new ModListView(central);
    m_view->setObjectName(QStringLiteral("packageView"));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row order is the order in which components apply, which Move Up and Move Down are there to
    // change, so the header must not sort it.
    m_view->setSortingEnabled(false);
    m_view->header()->setVisible(true);
    column->addWidget(m_view);
    m_filterEdit = new QLineEdit(central);
    m_filterEdit->setObjectName(QStringLiteral("filterEdit"));
    column->addWidget(m_filterEdit);
    m_frame = new InfoFrame(central);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    column->addWidget(m_frame);
    setCentralWidget(central);

    m_toolBar = new WideBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Beside the list, scrolling when the page is shorter than the bar's buttons.
    row->addWidget(new BarScrollArea(m_toolBar, central));

    // Takes the member by reference, so one call creates the action, stores it and adds it to the
    // bar. The order of the calls below is therefore the order of the buttons.
    const auto append = [this](QAction *&member, const char *name) {
        member = newAction(name);
        m_toolBar->appendAction(member);
    };
    append(m_actionChange_version, "actionChange_version");
    append(m_actionMove_up, "actionMove_up");
    append(m_actionMove_down, "actionMove_down");
    append(m_actionRemove, "actionRemove");
    m_toolBar->appendSeparator();
    append(m_actionCustomize, "actionCustomize");
    append(m_actionEdit, "actionEdit");
    append(m_actionRevert, "actionRevert");
    m_toolBar->appendSeparator();
    append(m_actionInstall_Loader, "actionInstall_Loader");
    append(m_actionAdd_to_Minecraft_jar, "actionAdd_to_Minecraft_jar");
    append(m_actionReplace_Minecraft_jar, "actionReplace_Minecraft_jar");
    append(m_actionAdd_Agents, "actionAdd_Agents");
    append(m_actionAdd_Empty, "actionAdd_Empty");
    append(m_actionImport_Components, "actionImport_Components");
    m_toolBar->appendSeparator();
    append(m_actionMinecraftFolder, "actionMinecraftFolder");
    append(m_actionLibrariesFolder, "actionLibrariesFolder");
    append(m_actionReload, "actionReload");
    append(m_actionDownload_All, "actionDownload_All");
    m_toolBar->placeSpacerBefore(m_actionReload);

    retranslate();
    // Runs last because it connects the children that exist and have names at this point.
    QMetaObject::connectSlotsByName(this);
}

void VersionPage::retranslate()
{
    m_filterEdit->setPlaceholderText(tr("Search"));
    m_toolBar->setWindowTitle(tr("Actions"));
    const auto texts = [](QAction *action, const QString &text, const QString &toolTip) {
        action->setText(text);
        action->setToolTip(toolTip);
    };
    texts(m_actionChange_version, tr("Change Version"), tr("Change version of the selected component."));
    texts(m_actionMove_up, tr("Move Up"), tr("Make the selected component apply sooner."));
    texts(m_actionMove_down, tr("Move Down"), tr("Make the selected component apply later."));
    texts(m_actionRemove, tr("Remove"), tr("Remove selected component from the instance."));
    texts(m_actionCustomize, tr("Customize"), tr("Customize selected component."));
    texts(m_actionEdit, tr("Edit"), tr("Edit selected component."));
    texts(m_actionRevert, tr("Revert"), tr("Revert the selected component to default."));
    texts(m_actionInstall_Loader, tr("Install Loader"), tr("Install a mod loader."));
    texts(m_actionAdd_to_Minecraft_jar, tr("Add to Minecraft.jar"), tr("Add a mod into the Minecraft jar file."));
    // With an empty tool tip, QAction shows the action's text instead.
    texts(m_actionReplace_Minecraft_jar, tr("Replace Minecraft.jar"), QString());
    texts(m_actionAdd_Agents, tr("Add Agents"), tr("Add Java agents."));
    texts(m_actionAdd_Empty, tr("Add Empty"), tr("Add an empty custom component."));
    texts(m_actionImport_Components, tr("Import Components"), tr("Import existing component JSON files."));
    texts(m_actionMinecraftFolder, tr("Open .minecraft"), tr("Open the instance's .minecraft folder."));
    texts(m_actionLibrariesFolder, tr("Open libraries"), tr("Open the instance's local libraries folder."));
    texts(m_actionReload, tr("Reload"), tr("Reload all components."));
    texts(m_actionDownload_All, tr("Download all"), tr("Download the files needed to launch the instance now."));
}

QIcon VersionPage::icon() const
{
    return m_instance ? SettingsPagesHost::current().instanceIcon(m_instance->iconName()) : QIcon();
}

// Turns a view index into a row of the profile, or -1 for an invalid one. The filter is undone
// first, then the icon proxy, since a proxy can map just its own indexes. If the search hides the
// first two components, view row 0 comes back as profile row 2.
int VersionPage::profileRow(const QModelIndex &viewIndex) const
{
    if (!viewIndex.isValid())
        return -1;
    return m_iconProxy->mapToSource(m_filterProxy->mapToSource(viewIndex)).row();
}

// Returns a borrowed pointer, null for no profile or a negative row. The profile owns the
// component, so do not keep the pointer across a reload of the list.
Component *VersionPage::componentAt(int row) const
{
    return m_profile && row >= 0 ? m_profile->componentAt(row).get() : nullptr;
}

// Falls back to the uid while no name is cached, so the text shown is not blank.
QString VersionPage::displayName(const Component &component) const
{
    return component.cachedName.isEmpty() ? component.uid() : component.cachedName;
}

// A selected row yields an index for each of its selectable columns; they share one row, so the
// first is enough.
int VersionPage::selectedComponentRow() const
{
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : profileRow(selected.first());
}

void VersionPage::selectComponentRow(int row)
{
    // An empty list must stop here: the upper bound below would be -1, under the lower bound 0,
    // and std::clamp is undefined for that.
    if (!m_profile || m_profile->rowCount() == 0)
        return;
    // Callers may pass a row just past either end. With five components, 7 becomes 4 and -1
    // becomes 0.
    row = std::clamp(row, 0, m_profile->rowCount() - 1);
    // The mapping of profileRow in reverse: through the icon proxy first, then the filter, which
    // gives an invalid index for a hidden row.
    const QModelIndex index = m_filterProxy->mapFromSource(m_iconProxy->mapFromSource(m_profile->index(row, 0)));
    // A row the search hides cannot be shown as selected.
    if (index.isValid())
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    // Called directly because setCurrentIndex emits no row change if that row was already current,
    // although the component in it may be another one.
    refreshActionStates(row);
}

// Sets the buttons that depend on a component from the given profile row; -1 stands for the
// selected one. If nothing is selected the component is null and these buttons are switched off.
// The remaining actions, such as Reload, are left alone.
void VersionPage::refreshActionStates(int row)
{
    if (row == -1)
        row = selectedComponentRow();
    const Component *component = componentAt(row);
    Meta::Index *index = AppServices::metaIndexInUse();
    // The index itself may be missing, and a version list is requested just for a uid it knows.
    // Change Version stays off while that list is missing or has no versions.
    const bool known = component && index && index->knowsUid(component->uid());
    bool hasVersions = false;
    if (known) {
        const auto list = index->versionList(component->uid());
        hasVersions = list && list->versionCount() > 0;
    }
    // An important component can be moved but not removed.
    m_actionRemove->setEnabled(component && !component->important);
    m_actionMove_up->setEnabled(component);
    m_actionMove_down->setEnabled(component);
    m_actionChange_version->setEnabled(hasVersions);
    m_actionEdit->setEnabled(component && component->isCustom());
    m_actionCustomize->setEnabled(component && component->isCustomizable());
    m_actionRevert->setEnabled(component && component->isRevertible());
}

// Returns true if the list was read. On failure the error is shown without waiting, which matters
// because the constructor calls this too. Without a profile it returns false and shows nothing.
bool VersionPage::reloadComponentList()
{
    if (!m_profile)
        return false;
    const auto reloaded = m_profile->reloadComponents(Meta::NetworkMode::Online);
    if (!reloaded)
        showError(reloaded.error());
    return bool(reloaded);
}

void VersionPage::updateVersionControls()
{
    refreshActionStates(-1);
}

void VersionPage::versionCurrent(const QModelIndex &current, const QModelIndex &)
{
    // The stored row counts in the profile, not in the view, so filtering does not change what it
    // refers to. It is -1 when no row is current.
    m_currentRow = profileRow(current);
    refreshActionStates(m_currentRow);
}

void VersionPage::packageCurrent(const QModelIndex &current, const QModelIndex &)
{
    const Component *component = componentAt(profileRow(current));
    // A component without problems clears the frame, so the previous row's message does not
    // linger.
    if (!component || component->problemSeverity() == ProblemSeverity::None) {
        m_frame->resetContents();
        return;
    }
    // The frame shows rich text; names and problems come from version files anyone can write.
    const QString name = displayName(*component).toHtmlEscaped();
    // Warning gets the milder title; any other severity that reaches this point gets the stronger
    // one.
    m_frame->setTitleText(component->problemSeverity() == ProblemSeverity::Warning
                              ? tr("%1 possibly has issues.").arg(name)
                              : tr("%1 has issues!").arg(name));
    QString description;
    // Puts each problem on a line of its own. Severities other than Error and Warning get no
    // prefix, just their text.
    for (const PatchProblem &problem : component->problems()) {
        if (problem.severity == ProblemSeverity::Error)
            description += tr("Error: ");
        else if (problem.severity == ProblemSeverity::Warning)
            description += tr("Warning: ");
        description += problem.description.toHtmlEscaped() + QStringLiteral("<br>");
    }
    m_frame->setDescriptionText(description);
}

// Flips the enabled state of the activated row's component. An index that maps to no component is
// ignored.
void VersionPage::toggleComponent(const QModelIndex &viewIndex)
{
    // Important and dependency-only components stay enabled; setActive keeps them so.
    if (Component *component = componentAt(profileRow(viewIndex)))
        component->setActive(!component->isEnabled());
}

void VersionPage::onFilterTextChanged(const QString &text)
{
    // The text is matched literally, so a dot in a version number means a dot. An empty text
    // brings back the full list.
    m_filterProxy->setFilterFixedString(text);
}

void VersionPage::showContextMenu(const QPoint &position)
{
    QMenu *menu = m_toolBar->createContextMenu(this, tr("Context menu"));
    // The menu stays open after this method returns, so it is left to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->mapToGlobal(position));
}

bool VersionPage::confirm(const QString &title, const QString &text)
{
    // Anything but Yes counts as a refusal, including closing the box.
    return m_prompts.ask(this, SettingsPrompts::warningQuestion(title, text)) == QMessageBox::Yes;
}

void VersionPage::showError(const QString &text, QMessageBox::Icon icon, const QString &title)
{
    SettingsPrompts::Box box;
    box.icon = icon;
    // An empty title is replaced by the general "Error", so callers such as reloadComponentList
    // need to pass just the text.
    box.title = title.isEmpty() ? tr("Error") : title;
    box.text = text;
    box.buttons = QMessageBox::Ok;
    // Shown without waiting: the page may be opening, or a progress dialog winding down.
    m_prompts.inform(this, box);
}

void VersionPage::refreshContainer()
{
    // The page may be used without a container, and then there is nothing to refresh.
    if (container)
        container->refreshContainer();
}
