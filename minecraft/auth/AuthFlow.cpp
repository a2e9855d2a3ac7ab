/*
 * Runs the login steps of one account as a queue, each step working on the shared record. The
 * constructor fills the queue, executeTask() takes a snapshot of the record, and nextStep() starts
 * one step at a time. A step's finished signal leads through stepFinished() to changeState(),
 * which decides whether the queue goes on or the task ends. Failure and abort put the snapshot
 * back, while success drops it.
 */
#include "minecraft/auth/AuthFlow.h"

#include "core/AppServices.h"
#include "minecraft/auth/steps/GetSkinStep.h"
#include "minecraft/auth/steps/LauncherLoginStep.h"
#include "minecraft/auth/steps/MSADeviceCodeStep.h"
#include "minecraft/auth/steps/MSAStep.h"
#include "minecraft/auth/steps/MinecraftProfileStep.h"
#include "minecraft/auth/steps/XboxAuthorizationStep.h"
#include "minecraft/auth/steps/XboxUserStep.h"
#include "net/WebUrl.h"

#include <QDebug>
#include <QDesktopServices>

namespace {

// One opener serves all flows. The function-local static is built on first use, so installing an
// opener does not depend on the order of static initialisation.
AuthFlow::BrowserOpener &browserOpener()
{
    static AuthFlow::BrowserOpener opener;
    return opener;
}

} // namespace

// The steps are chosen here from the account type and the action, so both must be settled before
// construction. An offline account leaves the queue empty, and nextStep() then succeeds at once.
AuthFlow::AuthFlow(AccountRecord *record, Action action) : Task(true), m_data(record), m_action(action)
{
    if (m_data->type == AccountType::MSA)
        addMicrosoftSteps();
    changeState(AccountTaskState::Created);
}

AuthFlow::~AuthFlow() = default;

void AuthFlow::addMicrosoftSteps()
{
    // The device-code step only has its address and code passed on as a signal; the flow opens no
    // page for it. The other branch covers both the silent refresh and the browser login, told
    // apart by the flag given to MSAStep.
    if (m_action == Action::DeviceCodeLogin) {
        auto *step = new MSADeviceCodeStep(m_data);
        connect(step, &MSADeviceCodeStep::authorizeWithBrowser, this, &AuthFlow::authorizeWithBrowserWithExtra);
        m_identityStep = step;
    } else {
        auto *step = new MSAStep(m_data, m_action == Action::SilentRefresh);
        connect(step, &MSAStep::authorizeWithBrowser, this, [this](const QUrl &url) {
            emit authorizeWithBrowser(url);
            // The flag is read when the address arrives, so setOpensBrowser() takes effect at any
            // time before that.
            if (m_opensBrowser)
                openInBrowser(url);
        });
        m_identityStep = step;
    }
    // From here the queue's pointer owns the step; m_identityStep stays a plain pointer used for
    // comparison. The queue order is the order of execution.
    m_steps.append(AuthStep::Ptr(m_identityStep));
    m_steps.append(AuthStep::Ptr(new XboxUserStep(m_data)));
    m_steps.append(AuthStep::Ptr(new XboxAuthorizationStep(
        m_data, &m_data->xstsToken, AppServices::loginServicesInUse().minecraftServicesRelyingParty,
        QStringLiteral("Mojang"))));
    m_steps.append(AuthStep::Ptr(new LauncherLoginStep(m_data)));
    m_steps.append(AuthStep::Ptr(new MinecraftProfileStep(m_data)));
    m_steps.append(AuthStep::Ptr(new GetSkinStep(m_data)));
}

void AuthFlow::setBrowserOpener(BrowserOpener opener)
{
    browserOpener() = std::move(opener);
}

