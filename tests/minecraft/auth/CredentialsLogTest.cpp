/*
 * Feeds request and reply bodies to CredentialsLog::censored() and compares the text it returns
 * for the log, one table row per kind of body. JSON comes back compact with secret values
 * replaced; anything else is reduced to its length.
 */
#include "minecraft/auth/CredentialsLog.h"

#include <QTest>

class CredentialsLogTest : public QObject {
    Q_OBJECT

private slots:
    void censorsSecretsOnly_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        // Expected keys are in alphabetical order whatever their order in the body, as QJsonObject
        // keeps them sorted.
        QTest::newRow("token reply") << QByteArray("{\"access_token\":\"A\",\"refresh_token\":\"R\",\"expires_in\":3600}")
                                     << "{\"access_token\":\"<censored>\",\"expires_in\":3600,\"refresh_token\":\"<censored>\"}";
        QTest::newRow("xbox token and claims")
            << QByteArray("{\"Token\":\"T\",\"DisplayClaims\":{\"xui\":[{\"uhs\":\"123\"}]}}")
            << "{\"DisplayClaims\":{\"xui\":[{\"uhs\":\"123\"}]},\"Token\":\"<censored>\"}";
        // The secret sits one object down, so censoring has to descend into nested values.
        QTest::newRow("request properties") << QByteArray("{\"Properties\":{\"RpsTicket\":\"d=T\",\"SiteName\":\"s\"}}")
                                            << "{\"Properties\":{\"RpsTicket\":\"<censored>\",\"SiteName\":\"s\"}}";
        // Only device_code is hidden; user_code stays readable.
        QTest::newRow("device codes") << QByteArray("{\"device_code\":\"D\",\"user_code\":\"U\",\"interval\":5}")
                                      << "{\"device_code\":\"<censored>\",\"interval\":5,\"user_code\":\"U\"}";
        QTest::newRow("login request") << QByteArray("{\"xtoken\":\"XBL3.0 x=1;T\",\"platform\":\"PC_LAUNCHER\"}")
                                       << "{\"platform\":\"PC_LAUNCHER\",\"xtoken\":\"<censored>\"}";
        QTest::newRow("array of objects") << QByteArray("[{\"id_token\":\"I\"},1]") << "[{\"id_token\":\"<censored>\"},1]";
        QTest::newRow("error reply") << QByteArray("{\"error\":\"invalid_grant\"}") << "{\"error\":\"invalid_grant\"}";
        // Without JSON keys to go by, only the size is shown: 6 + 1 + 15 = 22 bytes.
        QTest::newRow("form body") << QByteArray("code=C&refresh_token=R") << "(22 bytes, not JSON)";
        QTest::newRow("empty") << QByteArray() << "(0 bytes, not JSON)";
    }

    void censorsSecretsOnly()
    {
        QFETCH(QByteArray, body);
        QTEST(CredentialsLog::censored(body), "shown");
    }
};

QTEST_GUILESS_MAIN(CredentialsLogTest)
#include "CredentialsLogTest.moc"
