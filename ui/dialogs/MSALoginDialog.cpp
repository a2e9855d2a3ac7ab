/*
 * Runs one browser sign-in inside the event loop of a dialog that lives on the stack. The flow's
 * signals write into the status label, and its finished signal turns the outcome into the dialog's
 * result. run() hands the account back only for Accepted, so cancel and failure both give null.
 */
#include "ui/dialogs/MSALoginDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

MSALoginDialog::MSALoginDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Add Microsoft Account"));
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(tr("Opening the Microsoft sign-in page in your browser..."), this);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

MinecraftAccount::Ptr MSALoginDialog::newAccount(QWidget *parent)
{
    MSALoginDialog dialog(parent);
    return dialog.run();
}

MinecraftAccount::Ptr MSALoginDialog::run()
{
    auto account = makeShared<MinecraftAccount>();
    const AuthFlow::Ptr flow = account->beginLogin(AuthFlow::Action::BrowserLogin);
    connect(flow.get(), &Task::status, m_status, &QLabel::setText);
    connect(flow.get(), &AuthFlow::authorizeWithBrowserWithExtra, this,
            [this](const QString &url, const QString &code, int) {
                m_status->setText(tr("Open %1 and enter the code %2").arg(url, code));
            });
    connect(flow.get(), &Task::finished, this, [this, flow] { done(flow->wasSuccessful() ? Accepted : Rejected); });
    // Queued for the loop that exec() starts below: if it were started right here, a flow that
    // ends at once would call done() before exec(), and the dialog would then open with nothing
    // left to close it.
    QTimer::singleShot(0, flow.get(), &Task::start);
    if (exec() != Accepted) {
        // Cancelled while the flow runs: it must not go on signing in behind the closed dialog.
        if (flow->isRunning())
            flow->abort();
        return {};
    }
    return account;
}
