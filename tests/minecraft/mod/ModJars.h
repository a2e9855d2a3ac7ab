#pragma once

#include "tests/core/archive/ArchiveFixtures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Mod jars made by the tests, entries stored in the order given, so that no jar is kept in the
// tree and each case says what its jar holds.
namespace ModJars {

using Entries = QList<QPair<QString, QByteArray>>;

inline bool make(const QString &path, const Entries &entries)
{
    QList<ArchiveFixtures::Entry> files;
    for (const auto &entry : entries)
        files.append(ArchiveFixtures::fileEntry(entry.first, entry.second));
    return ArchiveFixtures::makeArchive(path, files);
}

// A fabric.mod.json naming the mod and the ids it requires.
inline QByteArray fabricJson(const QString &id, const QStringList &depends = {}, const QString &icon = {})
{
    QStringList dependencies;
    for (const QString &dependency : depends)
        dependencies << QStringLiteral("\"%1\":\"*\"").arg(dependency);
    QString json = QStringLiteral(R"({"schemaVersion":1,"id":"%1","version":"1.0","name":"%1 mod","depends":{%2})")
                       .arg(id, dependencies.join(QLatin1Char(',')));
    if (!icon.isEmpty())
        json += QStringLiteral(R"(,"icon":"%1")").arg(icon);
    return (json + QLatin1Char('}')).toUtf8();
}

// A PNG image of that size in one colour.
inline QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace ModJars
