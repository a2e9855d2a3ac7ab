/*
 * Runs one Microsoft sign-in inside a dialog. exec or open creates a new account and its login
 * flow, connects the flow's signals to the dialog and queues the flow's start for the event loop.
 * The flow then sends status texts and a page address; the address is kept in m_address, and its
 * validity decides whether the sign-in button can be pressed. Success accepts the dialog, an abort
 * rejects it, and a failure leaves it open with the reason. Each result passes through done, which
 * ends a flow still running unless the result is Accepted.
 */
#include "ui/dialogs/accounts/MSALoginDialog.h"

#include "core/BuildInfo.h"
#include "ui/DesktopShell.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

MSALoginDialog::MSALoginDialog(QWidget *parent, AuthFlow::Action action) : QDialog(parent), m_action(action)
{
    // The widgets must exist first: everything below dereferences the members that buildForm
    // fills.
    buildForm();
    const QString logoPath = QStringLiteral(":/") + BuildInfo::current().iconFileName;
    // The logo comes with the program's resource bundle, which a test program may not have.
    if (QFile::exists(logoPath)) {
        const QIcon logo(logoPath);
        setWindowIcon(logo);
        m_logo->setPixmap(logo.pixmap(52, 52));
    }
    // Selectors of the product theme: muted texts, and the sign-in button drawn as the Play button.
    m_subtitleLabel->setProperty("muted", true);
    m_status->setProperty("muted", true);
    // This replaces the name loginButton given in buildForm, so a lookup or style rule has to use
    // the new one.
    m_loginButton->setObjectName(QStringLiteral("veltranePlayButton"));
    // There is nothing to open until the flow delivers an address; authorizeWithBrowser or
    // showDeviceCode then enables the button.
    m_loginButton->setEnabled(false);
    connect(m_loginButton, &QPushButton::clicked, this, &MSALoginDialog::openAuthorizationPage);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Ends the flow of a dialog destroyed without going through done. After a done that already
// stopped it, the isRunning test keeps abort from being called again.
MSALoginDialog::~MSALoginDialog()
{
    abortRunningFlow();
}

void MSALoginDialog::buildForm()
{
    setObjectName(QStringLiteral("MSALoginDialog"));
    resize(470, 330);
    setMinimumSize(470, 330);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(12);
    layout->setContentsMargins(30, 26, 30, 20);

    auto *brandRow = new QHBoxLayout;
    brandRow->setObjectName(QStringLiteral("brandRow"));
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("veltraneLogo"));
    // Leaves one pixel on each side of the 52-pixel logo set by the constructor. Without a logo
    // the space stays reserved, so the titles do not move.
    m_logo->setFixedSize(54, 54);
    m_logo->setAlignment(Qt::AlignCenter);
    auto *brandText = new QVBoxLayout;
    brandText->setObjectName(QStringLiteral("brandText"));
    brandText->setSpacing(2);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSize(18);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_subtitleLabel = new QLabel(this);
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_subtitleLabel->setWordWrap(true);
    brandText->addWidget(m_titleLabel);
    brandText->addWidget(m_subtitleLabel);
    brandRow->addWidget(m_logo);
    brandRow->addLayout(brandText);

    m_loginButton = new QPushButton(this);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setMinimumHeight(48);
    // Enter presses this button, which has an effect only once it is enabled.
    m_loginButton->setDefault(true);

    m_loadingLabel = new QLabel(this);
    m_loadingLabel->setObjectName(QStringLiteral("loadingLabel2"));
    QFont loadingFont = m_loadingLabel->font();
    loadingFont.setPointSize(11);
    loadingFont.setBold(true);
    m_loadingLabel->setFont(loadingFont);
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    m_loadingLabel->setWordWrap(true);
    // The flow's status texts may quote a service.
    m_loadingLabel->setTextFormat(Qt::PlainText);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status2"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setOpenExternalLinks(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                      Qt::LinksAccessibleByKeyboard);
    // Every text put here is escaped: the failure lines are coloured markup.
    m_status->setTextFormat(Qt::RichText);

    // There is no OK button: the dialog is accepted by the flow's success, not by the user.
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));

    layout->addLayout(brandRow);
    layout->addItem(new QSpacerItem(20, 14, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(m_loginButton);
    layout->addWidget(m_loadingLabel);
    layout->addWidget(m_status);
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(m_buttonBox);
    // Comes last because it sets texts on the widgets created above.
    retranslateUi();
}

void MSALoginDialog::retranslateUi()
{
    setWindowTitle(tr("Sign in to Veltrane Client"));
    m_titleLabel->setText(tr("Sign in to Veltrane Client"));
    m_subtitleLabel->setText(tr("Link your Microsoft account to play Minecraft: Java Edition."));
    m_loginButton->setText(tr("Continue with Microsoft"));
    m_loadingLabel->setText(tr("Preparing secure Microsoft sign-in…"));
    m_status->setText(
        tr("Your password is entered on Microsoft's website and is never stored by Veltrane Client.").toHtmlEscaped());
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

// The flow is set up before QDialog::exec blocks, and its queued start fires inside that event
// loop. Showing the dialog with show alone starts no sign-in.
int MSALoginDialog::exec()
{
    startSignIn();
    return QDialog::exec();
}

void MSALoginDialog::open()
{
    startSignIn();
    QDialog::open();
}

// Works once per dialog: m_flow is never cleared, so a second exec or open keeps the first flow
// and its outcome. Another attempt takes a new dialog.
void MSALoginDialog::startSignIn()
{
    if (m_flow)
        return;
    m_account = makeShared<MinecraftAccount>();
    // Set before beginLogin, so the flow is requested from an account already marked as a
    // Microsoft one.
    m_account->accountData().type = AccountType::MSA;
    m_flow = m_account->beginLogin(m_action);
    AuthFlow *flow = m_flow.get();
    // The page opens when the user presses the button, and only then.
    flow->setOpensBrowser(false);
    connect(flow, &Task::failed, this, &MSALoginDialog::onAuthFlowTaskFailed);
    // accept ends in done(Accepted), which leaves the finished flow alone; reject ends in done
    // with another result. Failure is connected to neither, so the reason stays readable.
    connect(flow, &Task::succeeded, this, &QDialog::accept);
    connect(flow, &Task::aborted, this, &QDialog::reject);
    connect(flow, &Task::status, this, &MSALoginDialog::onAuthFlowStatus);
    connect(flow, &AuthFlow::authorizeWithBrowser, this, &MSALoginDialog::authorizeWithBrowser);
    connect(flow, &AuthFlow::authorizeWithBrowserWithExtra, this,
            [this](const QString &address, const QString &code, int) { showDeviceCode(address, code); });
    // Started once the dialog's event loop runs, so nothing it reports comes before the dialog shows.
    QTimer::singleShot(0, flow, &Task::start);
}

void MSALoginDialog::done(int result)
{
    // Cancel, Escape or the window's close button while the flow runs: the flow ends with the
    // dialog instead of waiting on for a browser reply nobody will use.
    if (result != Accepted)
        abortRunningFlow();
    // Comes after the abort, so the flow has been told to stop before QDialog hides the window and
    // reports the result.
    QDialog::done(result);
}

void MSALoginDialog::abortRunningFlow()
{
    if (!m_flow)
        return;
    // Its aborted signal must not close the dialog a second time.
    disconnect(m_flow.get(), nullptr, this, nullptr);
    // A flow that failed earlier left the dialog open and is no longer running, so closing the
    // dialog then aborts nothing.
    if (m_flow->isRunning())
        m_flow->abort();
}

void MSALoginDialog::onAuthFlowStatus(const QString &status)
{
    m_loadingLabel->setText(status);
}

// Only stores the address and unlocks the button; the page opens later, from
// openAuthorizationPage. An invalid address locks the button again, even if an earlier one was
// valid.
void MSALoginDialog::authorizeWithBrowser(const QUrl &address)
{
    m_address = address;
    m_loginButton->setEnabled(m_address.isValid());
    m_loadingLabel->setText(tr("Ready to sign in"));
    m_status->setText(tr("A Microsoft sign-in page will open in your browser. After you approve access, return to "
                         "Veltrane Client.")
                          .toHtmlEscaped());
}

void MSALoginDialog::showDeviceCode(const QString &address, const QString &code)
{
    m_address = QUrl(address);
    m_loginButton->setEnabled(m_address.isValid());
    m_loadingLabel->setText(tr("Ready to sign in"));
    // Both markers are filled in one call, so a %2 inside the address is not taken for the code's
    // place. The code is escaped before the bold tags go around it: A<1 becomes <b>A&lt;1</b>.
    m_status->setText(tr("Open %1 and enter the code %2")
                          .arg(address.toHtmlEscaped(), QStringLiteral("<b>%1</b>").arg(code.toHtmlEscaped())));
}

// The button stays enabled afterwards, so the user can open the page again. The fallback copies
// the fully encoded form, which pastes into an address bar without spaces or raw special
// characters.
void MSALoginDialog::openAuthorizationPage()
{
    if (!m_address.isValid())
        return;
    // Without a browser to open the page the user can still paste the address into one.
    if (!DesktopShell::openWebUrl(m_address))
        QGuiApplication::clipboard()->setText(m_address.toString(QUrl::FullyEncoded));
}

void MSALoginDialog::onAuthFlowTaskFailed(const QString &reason)
{
    m_loginButton->setEnabled(m_address.isValid());
    m_loadingLabel->setText(tr("Microsoft sign-in could not be completed"));
    m_status->setText(formatFailureHtml(reason));
}

// Splitting keeps empty lines, and each becomes a bare break. A reason of "No reply", an empty
// line and "Retry" gives a red line, a blank one and a second red line, each followed by a break.
QString MSALoginDialog::formatFailureHtml(const QString &reason)
{
    QString html;
    for (const QString &line : reason.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            html += QStringLiteral("<br />");
        else
            html += QStringLiteral("<span style='color:#ff6b6b'>%1</span><br />").arg(line.toHtmlEscaped());
    }
    return html;
}

// The dialog lives on the stack, but the shared pointer returned keeps the account alive after it.
// The result has to be tested first, since account() is also set after a cancelled or failed
// sign-in.
MinecraftAccount::Ptr MSALoginDialog::newAccount(QWidget *parent)
{
    MSALoginDialog dialog(parent);
    if (dialog.exec() != Accepted)
        return {};
    return dialog.account();
}
