#pragma once

#include <QIcon>
#include <QString>

namespace ModPlatform {

// How a platform's page in the resource download dialogs presents itself and where its search
// model caches the projects' logos.
struct ProviderInfo {
    QString name; // display name of the page
    QIcon icon;   // from the icon theme, looked up when the record is made
    QString id;
    QString cacheBase; // an HTTP cache base the application registers at start-up
    QString shortName; // the search model logs as "<shortName> (Model)"
};

ProviderInfo modrinthProviderInfo();
ProviderInfo curseForgeProviderInfo();

} // namespace ModPlatform
