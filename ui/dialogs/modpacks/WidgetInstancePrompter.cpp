#include "ui/dialogs/modpacks/WidgetInstancePrompter.h"

#include "ui/dialogs/modpacks/BlockedModsDialog.h"
#include "ui/dialogs/modpacks/OptionalModDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/dialogs/modpacks/UntrustedModsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <utility>

namespace {

// A box run modally and deleted afterwards. Its parent window may close while it runs and take
// the box along; then the box counts as closed without an answer.
class ModalBox {
public:
    explicit ModalBox(QMessageBox *box) : m_box(box) {}
    ~ModalBox() { delete m_box.data(); }
    ModalBox(const ModalBox &) = delete;
    ModalBox &operator=(const ModalBox &) = delete;

    QMessageBox *operator->() const { return m_box.data(); }
    // The standard button that closed it; NoButton when it is gone.
    int exec()
    {
        m_box->setModal(true);
        const int result = m_box->exec();
        return m_box ? result : QMessageBox::NoButton;
    }
    QAbstractButton *clickedButton() const { return m_box ? m_box->clickedButton() : nullptr; }
    bool isChecked() const { return m_box && m_box->checkBox() && m_box->checkBox()->isChecked(); }

private:
    QPointer<QMessageBox> m_box;
};

} // namespace

QWidget *WidgetInstancePrompter::parentWindow()
{
    return QApplication::activeWindow();
}

InstancePrompter::SimilarPackAction WidgetInstancePrompter::askSimilarPackAction(const QString &title,
                                                                                 const QString &text)
{
    ModalBox box(SelectableMessageBox::create(parentWindow(), title, text, QMessageBox::Information,
                                              QMessageBox::Cancel));
    const QPushButton *update = box->addButton(tr("Update existing instance"), QMessageBox::AcceptRole);
    const QPushButton *create = box->addButton(tr("Create new instance"), QMessageBox::ResetRole);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == update)
        return SimilarPackAction::UpdateExisting;
    if (clicked && clicked == create)
        return SimilarPackAction::CreateNew;
    return SimilarPackAction::Cancel;
}

bool WidgetInstancePrompter::askRemoveOldSaves(const QString &title, const QString &text)
{
    ModalBox box(SelectableMessageBox::create(parentWindow(), title, text, QMessageBox::Question,
                                              QMessageBox::Yes | QMessageBox::No));
    return box.exec() == QMessageBox::Yes;
}

QWidget *WidgetInstancePrompter::lastingWindow()
{
    // The active window is often the progress dialog of the very task that warns, which closes
    // as soon as the task ends and would take a box it parents along: the window it belongs to
    // stays.
    QWidget *window = parentWindow();
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

void WidgetInstancePrompter::showGameFilesWarning(const QString &title, const QString &text)
{
    QMessageBox *box =
        SelectableMessageBox::create(lastingWindow(), title, text, QMessageBox::Warning, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

InstancePrompter::FolderRenameAnswer WidgetInstancePrompter::askFolderRename(const QString &title,
                                                                             const QString &text)
{
    ModalBox box(SelectableMessageBox::create(parentWindow(), title, text, QMessageBox::Question,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
                                              new QCheckBox(tr("&Remember my choice"))));
    const bool rename = box.exec() == QMessageBox::Yes;
    return {rename, box.isChecked()};
}

void WidgetInstancePrompter::warnFolderRename(const QString &title, const QString &text)
{
    ModalBox box(
        SelectableMessageBox::create(parentWindow(), title, text, QMessageBox::Warning, QMessageBox::Ok));
    box.exec();
}

bool WidgetInstancePrompter::confirmLinkedInstancesChange(const QString &title, const QString &text)
{
    ModalBox box(SelectableMessageBox::create(parentWindow(), title, text, QMessageBox::Warning,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
    return box.exec() == QMessageBox::Yes;
}

bool WidgetInstancePrompter::confirmWithoutOldIndex(const QString &title, const QString &text)
{
    ModalBox box(SelectableMessageBox::create(parentWindow(), title, text, QMessageBox::Warning,
                                              QMessageBox::Ok | QMessageBox::Cancel));
    return box.exec() == QMessageBox::Ok;
}

bool WidgetInstancePrompter::askRenameInstance(const QString &title, const QString &text)
{
    ModalBox box(SelectableMessageBox::create(parentWindow(), title, text, QMessageBox::Question,
                                              QMessageBox::Yes | QMessageBox::No));
    return box.exec() == QMessageBox::Yes;
}

std::optional<QStringList> WidgetInstancePrompter::chooseOptionalFiles(const QStringList &paths)
{
    // A parent window that closes meanwhile takes the dialog along: that is no answer.
    QPointer<OptionalModDialog> dialog = new OptionalModDialog(parentWindow(), paths);
    const int result = dialog->exec();
    std::optional<QStringList> chosen;
    if (dialog && result == QDialog::Accepted)
        chosen = dialog->selectedOptionalMods();
    delete dialog.data();
    return chosen;
}

bool WidgetInstancePrompter::confirmUntrustedFiles(const QStringList &paths)
{
    QPointer<UntrustedModsDialog> dialog = new UntrustedModsDialog(paths, parentWindow());
    const int result = dialog->exec();
    const bool accepted = dialog && result == QDialog::Accepted;
    delete dialog.data();
    return accepted;
}

void WidgetInstancePrompter::askBlockedFiles(const BlockedFilesQuestion &question, BlockedFilesAnswer answer)
{
    // The dialog marks the entries of this list in place: it lives as long as the dialog's
    // connections, which go only after the dialog itself.
    auto files = std::make_shared<QList<BlockedMod>>(question.files);
    auto pending = std::make_shared<BlockedFilesAnswer>(std::move(answer));
    const auto reply = [files, pending](bool accepted) {
        if (const BlockedFilesAnswer once = std::exchange(*pending, {}))
            once(accepted, *files);
    };
    auto *dialog = new BlockedModsDialog(parentWindow(), question.title, question.text, *files, question.hashType);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [reply](int result) { reply(result == QDialog::Accepted); });
    // A parent window that closes meanwhile takes the dialog along without its finished signal.
    QObject::connect(dialog, &QObject::destroyed, dialog, [reply] { reply(false); });
    dialog->open();
}
