#pragma once

#include "tests/common/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace PackFileComponents {

// The components of a "zlr-pack.json" as "uid@version", with "!" after important ones, in list
// order.
inline QStringList describe(const QString &packFile)
{
    QStringList result;
    const QJsonArray components = QJsonDocument::fromJson(TestFiles::read(packFile))["components"].toArray();
    for (const QJsonValue &value : components) {
        const QJsonObject component = value.toObject();
        QString text = component["uid"].toString() + '@' + component["version"].toString();
        if (component["important"].toBool())
            text += '!';
        result.append(text);
    }
    return result;
}

} // namespace PackFileComponents
