#include "ui/pages/modplatform/ftb/BlockedFilesPrompt.h"

#include "ui/dialogs/modpacks/BlockedModsDialog.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace FtbBlockedFiles {

FTB::PackInstallTask::BlockedFilesPrompt prompt(QWidget *parent)
{
    return [window = QPointer<QWidget>(parent)](const FTB::PackInstallTask::BlockedFilesQuestion &question,
                                                 FTB::PackInstallTask::BlockedFilesAnswer answer) {
        // The dialog marks the entries of this list in place: it lives as long as the dialog's
        // connections, which go only after the dialog itself.
        auto files = std::make_shared<QList<BlockedMod>>(question.files);
        auto *dialog = new BlockedModsDialog(window.data(), question.title, question.text, *files, question.hashType);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QDialog::finished, dialog, [files, answer = std::move(answer)](int result) {
            answer(result == QDialog::Accepted, *files);
        });
        dialog->open();
    };
}

} // namespace FtbBlockedFiles
