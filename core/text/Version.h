#pragma once

#include <QList>
#include <QString>

#include <compare>

// A version text parsed into sections for ordering: numbers compare as numbers, "-beta" and
// " rc" mark pre-releases that sort before the release, "+build" metadata is ignored.
// Parsed once when made; comparing allocates nothing.
class Version {
public:
    struct Section {
        enum class Kind : quint8 {
            Absent = 0,  // never stored: the missing end of the shorter version
            Text = 1,
            Number = 2,  // digits without leading zeros
            PreRelease = 3,
        };
        Kind kind = Kind::Absent;
        QString text;

        bool operator==(const Section &) const = default;
    };

    Version() = default;
    explicit Version(const QString &text);

    QString toString() const { return m_string; }
    const QList<Section> &sections() const { return m_sections; }

    std::weak_ordering compareWith(const Version &other) const;

    friend std::weak_ordering operator<=>(const Version &left, const Version &right)
    {
        return left.compareWith(right);
    }
    friend bool operator==(const Version &left, const Version &right)
    {
        return left.compareWith(right) == 0;
    }

private:
    void splitIntoSections();

    QString m_string;
    QList<Section> m_sections;
};
