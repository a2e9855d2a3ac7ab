#include "ui/icons/IconList.h"

#include "core/files/FileSystem.h"
#include "ui/icons/IconUtils.h"

#include <QFileInfo>

IconList::IconList(const QStringList &builtinFolders, const QString &folder, QObject *parent)
    : QAbstractListModel(parent), m_builtinFolders(builtinFolders), m_folder(folder)
{
}

int IconList::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 0;
}

QVariant IconList::data(const QModelIndex &index, int role) const
{
    Q_UNUSED(index)
    Q_UNUSED(role)
    return {};
}

void IconList::directoryChanged(const QString &folder)
{
    m_folder = folder;
}

QString IconList::iconFile(const QString &key) const
{
    const QStringList folders = QStringList{m_folder} + m_builtinFolders;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        for (const QString &suffix : Icons::imageSuffixes) {
            // Keys come from instance files: one naming a path outside the folder finds nothing.
            const auto path = FS::confinedPath(folder, key + QLatin1Char('.') + suffix);
            if (path && QFileInfo(*path).isFile())
                return *path;
        }
    }
    return {};
}

QIcon IconList::iconFor(const QString &key) const
{
    QString path = iconFile(key);
    if (path.isEmpty())
        path = iconFile(QStringLiteral("grass"));
    return path.isEmpty() ? QIcon() : QIcon(path);
}
