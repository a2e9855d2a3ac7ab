/*
 * Builds the prompt functions from Qt's file dialogs, a message box and the desktop shell. The
 * lambdas capture nothing, so the returned set does not depend on the object or scope that made
 * it.
 */
#include "ui/pages/global/SettingsPrompts.h"

#include "ui/DesktopShell.h"
#include "ui/dialogs/SelectableMessageBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <memory>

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
        // The box is created on the heap, and the unique_ptr deletes it once the answer is known;
        // otherwise it would live as long as its parent.
        const std::unique_ptr<QMessageBox> message(
            SelectableMessageBox::create(parent, box.title, box.text, box.icon, box.buttons, box.defaultButton));
        message->setInformativeText(box.informativeText);
        if (!box.detailedText.isEmpty())
            message->setDetailedText(box.detailedText);
        return QMessageBox::StandardButton(message->exec());
    };
    prompts.openFolder = [](const QFileInfo &folder) { DesktopShell::openLocalPath(folder, false); };
    return prompts;
}

SettingsPrompts::Box SettingsPrompts::warningQuestion(const QString &title, const QString &text)
{
    Box box;
    box.icon = QMessageBox::Warning;
    box.title = title;
    box.text = text;
    box.buttons = QMessageBox::Yes | QMessageBox::No;
    // Pressing Enter without reading the question therefore declines it.
    box.defaultButton = QMessageBox::No;
    return box;
}
