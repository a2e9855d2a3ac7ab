#pragma once

#include "core/Expected.h"
#include "minecraft/mod/Mod.h"

#include <QList>
#include <QString>

namespace ZLRZip {

// Builds targetJar from baseJar and the enabled jar mods. A later jar mod overrides the ones
// before it and the base jar; the base jar's signature files ("META-INF") are left out. On
// failure targetJar is removed.
Expected<void> createModdedJar(const QString &baseJar, const QString &targetJar,
                               const QList<Mod::Ptr> &jarMods);

} // namespace ZLRZip
