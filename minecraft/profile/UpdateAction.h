#pragma once

#include <QString>

#include <variant>

// What a component still has to do in the next resolution; the resolution runs it and clears it.
struct UpdateActionNone {};

struct UpdateActionChangeVersion {
    QString targetVersion;
};

// Take the recommended (else the newest) version that requires the parent at its version.
struct UpdateActionLatestRecommendedCompatible {
    QString parentUid;
    QString parentName;
    QString parentVersion;
};

struct UpdateActionRemove {};

// The user changed the version of an important component; the components linked to it follow.
struct UpdateActionImportantChanged {
    QString oldVersion;
};

using UpdateAction = std::variant<UpdateActionNone, UpdateActionChangeVersion, UpdateActionLatestRecommendedCompatible,
                                  UpdateActionRemove, UpdateActionImportantChanged>;
