/*
 * Refuses a drop if even one of its URLs lies under the root folder, and leaves other drops to the
 * general item model check.
 */
#include "ui/pages/instance/screenshots/ScreenshotsFSModel.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

bool ScreenshotsFSModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                         const QModelIndex &parent) const
{
    if (data && data->hasUrls()) {
        const QString root = QDir::cleanPath(rootPath());
        for (const QUrl &url : data->urls()) {
            const QString path = QDir::cleanPath(url.toLocalFile());
            // The added slash keeps a sibling apart: with root /a/shots, /a/shots2/x.png does not
            // match.
            if (!path.isEmpty() && path.startsWith(root + QLatin1Char('/')))
                return false;
        }
    }
    return QAbstractItemModel::canDropMimeData(data, action, row, column, parent);
}
