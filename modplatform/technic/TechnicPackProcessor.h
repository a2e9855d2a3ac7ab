#pragma once

#include <QObject>
#include <QString>

class MinecraftInstance;
class SettingsObject;

namespace Technic {

// Turns an unpacked Technic pack lying in a staging folder ("minecraft/bin/modpack.jar" or
// "minecraft/bin/version.json") into an instance there: writes "instance.cfg" and the component
// list (game, loader, the pack jar as a jar mod). Works synchronously; one object serves one
// call and emits exactly one of its signals before processPack returns.
class TechnicPackProcessor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // gameVersion: the version the caller knows for the pack; may be empty.
    void processPack(SettingsObject *globalSettings, const QString &instanceName, const QString &iconKey,
                     const QString &stagingPath, const QString &gameVersion);

signals:
    void succeeded();
    void failed(const QString &reason);

private:
    void processJar(MinecraftInstance &instance, const QString &jarPath, const QString &gameVersion);
    void processDescription(MinecraftInstance &instance, const QByteArray &bytes, const QString &fmlGameVersion);
    void saveAndSucceed(MinecraftInstance &instance);
};

} // namespace Technic
