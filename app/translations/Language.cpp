/*
 * Derives what the interface shows about a language from its key and its message counts, and
 * decides which keys are acceptable. A few keys get a fixed name instead of the one QLocale gives.
 */
#include "app/translations/Language.h"

#include <QRegularExpression>

const QString Language::builtinKey = QStringLiteral("en_US");

Language::Language(const QString &key) : key(key), locale(key), updated(key == builtinKey) {}

float Language::completeness() const
{
    // Avoids dividing by zero for a language without counts. With 3 of 4 messages translated the
    // result below is 75.
    if (total == 0)
        return 100.0f;
    return float(translated) * 100.0f / float(total);
}

QString Language::languageName() const
{
    QString name;
    if (key == QLatin1String("ja_KANJI"))
        name = locale.nativeLanguageName() + QStringLiteral(" (漢字)");
    else if (key == QLatin1String("es_UY"))
        name = QStringLiteral("Español de Latinoamérica");
    else if (key == QLatin1String("en_NZ"))
        name = QStringLiteral("New Zealand English");
    else if (key == QLatin1String("en@pirate"))
        name = QStringLiteral("Tongue of the High Seas");
    else if (key == QLatin1String("en@uwu"))
        name = QStringLiteral("Cute Engwish");
    else if (key == QLatin1String("tok"))
        name = QStringLiteral("toki pona");
    else if (key == QLatin1String("zh_Hant_HK"))
        name = QStringLiteral("繁體中文 (香港)");
    else if (key == QLatin1String("nan"))
        name = QStringLiteral("閩南語");
    else
        name = locale.nativeLanguageName();
    return name.isEmpty() ? key : name;
}

bool Language::isValidKey(const QString &key)
{
    // Compiled once, on the first call. An empty key fails, and so does one with a dot or a slash,
    // such as "../de".
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_@-]+$"));
    return pattern.match(key).hasMatch();
}
