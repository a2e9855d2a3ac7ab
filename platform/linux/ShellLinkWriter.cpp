#include "platform/ShellLinkWriter.h"

#include "platform/linux/DesktopEntry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ShellLinkWriter {

namespace {

QString shellLinkWriterTr(const char *text)
{
    return QCoreApplication::translate("ShellLinkWriter", text);
}

// Launchers are a few hundred bytes; anything much larger is not one of ours.
constexpr qint64 largestLauncher = 64 * 1024;

} // namespace

QString fileSuffix()
{
    return QStringLiteral(".desktop");
}

QString write(const Shortcut &shortcut)
{
    QSaveFile file(shortcut.path);
    if (!file.open(QIODevice::WriteOnly))
        return shellLinkWriterTr("Cannot open %1: %2").arg(shortcut.path, file.errorString());
    const QByteArray content = DesktopEntry::launcher(shortcut);
    // Flushed before the commit: Qt's commit ignores a failure of its own last flush (a full
    // disk), and the old file would be replaced by a truncated one. Uncommitted, the temporary
    // file goes with the save file.
    if (file.write(content) != content.size() || !file.flush() || !file.commit())
        return shellLinkWriterTr("Cannot write %1: %2").arg(shortcut.path, file.errorString());
    // Desktops start only launchers that are marked executable.
    QFile launcher(shortcut.path);
    if (!launcher.setPermissions(launcher.permissions() | QFileDevice::ExeOwner))
        return shellLinkWriterTr("Cannot make %1 executable: %2").arg(shortcut.path, launcher.errorString());
    return {};
}

std::optional<QStringList> readCommand(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || !path.endsWith(fileSuffix()) || info.size() > largestLauncher)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DesktopEntry::readExecLine(file.read(largestLauncher));
}

} // namespace ShellLinkWriter
