/*
 * Answers the main window's requests for user input by opening a dialog, waiting for it and
 * handing back plain values. Most methods follow one pattern: the dialog lives on the stack,
 * exec() blocks, and the answers are copied out before the dialog is destroyed on return. A
 * refusal comes back as an empty optional, an empty string or false, so the caller needs no
 * knowledge of the dialogs. Simple messages share mainWindowPlainBox(), and the instance dialogs
 * draw their lists and icons from m_newInstance.
 */
#include "ui/dialogs/WidgetMainWindowDialogs.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/instance/CopyInstanceDialog.h"
#include "ui/dialogs/instance/CreateShortcutDialog.h"
#include "ui/dialogs/export/ExportInstanceDialog.h"
#include "ui/dialogs/export/ExportPackDialog.h"
#include "ui/dialogs/instance/IconPickerDialog.h"
#include "ui/dialogs/instance/ImportResourceDialog.h"
#include "ui/dialogs/accounts/ChooseOfflineNameDialog.h"
#include "ui/dialogs/accounts/MSALoginDialog.h"
#include "ui/dialogs/NewsDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/dialogs/skins/SkinManageDialog.h"

#include <QFileDialog>
#include <QInputDialog>

#include <memory>

namespace {

// Wraps the new box in a unique_ptr because create() leaves deletion to its caller. A parent would
// otherwise keep each finished box alive until the parent itself went.
std::unique_ptr<QMessageBox> mainWindowPlainBox(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return std::unique_ptr<QMessageBox>(
        SelectableMessageBox::create(parent, title, text, icon, buttons, defaultButton, nullptr));
}

} // namespace

bool WidgetMainWindowDialogs::askQuestion(QWidget *parent, const QString &title, const QString &text)
{
    // No is the default button, so pressing Enter without thinking declines.
    return askYesNo(parent, QMessageBox::Question, title, text, QMessageBox::No);
}

bool WidgetMainWindowDialogs::askYesNo(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                       const QString &text, QMessageBox::StandardButton defaultButton)
{
    auto box = mainWindowPlainBox(parent, title, text, icon, QMessageBox::Yes | QMessageBox::No, defaultButton);
    // Only Yes counts as consent; closing the box or pressing Escape gives false, like No.
    return box->exec() == QMessageBox::Yes;
}

void WidgetMainWindowDialogs::showError(QWidget *parent, const QString &title, const QString &text)
{
    // The temporary box lives until the end of this statement, so it is there for the whole of
    // exec() and is deleted right after.
    mainWindowPlainBox(parent, title, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton)->exec();
}

void WidgetMainWindowDialogs::showWarning(QWidget *parent, const QString &title, const QString &text)
{
    // Unlike showError(), this returns while the box is still open, so the caller must not take
    // the return as a sign that the user has read it.
    showMessage(parent, QMessageBox::Warning, title, text, Blocking::No);
}

void WidgetMainWindowDialogs::showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                          const QString &text, Blocking blocking)
{
    auto box = mainWindowPlainBox(parent, title, text, icon, QMessageBox::Ok, QMessageBox::NoButton);
    if (blocking == Blocking::Yes) {
        box->exec();
        return;
    }
    // The box has to outlive this call, so ownership moves from the unique_ptr to the box itself,
    // which deletes itself on closing. Without release() it would be destroyed on return and
    // vanish at once; without the attribute it would linger after closing until its parent went.
    QMessageBox *open = box.release();
    open->setAttribute(Qt::WA_DeleteOnClose);
    open->show();
}

void WidgetMainWindowDialogs::showAbout(QWidget *parent)
{
    AboutDialog dialog(parent);
    dialog.exec();
}

void WidgetMainWindowDialogs::showSkinManager(QWidget *parent, const MinecraftAccount::Ptr &account)
{
    SkinManageDialog dialog(parent, account);
    dialog.exec();
}