bool AuthFlow::openInBrowser(const QUrl &url)
{
    // The address comes from a service's configuration or reply; only a web page may open.
    if (!WebUrl::isWeb(url)) {
        qWarning() << "Refusing to open a sign-in address that is not a web address";
        return false;
    }
    // An installed opener returns nothing, so handing it the address counts as success. Only the
    // desktop services can report a failure.
    if (browserOpener()) {
        browserOpener()(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void AuthFlow::executeTask()
{
    // The snapshot must be taken before the first step runs, because the steps work directly on
    // the record.
    m_before = *m_data;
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
    // Taking the next step also drops the flow's hold on the previous one, whose later reports
    // then no longer match m_currentStep.
    m_currentStep = m_steps.takeFirst();
    AuthStep *step = m_currentStep.get();
    qDebug() << "AuthFlow:" << step->describe();
    setStatus(step->describe());
    // A step that reports after the flow moved on or ended must not change anything.
    connect(step, &AuthStep::finished, this, [this, step](AccountTaskState state, const QString &message) {
        if (step == m_currentStep.get())
            stepFinished(state, message);
    });
    // Started last, so that even a step finishing inside perform() finds its connection and
    // m_currentStep in place.
    step->perform();
}

// Reached when the queue is empty, also for offline accounts. The record gets its final validity
// and state before emitSucceeded(), so whoever listens sees the finished account.
void AuthFlow::succeed()
{
    m_currentStep.reset();
    m_before.reset();
    m_data->validity = TokenValidity::Certain;
    m_taskState = AccountTaskState::Succeeded;
    setDetails(tr("Finished all authentication steps"));
    setStatus(tr("Authentication task succeeded."));
    m_data->accountState = AccountState::Ready;
    emitSucceeded();
}

void AuthFlow::stepFinished(AccountTaskState resultingState, const QString &message)
{
    if (!isRunning()) {
        qDebug() << "AuthFlow: ignoring a step result that came after the flow had ended";
        return;
    }
    // The identity service may have replaced the refresh token it was given: the new one is
    // kept whatever happens later, so the account can still be refreshed.
    if (m_currentStep.get() == m_identityStep) {
        // Updating the snapshot makes the new Microsoft token survive a later failure. If the Xbox
        // step fails during a silent refresh, the old Xbox and game tokens come back but the new
        // Microsoft token stays. An interactive login leaves the snapshot alone, so its failure
        // restores the earlier token as well.
        if (resultingState == AccountTaskState::Working && m_action == Action::SilentRefresh && m_before) {
            m_before->msaClientId = m_data->msaClientId;
            m_before->msaToken = m_data->msaToken;
        }
        m_identityStep = nullptr; // released with the queue's next turn
    }
    // Working keeps the queue moving. Succeeded and the failure states return false and end the
    // flow, even with steps still queued.
    if (changeState(resultingState, message))
        nextStep();
}

bool AuthFlow::changeState(AccountTaskState newState, const QString &reason)
{
    m_taskState = newState;
    setDetails(reason);
    // The stored fields are restored first, then the error text and account state are set, and the
    // signal comes last so that listeners see the record in its final form.
    const auto fail = [this, &reason](const QString &status, AccountState state) {
        restoreStoredFields();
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
        // Once a step is current, its own description stays as the status.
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

// Puts back the stored fields only; the internal id, error text, network error and account state
// keep their present values. The snapshot is used up, so a second call does nothing, as does a
// call before the flow has started.
void AuthFlow::restoreStoredFields()
{
    if (!m_before)
        return;
    const AccountRecord &before = *m_before;
    m_data->type = before.type;
    m_data->msaClientId = before.msaClientId;
    m_data->msaToken = before.msaToken;
    m_data->userToken = before.userToken;
    m_data->xstsToken = before.xstsToken;
    m_data->gameToken = before.gameToken;
    m_data->profile = before.profile;
    m_data->validity = before.validity;
    m_before.reset();
}

bool AuthFlow::abort()
{
    // Disconnecting comes first, so whatever the step reports while aborting cannot reach
    // stepFinished() and turn the abort into a failure.
    if (m_currentStep) {
        disconnect(m_currentStep.get(), nullptr, this, nullptr);
        m_currentStep->abort();
    }
    if (isRunning()) {
        restoreStoredFields();
        emitAborted();
    }
    return true;
}
