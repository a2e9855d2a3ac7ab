/*
 * Translates the Java runtime's architecture name into the version files' spelling and matches
 * rule os names against the result. A platform from current() has empty architectures until
 * updateFromSettings fills them in. Names and keys are computed on each call, so new settings take
 * effect at once.
 */
#include "meta/versionfile/LaunchPlatform.h"

#include "core/settings/SettingsObject.h"
#include "platform/JavaPlatform.h"

LaunchPlatform LaunchPlatform::current()
{
    return LaunchPlatform{QString(), QString(), JavaPlatform::systemName()};
}

void LaunchPlatform::updateFromSettings(const SettingsObject &settings, LaunchPlatform &platform)
{
    platform.javaArchitecture = settings.value(QStringLiteral("JavaArchitecture")).toString();
    platform.javaRealArchitecture = settings.value(QStringLiteral("JavaRealArchitecture")).toString();
}

QString LaunchPlatform::archName() const
{
    const QString &arch = javaRealArchitecture;
    if (arch == QLatin1String("amd64"))
        return QStringLiteral("x86_64");
    if (arch == QLatin1String("i386") || arch == QLatin1String("i686"))
        return QStringLiteral("x86");
    if (arch == QLatin1String("aarch64"))
        return QStringLiteral("arm64");
    if (arch == QLatin1String("arm") || arch == QLatin1String("armhf"))
        return QStringLiteral("arm32");
    return arch;
}

bool LaunchPlatform::isX86Family() const
{
    const QString arch = archName();
    return arch == QLatin1String("x86_64") || arch == QLatin1String("x86");
}

QString LaunchPlatform::platformKey() const
{
    return systemName + QLatin1Char('-') + archName();
}

bool LaunchPlatform::matchesOsName(const QString &osName) const
{
    // With linux and amd64, both linux-x86_64 and linux match; with aarch64 only linux-arm64 does.
    // An unknown architecture is not x86, so the bare name fails.
    return osName == platformKey() || (isX86Family() && osName == systemName);
}
