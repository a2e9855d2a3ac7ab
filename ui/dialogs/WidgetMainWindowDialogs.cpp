#include "ui/dialogs/WidgetMainWindowDialogs.h"

#include "core/BuildInfo.h"
#include "ui/dialogs/SelectableMessageBox.h"

#include <memory>

namespace {

std::unique_ptr<QMessageBox> mainWindowPlainBox(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    std::unique_ptr<QMessageBox> box(
        SelectableMessageBox::create(parent, title, text, icon, buttons, defaultButton, nullptr));
    // The text may come from a server or a file: no markup, no live links.
    box->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace

bool WidgetMainWindowDialogs::askQuestion(QWidget *parent, const QString &title, const QString &text)
{
    auto box = mainWindowPlainBox(parent, title, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

void WidgetMainWindowDialogs::showError(QWidget *parent, const QString &title, const QString &text)
{
    mainWindowPlainBox(parent, title, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton)->exec();
}

void WidgetMainWindowDialogs::showWarning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox *box =
        mainWindowPlainBox(parent, title, text, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton)
            .release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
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
