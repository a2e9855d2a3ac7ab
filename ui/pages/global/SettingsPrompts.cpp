#include "ui/pages/global/SettingsPrompts.h"

#include "ui/DesktopShell.h"

#include <QFileDialog>
#include <QFileInfo>

SettingsPrompts SettingsPrompts::desktop()
{
    SettingsPrompts prompts;
    prompts.chooseFolder = [](QWidget *parent, const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, caption, start);
    };
    prompts.chooseFile = [](QWidget *parent, const QString &caption, const QString &start, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, start, filter);
    };
    prompts.ask = [](QWidget *parent, const Box &box) {
        QMessageBox message(box.icon, box.title, box.text, box.buttons, parent);
        message.setTextFormat(Qt::PlainText);
        message.setInformativeText(box.informativeText);
        if (box.defaultButton != QMessageBox::NoButton)
            message.setDefaultButton(box.defaultButton);
        return QMessageBox::StandardButton(message.exec());
    };
    prompts.openFolder = [](const QFileInfo &folder) { DesktopShell::openLocalPath(folder, false); };
    return prompts;
}
