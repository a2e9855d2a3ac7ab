/*
 * Loads the images of a text document when they are first drawn and replaces each placeholder
 * character with one that carries its picture. drawObject paints a character that has a picture
 * and otherwise starts loadImage; when the job ends, acceptImage stores the result through
 * placeImage, and from then on intrinsicSize and drawObject work from the stored picture.
 * m_fetching holds the addresses whose results are still wanted, which prevents a second download
 * and lets flush discard late results. m_jobs keeps the running jobs alive until they finish.
 */
#include "ui/widgets/projects/VariableSizedImageObject.h"

#include "core/AppServices.h"
#include "net/cache/HttpMetaCache.h"
#include "net/NetJob.h"
#include "net/Request.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Keeps the loaded QImage in the character's own format, numbered above Qt's own properties. Its
// presence, even with an empty image, means that the address needs no further loading.
constexpr int imageProperty = QTextFormat::UserProperty + 1;

// QUrl keeps schemes in lower case, so a scheme written in capitals passes too.
bool variableImageIsWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

VariableSizedImageObject::VariableSizedImageObject() = default;

VariableSizedImageObject::~VariableSizedImageObject()
{
    // Nothing is wanted any more; the jobs end now instead of writing into a gone document.
    m_fetching.clear();
    // A copy, because a job ending inside abort removes itself from m_jobs while the loop is still
    // running.
    const auto jobs = m_jobs;
    for (const NetJob::Ptr &job : jobs)
        job->abort();
}

void VariableSizedImageObject::flush()
{
    // The jobs run on; their handlers find the address missing and leave the document alone.
    m_fetching.clear();
}

QSizeF VariableSizedImageObject::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format)
{
    // Before a picture is stored, and after a failed load, the size is empty and the image takes
    // no room.
    const QImage image = format.property(imageProperty).value<QImage>();
    const QSize size = image.size();
    if (size.isEmpty())
        return size;

    // The HTML parser stores the asked-for size as a real number, ours as an integer.
    const int askedWidth = format.property(QTextFormat::ImageWidth).toInt();
    const int askedHeight = format.property(QTextFormat::ImageHeight).toInt();
    // A side of 0 counts as not given, and one given side sets the other by the picture's
    // proportions: 800 x 400 with a width of 200 becomes 200 x 100.
    QSize result = size;
    if (askedWidth && askedHeight)
        result = QSize(askedWidth, askedHeight);
    else if (askedWidth)
        result = QSize(askedWidth, askedWidth * size.height() / size.width());
    else if (askedHeight)
        result = QSize(askedHeight * size.width() / size.height(), askedHeight);

    // textWidth is -1 while the document has no set width, and nothing is scaled then. With a
    // width of 300 and a margin of 4, 292 remain, so 800 x 400 becomes 292 x 146.
    const qreal available = doc->textWidth() - 2 * doc->documentMargin();
    if (available > 0 && result.width() > available) {
        const qreal scale = available / result.width();
        result = QSize(qRound(result.width() * scale), qRound(result.height() * scale));
    }
    return result;
}

void VariableSizedImageObject::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int position,
    const QTextFormat &format)
{
    if (format.hasProperty(imageProperty)) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect, format.property(imageProperty).value<QImage>());
        return;
    }
    const QUrl url(format.stringProperty(QTextFormat::ImageName));
    // Repaints during a download must not start another. A second image with the same address
    // waits as well and is loaded at a draw after the first is done.
    if (url.isEmpty() || m_fetching.contains(url))
        return;
    auto meta = std::make_shared<ImageMetadata>();
    meta->position = position;
    meta->url = url;
    meta->width = format.property(QTextFormat::ImageWidth).toInt();
    meta->height = format.property(QTextFormat::ImageHeight).toInt();
    // Other schemes would read local files or reach odd handlers: such an image stays empty.
    if (!variableImageIsWebAddress(url)) {
        // Storing the empty image makes later draws stop at the first branch.
        acceptImage(doc, meta, QImage());
        return;
    }
    loadImage(doc, meta);
}

