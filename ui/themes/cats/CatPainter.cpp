/*
 * Shows one image, moving or still, in the lower right corner of a viewport. The constructor tries
 * the path as a movie and falls back to a pixmap; drawInto takes whichever there is, so the view
 * only has to repaint on updateFrame. The settings are read on every paint, so a change shows at
 * the next one. The image source is shared by the whole program and separate from any painter.
 */
#include "ui/themes/cats/CatPainter.h"

#include "core/AppServices.h"

#include <QMovie>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

// Created on first use, so a source can be installed at any point of start-up.
CatPainter::ImageSource &catImageSource()
{
    static CatPainter::ImageSource source;
    return source;
}

// A setting nobody registered (no application runs) reads as its registered default.
QVariant catSetting(const QString &id, const QVariant &fallback)
{
    const QVariant value = AppServices::setting(id);
    return value.isValid() ? value : fallback;
}

} // namespace

CatPainter::CatPainter(const QString &path, QObject *parent) : QObject(parent)
{
    // An empty format: the data says what the image is.
    m_movie = new QMovie(path, QByteArray(), this);
    if (m_movie->isValid()) {
        connect(m_movie, &QMovie::frameChanged, this, &CatPainter::updateFrame);
        m_movie->start();
        return;
    }
    // Reset to null because drawInto tests the pointer to choose between movie and pixmap.
    delete m_movie;
    m_movie = nullptr;
    m_image = QPixmap(path);
}

void CatPainter::drawInto(QPainter *painter, const QRect &viewport)
{
    const QPixmap frame = m_movie && m_movie->isValid() ? m_movie->currentPixmap() : m_image;
    const QString fit = catSetting(QStringLiteral("CatFit"), QStringLiteral("fit")).toString();
    painter->setOpacity(catSetting(QStringLiteral("CatOpacity"), 100).toDouble() / 100.0);

    if (!frame.isNull()) {
        int width = viewport.width();
        int height = viewport.height();
        QPixmap scaled;
        // For a 400x200 image in a 1000x300 viewport, "fill" gives 600x300, "fit" leaves 400x200,
        // and any other value stretches to 1000x300.
        if (fit == QLatin1String("fill")) {
            scaled = frame.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        } else if (fit == QLatin1String("fit")) {
            // Never larger than the image itself.
            width = std::min(width, frame.width());
            height = std::min(height, frame.height());
            scaled = frame.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        } else {
            scaled = frame.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        QRect target = scaled.rect();
        target.moveBottomRight(viewport.bottomRight());
        painter->drawPixmap(target.topLeft(), scaled);
    }
    // The view paints the cells with the same painter afterwards; without this they would be faded
    // too.
    painter->setOpacity(1.0);
}

void CatPainter::setImageSource(ImageSource source)
{
    catImageSource() = std::move(source);
}

QString CatPainter::chosenImage()
{
    const ImageSource &source = catImageSource();
    return source ? source() : QString();
}
