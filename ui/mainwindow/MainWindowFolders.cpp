// The main window's commands that change the selected instance's icon or group, make its
// shortcut or export it, rename and delete groups, and open the launcher's folders.

#include "ui/mainwindow/MainWindow.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "ui/DesktopShell.h"
#include "ui/mainwindow/MainWindowDialogs.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/icons/IconList.h"
#include "ui/themes/ThemeRegistry.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

// Whether the instance's game component resolves to a snapshot, which CurseForge packs cannot
// hold.
bool mainWindowIsSnapshot(BaseInstance *instance)
{
    // The cast gives null for a null pointer and for an instance of another class, so both count
    // as no snapshot.
    auto *game = qobject_cast<MinecraftInstance *>(instance);
    if (!game || !game->packProfile())
        return false;
    const Component::Ptr component = game->packProfile()->findComponent(QStringLiteral("net.minecraft"));
    if (!component)
        return false;
    // A component without a version file also counts as no snapshot, so an instance whose version
    // is not known here is let through to the export dialog.
    const VersionFile::Ptr file = component->versionFile();
    return file && file->type == QLatin1String("snapshot");
}

} // namespace

// Icon

void MainWindow::on_actionChangeInstIcon_triggered()
{
    if (!m_selectedInstance)
        return;
    // Holds on to the instance the command started with, as the selection may change while the
    // picker is open. Unlike a raw pointer, QPointer turns null when the object is destroyed.
    const QPointer<BaseInstance> instance = m_selectedInstance;
    const std::optional<QString> key = m_services.dialogs->askIcon(this, instance->iconName());
    // The picker's loop may have let the instance go.
    if (!key || !instance)
        return;
    instance->assignIcon(*key);
    // A key the list does not hold shows the default icon.
    setCurrentInstanceIcon(*key);
}

// Groups

void MainWindow::on_actionChangeInstGroup_triggered()
{
    if (!m_selectedInstance)
        return;
    const QPointer<BaseInstance> instance = m_selectedInstance;
    InstanceList &instances = *m_services.instances;
    // Groups are recorded under the name of the instance's folder.
    const QString id = QFileInfo(instance->instanceRoot()).fileName();
    // This is the window's own list, so the entry added in front changes only what the dialog
    // offers.
    QStringList groups = instances.groupNames();
    // The empty entry in front stands for no group.
    groups.prepend(QString());
    // An instance whose group is not in the list gives -1, which becomes 0, the empty entry. With
    // the list "", "Packs", "Tests", an instance in "Tests" starts at 2 and one without a group at
    // 0.
    const int current = int(std::max<qsizetype>(0, groups.indexOf(instances.groupNameOf(id))));
    const std::optional<QString> chosen =
        m_services.dialogs->askItem(this, tr("Group name"), tr("Enter a new group name."), groups, current, true);
    // A cancelled dialog gives no value and leaves the group alone, while an empty text is a value
    // and goes on as the choice of no group.
    if (!chosen || !instance)
        return;
    // Typed names lose outer blanks and keep single inner ones: "  My   Packs " is stored as "My
    // Packs".
    instances.assignGroup(id, chosen->simplified());
}

void MainWindow::deleteGroup(const QString &group)
{
    // NoButton names no default button, unlike the import question, which names Yes.
    if (m_services.dialogs->askYesNo(this, QMessageBox::Question, tr("Delete group"),
                                     tr("Are you sure you want to delete the group '%1'?").arg(group),
                                     QMessageBox::NoButton))
        m_services.instances->deleteGroup(group);
}

void MainWindow::renameGroup(const QString &group)
{
    const std::optional<QString> answer =
        m_services.dialogs->askText(this, tr("Rename group"), tr("Enter a new group name."), group);
    if (!answer)
        return;
    // Cleaned up before the checks, so they judge the name that would really be stored.
    const QString name = answer->simplified();
    // Must come before the duplicate check's message could matter: an unchanged name is no error
    // and ends without a box.
    if (name == group)
        return;
    // A text of blanks only has become empty by now and is refused here too.
    if (name.isEmpty()) {
        m_services.dialogs->showMessage(this, QMessageBox::Warning, tr("Cannot rename group"),
                                        tr("Cannot set empty name."), MainWindowDialogs::Blocking::Yes);
        return;
    }
    // A change of case only renames the group itself.
    InstanceList &instances = *m_services.instances;
    // Renaming "mods" to "Mods" finds "mods" itself in the list, but the second test sees the same
    // name apart from case and lets it pass. With a group "Packs" present, renaming "mods" to
    // "packs" meets both conditions and is refused.
    if (instances.groupNames().contains(name, Qt::CaseInsensitive) &&
        name.compare(group, Qt::CaseInsensitive) != 0) {
        m_services.dialogs->showMessage(this, QMessageBox::Warning, tr("Cannot rename group"),
                                        tr("Group already exists. :/"), MainWindowDialogs::Blocking::Yes);
        return;
    }
    instances.renameGroup(group, name);
}

