#pragma once

#include "core/logs/MessageLevel.h"
#include "ui/pages/global/SettingsEdits.h"
#include "ui/pages/global/SettingsPrompts.h"

#include <QDate>
#include <QTextCharFormat>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGraphicsOpacityEffect;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTextEdit;
class QVBoxLayout;
class ThemeRegistry;

// The look of the program: widget theme, icon theme and cat pack, applied the moment they are
// picked, and the console font and the background cat's settings, stored on apply. A preview
// shows the cat, the theme's icons and sample log lines in the theme's log colours.
class AppearanceWidget : public QWidget {
    Q_OBJECT

public:
    explicit AppearanceWidget(QWidget *parent = nullptr);

    void setPrompts(SettingsPrompts prompts) { m_prompts = std::move(prompts); }
    // Today's date for the sample lines; the system's unless a test sets another.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // Stores what the user changed of the console font and the cat.
    void applySettings();
    void loadSettings();
    void retranslateUi();

public slots:
    void reloadThemeLists();
    void refreshConsolePreview();
    void refreshCatPreview();

private slots:
    void onWidgetThemeChosen(int index);
    void onIconThemeChosen(int index);
    void onCatPackChosen(int index);

protected:
    QVBoxLayout *topLayout() const { return m_layout; }

private:
    void buildForm();
    void buildThemingBox();
    void buildSettingsBox();
    void buildPreviewBox();
    void connectControls();
    void appendPreviewLine(const QString &text, MessageLevel level);
    // Writes the picked entry's id to the key when it differs; true when it did.
    bool storePick(QComboBox *box, int index, const QString &key);
    QString catFitText() const;

    SettingsEdits m_edits;
    SettingsPrompts m_prompts;
    ThemeRegistry *m_themes; // not owned; null where there is none
    std::function<QDate()> m_today;
    QTextCharFormat m_previewFormat;
    QGraphicsOpacityEffect *m_catOpacityEffect = nullptr;

    QVBoxLayout *m_layout = nullptr;
    QGroupBox *m_themingBox = nullptr;
    QLabel *m_widgetStyleLabel = nullptr;
    QComboBox *m_widgetStyleComboBox = nullptr;
    QPushButton *m_widgetStyleFolder = nullptr;
    QLabel *m_iconsLabel = nullptr;
    QComboBox *m_iconsComboBox = nullptr;
    QPushButton *m_iconsFolder = nullptr;
    QLabel *m_catPackLabel = nullptr;
    QComboBox *m_catPackComboBox = nullptr;
    QPushButton *m_catPackFolder = nullptr;
    QPushButton *m_reloadThemesButton = nullptr;
    QGroupBox *m_settingsBox = nullptr;
    QLabel *m_consoleFontLabel = nullptr;
    QFontComboBox *m_consoleFont = nullptr;
    QSpinBox *m_fontSizeBox = nullptr;
    QCheckBox *m_enableCatCheckBox = nullptr;
    QGroupBox *m_catSettingsBox = nullptr;
    QLabel *m_catOpacityLabel = nullptr;
    QSlider *m_catOpacitySlider = nullptr;
    QLabel *m_transparentLabel = nullptr;
    QLabel *m_opaqueLabel = nullptr;
    QLabel *m_catFitLabel = nullptr;
    QComboBox *m_catFitComboBox = nullptr;
    QGroupBox *m_previewBox = nullptr;
    QPushButton *m_catPreview = nullptr;
    QTextEdit *m_consolePreview = nullptr;
};
