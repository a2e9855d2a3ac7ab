#pragma once

#include "core/tasks/Task.h"
#include "minecraft/auth/AccountRecord.h"
#include "minecraft/auth/AuthStep.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Signs one account in, or refreshes it, by running its login steps one after another against
// the account's record: Microsoft identity, Xbox user token, XSTS, game-services login, profile
// and skin. An offline account has no steps and succeeds at once. A flow that fails or is
// aborted puts the record's stored fields back as they were when it started (a refresh keeps a
// new Microsoft token, which may have replaced the stored one at the identity service); once it
// has ended, whatever its steps still report is ignored.
class AuthFlow : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<AuthFlow>;
    // Opens a web address in the user's browser.
    using BrowserOpener = std::function<void(const QUrl &url)>;

    enum class Action {
        SilentRefresh = 0,   // renew the stored tokens without the user
        BrowserLogin = 1,    // sign in interactively in the browser
        DeviceCodeLogin = 2, // sign in with a code the user enters elsewhere
    };

    AuthFlow(AccountRecord *record, Action action);
    ~AuthFlow() override;

    AccountTaskState taskState() const { return m_taskState; }
    Action action() const { return m_action; }

    // How a browser sign-in opens the Microsoft page. The application installs the desktop's
    // opener, a test a scripted browser; without one the desktop services are asked. Empty
    // restores that default.
    static void setBrowserOpener(BrowserOpener opener);
    // Hands a web address to the opener; anything but an http or https address is refused.
    static bool openInBrowser(const QUrl &url);
    // Whether the browser step hands its address to the opener itself (the default); a window
    // that opens the page only when the user asks turns it off, so the page opens once.
    void setOpensBrowser(bool opens) { m_opensBrowser = opens; }

signals:
    // The browser step's sign-in address; unless turned off, the flow has handed it to the
    // browser opener already.
    void authorizeWithBrowser(const QUrl &url);
    // The device-code step's verification address, the code to enter there and its lifetime.
    void authorizeWithBrowserWithExtra(const QString &url, const QString &code, int expiresIn);

public slots:
    bool abort() override;
    // Applies one state to the flow and the account; true while the flow goes on.
    bool changeState(AccountTaskState newState, const QString &reason = QString());
    void stepFinished(AccountTaskState resultingState, const QString &message);

protected:
    void executeTask() override;

private:
    void addMicrosoftSteps();
    void nextStep();
    void succeed();
    void restoreStoredFields();

    AccountRecord *m_data; // not owned; the account owns the record and this flow
    Action m_action;
    bool m_opensBrowser = true;
    QList<AuthStep::Ptr> m_steps;
    AuthStep::Ptr m_currentStep;
    AuthStep *m_identityStep = nullptr; // the Microsoft step, owned through the queue
    AccountTaskState m_taskState = AccountTaskState::Created;
    // The record as it was when the flow started; what a failure puts back.
    std::optional<AccountRecord> m_before;
};