// Shortcut and exports

void MainWindow::on_actionCreateInstanceShortcut_triggered()
{
    if (m_selectedInstance)
        m_services.dialogs->createShortcut(this, m_selectedInstance);
}

void MainWindow::on_actionExportInstance_triggered()
{
    // The general export command is the zip export under another name; the other formats have
    // their own commands.
    on_actionExportInstanceZip_triggered();
}

void MainWindow::on_actionExportInstanceZip_triggered()
{
    if (m_selectedInstance)
        m_services.dialogs->exportInstance(this, m_selectedInstance, MainWindowDialogs::ExportFormat::Zip);
}

void MainWindow::on_actionExportInstanceMrPack_triggered()
{
    if (m_selectedInstance)
        m_services.dialogs->exportInstance(this, m_selectedInstance, MainWindowDialogs::ExportFormat::Modrinth);
}

void MainWindow::on_actionExportInstanceFlamePack_triggered()
{
    if (!m_selectedInstance)
        return;
    // Checked before the dialog opens, so the user does not fill in an export that the format
    // cannot hold.
    if (mainWindowIsSnapshot(m_selectedInstance)) {
        m_services.dialogs->showMessage(this, QMessageBox::NoIcon, QString(),
                                        QStringLiteral("Snapshots are currently not supported by CurseForge modpacks."),
                                        MainWindowDialogs::Blocking::Yes);
        return;
    }
    m_services.dialogs->exportInstance(this, m_selectedInstance, MainWindowDialogs::ExportFormat::CurseForge);
}

// Folders: relative paths are in the data folder, which is the current one.

void MainWindow::openFolder(const QString &path, bool create)
{
    // Callers pass false for create with the launcher root, the instance folder and a selected
    // instance's root, and true for the other folders.
    DesktopShell::openLocalPath(QFileInfo(path), create);
}

void MainWindow::on_actionViewLauncherRootFolder_triggered()
{
    openFolder(QStringLiteral("."), false);
}

void MainWindow::on_actionViewInstanceFolder_triggered()
{
    // The setting may hold a relative path; QFileInfo resolves it against the current folder, so
    // changing the process's current folder would change what opens here.
    openFolder(m_services.settings->value(QStringLiteral("InstanceDir")).toString(), false);
}

void MainWindow::on_actionViewCentralModsFolder_triggered()
{
    openFolder(m_services.settings->value(QStringLiteral("CentralModsDir")).toString(), true);
}

void MainWindow::on_actionViewIconThemeFolder_triggered()
{
    // The theme registry may be null; this command and the two after it then do nothing.
    if (m_services.themes)
        openFolder(m_services.themes->iconThemeFolder().path(), true);
}

void MainWindow::on_actionViewWidgetThemeFolder_triggered()
{
    if (m_services.themes)
        openFolder(m_services.themes->themeFolder().path(), true);
}

void MainWindow::on_actionViewCatPackFolder_triggered()
{
    if (m_services.themes)
        openFolder(m_services.themes->catPackFolder().path(), true);
}

void MainWindow::on_actionViewIconsFolder_triggered()
{
    openFolder(m_services.icons->folderPath(), true);
}

void MainWindow::on_actionViewLogsFolder_triggered()
{
    openFolder(QStringLiteral("logs"), true);
}

void MainWindow::on_actionViewJavaFolder_triggered()
{
    // The host is asked for this folder, not the settings, so the window need not know how the
    // Java location is decided.
    openFolder(m_services.host->javaInstallDir(), true);
}

void MainWindow::on_actionViewSkinsFolder_triggered()
{
    openFolder(m_services.settings->value(QStringLiteral("SkinsDir")).toString(), true);
}

void MainWindow::on_actionViewSelectedInstFolder_triggered()
{
    // Reads the selection at the moment of the click; no dialog runs in between, so no QPointer is
    // needed as in the icon and group commands.
    if (m_selectedInstance)
        openFolder(m_selectedInstance->instanceRoot(), false);
}
