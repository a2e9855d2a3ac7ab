/*
 * Renders an instance's icon, creates a shortcut that launches the instance and adds it to the
 * instance's own list. The three placement methods differ in how they find the target path; each
 * hands it to writeAt, which does the work and shows its own errors, so a placement adds messages
 * just for its own failures and for success. writeAt writes the icon to a pending file, creates
 * the link, commits the icon and then records the shortcut, so an early failure leaves no record
 * behind. The public fields are the input and have to be filled in before a call.
 */
#include "ui/dialogs/instance/InstanceShortcutWriter.h"

#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "core/files/links/ShellLink.h"
#include "minecraft/instances/BaseInstance.h"
#include "platform/ShellLinkWriter.h"
#include "ui/mainwindow/MainWindowDialogs.h"
#include "ui/icons/IconList.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The instance icon as an ICO image; empty when it could not be made.
QByteArray shortcutIconBytes(const QIcon &icon)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    // A null icon, which writeAt passes when there is no icon list, gives a null pixmap and so
    // ends in the empty result.
    const QPixmap pixmap = icon.pixmap(64, 64, QIcon::Normal, QIcon::Off);
    if (pixmap.isNull() || !pixmap.save(&buffer, "ICO"))
        return {};
    return bytes;
}

} // namespace

// The file name in all three placements comes from here, while the link and its record get the
// name as the user gave it.
QString InstanceShortcutWriter::cleanedName(const QString &name)
{
    return FS::cleanFileName(name, QLatin1Char('-'));
}

QString InstanceShortcutWriter::programPath() const
{
    return program.isEmpty() ? QCoreApplication::applicationFilePath() : program;
}

// Uses dialogs without a check, so every caller tests it for null beforehand.
void InstanceShortcutWriter::showError(const QString &text) const
{
    dialogs->showError(parentWidget, tr("Create Shortcut"), text);
}

void InstanceShortcutWriter::showDone(const QString &text) const
{
    dialogs->showMessage(parentWidget, QMessageBox::Information, tr("Create Shortcut"), text,
                         MainWindowDialogs::Blocking::Yes);
}

bool InstanceShortcutWriter::writeAt(const QString &path)
{
    if (!instance || !dialogs)
        return false;

    QString key = iconKey.isEmpty() ? instance->iconName() : iconKey;
    // An unknown key falls back to "grass". Without an icon list the icon stays null, and the call
    // ends below with the icon error before a link is made.
    if (!icons || icons->indexOfKey(key) < 0)
        key = QStringLiteral("grass");
    const QIcon icon = icons ? icons->iconFor(key) : QIcon();

    // The icon file is shared by every shortcut of the instance: the new one replaces it only
    // once the shortcut exists, so a failure leaves the earlier shortcuts their icon.
    const QString iconPath = FS::joinPaths(instance->instanceRoot(), QStringLiteral("icon.ico"));
    // QSaveFile collects the data in a temporary file; each return before commit() discards it and
    // leaves an existing icon.ico untouched.
    QSaveFile iconFile(iconPath);
    if (!iconFile.open(QIODevice::WriteOnly)) {
        showError(tr("Failed to create icon for shortcut: %1").arg(iconFile.errorString()));
        return false;
    }
    const QByteArray iconBytes = shortcutIconBytes(icon);
    if (iconBytes.isEmpty() || iconFile.write(iconBytes) != iconBytes.size()) {
        showError(tr("Failed to create icon for shortcut."));
        return false;
    }

    QStringList arguments{QStringLiteral("--launch"), instance->uuid()};
    arguments += extraArguments;
    // The link already names iconPath here, although the new image reaches that path with the
    // commit below.
    const QString linkPath = FS::makeShellLink(path, programPath(), arguments, name, iconPath);
    if (linkPath.isEmpty()) {
        showError(tr("Failed to create %1 shortcut!").arg(subjectText));
        return false;
    }
    if (!iconFile.commit()) {
        // Without its icon the new link is taken back, so a failed call leaves no unrecorded
        // shortcut behind.
        QFile::remove(linkPath);
        showError(tr("Failed to create icon for shortcut: %1").arg(iconFile.errorString()));
        return false;
    }

    // The list is read, extended and written back whole, which keeps the earlier entries. The
    // record holds linkPath, the path makeShellLink returned, as the path passed in has no suffix.
    QList<InstanceShortcut> shortcuts = instance->readShortcuts();
    shortcuts.append({name, linkPath, target});
    qDebug() << "Registering shortcut for instance" << QDir(instance->instanceRoot()).dirName() << "with name"
             << name << "and path" << linkPath;
    instance->writeShortcuts(shortcuts);
    return true;
}

bool InstanceShortcutWriter::placeOnDesktop()
{
    // Tested here as well as in writeAt, because the error below needs dialogs before writeAt is
    // reached.
    if (!instance || !dialogs)
        return false;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) {
        showError(tr("Couldn't find desktop?!"));
        return false;
    }
    if (!writeAt(FS::joinPaths(desktop, cleanedName(name))))
        return false;
    showDone(tr("Created a shortcut to this %1 on your desktop!").arg(subjectText));
    return true;
}

bool InstanceShortcutWriter::placeInApplications()
{
    if (!instance || !dialogs)
        return false;
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (applications.isEmpty()) {
        showError(tr("Couldn't find applications folder?!"));
        return false;
    }
    const QString folder =
        FS::joinPaths(applications, BuildInfo::current().displayName + QStringLiteral(" Instances"));
    // The folder has to exist before writeAt gets a path inside it.
    if (!FS::makeFolder(folder)) {
        showError(tr("Failed to create instances folder in applications folder!"));
        return false;
    }
    if (!writeAt(FS::joinPaths(folder, cleanedName(name))))
        return false;
    showDone(tr("Created a shortcut to this %1 in your applications folder!").arg(subjectText));
    return true;
}

bool InstanceShortcutWriter::placeAtChosenPath()
{
    if (!instance || !dialogs)
        return false;
    const QString suffix = ShellLinkWriter::fileSuffix();
    const QString suggested = FS::joinPaths(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                            cleanedName(name) + suffix);
    // If the suffix were ".lnk", the filter would end in "(*.lnk)" and a chosen "Foo.lnk" would go
    // on as "Foo". One suffix is cut, so "Foo.lnk.lnk" would leave "Foo.lnk".
    const QString filter = tr("Desktop Entries") + QStringLiteral(" (*") + suffix + QLatin1Char(')');
    QString chosen = dialogs->askSaveFile(parentWidget, tr("Create Shortcut"), suggested, filter);
    // Choosing nothing is no error: the call returns false without a message.
    if (chosen.isEmpty())
        return false;
    // The writer adds the suffix itself.
    if (chosen.endsWith(suffix))
        chosen.chop(suffix.size());
    if (!writeAt(chosen))
        return false;
    showDone(tr("Created a shortcut to this %1!").arg(subjectText));
    return true;
}
