#pragma once

#include "meta/versionfile/libraries/Library.h"

#include <QString>

// A Java agent a version file adds to the launch: its library and the option text handed to
// it (may be empty).
struct AgentEntry {
    Library::Ptr library;
    QString argument;
};
