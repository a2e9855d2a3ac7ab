#include "minecraft/skins/SkinModel.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace {

const QString slimText = QStringLiteral("SLIM");
const QString classicText = QStringLiteral("CLASSIC");

struct Region {
    int x, y, width, height, toX, toY;
};

// Where a legacy texture's right leg and right arm go, mirrored, to make the left ones.
constexpr Region legacyMirrors[] = {
    {4, 16, 4, 4, 20, 48},   {8, 16, 4, 4, 24, 48},   {0, 20, 4, 12, 24, 52},  {4, 20, 4, 12, 20, 52},
    {8, 20, 4, 12, 16, 52},  {12, 20, 4, 12, 28, 52}, {44, 16, 4, 4, 36, 48},  {48, 16, 4, 4, 40, 48},
    {40, 20, 4, 12, 40, 52}, {44, 20, 4, 12, 36, 52}, {48, 20, 4, 12, 32, 52}, {52, 20, 4, 12, 44, 52},
};

bool hasSkinSize(const QSize &size)
{
    return size.width() == 64 && (size.height() == 32 || size.height() == 64);
}

bool hasSkinSize(const QImage &image)
{
    return hasSkinSize(image.size());
}

// Nothing worn as a skin is larger, high-resolution ones included.
constexpr int maxSkinSide = 1024;

// The image of a skin file, read as it is unless its header declares more than a skin can be:
// a few kilobytes of PNG can declare tens of millions of pixels and hold the window for seconds.
// Null then, as for a file that is no image.
QImage readSkinImage(QImageReader &reader, bool exactSkinSize = false)
{
    const QSize size = reader.size();
    if (exactSkinSize ? !hasSkinSize(size) : size.width() > maxSkinSide || size.height() > maxSkinSide)
        return {};
    return reader.read();
}

QImage readSkinImage(const QString &path)
{
    QImageReader reader(path);
    return readSkinImage(reader);
}

void setOpaque(QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            image.setPixel(x, y, image.pixel(x, y) | 0xFF000000u);
}

// Old skins often filled the whole hat layer with one opaque colour; drawn, it would hide the head.
void clearSolidHat(QImage &image)
{
    const QRect hat(32, 0, 32, 32);
    for (int y = hat.top(); y <= hat.bottom(); ++y)
        for (int x = hat.left(); x <= hat.right(); ++x)
            if (qAlpha(image.pixel(x, y)) < 128)
                return;
    for (int y = hat.top(); y <= hat.bottom(); ++y)
        for (int x = hat.left(); x <= hat.right(); ++x)
            image.setPixel(x, y, image.pixel(x, y) & 0x00FFFFFFu);
}

QImage expandLegacy(const QImage &legacy)
{
    QImage expanded(64, 64, legacy.format());
    expanded.fill(Qt::transparent);
    QPainter painter(&expanded);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, legacy);
    for (const Region &region : legacyMirrors) {
        const QImage part = expanded.copy(region.x, region.y, region.width, region.height).mirrored(true, false);
        painter.drawImage(region.toX, region.toY, part);
    }
    painter.end();
    clearSolidHat(expanded);
    return expanded;
}

} // namespace

SkinModel::SkinModel(const QString &path, Reading reading) : m_path(path)
{
    if (reading == Reading::Now)
        reloadTexture();
}

SkinModel::SkinModel(const QDir &folder, const QJsonObject &entry, Reading reading)
    : m_capeId(entry.value(QStringLiteral("capeId")).toString()),
      m_model(entry.value(QStringLiteral("model")).toString() == slimText ? SLIM : CLASSIC),
      m_url(entry.value(QStringLiteral("url")).toString())
{
    m_path = folder.absoluteFilePath(entry.value(QStringLiteral("name")).toString() + QStringLiteral(".png"));
    if (reading == Reading::Now)
        reloadTexture();
}

QString SkinModel::name() const
{
    return QFileInfo(m_path).completeBaseName();
}

QJsonObject SkinModel::toJson() const
{
    return {
        {QStringLiteral("name"), name()},
        {QStringLiteral("capeId"), m_capeId},
        {QStringLiteral("url"), m_url},
        {QStringLiteral("model"), m_model == SLIM ? slimText : classicText},
    };
}

bool SkinModel::hasValidImage() const
{
    return !m_texture.isNull() && hasSkinSize(m_texture);
}

bool SkinModel::isSkinPng(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (reader.format() != "png")
        return false;
    const QImage image = readSkinImage(reader, true);
    return !image.isNull() && hasSkinSize(image);
}

void SkinModel::changeVariant(Model model)
{
    m_model = model;
    m_preview = frontPreview(m_texture, m_model == SLIM);
}

void SkinModel::reloadTexture()
{
    setTexture(readTexture(m_path));
}

QImage SkinModel::readSkinData(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return readSkinImage(reader, true);
}

QImage SkinModel::readTexture(const QString &path)
{
    return normalizeTexture(readSkinImage(path));
}

void SkinModel::setTexture(const QImage &texture)
{
    m_texture = texture;
    m_preview = frontPreview(m_texture, m_model == SLIM);
}

QImage SkinModel::normalizeTexture(const QImage &image)
{
    if (!hasSkinSize(image))
        return image;
    // Palette, monochrome and opaque images get an alpha channel; premultiplied ones are
    // unpremultiplied, so making a pixel opaque keeps its colour.
    QImage texture = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (texture.height() == 32)
        texture = expandLegacy(texture);
    // The game draws the base layers without transparency; so does the preview.
    setOpaque(texture, QRect(0, 0, 32, 16));
    setOpaque(texture, QRect(0, 16, 64, 16));
    setOpaque(texture, QRect(16, 48, 32, 16));
    return texture;
}

QImage SkinModel::frontPreview(const QImage &texture, bool slim)
{
    if (texture.isNull())
        return {};
    QImage preview(36, 36, QImage::Format_ARGB32);
    preview.fill(Qt::transparent);
    const int s = slim ? 1 : 0;
    const int w = 4 - s;
    const Region parts[] = {
        {8, 8, 8, 8, 4, 2},          {40, 8, 8, 8, 4, 2},         {20, 20, 8, 12, 4, 10},
        {20, 36, 8, 12, 4, 10},      {4, 20, 4, 12, 4, 22},       {4, 36, 4, 12, 4, 22},
        {20, 52, 4, 12, 8, 22},      {4, 52, 4, 12, 8, 22},       {44, 20, w, 12, s, 10},
        {44, 36, w, 12, s, 10},      {36, 52, w, 12, 12, 10},     {52, 52, w, 12, 12, 10},
        {24, 8, 8, 8, 24, 2},        {56, 8, 8, 8, 24, 2},        {32, 20, 8, 12, 24, 10},
        {32, 36, 8, 12, 24, 10},     {12, 20, 4, 12, 24, 22},     {12, 36, 4, 12, 24, 22},
        {28, 52, 4, 12, 28, 22},     {12, 52, 4, 12, 28, 22},     {52 - s, 20, w, 12, 20 + s, 10},
        {52 - s, 36, w, 12, 20 + s, 10}, {44 - s, 52, w, 12, 32, 10}, {60 - s, 52, w, 12, 32, 10},
    };
    QPainter painter(&preview);
    for (const Region &part : parts)
        painter.drawImage(QPoint(part.toX, part.toY), texture, QRect(part.x, part.y, part.width, part.height));
    return preview;
}
