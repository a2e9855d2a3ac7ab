#pragma once

#include "ui/pages/BasePage.h"
#include "ui/pages/global/SettingsEdits.h"
#include "ui/pages/global/SettingsPrompts.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

// The "General" page of the settings dialog: how instances are sorted and renamed, the tool bar,
// the updater's automatic check, the data folders, the mod switches, instance creation, the log
// limit and the task and download limits. Loaded once; apply writes what the user changed.
class LauncherPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    LauncherPage();

    void setPrompts(SettingsPrompts prompts) { m_prompts = std::move(prompts); }

    QString id() const override { return QStringLiteral("launcher-settings"); }
    QString displayName() const override { return tr("General"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("settings")); }
    QString helpPage() const override { return QStringLiteral("Launcher-settings"); }
    bool apply() override;
    void retranslate() override;

private slots:
    void on_instDirBrowseBtn_clicked();
    void on_addInstDirBtn_clicked();
    void on_removeInstDirBtn_clicked();
    void on_modsDirBrowseBtn_clicked();
    void on_iconsDirBrowseBtn_clicked();
    void on_downloadsDirBrowseBtn_clicked();
    void on_javaDirBrowseBtn_clicked();
    void on_skinsDirBrowseBtn_clicked();
    void on_metadataEnableBtn_clicked();

private:
    void buildForm();
    void buildUserInterfaceBox(QVBoxLayout *layout);
    void buildUpdaterBox(QVBoxLayout *layout);
    void buildFoldersBoxes(QVBoxLayout *layout);
    void buildModsBox(QVBoxLayout *layout);
    void buildLimitBoxes(QVBoxLayout *layout);
    void loadSettings();
    // Runs the folder chooser for the line edit; the chosen folder, made relative to the data
    // folder where it lies inside it, replaces the text.
    void browseFolder(const char *editName, const QString &caption, bool instanceFolder);
    // Whether the folder may hold instances: a "!" in its path breaks Java, so the user is asked.
    bool confirmInstanceFolderPath(const QString &path);
    void warnDuplicate(const QString &text);
    // Every setting the page edits with the value its controls give, in the order apply writes
    // them; a choice the controls leave open (no renaming mode checked) is left out.
    QList<QPair<QString, QVariant>> currentValues() const;

    SettingsEdits m_edits;
    SettingsPrompts m_prompts;
    // The updater's values as shown after loading; the updater exists when it has a value.
    bool m_hasUpdater = false;
    bool m_loadedAutoCheck = false;
    int m_loadedIntervalHours = 0;

    QGroupBox *m_userInterfaceBox = nullptr;
    QLabel *m_sortingLabel = nullptr;
    QButtonGroup *m_sortingModeGroup = nullptr;
    QRadioButton *m_sortByNameBtn = nullptr;
    QRadioButton *m_sortLastLaunchedBtn = nullptr;
    QRadioButton *m_sortByPlaytimeBtn = nullptr;
    QLabel *m_renamingLabel = nullptr;
    QButtonGroup *m_renamingBehaviorGroup = nullptr;
    QRadioButton *m_askToRenameDirBtn = nullptr;
    QRadioButton *m_alwaysRenameDirBtn = nullptr;
    QRadioButton *m_neverRenameDirBtn = nullptr;
    QGroupBox *m_updateSettingsBox = nullptr;
    QCheckBox *m_autoUpdateCheckBox = nullptr;
    QLabel *m_updateIntervalLabel = nullptr;
    QSpinBox *m_updateIntervalSpinBox = nullptr;
    QGroupBox *m_foldersBox = nullptr;
    QGroupBox *m_additionalInstDirsGroupBox = nullptr;
    QListWidget *m_additionalInstDirsList = nullptr;
    QPushButton *m_addInstDirBtn = nullptr;
    QPushButton *m_removeInstDirBtn = nullptr;
    QGroupBox *m_modsBox = nullptr;
    QLabel *m_metadataWarningLabel = nullptr;
    QLabel *m_modUpdateChannelLabel = nullptr;
    QComboBox *m_modUpdateChannelComboBox = nullptr;
    QGroupBox *m_instanceBox = nullptr;
    QGroupBox *m_consoleBox = nullptr;
    QLabel *m_lineLimitLabel = nullptr;
    QGroupBox *m_tasksBox = nullptr;
};
