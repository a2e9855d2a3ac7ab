#pragma once

#include <QMap>
#include <QString>

namespace ResourceDownload {

// What a download page of one kind of resource tells its base: the nouns it shows, whether it
// filters, whether its downloads write the per-resource metadata file, and which links of a
// description lead to a project that one of the dialog's pages can show.
struct ResourceKindInfo {
    QString helpPage;
    QString resourceName;  // translated singular ("mod")
    QString resourcesName; // translated plural ("mods")
    bool supportsFiltering = false;
    bool writesMetadata = true;
    // Key: an anchored pattern matched against a link's host followed by its path, whose first
    // capture is the project's slug. Value: the id of the page that shows such projects.
    QMap<QString, QString> urlHandlers;
};

// The three link patterns of a kind: the Modrinth website with modrinthPath, the CurseForge
// website with curseForgePath, and CurseForge's former Minecraft site with "/projects/". Each
// path is a pattern whose first capture is the slug.
QMap<QString, QString> platformUrlHandlers(const QString &modrinthPath, const QString &curseForgePath);

} // namespace ResourceDownload
