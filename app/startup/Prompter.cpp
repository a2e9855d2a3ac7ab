/*
 * Puts a PromptRequest to the user and returns the answer as an int: the installed hook takes the
 * request if there is one, otherwise the widgets do. The hook is a single static shared by the
 * whole process, so it stays in force until setHook() replaces it.
 */
#include "app/startup/Prompter.h"

#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/dialogs/UpdateAvailableDialog.h"

namespace {

// Created on first use and returned by reference, so that setHook() can assign to it.
Prompter::Hook &installedHook()
{
    static Prompter::Hook hook;
    return hook;
}

QMessageBox::Icon iconOf(PromptRequest::Kind kind)
{
    switch (kind) {
    case PromptRequest::Kind::Warning:
        return QMessageBox::Warning;
    case PromptRequest::Kind::Critical:
        return QMessageBox::Critical;
    case PromptRequest::Kind::Question:
        return QMessageBox::Question;
    case PromptRequest::Kind::Notice:
        return QMessageBox::NoIcon;
    case PromptRequest::Kind::Information:
    case PromptRequest::Kind::UpdateOffer:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

int Prompter::ask(const PromptRequest &request)
{
    if (const Hook &hook = installedHook())
        return hook(request);
    return askWithWidgets(request);
}

void Prompter::setHook(Hook hook)
{
    installedHook() = std::move(hook);
}

int Prompter::askWithWidgets(const PromptRequest &request)
{
    // An offer runs modally here whatever `blocking` says, and its title and buttons go unused.
    if (request.kind == PromptRequest::Kind::UpdateOffer) {
        UpdateAvailableDialog dialog(request.currentVersion, request.offeredVersion, request.text, request.parent);
        return dialog.exec();
    }

    QMessageBox *box = SelectableMessageBox::create(request.parent, request.title, request.text,
                                                    iconOf(request.kind), request.buttons, request.defaultButton);
    if (!request.detailedText.isEmpty())
        box->setDetailedText(request.detailedText);
    if (!request.informativeText.isEmpty())
        box->setInformativeText(request.informativeText);
    if (request.minimumWidth > 0)
        box->setMinimumWidth(request.minimumWidth);
    box->adjustSize();
    if (!request.blocking) {
        // The box outlives this call, so it deletes itself when closed; the caller gets NoButton
        // at once.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
        return QMessageBox::NoButton;
    }
    box->setModal(true);
    const int result = box->exec();
    delete box;
    return result;
}
