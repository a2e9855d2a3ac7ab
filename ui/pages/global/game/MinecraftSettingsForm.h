/*
 * Gives the global settings page and the per-instance settings page one shared set of widgets.
 * MinecraftSettingsWidget owns a form through a unique_ptr, calls setupUi on itself first, and
 * then uses the members directly to hide, connect, load and save them. The pointers start as null,
 * so none of them may be used before setupUi has run. The form has no link to the settings:
 * between a load and a save, what the user entered lives in the widgets' own states.
 */
#pragma once

#include <QList>
#include <QString>

class CustomCommands;
class EnvironmentVariables;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QCommandLinkButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QWidget;

// The widget tree of the game settings form: five tabs of groups, named so that tests and style
// sheets find them. It only builds and names; MinecraftSettingsWidget decides what is shown.
struct MinecraftSettingsForm {
    // One check box of the mod download loaders group and the loader id it stands for.
    struct LoaderBox {
        QCheckBox *box = nullptr;
        // This text is what the ModDownloadLoaders setting stores, so changing an id drops the
        // choices already saved under the old one.
        QString loaderId;
        // As a plain int it spares this header the ModPlatform include; loadLoaders casts it back
        // to test it against the compatible loader flags.
        int loaderType = 0; // ModPlatform::ModLoaderType
    };

    void setupUi(QWidget *widget);
    void retranslateUi();

    QCommandLinkButton *openGlobalSettingsButton = nullptr;
    QTabWidget *settingsTabs = nullptr;

    // General
    QWidget *generalPage = nullptr;
    QScrollArea *scrollArea = nullptr;
    QGroupBox *windowSizeGroupBox = nullptr;
    QCheckBox *maximizedCheckBox = nullptr;
    QLabel *maximizedWarning = nullptr;
    QLabel *labelWindowWidth = nullptr;
    QSpinBox *windowWidthSpinBox = nullptr;
    QLabel *label = nullptr;
    QSpinBox *windowHeightSpinBox = nullptr;
    QLabel *label_2 = nullptr;
    QCheckBox *closeAfterLaunchCheck = nullptr;
    QCheckBox *quitAfterGameStopCheck = nullptr;
    QGroupBox *consoleSettingsBox = nullptr;
    QCheckBox *showConsoleCheck = nullptr;
    QCheckBox *showConsoleErrorCheck = nullptr;
    QCheckBox *autoCloseConsoleCheck = nullptr;
    QGroupBox *globalDataPacksGroupBox = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QLineEdit *dataPacksPathEdit = nullptr;
    QPushButton *dataPacksPathBrowse = nullptr;
    QGroupBox *gameTimeGroupBox = nullptr;
    QCheckBox *showGameTime = nullptr;
    QCheckBox *recordGameTime = nullptr;
    QCheckBox *countGameTime = nullptr;
    QCheckBox *showGlobalGameTime = nullptr;
    QCheckBox *showGameTimeWithoutDays = nullptr;
    QGroupBox *instanceAccountGroupBox = nullptr;
    QLabel *instanceAccountNameLabel = nullptr;
    QComboBox *instanceAccountSelector = nullptr;
    QGroupBox *serverJoinGroupBox = nullptr;
    QRadioButton *serverJoinAddressButton = nullptr;
    QLineEdit *serverJoinAddress = nullptr;
    // Hidden together with worldsCb when the instance cannot start into a world, which leaves the
    // address as the one target.
    QRadioButton *worldJoinButton = nullptr;
    QComboBox *worldsCb = nullptr;
    QGroupBox *loaderGroup = nullptr;
    // The stored list of loader ids is built by walking this list, so its order is also the order
    // of the saved text.
    QList<LoaderBox> loaderBoxes; // in form order
    QGroupBox *latestMCVersionGroupBox = nullptr;
    QRadioButton *releaseRadioButton = nullptr;
    QRadioButton *anyRadioButton = nullptr;
    QButtonGroup *latestVersionModeGroup = nullptr;

    // Java
    QWidget *javaPage = nullptr;
    // Filled from outside the form: an instance page puts a JavaSettingsWidget in here, while the
    // global page leaves it without one.
    QScrollArea *javaScrollArea = nullptr;

    // Tweaks
    QWidget *tweaksPage = nullptr;
    QScrollArea *scrollArea_2 = nullptr;
    QGroupBox *legacySettingsGroupBox = nullptr;
    QCheckBox *onlineFixes = nullptr;
    QGroupBox *nativeWorkaroundsGroupBox = nullptr;
    QCheckBox *useNativeGLFWCheck = nullptr;
    QLabel *labelGLFWPath = nullptr;
    QLineEdit *lineEditGLFWPath = nullptr;
    QCheckBox *useNativeOpenALCheck = nullptr;
    QLabel *labelOpenALPath = nullptr;
    QLineEdit *lineEditOpenALPath = nullptr;
    QCheckBox *useNativeSDLCheck = nullptr;
    QLabel *labelSDLPath = nullptr;
    QLineEdit *lineEditSDLPath = nullptr;
    QGroupBox *perfomanceGroupBox = nullptr;
    QCheckBox *enableFeralGamemodeCheck = nullptr;
    QCheckBox *enableMangoHud = nullptr;
    QCheckBox *useDiscreteGpuCheck = nullptr;
    QCheckBox *useZink = nullptr;

    // Custom Commands and Environment Variables
    QWidget *customCommandsPage = nullptr;
    CustomCommands *customCommands = nullptr;
    QWidget *environmentVariablesPage = nullptr;
    EnvironmentVariables *environmentVariables = nullptr;

private:
    QWidget *buildGeneralTab();
    QWidget *buildTweaksTab();
    void buildWindowGroup(QWidget *parent);
    void buildJoinGroup(QWidget *parent);
    void buildLoaderGroup(QWidget *parent);
};
