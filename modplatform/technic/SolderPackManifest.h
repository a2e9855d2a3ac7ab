#pragma once

#include "core/Expected.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The two replies of a Solder server: the pack ("<base>/modpack/<slug>") with its builds, and
// one build ("<base>/modpack/<slug>/<build>") with the archives that make it up.
namespace Technic {

struct SolderPack {
    QString recommended;
    QString latest;
    QStringList builds; // in the order of the reply
};

struct SolderMod {
    QString name;
    QString version;
    // Hexadecimal MD5 of the archive; empty: the server gives none.
    QString md5;
    QString url;
};

struct SolderPackBuild {
    // Empty when the server does not say.
    QString minecraft;
    QList<SolderMod> mods; // in the order they are unpacked
};

// Fill the record from the reply's object, field by field: on failure the fields read before
// the failing key stay set, and the error names that key.
Expected<void> readSolderPack(SolderPack &pack, const QJsonObject &object);
Expected<void> readSolderPackBuild(SolderPackBuild &build, const QJsonObject &object);
Expected<void> readSolderMod(SolderMod &mod, const QJsonObject &object);

} // namespace Technic
