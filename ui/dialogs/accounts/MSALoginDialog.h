#pragma once

#include "minecraft/auth/AuthFlow.h"
#include "minecraft/auth/MinecraftAccount.h"

#include <QDialog>
#include <QUrl>

class QDialogButtonBox;
class QLabel;
class QPushButton;

// Signs a new Microsoft account in: runs the account's login flow while showing its progress,
// lets the user open the Microsoft sign-in page with one button (or shows the code to enter
// there) and closes accepted as soon as the whole flow has succeeded. A failed flow leaves the
// dialog open with the reason; closing the dialog by any means ends a flow still running, which
// also stops its wait for the browser's reply.
class MSALoginDialog : public QDialog {
    Q_OBJECT

public:
    explicit MSALoginDialog(QWidget *parent = nullptr, AuthFlow::Action action = AuthFlow::Action::BrowserLogin);
    ~MSALoginDialog() override;

    // Start the sign-in, then run the dialog.
    int exec() override;
    void open() override;
    void done(int result) override;

    // The account being signed in; only meaningful once the dialog ended accepted.
    MinecraftAccount::Ptr account() const { return m_account; }

    // Runs the dialog over parent: the signed-in account, or null when cancelled or failed.
    static MinecraftAccount::Ptr newAccount(QWidget *parent);
    // The reason as rich text, one red line per line of it, every line escaped.
    static QString formatFailureHtml(const QString &reason);

public slots:
    void onAuthFlowTaskFailed(const QString &reason);
    void onAuthFlowStatus(const QString &status);
    void authorizeWithBrowser(const QUrl &address);

private:
    void buildForm();
    void retranslateUi();
    void startSignIn();
    void showDeviceCode(const QString &address, const QString &code);
    void openAuthorizationPage();
    void abortRunningFlow();

    QLabel *m_logo = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    QPushButton *m_loginButton = nullptr;
    QLabel *m_loadingLabel = nullptr;
    QLabel *m_status = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;

    AuthFlow::Action m_action;
    MinecraftAccount::Ptr m_account;
    AuthFlow::Ptr m_flow;
    QUrl m_address;
};
