/*
 * Builds a theme from a user's files by laying them over a base theme's palette and style sheet.
 * The constructor picks one of two loaders; each settles the id first, then the palette, then the
 * sheet, and falls back to the base sheet when reading fails. The manifest reader writes straight
 * into the fields, so its colours land on the base palette already copied there. Only after that
 * are the disabled colours faded and missing log colours derived. The resource folder is not
 * stored but looked up on each call.
 */
#include "ui/themes/CustomTheme.h"

#include "core/files/FileSystem.h"
#include "core/text/Json.h"

#include <QDebug>
#include <QDir>

#include <array>
#include <utility>

namespace {

// PlaceholderText is not listed, so a manifest cannot set it and the base theme's colour stays.
const std::array customThemeRoles = {
    std::pair{QPalette::Window, "Window"},
    std::pair{QPalette::WindowText, "WindowText"},
    std::pair{QPalette::Base, "Base"},
    std::pair{QPalette::AlternateBase, "AlternateBase"},
    std::pair{QPalette::ToolTipBase, "ToolTipBase"},
    std::pair{QPalette::ToolTipText, "ToolTipText"},
    std::pair{QPalette::Text, "Text"},
    std::pair{QPalette::Button, "Button"},
    std::pair{QPalette::ButtonText, "ButtonText"},
    std::pair{QPalette::BrightText, "BrightText"},
    std::pair{QPalette::Link, "Link"},
    std::pair{QPalette::Highlight, "Highlight"},
    std::pair{QPalette::HighlightedText, "HighlightedText"},
};

struct CustomThemeLogKey {
    const char *key;
    bool background; // else the text colour
    MessageLevel::Value level;
};

// Keep the written size equal to the rows: a larger one would leave entries with a null key.
const std::array<CustomThemeLogKey, 12> customThemeLogKeys = {{
    {"MessageHighlight", true, MessageLevel::Message},
    {"LauncherHighlight", true, MessageLevel::Launcher},
    {"DebugHighlight", true, MessageLevel::Debug},
    {"WarningHighlight", true, MessageLevel::Warning},
    {"ErrorHighlight", true, MessageLevel::Error},
    {"FatalHighlight", true, MessageLevel::Fatal},
    {"Message", false, MessageLevel::Message},
    {"Launcher", false, MessageLevel::Launcher},
    {"Debug", false, MessageLevel::Debug},
    {"Warning", false, MessageLevel::Warning},
    {"Error", false, MessageLevel::Error},
    {"Fatal", false, MessageLevel::Fatal},
}};

// Also runs after readColor has rejected a text, so a bad colour logs a warning and then this
// line.
void logMissingColor(const QString &key)
{
    qDebug() << "[Theme]" << "Color value for" << key << "was not present.";
}

} // namespace

CustomTheme::CustomTheme(const ITheme *baseTheme, const QFileInfo &file, bool isManifest) : m_isManifest(isManifest)
{
    if (isManifest)
        loadManifestTheme(baseTheme, file);
    else
        loadStyleSheetTheme(baseTheme, file);
}

// Built from m_themeId, so a loader must set the id before calling this.
QString CustomTheme::themeFolder() const
{
    return FS::joinPaths(QStringLiteral("themes"), m_themeId);
}

void CustomTheme::loadManifestTheme(const ITheme *baseTheme, const QFileInfo &file)
{
    // The folder names the theme: "ocean/theme.json" gives the id "ocean".
    m_themeId = file.dir().dirName();
    const QString folder = themeFolder();
    if (!FS::makeFolder(folder)) {
        qWarning() << "[Theme]" << "Theme directory for" << m_themeId << "could not be created. This theme might be invalid";
        return;
    }
    // Not fatal, because resourceSearchPaths checks for the folder itself.
    if (!FS::makeFolder(FS::joinPaths(folder, QStringLiteral("resources"))))
        qWarning() << "[Theme]" << "Resources directory for" << m_themeId << "could not be created";

    const QString manifestPath = QDir::cleanPath(folder + QDir::separator() + QStringLiteral("theme.json"));
    // Copied before the manifest is read, so that roles it leaves out keep the base theme's
    // colours.
    m_palette = baseTheme->palette();
    bool hasLogColors = false;
    if (const auto read = readManifest(manifestPath, hasLogColors); read) {
        // Has to follow the reading: the disabled colours are computed from the final active ones
        // and from the fade values of the manifest.
        m_palette = fadeDisabled(m_palette, m_fadeAmount, m_fadeColor);
        if (!hasLogColors)
            m_logColors = standardLogColors(m_palette);
    } else {
        qWarning() << "[Theme]" << "Couldn't read theme json:" << read.error();
        m_logColors = standardLogColors(m_palette);
        m_styleSheet = baseTheme->styleSheet();
    }

    // The sheet's name comes from the user's file; it may name a subfolder, never a place
    // outside the theme's folder.
    const auto sheetPath = FS::confinedPath(folder, m_qssFilePath);
    if (!sheetPath) {
        qWarning() << "[Theme]" << "Couldn't load qss:" << sheetPath.error() << "from" << m_qssFilePath;
        m_styleSheet = baseTheme->styleSheet();
        return;
    }
    // Keeps the sheet as the manifest step left it: empty after a good manifest, the base theme's
    // after a failed one.
    if (!QFileInfo(*sheetPath).isFile()) {
        qDebug() << "[Theme]" << "No theme qss present.";
        return;
    }
    if (const auto bytes = FS::readBytes(*sheetPath); bytes) {
        m_styleSheet = QString::fromUtf8(*bytes);
    } else {
        qWarning() << "[Theme]" << "Couldn't load qss:" << bytes.error() << "from" << *sheetPath;
        m_styleSheet = baseTheme->styleSheet();
    }
}

