#include "ui/dialogs/WidgetMainWindowDialogs.h"

#include "core/BuildInfo.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "ui/dialogs/IconPickerDialog.h"
#include "ui/dialogs/MSALoginDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"

#include <QInputDialog>

#include <memory>

namespace {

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
    return askYesNo(parent, QMessageBox::Question, title, text, QMessageBox::No);
}

bool WidgetMainWindowDialogs::askYesNo(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                       const QString &text, QMessageBox::StandardButton defaultButton)
{
    auto box = mainWindowPlainBox(parent, title, text, icon, QMessageBox::Yes | QMessageBox::No, defaultButton);
    return box->exec() == QMessageBox::Yes;
}

void WidgetMainWindowDialogs::showError(QWidget *parent, const QString &title, const QString &text)
{
    mainWindowPlainBox(parent, title, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton)->exec();
}

void WidgetMainWindowDialogs::showWarning(QWidget *parent, const QString &title, const QString &text)
{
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
    QMessageBox *open = box.release();
    open->setAttribute(Qt::WA_DeleteOnClose);
    open->show();
}

void WidgetMainWindowDialogs::showAbout(QWidget *parent)
{
    const BuildInfo &build = BuildInfo::current();
    mainWindowPlainBox(parent, tr("About %1").arg(build.displayName),
                       QStringLiteral("%1 %2\n%3").arg(build.displayName, build.printableVersion(), build.copyrightLine),
                       QMessageBox::Information, QMessageBox::Ok, QMessageBox::NoButton)
        ->exec();
}

void WidgetMainWindowDialogs::showSkinManager(QWidget *parent, const MinecraftAccount::Ptr &account)
{
    // The skin manager comes with the account dialogs; until then the user learns it is missing.
    mainWindowPlainBox(parent, tr("Manage Skins"),
                       tr("Managing the skins of %1 is not available in this build.").arg(account->profileName()),
                       QMessageBox::Information, QMessageBox::Ok, QMessageBox::NoButton)
        ->exec();
}

std::optional<NewInstanceChoice> WidgetMainWindowDialogs::askNewInstance(QWidget *parent,
                                                                         const NewInstanceRequest &request)
{
    NewInstanceDialog dialog(m_newInstance, request.group, request.address, request.extra, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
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

std::optional<CopyInstanceChoice> WidgetMainWindowDialogs::askCopyInstance(QWidget *parent,
                                                                           const CopyInstanceChoice &proposal)
{
    // The least of the copy dialog: the name; the rest as proposed, everything copied.
    bool accepted = false;
    const QString name = QInputDialog::getText(parent, tr("Copy Instance"), tr("Name of the copy:"), QLineEdit::Normal,
                                               proposal.name, &accepted);
    if (!accepted)
        return std::nullopt;
    CopyInstanceChoice choice = proposal;
    choice.name = name;
    return choice;
}

QString WidgetMainWindowDialogs::chooseImportTarget(QWidget *parent, const QString &path,
                                                    LocalResourceType kind,
                                                    const InstanceList &instances)
{
    QStringList names;
    QStringList ids;
    for (int row = 0; row < instances.rowCount(); ++row) {
        const BaseInstance *instance = instances.instanceAt(row);
        names << instance->instanceName();
        ids << instance->id();
    }
    bool accepted = false;
    const QString kindName = QCoreApplication::translate("QObject", LocalResourceUtils::typeNames.value(kind));
    const QString chosen =
        QInputDialog::getItem(parent, tr("Choose instance"),
                              tr("Choose the instance to add the %1 %2 to:").arg(kindName, QFileInfo(path).fileName()),
                              names, 0, false, &accepted);
    if (!accepted)
        return {};
    return ids.value(names.indexOf(chosen));
}

namespace {

// Dialogs that come with the instance and news windows; until they are built the user learns
// what is missing.
void mainWindowDialogMissing(QWidget *parent, const QString &title, const QString &text)
{
    mainWindowPlainBox(parent, title, text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::NoButton)->exec();
}

} // namespace

std::optional<QString> WidgetMainWindowDialogs::askIcon(QWidget *parent, const QString &currentKey)
{
    if (!m_newInstance.icons)
        return std::nullopt;
    IconPickerDialog picker(m_newInstance.icons, parent);
    if (picker.execSelecting(currentKey) != QDialog::Accepted)
        return std::nullopt;
    return picker.selectedIconKey;
}

std::optional<QString> WidgetMainWindowDialogs::askItem(QWidget *parent, const QString &title, const QString &label,
                                                        const QStringList &items, int current, bool editable)
{
    bool accepted = false;
    const QString chosen = QInputDialog::getItem(parent, title, label, items, current, editable, &accepted);
    if (!accepted)
        return std::nullopt;
    return chosen;
}

std::optional<QString> WidgetMainWindowDialogs::askText(QWidget *parent, const QString &title, const QString &label,
                                                        const QString &initial)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

void WidgetMainWindowDialogs::createShortcut(QWidget *parent, BaseInstance *)
{
    mainWindowDialogMissing(parent, tr("Create Shortcut"), tr("Creating a shortcut is not available in this build."));
}

void WidgetMainWindowDialogs::exportInstance(QWidget *parent, BaseInstance *, ExportFormat)
{
    mainWindowDialogMissing(parent, tr("Export"), tr("Exporting an instance is not available in this build."));
}

void WidgetMainWindowDialogs::showNews(QWidget *parent, const QList<NewsEntry::Ptr> &, bool)
{
    mainWindowDialogMissing(parent, tr("News"), tr("The news window is not available in this build."));
}

MinecraftAccount::Ptr WidgetMainWindowDialogs::signInMicrosoft(QWidget *parent)
{
    return MSALoginDialog::newAccount(parent);
}
