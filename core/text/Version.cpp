#include "core/text/Version.h"

#include <algorithm>

namespace {

using Kind = Version::Section::Kind;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool fitsSection(Kind kind, QChar c)
{
    switch (kind) {
    case Kind::Number:
        return isDigit(c);
    case Kind::Text:
        return !isDigit(c) && c != u'-' && c != u'+';
    case Kind::PreRelease:
        return !isDigit(c) && c != u'+';
    case Kind::Absent:
        break;
    }
    return false;
}

// A ' ' or '-' before anything but a digit opens a pre-release ("-beta", " rc"); before a
// digit or at the end it is a plain separator.
Kind kindAt(QStringView text, qsizetype pos)
{
    const QChar c = text[pos];
    if (c == u' ' || c == u'-')
        return pos + 1 < text.size() && !isDigit(text[pos + 1]) ? Kind::PreRelease : Kind::Text;
    return isDigit(c) ? Kind::Number : Kind::Text;
}

const Version::Section &absentSection()
{
    static const Version::Section absent;
    return absent;
}

int compareSections(const Version::Section &a, const Version::Section &b)
{
    if (a.kind == Kind::Number && b.kind == Kind::Number && a.text.size() != b.text.size())
        return a.text.size() < b.text.size() ? -1 : 1;
    // A release is newer than its pre-releases but older than anything that extends it.
    if (a.kind == Kind::Absent)
        return b.kind == Kind::PreRelease ? 1 : -1;
    if (b.kind == Kind::Absent)
        return a.kind == Kind::PreRelease ? -1 : 1;
    return QStringView(a.text).compare(QStringView(b.text), Qt::CaseSensitive);
}

} // namespace

Version::Version(const QString &text) : m_string(text)
{
    splitIntoSections();
}

void Version::splitIntoSections()
{
    m_sections.clear();
    const QStringView text(m_string);
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] != u'+') {
        const qsizetype start = pos;
        const Kind kind = kindAt(text, pos);
        // The separator that starts a section belongs to it even where it would not fit.
        if (kind != Kind::Number && (text[pos] == u' ' || text[pos] == u'-'))
            ++pos;
        while (pos < text.size() && fitsSection(kind, text[pos]))
            ++pos;
        QStringView sectionText = text.mid(start, pos - start);
        if (kind == Kind::Number) {
            while (!sectionText.isEmpty() && sectionText.front() == u'0')
                sectionText = sectionText.mid(1);
        }
        m_sections.append(Section{kind, sectionText.toString()});
    }
}

std::weak_ordering Version::compareWith(const Version &other) const
{
    const qsizetype count = std::max(m_sections.size(), other.m_sections.size());
    for (qsizetype i = 0; i < count; ++i) {
        const Section &a = i < m_sections.size() ? m_sections.at(i) : absentSection();
        const Section &b = i < other.m_sections.size() ? other.m_sections.at(i) : absentSection();
        const int c = compareSections(a, b);
        if (c != 0)
            return c < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return std::weak_ordering::equivalent;
}
