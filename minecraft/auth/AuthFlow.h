#pragma once

#include "core/tasks/Task.h"
#include "minecraft/auth/AuthStep.h"

#include <QList>
#include <QString>

struct AccountRecord;

// Signs one account in, or refreshes it, by running its login steps one after another against
// the account's record. An offline account has no steps and succeeds at once. The Microsoft,
// Xbox and game-services steps are not part of this build yet: a Microsoft account's flow
// fails with a message saying so, and leaves its stored tokens alone.
class AuthFlow : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<AuthFlow>;

    enum class Action {
        SilentRefresh = 0,   // renew the stored tokens without the user
        BrowserLogin = 1,    // sign in interactively in the browser
        DeviceCodeLogin = 2, // sign in with a code the user enters elsewhere
    };

    AuthFlow(AccountRecord *record, Action action);
    ~AuthFlow() override;

    AccountTaskState taskState() const { return m_taskState; }

public slots:
    bool abort() override;
    // Applies one state to the flow and the account; true while the flow goes on.
    bool changeState(AccountTaskState newState, const QString &reason = QString());
    void stepFinished(AccountTaskState resultingState, const QString &message);

protected:
    void executeTask() override;

private:
    void nextStep();
    void succeed();

    AccountRecord *m_data; // not owned; the account owns the record and this flow
    QList<AuthStep::Ptr> m_steps;
    AuthStep::Ptr m_currentStep;
    AccountTaskState m_taskState = AccountTaskState::Created;
};
