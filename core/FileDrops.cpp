/*
 * Sorts a drop into a mere question, one to refuse, or a list of local paths.
 */
#include "core/FileDrops.h"

#include <QMimeData>
#include <QUrl>

namespace FileDrops {

std::optional<QStringList> localFiles(const QMimeData *data, Qt::DropAction action)
{
    // Tested before data is looked at, so null data is fine here.
    if (action == Qt::IgnoreAction)
        return QStringList();
    if (!data || action != Qt::CopyAction || !data->hasUrls())
        return std::nullopt;
    QStringList files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    // Addresses that are all remote give an empty list, not none.
    return files;
}

} // namespace FileDrops
