#include "ui/DesktopShell.h"

#include "core/files/FileSystem.h"

#include <QDebug>
#include <QDesktopServices>

namespace DesktopShell {

bool openLocalPath(const QFileInfo &path, bool createFolder)
{
    qDebug() << "Opening path" << path.filePath();
    if (createFolder)
        FS::makeFolder(path);
    return openWebUrl(QUrl::fromLocalFile(path.absoluteFilePath()));
}

bool openWebUrl(const QUrl &url)
{
    qDebug() << "Opening URL" << url.toString();
    return QDesktopServices::openUrl(url);
}

} // namespace DesktopShell
