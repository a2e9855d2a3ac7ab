/*
 * Checks two URL rules with data tables: which text becomes a web address, and which addresses
 * pass as HTTPS or loopback. Qt Test runs a test slot once per row of the slot with the same name
 * plus _data, and QFETCH reads columns by name, so slot names, column names and column types must
 * stay in step.
 */
#include "net/WebUrl.h"

#include <QTest>

class WebUrlTest : public QObject {
    Q_OBJECT

private slots:
    void fromText_data();
    void fromText();
    void allowsHttpsOrLoopback_data();
    void allowsHttpsOrLoopback();
};

void WebUrlTest::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url"); // empty: refused

    QTest::newRow("https") << "https://example.org/a?b=c" << "https://example.org/a?b=c";
    QTest::newRow("http with a port") << "http://127.0.0.1:8080/x" << "http://127.0.0.1:8080/x";
    // Trimming drops the spaces and the newline; scheme and host come out in lower case, while the
    // path keeps its capital A.
    QTest::newRow("scheme in capitals, white space around") << "  HTTPS://Example.org/A \n" << "https://example.org/A";
    QTest::newRow("local file") << "file:///etc/passwd" << "";
    QTest::newRow("script") << "javascript:alert(document.cookie)" << "";
    QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << "";
    QTest::newRow("scheme of a local program") << "steam://run/440" << "";
    QTest::newRow("file transfer") << "ftp://example.org/file" << "";
    // Three slashes leave the host empty and make /etc/passwd the path, so checking the scheme
    // alone would let this through.
    QTest::newRow("no host") << "https:///etc/passwd" << "";
    QTest::newRow("relative") << "example.org/page" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("broken") << "http://[bad" << "";
}

void WebUrlTest::fromText()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    const QUrl parsed = WebUrl::fromText(text);
    QCOMPARE(parsed.toString(), url);
    // isWeb must agree with fromText on the same trimmed text: an empty expected url means false.
    QCOMPARE(WebUrl::isWeb(QUrl(text.trimmed())), !url.isEmpty());
}

void WebUrlTest::allowsHttpsOrLoopback_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://cdn.example.org/a.jar" << true;
    QTest::newRow("http to loopback address") << "http://127.0.0.1:8080/a.jar" << true;
    QTest::newRow("http to localhost") << "http://localhost/a.jar" << true;
    QTest::newRow("http to IPv6 loopback") << "http://[::1]/a.jar" << true;
    QTest::newRow("http elsewhere") << "http://cdn.example.org/a.jar" << false;
    QTest::newRow("http to a private address") << "http://192.168.1.2/a.jar" << false;
    QTest::newRow("http to a name starting like loopback") << "http://127.0.0.1.example.org/a.jar" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("no host") << "https:///a.jar" << false;
    QTest::newRow("empty") << "" << false;
}

void WebUrlTest::allowsHttpsOrLoopback()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(WebUrl::isHttpsOrLoopback(QUrl(url)), allowed);
}

QTEST_GUILESS_MAIN(WebUrlTest)
#include "WebUrlTest.moc"
