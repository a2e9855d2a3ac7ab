#pragma once

#include "meta/Require.h"

#include <QString>

#include <memory>

// One parsed version file: what a component version contributes to an instance. The metadata
// service's version documents are version files; so are an instance's custom component files.
class VersionFile {
public:
    using Ptr = std::shared_ptr<VersionFile>;

    ~VersionFile();

    QString name;
    Meta::RequireSet requirements;
    Meta::RequireSet conflicts;
};
