#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace LegacyFTB {

// Which list a pack came from.
enum class PackType : int { Public = 0, ThirdParty = 1, Private = 2 };

// One pack of the legacy FTB pack lists, as its "modpack" element describes it.
struct Modpack {
    QString name;
    QString description;
    QString author;
    // The versions that can be installed.
    QStringList oldVersions;
    QString currentVersion;
    QString mcVersion;
    QString mods; // unparsed
    QString logo; // unparsed
    // The pack's folder on the distribution, and its archive's file name there.
    QString dir;
    QString file;
    // Some version entries were empty and were removed.
    bool bugged = false;
    // No version at all can be installed.
    bool broken = false;
    PackType type = PackType::Public;
    // The code a private pack was fetched with; empty for the others.
    QString packCode;
};

using ModpackList = QList<Modpack>;

} // namespace LegacyFTB

Q_DECLARE_METATYPE(LegacyFTB::Modpack)
