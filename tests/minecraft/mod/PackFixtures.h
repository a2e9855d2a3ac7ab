#pragma once

#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// Packs made by the tests, as a zip or as a folder, so that each case says what its pack holds.
namespace PackFixtures {

enum class Form { Zip, Folder };
using Entries = QList<QPair<QString, QByteArray>>;

// Entries in the order given; a zip at path, or a folder of that name.
inline bool make(const QString &path, Form form, const Entries &entries)
{
    if (form == Form::Folder) {
        for (const auto &entry : entries)
            if (!TestFiles::write(path + QLatin1Char('/') + entry.first, entry.second))
                return false;
        return QDir().mkpath(path);
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QList<ArchiveFixtures::Entry> files;
    for (const auto &entry : entries)
        files.append(ArchiveFixtures::fileEntry(entry.first, entry.second));
    return ArchiveFixtures::makeArchive(path, files);
}

// A "pack.mcmeta" whose "pack" object holds the members given as JSON text.
inline QByteArray mcmeta(const QByteArray &packMembers)
{
    return "{\"pack\": {" + packMembers + "}}";
}

} // namespace PackFixtures
