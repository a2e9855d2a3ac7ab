/*
 * Orders versions by display name as plain text, so "10" sorts before "9".
 */
#include "meta/BaseVersion.h"

BaseVersion::~BaseVersion() = default;

bool BaseVersion::lessThan(const BaseVersion &other) const
{
    return displayName() < other.displayName();
}

bool BaseVersion::greaterThan(const BaseVersion &other) const
{
    return displayName() > other.displayName();
}
