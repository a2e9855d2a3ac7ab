/*
 * Drives a ProxyPage through its widgets, found by object name, and checks what apply() stores and
 * what proxy it puts into force. Each test sets up a settings fixture first and builds the page
 * second, because the page fills its widgets from the settings while it is constructed. The stored
 * type decides which radio button is checked and whether the address and credential boxes are
 * enabled. The fixture records the proxies applied, so the tests can compare them with the stored
 * values.
 */
#include "ui/pages/global/network/ProxyPage.h"

#include "tests/common/TestFiles.h"
#include "tests/ui/pages/SettingsPageFixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

const SettingsPageFixture::Keys proxyKeys{
    {"ProxyType", QStringLiteral("None")}, {"ProxyAddr", QStringLiteral("127.0.0.1")}, {"ProxyPort", 8080},
    {"ProxyUser", QString()},              {"ProxyPass", QString()},
};

} // namespace

class ProxyPageTest : public QObject {
    Q_OBJECT

private slots:
    void loadsStoredType_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("checked"); // empty: none
        // Stands for the credentials box too, since both boxes are expected to switch together.
        QTest::addColumn<bool>("addressEnabled");
        // The type after apply(), which differs from the stored one only in the last row.
        QTest::addColumn<QString>("applied");
        QTest::newRow("system") << "Default" << "proxyDefaultBtn" << false << "Default";
        QTest::newRow("none") << "None" << "proxyNoneBtn" << false << "None";
        QTest::newRow("socks") << "SOCKS5" << "proxySOCKS5Btn" << true << "SOCKS5";
        QTest::newRow("http") << "HTTP" << "proxyHTTPBtn" << true << "HTTP";
        // Types match by exact case: "socks5" checks no button, leaves both boxes disabled and is
        // replaced by "None" on apply().
        QTest::newRow("other letter case") << "socks5" << QString() << false << "None";
    }

    void loadsStoredType()
    {
        QFETCH(QString, stored);
        QFETCH(QString, checked);
        QFETCH(bool, addressEnabled);
        QFETCH(QString, applied);
        SettingsPageFixture env(proxyKeys);
        // Has to come before the page is built, or the page would show the fixture's "None".
        env.settings->setValue("ProxyType", stored);
        ProxyPage page;
        // Goes through all radio buttons, so an empty expected name demands that none is checked.
        for (auto *button : page.findChildren<QRadioButton *>())
            QCOMPARE(button->isChecked(), button->objectName() == checked);
        QCOMPARE(page.findChild<QGroupBox *>("proxyAddrBox")->isEnabled(), addressEnabled);
        QCOMPARE(page.findChild<QGroupBox *>("proxyAuthBox")->isEnabled(), addressEnabled);
        QVERIFY(page.apply());
        QCOMPARE(env.stored("ProxyType").toString(), applied);
        // One apply() puts the proxy into force once; the first entry of the record is the type.
        QCOMPARE(env.appliedProxies.size(), 1);
        QCOMPARE(env.appliedProxies[0][0], applied);
    }

    void switchingTypeEnablesAddress()
    {
        SettingsPageFixture env(proxyKeys);
        ProxyPage page;
        auto *addressBox = page.findChild<QGroupBox *>("proxyAddrBox");
        QVERIFY(!addressBox->isEnabled());
        // The boxes follow the click at once, without apply().
        page.findChild<QRadioButton *>("proxyHTTPBtn")->click();
        QVERIFY(addressBox->isEnabled());
        QVERIFY(page.findChild<QGroupBox *>("proxyAuthBox")->isEnabled());
        page.findChild<QRadioButton *>("proxyDefaultBtn")->click();
        QVERIFY(!addressBox->isEnabled());
    }

    // Files of older versions name the address and the credentials differently.
    void readsOlderKeys()
    {
        SettingsPageFixture env({});
        QVERIFY(TestFiles::write(env.settingsPath(), "[General]\nProxyType=HTTP\nProxyHostName=proxy.lan\n"
                                                     "ProxyUsername=old-user\nProxyPassword=old-pass\n"));
        // The assignment destroys the fixture's first settings object, so the services need the
        // new pointer before a page is built.
        env.settings = std::make_unique<INISettingsObject>(env.settingsPath());
        env.services.settings = env.settings.get();
        env.settings->registerSettingKey("ProxyType", QStringLiteral("None"));
        // The current name comes first and the older one second; a value found under either is
        // read as ProxyAddr.
        env.settings->registerSettingKeys({"ProxyAddr", "ProxyHostName"}, QStringLiteral("127.0.0.1"));
        env.settings->registerSettingKey("ProxyPort", 8080);
        env.settings->registerSettingKeys({"ProxyUser", "ProxyUsername"}, QString());
        env.settings->registerSettingKeys({"ProxyPass", "ProxyPassword"}, QString());
        ProxyPage page;
        QCOMPARE(page.findChild<QLineEdit *>("proxyAddrEdit")->text(), "proxy.lan");
        QCOMPARE(page.findChild<QLineEdit *>("proxyUserEdit")->text(), "old-user");
        QCOMPARE(page.findChild<QLineEdit *>("proxyPassEdit")->text(), "old-pass");
        // The file names no port, so the registered default shows.
        QCOMPARE(page.findChild<QSpinBox *>("proxyPortEdit")->value(), 8080);
    }

    // The proxy goes into force with what the page shows, and the password never echoes.
    void appliesHttpProxy()
    {
        SettingsPageFixture env(proxyKeys);
        ProxyPage page;
        QCOMPARE(page.findChild<QLineEdit *>("proxyPassEdit")->echoMode(), QLineEdit::Password);
        auto *port = page.findChild<QSpinBox *>("proxyPortEdit");
        // The highest port number TCP allows.
        QCOMPARE(port->maximum(), 65535);
        QCOMPARE(port->buttonSymbols(), QAbstractSpinBox::NoButtons);
        page.findChild<QRadioButton *>("proxyHTTPBtn")->click();
        page.findChild<QLineEdit *>("proxyUserEdit")->setText("me");
        page.findChild<QLineEdit *>("proxyPassEdit")->setText("secret");
        QVERIFY(page.apply());
        // Type, address, port as text, user and password. Address and port were never touched, so
        // they are the starting values.
        QCOMPARE(env.appliedProxies, (QList<QStringList>{{"HTTP", "127.0.0.1", "8080", "me", "secret"}}));
        QCOMPARE(env.stored("ProxyUser").toString(), "me");
        QCOMPARE(env.stored("ProxyPass").toString(), "secret");
    }
};

QTEST_MAIN(ProxyPageTest)
#include "ProxyPageTest.moc"
