#pragma once

#include "ui/pages/BasePage.h"
#include "ui/pages/global/SettingsEdits.h"
#include "ui/pages/global/SettingsPrompts.h"

#include <QVariantMap>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// The "Tools" page of the settings dialog: the text editor for component files, where the two
// profilers are installed, and the world tools the worlds page offers.
class ExternalToolsPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    ExternalToolsPage();

    void setPrompts(SettingsPrompts prompts) { m_prompts = std::move(prompts); }

    QString id() const override { return QStringLiteral("external-tools"); }
    QString displayName() const override { return tr("Tools"); }
    QIcon icon() const override;
    QString helpPage() const override { return QStringLiteral("Tools"); }
    bool apply() override;
    void retranslate() override;

    // The command of a world tool for the program: the path, quoted when the command line's
    // splitting would take it apart or expand it, followed by the world's placeholder.
    static QString worldToolCommand(const QString &program);

    QTreeWidget *worldToolTree() const { return m_worldToolTree; }

private slots:
    void on_jprofilerPathBtn_clicked();
    void on_jprofilerCheckBtn_clicked();
    void on_jvisualvmPathBtn_clicked();
    void on_jvisualvmCheckBtn_clicked();
    void on_jsonEditorBrowseBtn_clicked();
    void on_worldToolAddBtn_clicked();
    void on_worldToolRemoveBtn_clicked();

private:
    void buildForm();
    void buildEditorsBox(QVBoxLayout *layout);
    void buildProfilersBox(QVBoxLayout *layout);
    void buildWorldToolsBox(QVBoxLayout *layout);
    void loadSettings();
    QTreeWidgetItem *addWorldToolRow(const QString &name, const QString &command);
    void browseWorldToolExecutable(QTreeWidgetItem *item);
    // The tools of the rows, trimmed, without empty ones; a later name replaces an earlier one.
    QVariantMap worldTools() const;
    // Checks the path with the profiler's factory; an empty error means it passed.
    QString checkProfiler(const QString &factoryKey, const QString &path) const;
    void browseProfiler(const QString &factoryKey, QLineEdit *edit, bool folder);
    void checkProfilerField(const QString &factoryKey, QLineEdit *edit);
    QString profilerErrorText(const QString &factoryKey, const QString &error) const;
    void showBox(QMessageBox::Icon icon, const QString &title, const QString &text);

    SettingsEdits m_edits;
    SettingsPrompts m_prompts;

    QGroupBox *m_editorsBox = nullptr;
    QLabel *m_editorLabel = nullptr;
    QLineEdit *m_jsonEditorTextBox = nullptr;
    QPushButton *m_jsonEditorBrowseBtn = nullptr;
    QLabel *m_editorHint = nullptr;
    QGroupBox *m_profilersBox = nullptr;
    QLabel *m_profilersHint = nullptr;
    QLabel *m_jprofilerLabel = nullptr;
    QLineEdit *m_jprofilerPathEdit = nullptr;
    QPushButton *m_jprofilerPathBtn = nullptr;
    QPushButton *m_jprofilerCheckBtn = nullptr;
    QLabel *m_jvisualvmLabel = nullptr;
    QLineEdit *m_jvisualvmPathEdit = nullptr;
    QPushButton *m_jvisualvmPathBtn = nullptr;
    QPushButton *m_jvisualvmCheckBtn = nullptr;
    QGroupBox *m_worldToolsBox = nullptr;
    QLabel *m_worldToolsHint = nullptr;
    QPushButton *m_worldToolAddBtn = nullptr;
    QPushButton *m_worldToolRemoveBtn = nullptr;
    QTreeWidget *m_worldToolTree = nullptr;
};
