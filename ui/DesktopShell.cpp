#include "ui/DesktopShell.h"

#include "core/files/FileSystem.h"
#include "net/WebUrl.h"

#include <QDebug>
#include <QDesktopServices>

namespace DesktopShell {

bool openLocalPath(const QFileInfo &path, bool createFolder)
{
    qDebug() << "Opening path" << path.filePath();
    if (createFolder)
        FS::makeFolder(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path.absoluteFilePath()));
}

bool openWebUrl(const QUrl &url)
{
    // Addresses reach here from feeds and service replies: a "file:" or a scheme some program
    // registered would open or run something on this machine.
    if (!WebUrl::isWeb(url)) {
        qWarning() << "Refusing to open" << url.toString() << "- only http and https addresses are opened";
        return false;
    }
    qDebug() << "Opening URL" << url.toString();
    return QDesktopServices::openUrl(url);
}

} // namespace DesktopShell
