#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

// Skin images made for the tests: every pixel a colour of its own, so a pixel that lands in the
// wrong place shows.
namespace SkinImages {

inline QRgb colourAt(int x, int y, int alpha = 255)
{
    return qRgba(x * 4, y * 4, (x * 7 + y * 13) % 256, alpha);
}

inline QImage unique(int width, int height, int alpha = 255)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colourAt(x, y, alpha));
    return image;
}

inline void fill(QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            image.setPixel(x, y, colour);
}

inline bool save(const QImage &image, const QString &path, const char *format = "PNG")
{
    return image.save(path, format);
}

// The image as a file of that format holds it, for a server to send.
inline QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace SkinImages
