#pragma once

#include <QMetaType>
#include <QString>

// A Java version as text and the numbers read from it. Texts come from the checker's
// "java.version", the instance's "JavaVersion" setting and the runtime metadata. Two forms are
// read: the old "1.8.0_292-b10" and the current "17.0.2-ea" (anything after a "+" is ignored).
class JavaVersionInfo {
public:
    JavaVersionInfo() = default;
    // Stores and parses the text. Implicit: settings and metadata hand versions over as text.
    JavaVersionInfo(const QString &text);
    // A version of known numbers, as the runtime metadata gives them. The text leaves out
    // trailing zero parts: (17, 0, 8, 7) reads "17.0.8.7", (21, 0, 0, 0) reads "21".
    JavaVersionInfo(int major, int minor, int security, int build, const QString &name);

    // Parses the text anew; the name stays.
    JavaVersionInfo &operator=(const QString &text);

    // Finds the first match of either form anywhere in the text.
    void parse(const QString &text);

    // Options of the permanent generation exist only before Java 8; unknown versions get them.
    bool needsPermGen() const;

    // Parsed versions compare by numbers, a release above its own prereleases, and all sort
    // below the texts that could not be parsed, which compare in natural order. Equality agrees
    // with the order.
    bool operator<(const JavaVersionInfo &other) const;
    bool operator==(const JavaVersionInfo &other) const;
    bool operator>(const JavaVersionInfo &other) const;

    QString text;
    int major = 0;
    int minor = 0;
    int security = 0;
    QString name;
    bool parsed = false;
    QString prerelease;
};

Q_DECLARE_METATYPE(JavaVersionInfo)
