#include "platform/ShellLinkWriter.h"

#include "platform/linux/DesktopEntry.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace ShellLinkWriter {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ShellLinkWriter", text);
}

} // namespace

QString fileSuffix()
{
    return QStringLiteral(".desktop");
}

QString write(const Shortcut &shortcut)
{
    QSaveFile file(shortcut.path);
    if (!file.open(QIODevice::WriteOnly))
        return tr("Cannot open %1: %2").arg(shortcut.path, file.errorString());
    const QByteArray content = DesktopEntry::launcher(shortcut);
    if (file.write(content) != content.size())
        return tr("Cannot write %1: %2").arg(shortcut.path, file.errorString());
    if (!file.commit())
        return tr("Cannot write %1: %2").arg(shortcut.path, file.errorString());
    // Desktops start only launchers that are marked executable.
    QFile::setPermissions(shortcut.path, QFile::permissions(shortcut.path) | QFileDevice::ExeOwner);
    return {};
}

} // namespace ShellLinkWriter
