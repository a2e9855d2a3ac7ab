#pragma once

#include "minecraft/auth/MinecraftAccount.h"
#include "net/Request.h"

#include <QByteArray>
#include <QDialog>
#include <QIcon>
#include <QJsonParseError>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class QAction;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// The error body of the game services' profile endpoints.
struct ProfileServiceError {
    QString rawText;
    QJsonParseError parseError{};
    // The body is a JSON object holding all three texts below.
    bool fullyParsed = false;
    QString path;
    QString error;
    QString errorMessage;

    static ProfileServiceError fromReply(const QByteArray &body);
};

// Lets the user choose the player name of a Microsoft account that has no game profile yet: the
// name is checked with the game services a moment after the user stops typing, and OK creates
// the profile under the name checked and shown. Accepted only once the services created it.
class ProfileSetupDialog : public QDialog {
    Q_OBJECT

public:
    enum class NameState { Unset, Waiting, Available, Rejected, Failed };

    ProfileSetupDialog(MinecraftAccount::Ptr account, QWidget *parent = nullptr);
    ~ProfileSetupDialog() override;

    NameState nameState() const { return m_nameState; }
    // How long typing must pause before the name is checked.
    void setCheckDelay(std::chrono::milliseconds delay) { m_checkDelay = delay; }

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void nameEdited(const QString &name);
    void startCheck();

private:
    void buildForm();
    void retranslateUi();
    void setNameState(NameState state, const QString &message);
    void checkName(const QString &name);
    void checkFinished(const QByteArray &body);
    void createProfile(const QString &name);
    void setupProfileFinished(const QByteArray &body);
    Net::Request::Ptr makeRequest(Net::Request::Ptr request) const;
    bool isAcceptableName(const QString &name) const;

    MinecraftAccount::Ptr m_account;
    QLineEdit *m_nameEdit = nullptr;
    QLabel *m_errorLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QAction *m_statusAction = nullptr; // owned (child)
    QIcon m_goodIcon;
    QIcon m_yellowIcon;
    QIcon m_badIcon;

    NameState m_nameState = NameState::Unset;
    QString m_queuedName;
    QString m_checkedName;
    bool m_checking = false;
    bool m_creating = false;
    QTimer m_checkTimer{this};
    std::chrono::milliseconds m_checkDelay{1000};
    Net::Request::Ptr m_checkRequest;
    Net::Request::Ptr m_createRequest;
};