void VariableSizedImageObject::loadImage(QTextDocument *doc, const std::shared_ptr<ImageMetadata> &meta)
{
    AppServices *services = AppServices::instance();
    // Returns before the address is marked as being fetched, so a later draw tries again.
    if (!services || !services->metacache() || !services->network())
        return;
    m_fetching.insert(meta->url);

    // The hash turns an address of whatever length and characters into 40 hex digits, and the same
    // address finds the same cache entry again.
    const QString key = QStringLiteral("images/%1").arg(QString::fromLatin1(
        QCryptographicHash::hash(meta->url.toEncoded(), QCryptographicHash::Sha1).toHex()));
    const auto entry = services->metacache()->lookupEntry(m_cacheBase, key);

    NetJob::Ptr job(new NetJob(QStringLiteral("Load Image: %1").arg(meta->url.fileName()), services->network()));
    job->setAskRetry(false);
    const Net::Request::Ptr request = Net::Request::makeCachedDownload(meta->url, entry, Net::Request::ApiHeaders);
    job->addRequest(request);
    const QString path = entry->fullPath().value_or(QString());

    const QPointer<QTextDocument> document(doc);
    // An announced total above the cap ends the job early; without one, the bytes received so far
    // do. The job is also the context object, so its raw pointer is not used once it is gone.
    connect(request.get(), &Task::progress, job.get(), [job = job.get(), url = meta->url](qint64 current, qint64 total) {
        if (current > maxImageBytes || total > maxImageBytes) {
            qWarning() << "Image too big at:" << url.toDisplayString();
            job->abort();
        }
    });
    connect(job.get(), &Task::succeeded, this, [this, document, meta, path] {
        qDebug() << "Loaded resource at:" << path;
        if (document && m_fetching.contains(meta->url))
            acceptImage(document, meta, QImageReader(path).read());
    });
    connect(job.get(), &Task::failed, this, [this, document, meta, path](const QString &reason) {
        qWarning() << "Failed resource at:" << path << "because:" << reason;
        if (document && m_fetching.contains(meta->url))
            acceptImage(document, meta, QImage());
    });
    // An abort is stored like a failure, so an image over the cap is not requested again at the
    // next draw.
    connect(job.get(), &Task::aborted, this, [this, document, meta] {
        if (document && m_fetching.contains(meta->url))
            acceptImage(document, meta, QImage());
    });
    connect(job.get(), &Task::finished, this, [this, running = job.get()] { m_jobs.remove(running); });
    // Entered before the start, so that a job ending inside start still finds its entry to remove.
    m_jobs.insert(job.get(), job);
    job->start();
}

void VariableSizedImageObject::acceptImage(QTextDocument *doc, const std::shared_ptr<ImageMetadata> &meta,
    const QImage &image)
{
    doc->addResource(QTextDocument::ImageResource, meta->url, image);
    meta->image = image;
    placeImage(doc, *meta);
    // adjustSize lays the text out anew but picks a width of its own, so the page size from before
    // is put back.
    const QSizeF pageSize = doc->pageSize();
    doc->adjustSize();
    doc->setPageSize(pageSize);
    m_fetching.remove(meta->url);
}

// One character is deleted and one inserted, so the positions remembered for other running
// downloads stay right. charFormat usually describes the character before the cursor, not the
// image, which is why name, width and height are all written again.
void VariableSizedImageObject::placeImage(QTextDocument *doc, const ImageMetadata &meta)
{
    QTextCursor cursor(doc);
    cursor.setPosition(meta.position);
    cursor.setKeepPositionOnInsert(true);
    QTextCharFormat format = cursor.charFormat();
    format.setObjectType(QTextFormat::ImageObject);
    format.setProperty(imageProperty, meta.image);
    format.setProperty(QTextFormat::ImageName, meta.url.toDisplayString());
    format.setProperty(QTextFormat::ImageWidth, meta.width);
    format.setProperty(QTextFormat::ImageHeight, meta.height);
    cursor.deleteChar();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}
