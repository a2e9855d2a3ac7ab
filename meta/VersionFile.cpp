/*
 * Defines the destructor of VersionFile out of line, with default behaviour.
 */
#include "meta/VersionFile.h"

VersionFile::~VersionFile() = default;
