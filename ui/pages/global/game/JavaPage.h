#pragma once

#include "ui/pages/BasePage.h"

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class JavaPrompts;
class JavaSettingsWidget;
class QPushButton;
class QTabWidget;
class VersionSelectWidget;

// The "Java" page of the settings dialog. "General" edits the global Java settings, written on
// apply; "Installations" lists the runtimes in the launcher's own Java folder, where downloads
// and removals take effect at once, whatever becomes of the dialog.
class JavaPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    // What the page asks of the user; the real dialogs unless a test scripts them.
    struct Prompts {
        // Whether the user confirmed removing the runtime folder at that path.
        std::function<bool(QWidget *parent, const QString &folderPath)> confirmRemoval;
        // Why nothing was removed; returns once the user has read it.
        std::function<void(QWidget *parent, const QString &reason)> refuseRemoval;
        // Runs the Java install dialog and returns once it has closed.
        std::function<void(QWidget *parent)> installJava;
        // Where the JVM argument check warns.
        std::function<std::shared_ptr<JavaPrompts>(QWidget *parent)> javaPrompts;
    };

    JavaPage();
    ~JavaPage() override;

    void setPrompts(Prompts prompts) { m_prompts = std::move(prompts); }

    QString id() const override { return QStringLiteral("java-settings"); }
    QString displayName() const override { return QCoreApplication::translate("JavaPage", "Java"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("java")); }
    QString helpPage() const override { return QStringLiteral("Java-settings"); }
    // Stores the Java settings and warns about JVM arguments that do not belong there; never
    // refuses.
    bool apply() override;
    void retranslate() override;

    VersionSelectWidget *managedJavaList() const { return m_managedJavaList; }
    JavaSettingsWidget *javaSettings() const { return m_javaSettings; }

private slots:
    void on_downloadJavaButton_clicked();
    void on_removeJavaButton_clicked();
    void on_refreshJavaButton_clicked();

private:
    void buildForm();
    static Prompts dialogPrompts();

    Prompts m_prompts;
    QTabWidget *m_tabWidget = nullptr;
    QWidget *m_managementTab = nullptr;
    JavaSettingsWidget *m_javaSettings = nullptr;
    QPushButton *m_downloadJavaButton = nullptr;
    QPushButton *m_removeJavaButton = nullptr;
    QPushButton *m_refreshJavaButton = nullptr;
    VersionSelectWidget *m_managedJavaList = nullptr;
};
