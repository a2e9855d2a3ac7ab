/*
 * Gives Java installations their texts and their place in a version list. The two overrides taking
 * a BaseVersion hand over to the operators when the other side is an installation too, and
 * operator> is operator< with the sides swapped, so the ordering rule lives in one place.
 */
#include "java/JavaInstall.h"

#include "core/text/StringUtils.h"

#include <utility>

JavaInstall::JavaInstall(JavaVersionInfo version, QString arch, QString path, bool is64Bit)
    : version(std::move(version)), arch(std::move(arch)), path(std::move(path)), is64Bit(is64Bit)
{
}

QString JavaInstall::versionId() const
{
    return version.text;
}

QString JavaInstall::displayName() const
{
    return version.text;
}

QString JavaInstall::typeText() const
{
    return arch;
}

bool JavaInstall::lessThan(const BaseVersion &other) const
{
    // The pointer form of the cast yields null for another kind of version, which then falls to
    // the base order.
    if (const auto *install = dynamic_cast<const JavaInstall *>(&other))
        return *this < *install;
    return BaseVersion::lessThan(other);
}

bool JavaInstall::greaterThan(const BaseVersion &other) const
{
    if (const auto *install = dynamic_cast<const JavaInstall *>(&other))
        return *this > *install;
    return BaseVersion::greaterThan(other);
}

bool JavaInstall::operator<(const JavaInstall &other) const
{
    const int archOrder = StringUtils::compareNatural(arch, other.arch, Qt::CaseInsensitive);
    if (archOrder != 0)
        return archOrder < 0;
    if (version < other.version)
        return true;
    // Asked both ways, so only versions that tie go on to be decided by path.
    if (version > other.version)
        return false;
    return StringUtils::compareNatural(path, other.path, Qt::CaseInsensitive) < 0;
}

bool JavaInstall::operator==(const JavaInstall &other) const
{
    return arch == other.arch && version == other.version && path == other.path;
}

// Equality is exact while the order ignores case, so "neither less nor equal" is not "greater".
bool JavaInstall::operator>(const JavaInstall &other) const
{
    return other < *this;
}