void CustomTheme::loadStyleSheetTheme(const ITheme *baseTheme, const QFileInfo &file)
{
    // The id keeps the suffix and the name stops at the first dot: "ocean.dark.qss" has the id
    // "ocean.dark.qss" and the name "ocean".
    m_themeId = file.fileName();
    m_name = file.baseName();
    const QString path = file.filePath();
    m_palette = baseTheme->palette();
    if (!FS::makeParentFolder(path)) {
        qWarning().nospace() << "[Theme]" << m_name << ": Theme file path doesn't exist!";
        m_styleSheet = baseTheme->styleSheet();
        return;
    }
    if (const auto bytes = FS::readBytes(path); bytes) {
        m_styleSheet = QString::fromUtf8(*bytes);
    } else {
        qWarning() << "[Theme]" << "Couldn't load qss:" << bytes.error() << "from" << path;
        m_styleSheet = baseTheme->styleSheet();
    }
}

// Members are read in a fixed order and the first failure ends the reading. If "widgets" fails,
// the name is already set, while the style, sheet path and colours keep their earlier values.
Expected<void> CustomTheme::readManifest(const QString &path, bool &hasLogColors)
{
    hasLogColors = false;
    if (!QFileInfo(path).isFile()) {
        qDebug() << "[Theme]" << "No theme json present.";
        return Unexpected(QStringLiteral("Theme json file does not exist"));
    }
    const auto document = Json::readDocumentOrError(path, QStringLiteral("Theme JSON file"));
    if (!document)
        return Unexpected(document.error());
    const auto root = Json::documentObjectOrError(*document, QStringLiteral("Theme JSON file"));
    if (!root)
        return Unexpected(root.error());

    const auto name = Json::stringMemberOrError(*root, QStringLiteral("name"), QStringLiteral("Theme name"));
    if (!name)
        return Unexpected(name.error());
    m_name = *name;
    const auto widgets = Json::stringMemberOrError(*root, QStringLiteral("widgets"), QStringLiteral("Qt widget theme"));
    if (!widgets)
        return Unexpected(widgets.error());
    m_widgetStyle = *widgets;
    // A missing or non-string value gives the default file name and is no error.
    m_qssFilePath = root->value(QStringLiteral("qssFilePath")).toString(QStringLiteral("themeStyle.css"));

    // Without "colors" the fade colour stays invalid and the amount 0.5, so disabled colours go
    // halfway to black.
    if (root->contains(QStringLiteral("colors"))) {
        const auto colors = Json::objectMemberOrError(*root, QStringLiteral("colors"));
        if (!colors)
            return Unexpected(colors.error());
        readColors(*colors);
    }
    if (root->contains(QStringLiteral("logColors"))) {
        // Set before the member is checked; if it is no object, the caller's failure branch
        // derives the log colours regardless of this flag.
        hasLogColors = true;
        const auto colors = Json::objectMemberOrError(*root, QStringLiteral("logColors"));
        if (!colors)
            return Unexpected(colors.error());
        readLogColors(*colors);
    }
    return {};
}

// setColor without a group fills all groups, so Disabled equals Active until the caller fades it.
void CustomTheme::readColors(const QJsonObject &colors)
{
    for (const auto &[role, key] : customThemeRoles) {
        const QString name = QString::fromLatin1(key);
        if (const QColor color = readColor(colors, name); color.isValid())
            m_palette.setColor(role, color);
        else
            logMissingColor(name);
    }
    m_fadeColor = readColor(colors, QStringLiteral("fadeColor"));
    // Not clamped here, as the blending copes with any number: 1.5 gives the fade colour itself,
    // -1 leaves the active colour.
    m_fadeAmount = colors.value(QStringLiteral("fadeAmount")).toDouble(0.5);
}

// A level without a usable colour gets no entry, and nothing is derived for it later: with only
// "Error" given, just the error text colour is set.
void CustomTheme::readLogColors(const QJsonObject &colors)
{
    for (const CustomThemeLogKey &entry : customThemeLogKeys) {
        const QString name = QString::fromLatin1(entry.key);
        const QColor color = readColor(colors, name);
        if (!color.isValid()) {
            logMissingColor(name);
            continue;
        }
        (entry.background ? m_logColors.background : m_logColors.foreground)[entry.level] = color;
    }
}

// A missing key or a non-string value reads as empty text and gives an invalid colour without a
// warning.
QColor CustomTheme::readColor(const QJsonObject &object, const QString &key)
{
    const QString text = object.value(key).toString();
    if (text.isEmpty())
        return {};
    const QColor color = QColor::fromString(text);
    if (!color.isValid()) {
        qWarning() << "[Theme]" << "Color value" << text << "for" << key << "was not recognized.";
        return {};
    }
    return color;
}

// Tests the disk on each call, so a folder added later is found the next time the theme is
// applied.
QStringList CustomTheme::resourceSearchPaths() const
{
    if (!m_isManifest)
        return {};
    const QString resources = FS::joinPaths(themeFolder(), QStringLiteral("resources"));
    return QFileInfo(resources).isDir() ? QStringList{resources} : QStringList{};
}
