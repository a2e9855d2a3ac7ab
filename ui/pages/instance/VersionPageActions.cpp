// The tool bar actions of the version page.
#include "ui/pages/instance/VersionPage.h"

#include "core/AppServices.h"
#include "core/settings/SettingsObject.h"
#include "core/tasks/SequentialTask.h"
#include "meta/Index.h"
#include "meta/VersionList.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "ui/dialogs/instance/NewComponentDialog.h"
#include "ui/dialogs/instance/VersionSelectDialog.h"
#include "ui/widgets/views/ModListView.h"

#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The game's own component, whose version decides the recommendations and filters offered for the
// others. A change to it is the one that counts as important below.
const QString versionPageGameUid = QStringLiteral("net.minecraft");

// The version the game asks of that component: its exact version, else its suggested one.
QString versionTheGameWants(const Component *game, const QString &uid)
{
    // The profile may hold no game component; the empty result then means that nothing extra is
    // recommended.
    if (!game)
        return {};
    // The first requirement with the uid decides. With equals "3.3.1" and suggests "3.2.2" the
    // result is "3.3.1"; with equals empty it is "3.2.2".
    for (const Meta::Require &require : game->cachedRequires) {
        if (require.uid == uid)
            return require.equals.isEmpty() ? require.suggests : require.equals;
    }
    return {};
}

} // namespace

// Lets the user pick another version of the selected component, assigns it by uid, and then
// resolves the profile again. Every early return before the assignment leaves the profile
// untouched.
void VersionPage::on_actionChange_version_triggered()
{
    // Valid only until the dialog runs, so what is needed later is copied out of it first.
    const Component *component = componentAt(selectedComponentRow());
    Meta::Index *index = AppServices::metaIndexInUse();
    if (!component || !index || !index->knowsUid(component->uid()))
        return;
    // Taken now: the list may be reloaded while the dialog runs.
    const QString uid = component->uid();
    const QString name = displayName(*component);
    const QString currentVersion = component->cachedVersion;
    const Meta::VersionList::Ptr list = index->versionList(uid);
    if (!list)
        return;
    // Marks left by an earlier opening would recommend a version that a different game version
    // asked for, so they go before the present one is added.
    list->clearExtraRecommended();
    if (uid == QLatin1String("org.lwjgl") || uid == QLatin1String("org.lwjgl3")) {
        // The pointer from findComponent lives until the end of this full expression, so the raw
        // pointer holds for the whole call.
        const QString wanted = versionTheGameWants(m_profile->findComponent(versionPageGameUid).get(), uid);
        if (!wanted.isEmpty())
            list->addExtraRecommended({wanted});
    }

    VersionSelectDialog dialog(list.get(), tr("Change %1 version").arg(name), this, true);
    if (uid == QLatin1String("net.fabricmc.intermediary") || uid == QLatin1String("org.quiltmc.hashed")) {
        dialog.setEmptyString(tr("No intermediary mappings versions are currently available."));
        dialog.setEmptyErrorString(tr("Couldn't load or download the intermediary mappings version lists!"));
    }
    dialog.setExactIfPresentFilter(m_profile->versionOfComponent(versionPageGameUid));
    if (!currentVersion.isEmpty())
        dialog.setCurrentVersion(currentVersion);
    // The dialog can end without a selection, and the profile can be destroyed while it runs,
    // which clears the QPointer. Both are checked before anything is assigned.
    if (!m_prompts.chooseVersion(dialog) || !dialog.selectedVersion() || !m_profile)
        return;

    const QString descriptor = dialog.selectedVersion()->versionId();
    qDebug() << "Change" << uid << "to" << descriptor;
    const bool important = uid == versionPageGameUid;
    // Assigning by uid needs no row, so rows that moved during the dialog do no harm here.
    if (!m_profile->assignComponentVersion(uid, descriptor, important)) {
        showError(tr("Couldn't change %1 to version %2.").arg(name, descriptor));
        return;
    }
    // Only a game version that was really set moves the instance's Java and latest-version
    // choices; a refused change leaves them as they were.
    if (important && m_instance) {
        SettingsObject *settings = m_instance->settingsObject();
        // All three must hold: switching is on globally, the instance chooses its Java
        // automatically, and a location is still pinned. Dropping the pin keeps the Java of the
        // previous game version from being forced on the new one.
        if (AppServices::boolSetting(QStringLiteral("AutomaticJavaSwitch")) &&
            settings->value(QStringLiteral("AutomaticJava")).toBool() &&
            settings->value(QStringLiteral("OverrideJavaLocation")).toBool()) {
            settings->setValue(QStringLiteral("OverrideJavaLocation"), false);
            settings->setValue(QStringLiteral("JavaPath"), QString());
        }
        // A version picked by hand ends the following of the latest one.
        if (settings->value(QStringLiteral("UseLatestMinecraftVersion")).toBool())
            settings->setValue(QStringLiteral("UseLatestMinecraftVersion"), false);
    }
    // Reached only after a successful assignment, so a refused change starts no resolution.
    m_profile->startResolve(Meta::NetworkMode::Online);
    refreshContainer();
}

