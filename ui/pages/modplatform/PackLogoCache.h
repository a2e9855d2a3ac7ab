#pragma once

#include "net/NetJob.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

// The logos of one platform's pack list, kept in the download cache under "logos/" and a plain
// file name made of the pack's logo name. Each logo is fetched at most once while the cache
// lives: a running or failed download is not repeated, and a placeholder stands in meanwhile.
// Only web addresses are fetched. Running downloads are stopped when the cache is destroyed.
class PackLogoCache : public QObject {
    Q_OBJECT

public:
    // cacheBase: the download cache's base ("ModrinthModpacks", ...); platform: for job names.
    PackLogoCache(const QString &cacheBase, const QString &platform, QObject *parent = nullptr);
    ~PackLogoCache() override;

    // The downloaded logo; otherwise the placeholder, and the download starts.
    QIcon icon(const QString &logoName, const QString &logoUrl);
    // Calls back at once with the logo's file when it is downloaded; otherwise starts the download
    // and drops the callback, so only a logo already at hand is ever suggested.
    void getLogo(const QString &logoName, const QString &logoUrl, const std::function<void(const QString &)> &callback);

    // The logo name as a plain file name: what the cache and the icon keys use. Empty when the
    // name makes none.
    static QString plainName(const QString &logoName);
    // prefix ("modrinth_", ...) and the plain name; empty when the logo name makes none.
    static QString iconKey(const QString &prefix, const QString &logoName);
    // The theme icon shown until a logo is at hand.
    void setPlaceholder(const QString &iconName) { m_placeholder = iconName; }

signals:
    void logoLoaded(const QString &logoName);

private:
    void requestLogo(const QString &logoName, const QString &logoUrl);
    QString cachedFile(const QString &plain) const;

    QString m_cacheBase;
    QString m_platform;
    QString m_placeholder = QStringLiteral("screenshot-placeholder");
    QHash<QString, QIcon> m_logos; // by plain name
    QSet<QString> m_loading;
    QSet<QString> m_failed;
    QHash<NetJob *, NetJob::Ptr> m_jobs;
};
