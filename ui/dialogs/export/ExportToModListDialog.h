#pragma once

#include "modplatform/export/ModListExport.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class Mod;
class ProjectDescriptionPage;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

// Turns a list of installed mods into text in one of the list formats, with a preview for HTML
// and Markdown; the text is copied or saved to a file.
class ExportToModListDialog : public QDialog {
    Q_OBJECT

public:
    // The one-line template of each export format (0 HTML, 1 Markdown, 2 plain text, 3 JSON,
    // 4 CSV); the custom format has none. Editing the shown template away from its format's text
    // switches the dialog to the custom format.
    static const QMap<int, QString> defaultTemplates;

    // The mods are read here only: the dialog keeps copies of what it lists, as the folder may be
    // scanned again while it is open.
    ExportToModListDialog(QString name, const QList<Mod *> &mods, QWidget *parent = nullptr);

    void done(int result) override;
    void showTemplateButtons(bool on);

    // Asks for the output file (caption, start path, filter); the file dialog unless replaced.
    std::function<QString(const QString &, const QString &, const QString &)> askSaveFile;

    QString text() const;

public slots:
    void formatChanged(int index);
    void triggerImp();
    void trigger();
    void addExtra(int option);

private:
    void buildForm();

    QList<ModListExport::Entry> m_mods;
    bool m_customTemplateUsed = false;
    QString m_name;
    ModListExport::Format m_format = ModListExport::Html;

    QComboBox *m_formatBox = nullptr;
    QTextEdit *m_template = nullptr;
    QCheckBox *m_versionCheck = nullptr;
    QCheckBox *m_authorsCheck = nullptr;
    QCheckBox *m_urlCheck = nullptr;
    QCheckBox *m_filenameCheck = nullptr;
    QList<QPushButton *> m_placeholderButtons;
    QPlainTextEdit *m_finalText = nullptr;
    ProjectDescriptionPage *m_resultText = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
