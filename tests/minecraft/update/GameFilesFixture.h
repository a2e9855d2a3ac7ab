#pragma once

#include "minecraft/MinecraftInstance.h"
#include "tests/common/WorkingFolderScope.h"
#include "tests/minecraft/profile/ProfileFixture.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

// The world of the game-file tasks and launch steps: a ProfileFixture whose data folder is the
// working directory (game files live relative to it), the download cache bases of assets,
// libraries and FML libraries there, and the asset, library and FML addresses pointed at the
// loopback server ("/objects/", "/maven/", "/fmllibs/").
class GameFilesFixture : public ProfileFixture {
public:
    GameFilesFixture();

    QString dataFolder() { return meta().dataFolder(); }
    QString dataPath(const QString &relative) { return dataFolder() + QLatin1Char('/') + relative; }
    TestHttpServer &server() { return meta().server(); }
    QString serverUrl(const QString &path) { return server().url(path).toString(); }
    QString error() const;

    // Writes the game's version file (its uid and version filled in) and a pack of the game and
    // the further components, each with its own version file, then opens the instance and waits
    // for its offline resolution. Null, with error(), when that fails.
    std::unique_ptr<MinecraftInstance> openGame(QJsonObject gamePatch,
                                                const QList<QJsonObject> &otherPatches = {});

    // Serves the body under the path and answers its SHA-1.
    QString serve(const QString &path, const QByteArray &body);
    static QString sha1(const QByteArray &body);

private:
    WorkingFolderScope m_workingFolder;
    QString m_error;
};
