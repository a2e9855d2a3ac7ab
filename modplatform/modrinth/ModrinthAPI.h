#pragma once

#include <QString>
#include <QUrl>

// The Modrinth web service.
class ModrinthAPI {
public:
    // The pack of a "modrinth://modpack/<id>" link: the one non-empty part of the decoded path,
    // trimmed; empty for any other form.
    static QString modpackIdFromUrl(const QUrl &url);
};
