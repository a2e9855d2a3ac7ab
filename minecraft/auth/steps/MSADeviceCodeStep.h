#pragma once

#include "minecraft/auth/AuthStep.h"
#include "net/Request.h"

#include <QTimer>
#include <QVariantMap>

#include <chrono>

// The device authorization reply; a key that is missing or of another type reads as empty or 0.
struct DeviceAuthorizationResponse {
    QString deviceCode;      // "device_code"
    QString userCode;        // "user_code"
    QString verificationUri; // "verification_uri"
    int expiresIn = 0;       // "expires_in", seconds
    int interval = 0;        // "interval", seconds
    QString error;
    QString errorDescription;
};

// The token endpoint's answer to one poll.
struct AuthenticationResponse {
    QString accessToken;  // "access_token"
    QString tokenType;    // "token_type"
    QString refreshToken; // "refresh_token"
    int expiresIn = 0;    // "expires_in", seconds
    QString error;
    QString errorDescription;
    QVariantMap extra; // the whole reply
};

// Gets the Microsoft access token with a device code: the user enters a short code on a
// Microsoft page, on any device, while this step polls the token endpoint. The poll interval
// grows when the service asks it to slow down or a poll times out; a code that would run out
// before the next poll had an interval to spare is replaced by a new one, which is signalled
// again. A code that expires while a poll is still outstanding ends the step as a hard failure.
class MSADeviceCodeStep : public AuthStep {
    Q_OBJECT

public:
    explicit MSADeviceCodeStep(AccountRecord *record);
    ~MSADeviceCodeStep() override;

    QString describe() const override;

    // Seconds between two polls.
    int pollInterval() const { return m_interval; }
    // How long one second of the poll interval and the code lifetime lasts; tests shorten it.
    void setSecondLength(std::chrono::milliseconds length) { m_second = length; }

    static DeviceAuthorizationResponse parseDeviceAuthorizationResponse(const QByteArray &body);
    static AuthenticationResponse parseAuthenticationResponse(const QByteArray &body);

public slots:
    // Asks for a (new) device code.
    void perform() override;
    // Stops both timers and the request under way; reports nothing.
    void abort() override;

signals:
    void authorizeWithBrowser(const QString &url, const QString &code, int expiresIn);

private slots:
    void deviceAuthorizationFinished(const QByteArray &body);
    void startPollTimer();
    void authenticateUser();
    void authenticationFinished(const QByteArray &body);

private:
    void codeExpired();
    void stop();
    void report(AccountTaskState state, const QString &message);

    QString m_clientId;
    QString m_deviceCode;
    bool m_aborted = false;
    int m_interval = 5;
    QTimer m_pollTimer;
    QTimer m_expiryTimer;
    Net::Request::Ptr m_pollRequest;
    std::chrono::milliseconds m_second{1000};
};
