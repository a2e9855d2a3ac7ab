/*
 * Lets the user pick a player name, asks the game services whether it is free and then creates the
 * profile. Each edit sets the name state and restarts a timer; when it fires, an availability
 * request goes out, and its answer decides whether OK is enabled. At most one check runs at a
 * time, and an answer counts only if its name is still the one shown. OK sends the creation
 * request, whose success updates the account and accepts the dialog, while a failure shows the
 * service's error and keeps it open.
 */
#include "ui/dialogs/accounts/ProfileSetupDialog.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "minecraft/auth/AuthParsers.h"
#include "net/RawHeaderProxy.h"

#include <QAction>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// The validator matches the whole text against this. "ab" is intermediate, so it may be typed but
// not used; "a-b" and a 17th character can never match and are refused while typing.
const QRegularExpression &profileNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("[a-zA-Z0-9_]{3,16}"));
    return pattern;
}

// A reply counts only when it came and its status says the service did what was asked.
bool profileSetupSucceeded(const Net::Request &request)
{
    const int status = request.httpStatus();
    return request.hasReply() && request.replyError() == QNetworkReply::NoError && status >= 200 && status < 300;
}

} // namespace

// Keeps whatever could be read. The raw text is stored before parsing, so it survives every early
// return. An object with only path and error fills those two, leaves errorMessage empty and
// fullyParsed false.
ProfileServiceError ProfileServiceError::fromReply(const QByteArray &body)
{
    ProfileServiceError out;
    out.rawText = QString::fromUtf8(body);
    const QJsonDocument document = QJsonDocument::fromJson(body, &out.parseError);
    if (out.parseError.error != QJsonParseError::NoError || !document.isObject())
        return out;
    const QJsonObject object = document.object();
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue error = object.value(QStringLiteral("error"));
    const QJsonValue message = object.value(QStringLiteral("errorMessage"));
    out.path = path.toString();
    out.error = error.toString();
    out.errorMessage = message.toString();
    out.fullyParsed = path.isString() && error.isString() && message.isString();
    return out;
}

ProfileSetupDialog::ProfileSetupDialog(MinecraftAccount::Ptr account, QWidget *parent)
    : QDialog(parent), m_account(std::move(account))
{
    buildForm();
    m_errorLabel->setVisible(false);
    m_goodIcon = QIcon::fromTheme(QStringLiteral("status-good"));
    m_yellowIcon = QIcon::fromTheme(QStringLiteral("status-yellow"));
    m_badIcon = QIcon::fromTheme(QStringLiteral("status-bad"));
    m_nameEdit->setValidator(new QRegularExpressionValidator(profileNamePattern(), this));
    m_nameEdit->setClearButtonEnabled(true);
    m_statusAction = m_nameEdit->addAction(m_yellowIcon, QLineEdit::LeadingPosition);
    connect(m_nameEdit, &QLineEdit::textEdited, this, &ProfileSetupDialog::nameEdited);
    m_checkTimer.setObjectName(QStringLiteral("checkTimer"));
    m_checkTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, &ProfileSetupDialog::startCheck);
    // Comes after the status action and the button box exist, since it uses both. It starts the
    // dialog with OK disabled.
    setNameState(NameState::Unset, QString());
}

ProfileSetupDialog::~ProfileSetupDialog()
{
    // A reply coming after the dialog is gone has nobody to tell.
    for (const Net::Request::Ptr &request : {m_checkRequest, m_createRequest}) {
        if (!request)
            continue;
        // Disconnected before the abort, because a finished signal from it would call into a
        // dialog being destroyed.
        disconnect(request.get(), nullptr, this, nullptr);
        if (request->isRunning())
            request->abort();
    }
}

void ProfileSetupDialog::buildForm()
{
    setObjectName(QStringLiteral("ProfileSetupDialog"));
    resize(615, 208);
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("gridLayout"));
    auto *description = new QLabel(this);
    description->setObjectName(QStringLiteral("descriptionLabel"));
    description->setWordWrap(true);
    description->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    description->setBuddy(m_nameEdit);
    m_errorLabel = new QLabel(QStringLiteral("Errors go here"), this);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setWordWrap(true);
    // It shows the services' own error texts: plain text, so nothing in them becomes a link.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(description, 0, 0, 1, 2);
    layout->addWidget(m_nameEdit, 2, 0);
    layout->addWidget(m_errorLabel, 3, 0);
    layout->addWidget(m_buttonBox, 4, 0, 1, 2);
    retranslateUi();
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &ProfileSetupDialog::on_buttonBox_accepted);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &ProfileSetupDialog::on_buttonBox_rejected);
}

