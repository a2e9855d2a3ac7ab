#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// One language the interface can be shown in, as the translations index and the local language
// files describe it. Copied by value.
struct Language {
    // Which local file a language has; when both exist the larger value wins.
    enum class FileType : quint8 { None = 0, QM = 1, PO = 2 };

    static const QString builtinKey; // "en_US": the texts compiled into the program

    explicit Language(const QString &key);

    QString key;
    QLocale locale;
    bool updated = false; // true for the built-in language only: it is never downloaded
    QString fileName;     // on the translations server
    quint64 fileSize = 0;
    QString fileSha1;
    quint32 translated = 0;
    quint32 untranslated = 0;
    quint32 fuzzy = 0;
    quint32 total = 0;
    FileType localFileType = FileType::None;

    // Percent of fully translated messages; 100 when there are none.
    float completeness() const;
    // The language's own name for itself; the key when the locale has none.
    QString languageName() const;

    // Whether a key may name a language file: letters, digits, "_", "@" and "-" only.
    static bool isValidKey(const QString &key);
};
