#pragma once

#include "core/Expected.h"

#include <QString>

// One icon theme: a folder in the freedesktop layout Qt's icon loader reads, named after the
// theme's id, with an "index.theme" file and icon subfolders.
struct IconTheme {
    // The key QIcon::setThemeName takes; the name of the theme's folder.
    QString id;
    // The theme folder: ":/icons/<id>" for a built-in theme, the folder as listed for one of
    // the user's.
    QString path;
    // The display name from "index.theme"; may be empty.
    QString name;

    // Reads the display name from the "index.theme" in path. Fails, naming the file, when there
    // is none or it has no "Name" in its "Icon Theme" group; the theme is then not usable.
    Expected<void> load();
};
