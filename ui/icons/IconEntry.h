#pragma once

#include <QIcon>
#include <QString>

#include <array>

// Where a variant of an icon comes from, in ascending priority. The values index the variant
// slots of an entry; None is no slot.
enum class IconSource {
    BuiltIn = 0, // drawn from the current icon theme by name
    Spare = 1,   // a slot between the two; nothing fills it today
    File = 2,    // an image file in the icons folder
    None = 4,
};

// One variant of an icon. Present when it has an icon or a theme key.
struct IconVariant {
    QIcon icon;       // the loaded image (File); null for BuiltIn
    QString themeKey; // the icon-theme name to draw (BuiltIn); empty for File
    QString filePath; // the image file (File); empty for BuiltIn

    bool isPresent() const { return !icon.isNull() || !themeKey.isEmpty(); }
};

// One icon of the instance icon list: a key, a display name and a variant per source, of which
// the highest present one is shown. A user's file overrides a built-in image of the same key
// for as long as it exists.
class IconEntry {
public:
    IconEntry() = default;
    IconEntry(const QString &key, const QString &name) : m_key(key), m_name(name) {}

    QString key() const { return m_key; }
    // The display name; the key where there is none.
    QString name() const;
    // The current variant's image: its loaded icon, else its theme key drawn from the current
    // icon theme. Null when no variant is present.
    QIcon icon() const;
    IconSource type() const { return m_current; }
    // The current variant's file; empty when none is present or it is no file.
    QString filePath() const;
    bool hasFile() const { return slot(IconSource::File).isPresent(); }

    // The file variant takes the image and its path, and shows unless nothing is above it.
    void replace(const QIcon &icon, const QString &path);
    // The built-in variant draws the theme key; it shows only when nothing else is present.
    void replaceBuiltIn(const QString &themeKey);
    // A changed file gives a new image under the same path.
    void reloadFile(const QIcon &icon) { slot(IconSource::File).icon = icon; }
    // Drops the file variant; the highest variant left shows, or none.
    void removeFile();

private:
    IconVariant &slot(IconSource source) { return m_variants[std::size_t(source)]; }
    const IconVariant &slot(IconSource source) const { return m_variants[std::size_t(source)]; }

    QString m_key;
    QString m_name;
    std::array<IconVariant, 3> m_variants;
    IconSource m_current = IconSource::None;
};