void VersionPage::on_actionRemove_triggered()
{
    // The view may be filtered, so its row is turned into a profile row first. No current row ends
    // in a null component and the return below.
    const Component *component = componentAt(profileRow(m_view->currentIndex()));
    if (!component)
        return;
    // A resolution may end while the question is open and move the rows: the component is
    // known by its uid.
    const QString uid = component->uid();
    const QString name = displayName(*component);
    // Only custom components are asked about, since their content is lost for good; others go at
    // once.
    if (component->isCustom() &&
        !confirm(tr("Confirm Removal"), tr("You are about to remove \"%1\".\nThis is permanent and will completely "
                                           "remove the custom component.\n\nAre you sure?")
                                            .arg(name)))
        return;
    const int row = rowAfterQuestion(uid, name);
    if (row < 0)
        return;
    // A refusal is reported, yet the steps below still run, so the page shows what the profile
    // really holds.
    if (!m_profile->removeComponentAt(row))
        showError(tr("Couldn't remove file"));
    refreshActionStates(-1);
    reloadComponentList();
    refreshContainer();
}

// Moves the selected component one step in the profile; the action states are refreshed even when
// there is no profile to change.
void VersionPage::on_actionMove_up_triggered()
{
    if (m_profile)
        m_profile->shiftComponent(selectedComponentRow(), PackProfile::MoveDirection::MoveUp);
    refreshActionStates(-1);
}

void VersionPage::on_actionMove_down_triggered()
{
    if (m_profile)
        m_profile->shiftComponent(selectedComponentRow(), PackProfile::MoveDirection::MoveDown);
    refreshActionStates(-1);
}

void VersionPage::on_actionCustomize_triggered()
{
    const int row = selectedComponentRow();
    const Component *component = componentAt(row);
    // Customizing needs the component's loaded version file, so a component without one is left
    // alone.
    if (!component || !component->versionFile())
        return;
    // No question runs between finding the row and using it, so unlike removal and reversion this
    // needs no second lookup by uid.
    m_profile->customizeComponent(row);
    refreshActionStates(-1);
    selectComponentRow(m_currentRow);
}

void VersionPage::on_actionEdit_triggered()
{
    const Component *component = componentAt(selectedComponentRow());
    if (!component)
        return;
    // Holds either a path or an error text. Both a failed path and a file absent from the disk end
    // the action with a log line and no message box.
    const auto path = component->customPatchPath();
    if (!path || !QFileInfo::exists(*path)) {
        qWarning() << "file" << (path ? *path : path.error()) << "can't be opened for editing, doesn't exist!";
        return;
    }
    m_prompts.editJsonFile(*path);
}

// Always asks first, then finds the row again by uid, because the one selected before the question
// may have moved.
void VersionPage::on_actionRevert_triggered()
{
    const Component *component = componentAt(selectedComponentRow());
    if (!component)
        return;
    const QString uid = component->uid();
    const QString name = displayName(*component);
    if (!confirm(tr("Confirm Reversion"), tr("You are about to revert \"%1\".\nThis is permanent and will completely "
                                             "revert your customizations.\n\nAre you sure?")
                                              .arg(name)))
        return;
    const int row = rowAfterQuestion(uid, name);
    if (row < 0)
        return;
    m_profile->revertComponent(row);
    refreshActionStates(-1);
    selectComponentRow(m_currentRow);
    refreshContainer();
}

// Searches by uid after a modal question, as row numbers from before it may be stale: a component
// at row 4 is found at row 3 if row 1 was removed meanwhile. Use the result at once, before
// another dialog runs.
int VersionPage::rowAfterQuestion(const QString &uid, const QString &name)
{
    // The profile is tested in the loop condition, so one that vanished during the question falls
    // through to the message and -1.
    for (int row = 0; m_profile && row < m_profile->rowCount(); ++row) {
        if (m_profile->componentAt(row)->uid() == uid)
            return row;
    }
    showError(tr("\"%1\" is no longer in the list; nothing was changed.").arg(name));
    return -1;
}

