/*
 * Parses a PO file line by line into two hash tables and answers translation requests from them. A
 * small state machine in reload() remembers the last keyword, collects the quoted strings that
 * follow it, and stores an entry once the next one begins or the file ends. translate() builds its
 * keys in the same form as reload(), "context|source" with an optional "@disambiguation", so both
 * places must change together. decodeStringFragment() undoes the quoting for every string, whether
 * it follows a keyword or stands on a line of its own.
 */
#include "app/translations/POTranslator.h"

#include <QDebug>
#include <QFile>

namespace {

// The keyword read last, which decides the buffer a line holding only a quoted string is appended
// to. None lasts until the first keyword.
enum class State { None, Context, Id, Str };

// Takes the run of digits of the given base that starts at `from` and stops before `end`.
// Returns the index after the run, or -1 when the run reaches `end` (the closing quote).
qsizetype digitRun(const QByteArray &text, qsizetype from, qsizetype end, int base, uint &value)
{
    value = 0;
    qsizetype at = from;
    while (at < end) {
        const char c = text.at(at);
        int digit = -1;
        if (c >= '0' && c <= '7')
            digit = c - '0';
        else if (base == 16 && (c == '8' || c == '9'))
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return at;
        // The octal digits 101 give 1, 8 and then 65. A very long run wraps the unsigned value,
        // which leaves the low byte intact, and that byte is the part the caller keeps.
        value = value * uint(base) + uint(digit);
        ++at;
    }
    return -1;
}

// The caller must look at `known`, not at the result: the 0 of an unknown escape is only a filler.
char simpleEscape(char c, bool &known)
{
    known = true;
    switch (c) {
    case '"':
        return '"';
    case '\\':
        return '\\';
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    default:
        known = false;
        return 0;
    }
}

// The parser of one file: buffers of the entry being read and the tables being filled.
struct PoReader {
    QByteArray context;
    QByteArray disambiguation;
    QByteArray id;
    QByteArray str;
    bool fuzzy = false;
    bool pendingFuzzy = false;
    State state = State::None;
};

} // namespace

POTranslator::POTranslator(const QString &filePath, QObject *parent) : QTranslator(parent), m_path(filePath)
{
    reload();
}

bool POTranslator::isEmpty() const
{
    return !m_loaded;
}

// A missing key gives a null string, on which Qt goes on to the next installed translator and in
// the end to the source text. Empty and fuzzy entries are logged but still returned.
QString POTranslator::lookup(const Table &table, const QByteArray &key) const
{
    const auto it = table.constFind(key);
    if (it == table.constEnd())
        return {};
    if (it->text.isEmpty())
        qDebug() << "Translation entry has no content:" << key;
    if (it->fuzzy)
        qDebug() << "Translation entry is fuzzy:" << key << "->" << it->text;
    return it->text;
}

QString POTranslator::translate(const char *context, const char *sourceText, const char *disambiguation, int) const
{
    const QByteArray key = QByteArray(context ? context : "") + '|' + QByteArray(sourceText ? sourceText : "");
    // The exact entry is tried first. When no entry has this disambiguation, the request falls
    // back to the plain key, which reload() also fills for disambiguated entries.
    if (disambiguation && *disambiguation) {
        const QByteArray disambiguated = key + '@' + QByteArray(disambiguation);
        if (m_disambiguated.contains(disambiguated))
            return lookup(m_disambiguated, disambiguated);
    }
    return lookup(m_entries, key);
}

bool POTranslator::decodeStringFragment(const QByteArray &fragment, QByteArray &target)
{
    // Without this check a lone quote would pass as both the opening and the closing one.
    if (fragment.size() < 2) {
        qDebug() << "String fragment is too short";
        return false;
    }
    if (!fragment.startsWith('"')) {
        qDebug() << "String fragment does not start with \"";
        return false;
    }
    if (!fragment.endsWith('"')) {
        qDebug() << "String fragment does not end with \", instead, there is" << fragment.back();
        return false;
    }

    const qsizetype end = fragment.size() - 1; // the closing quote
    QByteArray decoded;
    decoded.reserve(end);
    for (qsizetype i = 1; i < end; ++i) {
        const char c = fragment.at(i);
        if (c != '\\') {
            decoded.append(c);
            continue;
        }
        // The backslash stands right before the closing quote, so there is no character left for
        // it to escape.
        if (++i >= end) {
            qDebug() << "Unterminated escape sequence...";
            return false;
        }
        const char escaped = fragment.at(i);
        bool known = false;
        const char simple = simpleEscape(escaped, known);
        if (known) {
            decoded.append(simple);
            continue;
        }
        uint value = 0;
        qsizetype next = 0;
        if (escaped >= '0' && escaped <= '7') {
            next = digitRun(fragment, i, end, 8, value);
            if (next < 0) {
                qDebug() << "Something went bad while parsing an octal escape string...";
                return false;
            }
        } else if (escaped == 'x') {
            next = digitRun(fragment, i + 1, end, 16, value);
            if (next < 0) {
                qDebug() << "Something went bad while parsing a hex escape string...";
                return false;
            }
        } else {
            qDebug() << "Invalid escape sequence character:" << escaped;
            return false;
        }
        // Tracing "\101b" with its quotes: the backslash is at 1, the digits at 2 to 4, and
        // digitRun() returns 5 with the value 65, an "A". Setting i to 4 lets the loop's increment
        // land on the "b" at 5, so the result is "Ab".
        decoded.append(char(value & 0xFF));
        i = next - 1;
    }
    target.append(decoded);
    return true;
}

