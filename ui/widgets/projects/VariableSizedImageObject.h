#pragma once

#include "net/NetJob.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QTextObjectInterface>
#include <QUrl>

#include <memory>

class QTextDocument;

// Draws the images of a rich-text document: each is downloaded into the HTTP cache the first
// time it is drawn, written into the document, and sized as the HTML asks, scaled down to the
// text width. Only http(s) addresses are fetched, and only up to a size cap.
class VariableSizedImageObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    struct ImageMetadata {
        int position = 0;
        QUrl url;
        QImage image;
        int width = 0;
        int height = 0;
    };

    // Bigger images are not loaded: a description must not make the program read without end.
    static constexpr qint64 maxImageBytes = 8 * 1024 * 1024;

    VariableSizedImageObject();
    ~VariableSizedImageObject() override;

    void setCacheBase(const QString &base) { m_cacheBase = base; }

    QSizeF intrinsicSize(QTextDocument *doc, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int position,
        const QTextFormat &format) override;

public slots:
    // Results of downloads running now are dropped when they end.
    void flush();

private:
    void loadImage(QTextDocument *doc, const std::shared_ptr<ImageMetadata> &meta);
    void acceptImage(QTextDocument *doc, const std::shared_ptr<ImageMetadata> &meta, const QImage &image);
    static void placeImage(QTextDocument *doc, const ImageMetadata &meta);

    QString m_cacheBase;
    QSet<QUrl> m_fetching;
    QHash<NetJob *, NetJob::Ptr> m_jobs;
};
