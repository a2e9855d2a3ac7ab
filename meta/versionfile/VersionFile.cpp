#include "meta/versionfile/VersionFile.h"

VersionFile::~VersionFile() = default;