void POTranslator::reload()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Failed to open PO file:" << m_path << "error:" << file.errorString();
        return;
    }

    // Filled apart from the members, so that a return halfway through leaves the earlier
    // translations in use.
    Table entries;
    Table disambiguated;
    PoReader r;

    auto endEntry = [&] {
        // An empty id is the PO header, which is no message, or means that nothing has been read
        // yet. An entry with the context "Menu|file" and the id "Open" is stored as "Menu|Open"
        // and as "Menu|Open@file"; a later entry with the same key replaces the earlier one.
        if (!r.id.isEmpty()) {
            const Entry entry{QString::fromUtf8(r.str), r.fuzzy};
            const QByteArray key = r.context + '|' + r.id;
            entries.insert(key, entry);
            if (!r.disambiguation.isEmpty())
                disambiguated.insert(key + '@' + r.disambiguation, entry);
        }
        r.context.clear();
        r.disambiguation.clear();
        r.id.clear();
        r.str.clear();
    };
    // A keyword that starts an entry takes over the fuzzy mark of the comment before it.
    auto beginEntryIfNew = [&] {
        // The previous entry can only be closed now, because further quoted lines could have
        // extended its text. In the Context state the entry is already open, so a msgid after a
        // msgctxt changes nothing here.
        if (r.state == State::Str)
            endEntry();
        if (r.state == State::None || r.state == State::Str) {
            r.fuzzy = r.pendingFuzzy;
            r.pendingFuzzy = false;
        }
    };

    int lineNumber = 0;
    for (; !file.atEnd(); ++lineNumber) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);

        if (line.isEmpty())
            continue;
        if (line.startsWith('#')) {
            // Held back as pending because the entry before this comment is still open and must
            // not get the mark. Obsolete entries, whose lines start with "#~", are skipped here as
            // well.
            if (line.contains(", fuzzy"))
                r.pendingFuzzy = true;
            continue;
        }
        if (line.startsWith('"')) {
            QByteArray *buffer = nullptr;
            switch (r.state) {
            case State::None:
                qDebug() << "Unexpected escaped string during initial state... line:" << lineNumber;
                return;
            case State::Context:
                buffer = &r.context;
                break;
            case State::Id:
                buffer = &r.id;
                break;
            case State::Str:
                buffer = &r.str;
                break;
            }
            if (!decodeStringFragment(line, *buffer)) {
                qDebug() << "Badly formatted string on line:" << lineNumber;
                return;
            }
            continue;
        }
        if (line.startsWith("msgctxt ")) {
            if (r.state == State::Context || r.state == State::Id) {
                qDebug() << "Unexpected msgctxt line:" << lineNumber;
                return;
            }
            beginEntryIfNew();
            if (!decodeStringFragment(line.mid(8), r.context))
                continue;
            // Only the first two parts count: the context and the disambiguation.
            const QList<QByteArray> parts = r.context.split('|');
            r.context = parts.value(0);
            if (parts.size() > 1 && !parts.at(1).isEmpty())
                r.disambiguation = parts.at(1);
            r.state = State::Context;
            continue;
        }
        if (line.startsWith("msgid ")) {
            if (r.state == State::Id) {
                qDebug() << "Unexpected msgid line:" << lineNumber;
                return;
            }
            beginEntryIfNew();
            if (decodeStringFragment(line.mid(6), r.id))
                r.state = State::Id;
            continue;
        }
        if (line.startsWith("msgstr ")) {
            if (r.state != State::Id) {
                qDebug() << "Unexpected msgstr line:" << lineNumber;
                return;
            }
            if (decodeStringFragment(line.mid(7), r.str))
                r.state = State::Str;
            continue;
        }
        // Lines starting with "msgid_plural" or "msgstr[0]" end up here, as the keywords above
        // need a space after them. Such an entry stays in the Id state, so the next msgid or
        // msgctxt rejects the file.
        qDebug() << "I did not understand line:" << lineNumber << ":" << QString::fromUtf8(line);
    }
    // No keyword follows the last entry to close it.
    endEntry();
    m_entries = std::move(entries);
    m_disambiguated = std::move(disambiguated);
    m_loaded = true;
}
