#pragma once

#include <QByteArray>
#include <QString>

// Window geometry and state kept in the global settings, as Base64 text of Qt's saved bytes.
namespace WindowSettings {

// The bytes stored under the key; empty when nothing is stored or no application runs.
QByteArray readBytes(const QString &key);
// Nothing is written where no application runs.
void writeBytes(const QString &key, const QByteArray &bytes);

} // namespace WindowSettings
