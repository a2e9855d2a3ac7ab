#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace Technic {

// One Technic pack: the list fills what its search replies tell, the page the rest for the
// selected pack.
struct Modpack {
    QString slug;
    QString name;
    QString logoUrl;  // "null" when the pack has none
    QString logoName; // the slug, "." and the logo file's suffix; "null" when there is no logo
    // Only a record read from a reply is whole.
    bool broken = true;

    QString url; // the archive, or for a Solder pack the Solder API base
    bool isSolder = false;
    QString minecraftVersion;

    bool metadataLoaded = false;
    QString websiteUrl;
    QString author;
    QString description; // HTML from the platform
    QString currentVersion;

    // The Solder build list was read, or given up on.
    bool versionsLoaded = false;
    QString recommended;
    QStringList versions; // in the order of the Solder reply
};

} // namespace Technic

Q_DECLARE_METATYPE(Technic::Modpack)
