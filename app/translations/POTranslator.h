#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTranslator>

// A translator reading a gettext ".po" text file at construction, so a hand-placed file can be
// used without compiling it. Single messages with an optional context ("context|disambiguation"
// in msgctxt); no plural forms. A file with a fatal error is rejected whole.
class POTranslator : public QTranslator {
    Q_OBJECT

public:
    explicit POTranslator(const QString &filePath, QObject *parent = nullptr);

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    // True unless the file was read to its end: an unreadable or rejected file.
    bool isEmpty() const override;

    // Reads the file again; a failure keeps what was loaded before.
    void reload();

    // Decodes the quoted C-style string of a PO line and appends it to target. False (nothing
    // appended, the reason logged) for a malformed fragment.
    static bool decodeStringFragment(const QByteArray &fragment, QByteArray &target);

private:
    struct Entry {
        QString text;
        bool fuzzy = false;
    };
    using Table = QHash<QByteArray, Entry>;

    QString lookup(const Table &table, const QByteArray &key) const;

    QString m_path;
    Table m_entries;
    Table m_disambiguated;
    bool m_loaded = false;
};
