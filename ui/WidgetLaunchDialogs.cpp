#include "ui/WidgetLaunchDialogs.h"

#include "core/AppServices.h"
#include "ui/InstanceWindow.h"
#include "ui/dialogs/accounts/ChooseOfflineNameDialog.h"
#include "ui/dialogs/accounts/MSALoginDialog.h"
#include "ui/dialogs/accounts/ProfileSelectDialog.h"
#include "ui/dialogs/accounts/ProfileSetupDialog.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"

#include <QCheckBox>
#include <QMessageBox>

#include <memory>

WidgetLaunchDialogs::WidgetLaunchDialogs(WindowOpener openWindow) : m_openWindow(std::move(openWindow)) {}

bool WidgetLaunchDialogs::parentIsInstanceWindow() const
{
    return qobject_cast<InstanceWindow *>(m_parent.data()) != nullptr;
}

void WidgetLaunchDialogs::openInstanceWindow(const QString &page)
{
    if (m_openWindow)
        m_openWindow(page);
}

LaunchDialogs::AccountChoice WidgetLaunchDialogs::chooseAccount(const QString &message)
{
    AppServices *services = AppServices::instance();
    ProfileSelectDialog dialog(message, ProfileSelectDialog::ShowGlobalDefault,
                               services ? services->accounts() : nullptr, m_parent);
    dialog.exec();
    // Null when cancelled or nothing was selected; the box is only offered with a choice.
    if (!dialog.selectedAccount())
        return {};
    return {dialog.selectedAccount(), dialog.useAsGlobalDefault()};
}

Task::RunState WidgetLaunchDialogs::runTaskModal(Task *task, const QString &skipLabel)
{
    ProgressDialog dialog(m_parent);
    dialog.showSkipButton(skipLabel);
    dialog.runTaskModal(task);
    return task->runState();
}

bool WidgetLaunchDialogs::askYesNo(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
        m_parent, title, text, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes));
    return box->exec() == QMessageBox::Yes;
}

bool WidgetLaunchDialogs::askYesNoWarning(const QString &title, const QString &text)
{
    return askYesNo(QMessageBox::Warning, title, text);
}

bool WidgetLaunchDialogs::askYesNoQuestion(const QString &title, const QString &text)
{
    return askYesNo(QMessageBox::Question, title, text);
}

MinecraftAccount::Ptr WidgetLaunchDialogs::signInMicrosoftAccount()
{
    return MSALoginDialog::newAccount(m_parent);
}

bool WidgetLaunchDialogs::setUpProfile(const MinecraftAccount::Ptr &account)
{
    ProfileSetupDialog dialog(account, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QString> WidgetLaunchDialogs::askOfflineName(const QString &title, const QString &message,
                                                           const QString &name)
{
    ChooseOfflineNameDialog dialog(message, m_parent);
    dialog.setWindowTitle(title);
    dialog.setUsername(name);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.username();
}

void WidgetLaunchDialogs::showCritical(const QString &title, const QString &text, bool overParent)
{
    std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(overParent ? m_parent.data() : nullptr, title, text,
                                                                  QMessageBox::Critical, QMessageBox::Ok));
    box->exec();
}

bool WidgetLaunchDialogs::waitForProfiler(const QString &title, const QString &text, const QString &checkBoxText,
                                          const QString &buttonText)
{
    auto *checkBox = new QCheckBox(checkBoxText); // the box takes it
    std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(m_parent, title, text, QMessageBox::Information,
                                                                  QMessageBox::NoButton, QMessageBox::NoButton,
                                                                  checkBox));
    box->addButton(buttonText, QMessageBox::AcceptRole);
    box->exec();
    return checkBox->isChecked();
}

void WidgetLaunchDialogs::showModal(Kind kind, const QString &title, const QString &text)
{
    std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
        m_parent, title, text, kind == Kind::Warning ? QMessageBox::Warning : QMessageBox::Information));
    box->exec();
}

void WidgetLaunchDialogs::show(Kind kind, const QString &title, const QString &text)
{
    QMessageBox *box = SelectableMessageBox::create(
        m_parent, title, text, kind == Kind::Warning ? QMessageBox::Warning : QMessageBox::Information);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}
