/*
 * Picks one of four generic style icons by whether the path is a folder and whether it is a link.
 */
#include "ui/widgets/views/FastFileIconProvider.h"

#include <QApplication>
#include <QStyle>

QIcon FastFileIconProvider::icon(const QFileInfo &info) const
{
    const bool link = info.isSymbolicLink() || info.isAlias() || info.isShortcut();
    QStyle::StandardPixmap icon;
    // A symbolic link to a folder counts as a folder here.
    if (info.isDir())
        icon = link ? QStyle::SP_DirLinkIcon : QStyle::SP_DirIcon;
    else
        icon = link ? QStyle::SP_FileLinkIcon : QStyle::SP_FileIcon;
    return QApplication::style()->standardIcon(icon);
}