std::optional<NewInstanceChoice> WidgetMainWindowDialogs::askNewInstance(QWidget *parent,
                                                                         const NewInstanceRequest &request)
{
    NewInstanceDialog dialog(m_newInstance, request.group, request.address, request.extra, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // All of this is taken only after acceptance and while the dialog still exists. The suggested
    // name is kept apart from the entered one, so the caller can tell them from each other.
    NewInstanceChoice choice;
    choice.task = dialog.extractTask();
    choice.name = dialog.enteredName();
    choice.baseName = dialog.suggestedName();
    choice.version = dialog.suggestedVersion();
    choice.group = dialog.instGroup();
    choice.iconKey = dialog.iconKey();
    choice.instanceRoot = dialog.instDir();
    return choice;
}

std::optional<CopyInstanceChoice> WidgetMainWindowDialogs::askCopyInstance(QWidget *parent, BaseInstance &source)
{
    CopyInstanceDialog dialog(source, m_newInstance.instances, m_newInstance.icons, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    CopyInstanceChoice choice;
    choice.name = dialog.instName();
    choice.group = dialog.instGroup();
    choice.iconKey = dialog.iconKey();
    choice.options = dialog.getChosenOptions();
    return choice;
}

// Gives the id of the chosen instance, or an empty string when the dialog was not accepted.
QString WidgetMainWindowDialogs::chooseImportTarget(QWidget *parent, const QString &path, LocalResourceType kind,
                                                    InstanceList &instances)
{
    ImportResourceDialog dialog(path, kind, instances, m_newInstance.icons, parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenInstanceId;
}

std::optional<QString> WidgetMainWindowDialogs::askIcon(QWidget *parent, const QString &currentKey)
{
    return IconPickerDialog::pick(m_newInstance.icons, parent, currentKey);
}

std::optional<QString> WidgetMainWindowDialogs::askItem(QWidget *parent, const QString &title, const QString &label,
                                                        const QStringList &items, int current, bool editable)
{
    bool accepted = false;
    // The returned text cannot tell a cancel from a choice, since getItem() gives back an item's
    // text in both cases; the accepted flag decides. With editable set, the text may be one that
    // is not in items.
    const QString chosen = QInputDialog::getItem(parent, title, label, items, current, editable, &accepted);
    if (!accepted)
        return std::nullopt;
    return chosen;
}

std::optional<QString> WidgetMainWindowDialogs::askText(QWidget *parent, const QString &title, const QString &label,
                                                        const QString &initial)
{
    bool accepted = false;
    // OK on an empty field gives an empty string, while Cancel gives no value. Callers that need a
    // text must check for both.
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

void WidgetMainWindowDialogs::createShortcut(QWidget *parent, BaseInstance *instance)
{
    if (!instance)
        return;
    AppServices *services = AppServices::instance();
    // Null for an instance of another kind; the dialog then gets no worlds model. The accounts are
    // likewise null when there are no application services.
    auto *game = qobject_cast<MinecraftInstance *>(instance);
    CreateShortcutDialog dialog(instance, game ? game->worldsModel() : nullptr,
                                {m_newInstance.icons, services ? services->accounts() : nullptr, this, QString()},
                                parent);
    // The shortcut is written only after acceptance, from the choices the closed dialog still
    // holds.
    if (dialog.exec() == QDialog::Accepted)
        dialog.writeShortcut();
}

// An empty result means that the user cancelled; nothing is written here.
QString WidgetMainWindowDialogs::askSaveFile(QWidget *parent, const QString &caption, const QString &suggested,
                                             const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

void WidgetMainWindowDialogs::exportInstance(QWidget *parent, BaseInstance *instance, ExportFormat format)
{
    if (!instance)
        return;
    if (format == ExportFormat::Zip) {
        ExportInstanceDialog dialog(instance, m_newInstance.icons, parent);
        dialog.exec();
        return;
    }
    // Every format other than Zip comes here, and every one of those other than CurseForge is
    // exported for Modrinth. A format added to the enum would silently take that path, so give it
    // a branch of its own.
    ExportPackDialog dialog(instance, parent,
                            format == ExportFormat::CurseForge ? ModPlatform::ResourceProvider::FLAME
                                                               : ModPlatform::ResourceProvider::MODRINTH);
    dialog.exec();
}

void WidgetMainWindowDialogs::showNews(QWidget *parent, const QList<NewsEntry::Ptr> &entries, bool toggleArticleList)
{
    // The list is toggled before exec(), so the dialog already opens in that state.
    NewsDialog dialog(entries, parent);
    if (toggleArticleList)
        dialog.toggleArticleList();
    dialog.exec();
}

MinecraftAccount::Ptr WidgetMainWindowDialogs::signInMicrosoft(QWidget *parent)
{
    return MSALoginDialog::newAccount(parent);
}

std::optional<QString> WidgetMainWindowDialogs::askOfflineName(QWidget *parent)
{
    // OK is enabled only for a name of 3 to 16 letters, digits or underscores, or for any
    // non-empty text once the user allows invalid names. The caller may therefore receive a name
    // outside the usual rules.
    ChooseOfflineNameDialog dialog(tr("Please enter your desired username to add your offline account."), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.username();
}
