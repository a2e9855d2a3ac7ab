#pragma once

#include "ui/pages/instance/screenshots/RWStorage.h"

#include <QIcon>
#include <QObject>
#include <QRunnable>
#include <QString>

#include <memory>

using ThumbnailCache = RWStorage<QString, QIcon>;

// Carries a thumbnail job's outcome to the interface thread; it lives there and deletes itself
// once the job is done with it.
class ThumbnailingResult : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void emitResultsReady(const QString &path) { emit resultsReady(path); }
    Q_INVOKABLE void emitResultsFailed(const QString &path) { emit resultsFailed(path); }

signals:
    void resultsReady(const QString &path);
    void resultsFailed(const QString &path);
};

// Makes the 256×256 thumbnail of one PNG file into the shared cache, on a pool thread. The pool
// deletes it after it ran.
class ThumbnailRunnable : public QRunnable {
public:
    ThumbnailRunnable(QString path, std::shared_ptr<ThumbnailCache> cache);
    ~ThumbnailRunnable() override;

    ThumbnailRunnable(const ThumbnailRunnable &) = delete;
    ThumbnailRunnable &operator=(const ThumbnailRunnable &) = delete;

    void run() override;

    ThumbnailingResult *result() const { return m_result; }

private:
    QString m_path;
    std::shared_ptr<ThumbnailCache> m_cache;
    ThumbnailingResult *m_result; // deletes itself later
};
