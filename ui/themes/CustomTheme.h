#pragma once

#include "core/Expected.h"
#include "ui/themes/ITheme.h"

#include <QFileInfo>
#include <QJsonObject>

// A theme from the user's "themes" folder: either a folder with a "theme.json" manifest (name,
// Qt style, palette colours, fade, log colours and a style sheet file) or one style-sheet file
// of a folder without a manifest. What the folder does not give comes from the base theme.
// The files are read once, in the constructor; a broken theme still becomes a theme, on the
// base theme's palette and sheet, and the reason is logged.
class CustomTheme : public ITheme {
public:
    // baseTheme is only read during construction. file is the folder's "theme.json" when
    // isManifest is set, else a ".qss" or ".css" file.
    CustomTheme(const ITheme *baseTheme, const QFileInfo &file, bool isManifest);

    QString id() const override { return m_themeId; }
    QString name() const override { return m_name; }
    QString tooltip() const override { return {}; }
    bool hasStyleSheet() const override { return true; }
    QString styleSheet() const override { return m_styleSheet; }
    // Empty for a style-sheet theme: it runs on the platform's default style.
    QString widgetStyle() const override { return m_widgetStyle; }
    QPalette palette() const override { return m_palette; }
    QColor fadeColor() const override { return m_fadeColor; }
    double fadeAmount() const override { return m_fadeAmount; }
    ThemeLogColors logColors() const override { return m_logColors; }
    // The theme folder's "resources" subfolder while there is one; never for a style-sheet theme.
    QStringList resourceSearchPaths() const override;

    // Reads the manifest into the fields; what was read before a failure stays. hasLogColors
    // tells whether the manifest has a "logColors" object, which switches the derived ones off.
    Expected<void> readManifest(const QString &path, bool &hasLogColors);
    // The colour named by the key's text; invalid (logged when the text is no colour) otherwise.
    static QColor readColor(const QJsonObject &object, const QString &key);

private:
    void loadManifestTheme(const ITheme *baseTheme, const QFileInfo &file);
    void loadStyleSheetTheme(const ITheme *baseTheme, const QFileInfo &file);
    void readColors(const QJsonObject &colors);
    void readLogColors(const QJsonObject &colors);
    QString themeFolder() const;

    QPalette m_palette;
    QColor m_fadeColor;
    double m_fadeAmount = 0.5;
    QString m_styleSheet;
    QString m_name;
    QString m_themeId;
    QString m_widgetStyle;
    QString m_qssFilePath = QStringLiteral("themeStyle.css");
    ThemeLogColors m_logColors;
    bool m_isManifest = false;
};
