#pragma once

#include "core/InstalledHook.h"
#include "core/QObjectPtr.h"

#include <QString>

class InstanceTask;
class QWidget;
class SettingsObject;

// The kinds of modpack archive an import recognises, by their marker entries.
enum class PackKind : quint8 { Undetected = 0, Zephlor = 1, Technic = 2, Flame = 3, Modrinth = 4 };

// What an import knows when it hands an extracted CurseForge, Modrinth or Technic pack on.
struct PackHandOverRequest {
    PackKind kind = PackKind::Undetected;
    QString stagingPath;
    bool trustedSource = false;
    SettingsObject *globalSettings = nullptr; // not owned
    QWidget *promptParent = nullptr;          // not owned; may be null
    QString packId;
    QString packVersionId;
    // The instance an update replaces; empty for a new instance.
    QString overrideId;
};

// The steps that turn an extracted platform pack into an instance belong to the modpack
// subsystem above this folder, which installs its implementation at start-up. Without one, or
// for a kind it does not build, those imports fail with a clear reason.
class ModpackHandOver : public InstalledHook<ModpackHandOver> {
public:
    virtual ~ModpackHandOver() = default;

    // A task, not yet started, that builds the instance in the request's staging folder; null
    // when this kind is not handled. The caller gives it the names, icon and group.
    virtual shared_qobject_ptr<InstanceTask> creationTask(const PackHandOverRequest &request) = 0;
};