void ProfileSetupDialog::retranslateUi()
{
    setWindowTitle(tr("Choose Minecraft name"));
    // The label is not kept as a member, so it is found by the object name given in buildForm; the
    // two names must stay equal.
    findChild<QLabel *>(QStringLiteral("descriptionLabel"))
        ->setText(tr("You just need to take one more step to be able to play Minecraft on this account.\n\nChoose "
                     "your name carefully:"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

// Changes the state, icon, OK button and message together, so they cannot disagree. OK is enabled
// in Available alone. Rejected means the services refused the name, Failed that no usable answer
// came.
void ProfileSetupDialog::setNameState(NameState state, const QString &message)
{
    m_nameState = state;
    QPushButton *ok = m_buttonBox->button(QDialogButtonBox::Ok);
    switch (state) {
    case NameState::Unset:
    case NameState::Waiting:
        m_statusAction->setIcon(m_yellowIcon);
        ok->setEnabled(false);
        break;
    case NameState::Available:
        m_statusAction->setIcon(m_goodIcon);
        ok->setEnabled(true);
        break;
    case NameState::Rejected:
    case NameState::Failed:
        m_statusAction->setIcon(m_badIcon);
        ok->setEnabled(false);
        break;
    }
    m_errorLabel->setVisible(!message.isEmpty());
    if (!message.isEmpty())
        m_errorLabel->setText(message);
}

bool ProfileSetupDialog::isAcceptableName(const QString &name) const
{
    // validate takes its arguments by reference and may change them, so it gets a copy.
    QString copy = name;
    int position = 0;
    return m_nameEdit->validator()->validate(copy, position) == QValidator::Acceptable;
}

void ProfileSetupDialog::nameEdited(const QString &name)
{
    if (!isAcceptableName(name)) {
        // A check queued for the earlier text must not make a name OK that is no longer shown.
        m_checkTimer.stop();
        // Too short is the one case left here: the validator already refuses wrong characters and
        // names over 16 while typing.
        setNameState(NameState::Unset, tr("Name is too short - must be between 3 and 16 characters long."));
        return;
    }
    m_queuedName = name;
    setNameState(NameState::Waiting, QString());
    // Starting a running timer restarts it. With the default delay of 1000 ms, keystrokes at 0,
    // 400 and 900 ms lead to one check, at 1900 ms.
    m_checkTimer.start(m_checkDelay);
}

// If a check is still running, this one is dropped rather than queued; checkFinished then sees
// that the shown name differs and checks it.
void ProfileSetupDialog::startCheck()
{
    if (m_checking || m_queuedName.isNull())
        return;
    checkName(m_queuedName);
}

// Adds the JSON and authorization headers both requests need, and must be called before the
// request starts. The token is read from the account for each request, not kept from the dialog's
// creation.
Net::Request::Ptr ProfileSetupDialog::makeRequest(Net::Request::Ptr request) const
{
    const QByteArray bearer = QStringLiteral("Bearer %1").arg(m_account->accountData().gameToken.token).toUtf8();
    request->attachHeaderProxy(std::make_unique<Net::RawHeaderProxy>(QList<Net::HeaderPair>{
        {"Content-Type", "application/json"}, {"Accept", "application/json"}, {"Authorization", bearer}}));
    return request;
}

// Callers pass only names that isAcceptableName passed, so the name can go into the URL path
// without escaping.
void ProfileSetupDialog::checkName(const QString &name)
{
    if (m_checking)
        return;
    m_checkedName = name;
    // Set before the request starts, so that even an immediate finish finds the flag up and can
    // clear it.
    m_checking = true;
    // The old request is about to be replaced; nothing it still emits may be taken for the new
    // answer.
    if (m_checkRequest)
        disconnect(m_checkRequest.get(), nullptr, this, nullptr);
    const QUrl url(AppServices::loginServicesInUse().minecraftServicesBase +
                   QStringLiteral("/minecraft/profile/name/%1/available").arg(name));
    auto [request, body] = Net::Request::makeByteArrayDownload(url);
    request->setSizeCap(Net::Request::smallReplyCap);
    m_checkRequest = makeRequest(request);
    // finished is handled for success and failure alike, and checkFinished tells them apart. The
    // handler keeps its own hold on the reply body, so the bytes are still there when it runs.
    connect(request.get(), &Task::finished, this, [this, reply = body] { checkFinished(*reply); });
    request->start();
}

void ProfileSetupDialog::checkFinished(const QByteArray &body)
{
    // Cleared first, because the checkName call below returns at once while it is set.
    m_checking = false;
    const QString shown = m_nameEdit->text();
    // Say "Alex" is being checked and the user types "Alex2". If the timer has already fired,
    // startCheck gave up, so "Alex2" is checked from here; if it is still running, the timer will
    // do it.
    if (m_checkedName != shown) {
        // The user typed on while the services answered: the answer is for a name no longer
        // shown. The shown name is checked instead, now unless its own check is still queued.
        if (isAcceptableName(shown) && !m_checkTimer.isActive())
            checkName(shown);
        // No state is set here: nameEdited has already put the newer text in Waiting or Unset.
        return;
    }
    if (!profileSetupSucceeded(*m_checkRequest)) {
        setNameState(NameState::Failed, tr("Failed to check name availability."));
        return;
    }
    const auto document = Json::parseDocumentOrError(body, QStringLiteral("Document"));
    if (!document) {
        setNameState(NameState::Failed, tr("Unhandled profile name status: %1").arg(document.error()));
        return;
    }
    const QJsonValue statusValue = document->object().value(QStringLiteral("status"));
    // A missing or non-text status becomes INVALID, which matches none of the known answers and
    // ends as Failed.
    const QString status = statusValue.isString() ? statusValue.toString() : QStringLiteral("INVALID");
    if (status == QLatin1String("AVAILABLE"))
        setNameState(NameState::Available, QString());
    else if (status == QLatin1String("DUPLICATE"))
        setNameState(NameState::Rejected, tr("Minecraft profile with name %1 already exists.").arg(m_checkedName));
    else if (status == QLatin1String("NOT_ALLOWED"))
        setNameState(NameState::Rejected, tr("The name %1 is not allowed.").arg(m_checkedName));
    else
        setNameState(NameState::Failed, tr("Unhandled profile name status: %1").arg(status));
}

// Checks the state again rather than relying on the button, and does nothing unless the approved
// name is exactly the one in the edit.
void ProfileSetupDialog::on_buttonBox_accepted()
{
    // The profile is created under the name the user sees and the services called available.
    if (m_nameState != NameState::Available || m_checkedName != m_nameEdit->text())
        return;
    createProfile(m_checkedName);
}

void ProfileSetupDialog::on_buttonBox_rejected()
{
    reject();
}

void ProfileSetupDialog::createProfile(const QString &name)
{
    // A second OK while the request runs must not send another creation request.
    if (m_creating)
        return;
    const QUrl url(AppServices::loginServicesInUse().minecraftServicesBase + QStringLiteral("/minecraft/profile"));
    // The name rule admits only letters, digits and underscores: nothing to escape.
    auto [request, body] =
        Net::Request::makeUpload(url, QStringLiteral("{\"profileName\":\"%1\"}").arg(name).toUtf8());
    request->setSizeCap(Net::Request::smallReplyCap);
    m_createRequest = makeRequest(request);
    connect(request.get(), &Task::finished, this, [this, reply = body] { setupProfileFinished(*reply); });
    m_creating = true;
    // setupProfileFinished enables Cancel again if the creation fails; on success the dialog
    // closes.
    m_buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(false);
    request->start();
}

void ProfileSetupDialog::setupProfileFinished(const QByteArray &body)
{
    m_creating = false;
    const Net::Request &request = *m_createRequest;
    if (profileSetupSucceeded(request)) {
        // The launch that asked goes on with this account at once: it needs the new name and id.
        AccountProfile created;
        if (AuthParsers::readMinecraftProfile(body, created))
            m_account->accountData().profile = created;
        // Runs even if the body could not be read as a profile, because the services reported
        // success; the account then keeps the profile it had.
        accept();
        return;
    }
    QString details;
    // Without an HTTP status no answer arrived, so there is no body to parse and the request's own
    // failure reason is shown.
    if (request.httpStatus() <= 0) {
        details = tr("No reply from the Minecraft services: %1\n").arg(request.failReason());
    } else {
        // The body may have gone to the error record rather than to the sink.
        const QByteArray errorBody = body.isEmpty() ? request.errorBody() : body;
        const ProfileServiceError error = ProfileServiceError::fromReply(errorBody);
        details = tr("Network Error: %1\nHTTP Status: %2").arg(request.replyErrorText()).arg(request.httpStatus()) +
                  QLatin1Char('\n');
        // The three fields are listed only when all are present as text; otherwise the raw body is
        // shown, so the user can still report what the service said.
        if (error.fullyParsed) {
            details += QStringLiteral("Path: ") + error.path + QLatin1Char('\n');
            details += QStringLiteral("Error: ") + error.error + QLatin1Char('\n');
            details += QStringLiteral("Message: ") + error.errorMessage + QLatin1Char('\n');
        } else {
            details += QStringLiteral("Failed to parse error from Mojang API: ") + error.parseError.errorString() +
                       QLatin1Char('\n');
            details += QStringLiteral("Log:\n") + error.rawText + QLatin1Char('\n');
        }
        qDebug().noquote() << "Profile creation failed:" << error.rawText;
    }
    // Written to the label directly, not through setNameState: the name state stays as it was, so
    // an available name keeps OK enabled for another try.
    m_errorLabel->setText(tr("The server responded with the following error:") + QStringLiteral("\n\n") + details);
    m_errorLabel->setVisible(true);
    m_buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
}
