#pragma once

#include "core/Expected.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace ATLauncher {

struct ShareCodeMod {
    bool selected = false;
    QString name; // matched against the optional mods' names
};

// A published choice of optional mods for one pack version.
struct ShareCode {
    QString pack;
    QString version;
    QList<ShareCodeMod> mods;
};

// The ATLauncher API's reply to a share-code lookup.
struct ShareCodeResponse {
    bool error = false;
    int code = 0;
    QString message;
    ShareCode data; // only read when error is false
};

// They fill the record as they go and stop at the first failure, whose text names the key.
Expected<void> readShareCodeResponse(const QJsonObject &object, ShareCodeResponse &response);
Expected<void> readShareCode(const QJsonObject &object, ShareCode &code);
Expected<void> readShareCodeMod(const QJsonObject &object, ShareCodeMod &mod);

} // namespace ATLauncher
