#include "minecraft/auth/AuthFlow.h"

#include "minecraft/auth/AccountRecord.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// Stands where the Microsoft, Xbox and game-services steps go until they are built.
class MicrosoftSignInUnavailableStep : public AuthStep {
public:
    using AuthStep::AuthStep;

    QString describe() const override
    {
        return QCoreApplication::translate("AuthFlow", "Logging in with Microsoft account.");
    }

    void perform() override
    {
        emit finished(
            AccountTaskState::FailedSoft,
            QCoreApplication::translate("AuthFlow", "Microsoft sign-in is not available in this build."));
    }
};

} // namespace

AuthFlow::AuthFlow(AccountRecord *record, Action action) : Task(true), m_data(record)
{
    Q_UNUSED(action)
    if (m_data->type == AccountType::MSA)
        m_steps.append(AuthStep::Ptr(new MicrosoftSignInUnavailableStep(m_data)));
    changeState(AccountTaskState::Created);
}

AuthFlow::~AuthFlow() = default;

void AuthFlow::executeTask()
{
    changeState(AccountTaskState::Working, tr("Initializing"));
    nextStep();
}

void AuthFlow::nextStep()
{
    if (!isRunning())
        return;
    if (m_steps.isEmpty()) {
        succeed();
        return;
    }
    m_currentStep = m_steps.takeFirst();
    qDebug() << "AuthFlow:" << m_currentStep->describe();
    setStatus(m_currentStep->describe());
    connect(m_currentStep.get(), &AuthStep::finished, this, &AuthFlow::stepFinished);
    m_currentStep->perform();
}

void AuthFlow::succeed()
{
    m_currentStep.reset();
    m_data->validity = TokenValidity::Certain;
    m_taskState = AccountTaskState::Succeeded;
    setDetails(tr("Finished all authentication steps"));
    setStatus(tr("Authentication task succeeded."));
    m_data->accountState = AccountState::Ready;
    emitSucceeded();
}

void AuthFlow::stepFinished(AccountTaskState resultingState, const QString &message)
{
    if (changeState(resultingState, message))
        nextStep();
}

bool AuthFlow::changeState(AccountTaskState newState, const QString &reason)
{
    m_taskState = newState;
    setDetails(reason);
    const auto fail = [this, &reason](const QString &status, AccountState state) {
        setStatus(status);
        m_data->errorString = reason;
        m_data->accountState = state;
        emitFailed(reason);
        return false;
    };
    switch (newState) {
    case AccountTaskState::Created:
        setStatus(tr("Waiting..."));
        m_data->errorString.clear();
        return true;
    case AccountTaskState::Working:
        if (!m_currentStep)
            setStatus(tr("Preparing to log in..."));
        m_data->accountState = AccountState::Working;
        return true;
    case AccountTaskState::Succeeded:
        setStatus(tr("Authentication task succeeded."));
        m_data->accountState = AccountState::Ready;
        emitSucceeded();
        return false;
    case AccountTaskState::Disabled:
        return fail(tr("Client ID has changed. New session needs to be created."), AccountState::Disabled);
    case AccountTaskState::FailedSoft:
        return fail(tr("Encountered an error during authentication."), AccountState::Errored);
    case AccountTaskState::FailedHard:
        return fail(tr("Failed to authenticate. The session has expired."), AccountState::Expired);
    case AccountTaskState::FailedGone:
        return fail(tr("Failed to authenticate. The account no longer exists."), AccountState::Gone);
    case AccountTaskState::Offline:
        return fail(tr("Failed to contact the authentication server."), AccountState::Offline);
    }
    setStatus(tr("..."));
    m_data->accountState = AccountState::Errored;
    emitFailed(tr("Unknown account task state: %1").arg(int(newState)));
    return false;
}

bool AuthFlow::abort()
{
    if (m_currentStep)
        m_currentStep->abort();
    if (isRunning())
        emitAborted();
    return true;
}
