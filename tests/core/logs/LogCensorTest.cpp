/*
 * Checks that a log text loses its user names and tokens but keeps the words around them. Each row
 * pairs a text with the result expected once LogCensor::censorLogText has changed it in place.
 * Rows with the same text on both sides mark where the rules stop.
 */
#include "core/logs/LogCensor.h"

#include <QTest>

class LogCensorTest : public QObject {
    Q_OBJECT

private slots:
    void censorsUserNamesAndSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("censored");
        QTest::newRow("windows profile")
            << R"(C:\Users\someone\AppData\x.jar)" << R"(C:\Users\********\AppData\x.jar)";
        // The match ignores case and the prefix comes out in one spelling, while the folders after
        // the name keep theirs.
        QTest::newRow("windows profile in other case")
            << R"(c:\USERS\Someone\AppData)" << R"(C:\Users\********\AppData)";
        QTest::newRow("windows profile with slashes")
            << "C:/Users/someone/.minecraft" << "C:/Users/********/.minecraft";
        QTest::newRow("windows profile on another drive is kept")
            << R"(D:\Users\someone\x)" << R"(D:\Users\someone\x)";
        QTest::newRow("home folder") << "at /home/alice/.local/x" << "at /home/********/.local/x";
        QTest::newRow("home folder after letters") << "file:abc/home/alice/x" << "file:abc/home/********/x";
        // An empty name is no match, so no mask is put between the two slashes.
        QTest::newRow("home folder without a name is kept") << "/home//x" << "/home//x";
        QTest::newRow("home folder after backslash w is kept") << R"(\w/home/alice/x)" << R"(\w/home/alice/x)";
        QTest::newRow("mac home folder") << "/Users/bob/Library/x" << "/Users/********/Library/x";
        QTest::newRow("session id")
            << "Setting user: Steve (Session ID is token:abc.def:0123)"
            << "Setting user: Steve (Session ID is <SESSION_TOKEN>)";
        QTest::newRow("refresh token")
            << R"(Got new refresh token: "M.C5_BAY.-CRx")" << R"(Got new refresh token: "<TOKEN>")";
        QTest::newRow("device code")
            << R"({"device_code" :  "GAQABAAEAAAA"})" << R"({"device_code" :  "<DEVICE_CODE>"})";
        QTest::newRow("device code with one blank is kept")
            << R"("device_code" : "GAQABAAEAAAA")" << R"("device_code" : "GAQABAAEAAAA")";
        // Each rule has to replace all of its matches, not just the first, and leave the other
        // rules' matches intact.
        QTest::newRow("every match of several rules")
            << "/home/a/x\n/home/b/y (Session ID is s)\n"
            << "/home/********/x\n/home/********/y (Session ID is <SESSION_TOKEN>)\n";
        QTest::newRow("plain text") << "nothing to hide" << "nothing to hide";
    }

    void censorsUserNamesAndSecrets()
    {
        QFETCH(QString, text);
        LogCensor::censorLogText(text);
        // The text was changed in place, so the fetched copy itself is compared with the row's
        // expected column.
        QTEST(text, "censored");
    }
};

QTEST_GUILESS_MAIN(LogCensorTest)
#include "LogCensorTest.moc"
