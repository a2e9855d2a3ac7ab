#include "ui/pages/instance/screenshots/ThumbnailRunnable.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <utility>

ThumbnailRunnable::ThumbnailRunnable(QString path, std::shared_ptr<ThumbnailCache> cache)
    : m_path(std::move(path)), m_cache(std::move(cache)), m_result(new ThumbnailingResult)
{
    setAutoDelete(true);
}

ThumbnailRunnable::~ThumbnailRunnable()
{
    // Queued behind any result as a call of its own, so the receiver gets the result first: a
    // deferred deletion posted from here could be carried out ahead of the result (the event
    // loop may flush deferred deletions first), and the result would be dropped with the
    // carrier. A job dropped from the queue before it ran still frees its carrier.
    QMetaObject::invokeMethod(m_result, &QObject::deleteLater, Qt::QueuedConnection);
}

void ThumbnailRunnable::run()
{
    const QFileInfo info(m_path);
    if (info.isDir() || info.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        return;
    if (!m_cache->needsRefresh(m_path))
        return;

    QImage image(m_path);
    if (image.isNull()) {
        QMetaObject::invokeMethod(m_result, "emitResultsFailed", Qt::QueuedConnection, Q_ARG(QString, m_path));
        qDebug().noquote() << "Error loading screenshot (perhaps too large?):" + m_path;
        return;
    }
    // A fast step to twice the size, then a smooth one: near the smooth result at a fraction
    // of its cost on big screenshots.
    QImage small;
    if (image.width() > image.height())
        small = image.scaledToWidth(512).scaledToWidth(256, Qt::SmoothTransformation);
    else
        small = image.scaledToHeight(512).scaledToHeight(256, Qt::SmoothTransformation);

    QImage square(QSize(256, 256), QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    {
        QPainter painter(&square);
        painter.drawImage((256 - small.width()) / 2, (256 - small.height()) / 2, small);
    }
    m_cache->store(m_path, QIcon(QPixmap::fromImage(square)));
    QMetaObject::invokeMethod(m_result, "emitResultsReady", Qt::QueuedConnection, Q_ARG(QString, m_path));
}
