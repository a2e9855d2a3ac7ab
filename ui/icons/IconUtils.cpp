/*
 * Decides by suffix which files count as icons and finds one by name in a folder, without opening
 * any file.
 */
#include "ui/icons/IconUtils.h"

#include <QDir>
#include <QFileInfo>

namespace Icons {

const QStringList imageSuffixes = {
    QStringLiteral("svg"), QStringLiteral("png"),  QStringLiteral("ico"),  QStringLiteral("gif"),
    QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
};

bool isSupportedSuffix(const QString &suffix)
{
    return imageSuffixes.contains(suffix, Qt::CaseSensitive);
}

QString findFileByBaseName(const QString &folder, const QString &name)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo &file : files) {
        // Both "creeper" and "creeper.png" find creeper.png; a "creeper.txt" is passed over
        // because of its suffix.
        if ((file.completeBaseName() == name || file.fileName() == name) && isSupportedSuffix(file.suffix()))
            return file.absoluteFilePath();
    }
    return {};
}

} // namespace Icons