void VersionPage::on_actionInstall_Loader_triggered()
{
    if (!m_profile)
        return;
    m_prompts.installLoader(m_profile, this);
    refreshContainer();
}

// Common path of the file imports. The import callback runs only with at least one file and a live
// profile, so callbacks may use m_profile and files.first() without checks of their own.
void VersionPage::pickAndImport(const QString &context, const QString &caption, const QString &filter, bool single,
                                const std::function<void(const QStringList &)> &import)
{
    const QStringList files = m_prompts.pickFiles(context, caption, filter,
                                                  AppServices::stringSetting(QStringLiteral("CentralModsDir")),
                                                  parentWidget(), single);
    if (!files.isEmpty() && m_profile)
        import(files);
    refreshActionStates(-1);
}

void VersionPage::on_actionAdd_to_Minecraft_jar_triggered()
{
    pickAndImport(QStringLiteral("jarmod"), tr("Select jar mods"), tr("Minecraft.jar mods") + " (*.zip *.jar)", false,
                  [this](const QStringList &files) { m_profile->importJarMods(files); });
}

// Asks for a single file, as there is one main jar to replace; the first entry is therefore the
// whole choice.
void VersionPage::on_actionReplace_Minecraft_jar_triggered()
{
    pickAndImport(QStringLiteral("jar"), tr("Select jar"), tr("Minecraft.jar replacement") + " (*.jar)", true,
                  [this](const QStringList &files) { m_profile->setCustomMainJar(files.first()); });
}

void VersionPage::on_actionAdd_Agents_triggered()
{
    pickAndImport(QStringLiteral("agent"), tr("Select agents"), tr("Java agents") + " (*.jar)", false,
                  [this](const QStringList &files) { m_profile->importAgents(files); });
}

void VersionPage::on_actionImport_Components_triggered()
{
    pickAndImport(QStringLiteral("component"), tr("Select components"), tr("Components") + " (*.json)", false,
                  [this](const QStringList &files) {
                      // A false result can mean that only some of the files failed, hence a
                      // warning and not an error.
                      if (!m_profile->importComponentFiles(files))
                          showError(tr("Some components could not be imported. Check logs for details"),
                                    QMessageBox::Warning, tr("Failed to import components"));
                  });
}

void VersionPage::on_actionAdd_Empty_triggered()
{
    if (!m_profile)
        return;
    NewComponentDialog dialog(QString(), QString(), this);
    QStringList uids;
    for (int row = 0; row < m_profile->rowCount(); ++row)
        uids.append(m_profile->componentAt(row)->uid());
    // The uids already in the list are barred, because the rest of the page finds components by
    // uid and needs it to be unique.
    dialog.setUidBlacklist(uids);
    if (!m_prompts.newComponent(dialog) || !m_profile)
        return;
    qDebug() << "name:" << dialog.name();
    qDebug() << "uid:" << dialog.uid();
    m_profile->createEmptyComponent(dialog.uid(), dialog.name());
}

void VersionPage::on_actionReload_triggered()
{
    reloadComponentList();
    refreshContainer();
}

// Chains the instance's update tasks into one, so that they run one after another behind a single
// progress dialog.
void VersionPage::on_actionDownload_All_triggered()
{
    if (!m_instance)
        return;
    const QList<Task::Ptr> tasks = m_instance->buildUpdateTask();
    if (tasks.isEmpty())
        return;
    const auto updateTask = makeShared<SequentialTask>();
    for (const Task::Ptr &task : tasks)
        updateTask->queueSubtask(task);
    // Connected before the run, so that a failure during it reaches the user.
    connect(updateTask.get(), &Task::failed, this, &VersionPage::onGameUpdateError);
    // Returns once the dialog has closed, so the local pointer keeps the task alive for as long as
    // it is needed.
    m_prompts.runTask(updateTask.get(), this);
    refreshActionStates(-1);
    refreshContainer();
}

void VersionPage::onGameUpdateError(const QString &reason)
{
    showError(reason, QMessageBox::Warning, tr("Error updating instance"));
}

void VersionPage::on_actionMinecraftFolder_triggered()
{
    if (m_instance)
        m_prompts.openFolder(m_instance->gameFolder());
}

void VersionPage::on_actionLibrariesFolder_triggered()
{
    // The cast gives null for a vanished instance as well as for one that is not a Minecraft
    // instance, so one test covers both.
    if (auto *game = qobject_cast<MinecraftInstance *>(m_instance.data()))
        m_prompts.openFolder(game->librariesFolder());
}
