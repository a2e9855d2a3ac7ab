#pragma once

#include "net/NetJob.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace ResourceDownload {

// The logos of a download page's results, by their web address: kept in the download cache under
// "logos/" and the address's SHA-1, and in the pixmap cache once read. Each address is fetched at
// most once while the loader lives: a running or failed download is not repeated. Only https
// addresses are fetched (http only to this machine, where tests serve). Running downloads are
// stopped when the loader is destroyed.
class ResourceLogoLoader : public QObject {
    Q_OBJECT

public:
    explicit ResourceLogoLoader(QObject *parent = nullptr);
    ~ResourceLogoLoader() override;

    // The logo when it is at hand; otherwise its download starts into the cache base
    // ("ModrinthPacks", ...) and logoLoaded names the row once it arrived.
    std::optional<QIcon> icon(const QString &cacheBase, const QPersistentModelIndex &row, const QUrl &url);

signals:
    void logoLoaded(const QPersistentModelIndex &row);

private:
    void downloaded(const QPersistentModelIndex &row, const QUrl &url, const QString &file);

    QHash<QUrl, NetJob::Ptr> m_running;
    QSet<QUrl> m_failed;
};

} // namespace ResourceDownload
