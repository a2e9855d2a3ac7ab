/*
 * Turns a Java version text, or a set of known numbers, into parts that can be compared. Text goes
 * through parse, which picks one of two patterns and overwrites the text, numbers and prerelease
 * together; the numeric constructor goes the other way and builds the text from the parts. The
 * parsed flag decides whether the comparisons use the numbers or the text.
 */
#include "java/JavaVersionInfo.h"

#include "core/text/StringUtils.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// "1.8.0_292-b10": the major version follows "1.", the security update follows "_".
const QRegularExpression &legacyPattern()
{
    // Built on the first call and shared afterwards. The example above gives major 8, minor 0,
    // security 292 and prerelease "b10".
    static const QRegularExpression pattern(QStringLiteral(
        "1[.](?<major>[0-9]+)([.](?<minor>[0-9]+))?(_(?<security>[0-9]+)?)?(-(?<prerelease>[a-zA-Z0-9]+))?"));
    return pattern;
}

// "17.0.2-ea", "21", "17.0.2+8".
const QRegularExpression &currentPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "(?<major>[0-9]+)([.](?<minor>[0-9]+))?([.](?<security>[0-9]+))?(-(?<prerelease>[a-zA-Z0-9]+))?"));
    return pattern;
}

// Absent, empty and oversized captures read 0.
int number(const QRegularExpressionMatch &match, const QString &name)
{
    return match.captured(name).toInt();
}

} // namespace

JavaVersionInfo::JavaVersionInfo(const QString &text)
{
    parse(text);
}

JavaVersionInfo::JavaVersionInfo(int major, int minor, int security, int build, const QString &name)
    : major(major), minor(minor), security(security), name(name), parsed(true)
{
    // Parts are filled from the back, so a zero part is written only when a later one is not.
    QStringList parts;
    if (build != 0) {
        prerelease = QString::number(build);
        parts.prepend(prerelease);
    }
    // With (11, 0, 20, 0) the build adds nothing, security adds "20", and the zero minor is
    // written because "20" already follows it; the major then completes "11.0.20".
    for (const int part : {security, minor}) {
        if (part != 0)
            parts.prepend(QString::number(part));
        else if (!parts.isEmpty())
            parts.prepend(QStringLiteral("0"));
    }
    parts.prepend(QString::number(major));
    text = parts.join(QLatin1Char('.'));
}

JavaVersionInfo &JavaVersionInfo::operator=(const QString &newText)
{
    parse(newText);
    return *this;
}

void JavaVersionInfo::parse(const QString &newText)
{
    text = newText;
    // The current pattern would read "1.8.0" as major 1, minor 8. "10.0.2" does not start with
    // "1." and is read as major 10.
    const QRegularExpression &pattern =
        text.startsWith(QLatin1String("1.")) ? legacyPattern() : currentPattern();
    const QRegularExpressionMatch match = pattern.match(text);
    // Without a match the captures are empty, so the numbers become 0 and none from an earlier
    // parse remains.
    parsed = match.hasMatch();
    major = number(match, QStringLiteral("major"));
    minor = number(match, QStringLiteral("minor"));
    security = number(match, QStringLiteral("security"));
    prerelease = match.captured(QStringLiteral("prerelease"));
}

bool JavaVersionInfo::needsPermGen() const
{
    return !parsed || major < 8;
}

bool JavaVersionInfo::operator<(const JavaVersionInfo &other) const
{
    // Numbers and texts are two different orders; mixing them per pair made cycles such as
    // "9" < "1.10" (numbers) < "1.x" (texts) < "9" (texts).
    if (parsed != other.parsed)
        return parsed;
    if (!parsed)
        return StringUtils::compareNatural(text, other.text, Qt::CaseSensitive) < 0;
    if (major != other.major)
        return major < other.major;
    if (minor != other.minor)
        return minor < other.minor;
    if (security != other.security)
        return security < other.security;
    // The numbers tie from here on: "17.0.2-ea" is less than "17.0.2", and two releases are not
    // less than each other.
    if (prerelease.isEmpty())
        return false;
    if (other.prerelease.isEmpty())
        return true;
    return StringUtils::compareNatural(prerelease, other.prerelease, Qt::CaseSensitive) < 0;
}

bool JavaVersionInfo::operator==(const JavaVersionInfo &other) const
{
    // The text plays no part here, so "17.0.2+8" equals "17.0.2" and "1.8.0" equals "8".
    if (parsed && other.parsed)
        return major == other.major && minor == other.minor && security == other.security &&
               prerelease == other.prerelease;
    return text == other.text;
}

bool JavaVersionInfo::operator>(const JavaVersionInfo &other) const
{
    return other < *this;
}
