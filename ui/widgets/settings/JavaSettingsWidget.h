#pragma once

#include "core/QObjectPtr.h"
#include "meta/BaseVersion.h"

#include <QWidget>

#include <memory>

class BaseInstance;
class BaseVersionList;
class JavaPrompts;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class SettingsObject;
namespace JavaCommon {
class TestCheck;
}

// The one editor of the Java settings: the executable, heap and PermGen sizes, the JVM arguments
// and, globally, the automatic Java choice and download. Without an instance it edits the global
// settings; with one, that instance's, each group behind its override switch.
class JavaSettingsWidget : public QWidget {
    Q_OBJECT

public:
    // What the widget asks of the user and the machine. The default shows the desktop's dialogs;
    // a test answers by script.
    class Environment {
    public:
        virtual ~Environment() = default;

        // Total physical memory in MiB; 0 when the machine cannot tell.
        virtual quint64 physicalMemoryMiB() const;
        // The file the user picked; empty when cancelled.
        virtual QString browseForExecutable(QWidget *parent);
        // The installation the user picked from the list; null when cancelled.
        virtual BaseVersion::Ptr chooseInstallation(QWidget *parent, BaseVersionList *installations);
        // A warning the user must close before going on.
        virtual void warnModal(QWidget *parent, const QString &title, const QString &text);
        // Where the Java test shows its outcome.
        virtual std::shared_ptr<JavaPrompts> javaPrompts(QWidget *parent);
        // Whether a Java downloader window exists to open for an instance.
        virtual bool hasJavaDownloader() const;
        // Runs the Java install dialog, its recommendation following the instance's game.
        virtual void openJavaDownloader(QWidget *parent, BaseInstance *instance);
    };

    // instance may be null (global mode); not owned. A null environment means the desktop's.
    explicit JavaSettingsWidget(BaseInstance *instance, QWidget *parent = nullptr,
                                std::unique_ptr<Environment> environment = nullptr);
    ~JavaSettingsWidget() override;

    void fillFromSettings();
    void storeToSettings();

public slots:
    void onJavaBrowse();
    void onJavaAutodetect();
    void onJavaTest();
    void updateThresholds();

protected:
    void changeEvent(QEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    void adaptToInstance();
    void adaptToGlobal();
    SettingsObject *settings() const;
    bool isGlobal() const { return m_instance == nullptr; }
    bool groupApplies(const QGroupBox *group) const;
    QString jvmArgumentsText() const;
    void storeGate(const QString &gate, bool checked);

    BaseInstance *m_instance; // not owned; null in global mode
    std::unique_ptr<Environment> m_environment;
    shared_qobject_ptr<JavaCommon::TestCheck> m_testCheck; // the running test
    quint64 m_totalMemoryMiB = 0;

    QGroupBox *m_javaInstallationGroupBox = nullptr;
    QLabel *m_javaExecutableLabel = nullptr;
    QLineEdit *m_javaPathTextBox = nullptr;
    QPushButton *m_javaDetectBtn = nullptr;
    QPushButton *m_javaBrowseBtn = nullptr;
    QCheckBox *m_skipCompatibilityCheckBox = nullptr;
    QCheckBox *m_skipWizardCheckBox = nullptr;
    QCheckBox *m_autodetectJavaCheckBox = nullptr;
    QCheckBox *m_autodownloadJavaCheckBox = nullptr;
    QPushButton *m_javaTestBtn = nullptr;
    QPushButton *m_javaDownloadBtn = nullptr;
    QGroupBox *m_memoryGroupBox = nullptr;
    QLabel *m_labelMinMem = nullptr;
    QLabel *m_labelMaxMem = nullptr;
    QLabel *m_labelPermGen = nullptr;
    QSpinBox *m_minMemSpinBox = nullptr;
    QSpinBox *m_maxMemSpinBox = nullptr;
    QSpinBox *m_permGenSpinBox = nullptr;
    QCheckBox *m_lowMemWarningCheckBox = nullptr;
    QLabel *m_labelMaxMemNotice = nullptr;
    QGroupBox *m_javaArgumentsGroupBox = nullptr;
    QPlainTextEdit *m_jvmArgsTextBox = nullptr;
};
