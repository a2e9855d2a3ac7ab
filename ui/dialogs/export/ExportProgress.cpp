#include "ui/dialogs/export/ExportProgress.h"

#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>

namespace ExportProgress {

bool run(QWidget *parent, std::unique_ptr<Task> task)
{
    QObject::connect(task.get(), &Task::failed, parent, [parent](const QString &reason) {
        QMessageBox *box = SelectableMessageBox::create(
            parent, QCoreApplication::translate("ExportProgress", "Error"), reason, QMessageBox::Critical);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    });
    ProgressDialog progress(parent);
    progress.showSkipButton(QCoreApplication::translate("ProgressDialog", "Abort"));
    return progress.runTaskOwned(std::move(task)) == QDialog::Accepted;
}

void showWritten(QWidget *dialog, const QString &output)
{
    QMessageBox *box = SelectableMessageBox::create(
        dialog ? dialog->parentWidget() : nullptr, QCoreApplication::translate("ExportProgress", "Export finished"),
        QCoreApplication::translate("ExportProgress", "The export was saved to %1")
            .arg(QDir::toNativeSeparators(output)),
        QMessageBox::Information);
    box->setObjectName(QStringLiteral("exportFinishedBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A notice, not a question: a message box is modal unless told otherwise, and this one must
    // not hold the window back until the user reads it.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace ExportProgress
