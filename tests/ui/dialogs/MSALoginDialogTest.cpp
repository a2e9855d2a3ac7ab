/*
 * Takes the Microsoft sign-in dialog through browser and device code sign-ins against
 * FakeLoginServices, and checks what it shows, how it ends and whether its flow stops with it.
 * LoginForm looks up the widgets, while ScriptedBrowser receives the web addresses given to
 * QDesktopServices and lets the fake act as the user. Tests that run a browser flow first wait for
 * the sign-in button to be enabled, the sign that the flow has a page to open. Without a
 * ScriptedBrowser, a click puts that page's address on the clipboard, where tests read it.
 */
#include "ui/dialogs/accounts/MSALoginDialog.h"

#include "tests/common/LogCapture.h"
#include "tests/minecraft/auth/LoginTestEnvironment.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTextDocument>
#include <QUrlQuery>

#include <memory>

namespace {

// Every value the services hand out that would let someone play as the user.
const QStringList loginSecrets = {
    FakeLoginServices::msaAccess, FakeLoginServices::msaRefresh, FakeLoginServices::msaRefreshRotated,
    FakeLoginServices::userToken, FakeLoginServices::xstsToken,  FakeLoginServices::gameToken,
    FakeLoginServices::deviceCode,
};

// Holds pointers to widgets the dialog owns, so a form is of no use once its dialog is destroyed.
struct LoginForm {
    explicit LoginForm(MSALoginDialog &dialog)
        : loginButton(dialog.findChild<QPushButton *>(QStringLiteral("veltranePlayButton"))),
          loading(dialog.findChild<QLabel *>(QStringLiteral("loadingLabel2"))),
          status(dialog.findChild<QLabel *>(QStringLiteral("status2"))),
          cancel(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel))
    {
    }
    // Checked before the widgets are used: findChild gives null when an object name in the dialog
    // no longer matches.
    bool isValid() const { return loginButton && loading && status && cancel; }
    // Gathers the text of every label at any depth, hidden ones included, so a secret is found
    // even where the user would not see it at the moment.
    QString shownText(const MSALoginDialog &dialog) const
    {
        QStringList texts;
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            texts << label->text();
        return texts.join('\n');
    }

    QPushButton *loginButton;
    QLabel *loading;
    QLabel *status;
    QPushButton *cancel;
};

} // namespace

// The desktop's handler of web addresses: the user's browser, played by the fake services.
class ScriptedBrowser : public QObject {
    Q_OBJECT

public:
    explicit ScriptedBrowser(FakeLoginServices *fake) : m_fake(fake)
    {
        // QDesktopServices calls the handler by its name, so open() must remain a slot that takes
        // one QUrl.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    // Handlers are set for the whole process. They go with this object because other tests count
    // on there being none, which is what sends the address to the clipboard.
    ~ScriptedBrowser() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    // Counts each address handed over, also when there is no fake to act on it.
    int opened = 0;

public slots:
    void open(const QUrl &url)
    {
        ++opened;
        if (m_fake)
            m_fake->browse(url);
    }

private:
    FakeLoginServices *m_fake; // not owned; null: the page opens and the user does nothing
};

class MSALoginDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // New services for each test, so replies scripted by one, such as a refusal, do not reach
        // the next.
        m_env = std::make_unique<LoginTestEnvironment>();
        QVERIFY(m_env->isValid());
        m_flowOpened.clear();
        // The dialog's flow must not open its page by itself: noted here, and checked empty.
        AuthFlow::setBrowserOpener([this](const QUrl &url) { m_flowOpened.append(url); });
    }

    void cleanup()
    {
        // The opener is static and its lambda holds this object, so it is replaced before the
        // environment is torn down.
        AuthFlow::setBrowserOpener({});
        m_env.reset();
    }

    void browserSignInClosesAcceptedWithTheAccount()
    {
        // Created before the dialog so that lines logged during its construction are searched for
        // secrets too.
        LogCapture log;
        ScriptedBrowser browser(&m_env->fake);
        MSALoginDialog dialog;
        LoginForm form(dialog);
        QVERIFY(form.isValid());
        // Connected before open(), so an end that comes early is still counted.
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        // The page cannot be opened before the flow has one.
        QVERIFY(!form.loginButton->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(form.loginButton->isEnabled(), 10000);
        QCOMPARE(form.loading->text(), QStringLiteral("Ready to sign in"));
        form.loginButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        // One page for one click. Together with the empty m_flowOpened this shows that the button
        // alone opened it.
        QCOMPARE(browser.opened, 1);
        QCOMPARE(m_flowOpened, QList<QUrl>());
        QVERIFY(dialog.account());
        QCOMPARE(dialog.account()->profileName(), FakeLoginServices::playerName);

        const QString shown = form.shownText(dialog);
        const QStringList lines = log.lines();
        for (const QString &secret : loginSecrets) {
            QVERIFY2(!shown.contains(secret), qPrintable(secret));
            QVERIFY2(lines.filter(secret).isEmpty(), qPrintable(lines.filter(secret).join('\n')));
        }
    }

    void deviceCodeSignInShowsTheCode()
    {
        m_env->fake.setDeviceCodeTimes(900, 1);
        // The only scripted poll result is the grant, so the sign-in completes without a browser.
        m_env->fake.setDevicePolls({FakeLoginServices::deviceGranted()});
        MSALoginDialog dialog(nullptr, AuthFlow::Action::DeviceCodeLogin);
        LoginForm form(dialog);
        QVERIFY(form.isValid());
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QTRY_VERIFY_WITH_TIMEOUT(form.status->text().contains(FakeLoginServices::userCode), 10000);
        QVERIFY(form.loginButton->isEnabled());
        // The grant may come while the code is looked for.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        // The user code is meant to be read by the user, whereas the device code is what the
        // sign-in is redeemed with and must not appear in any label.
        QVERIFY(!form.shownText(dialog).contains(FakeLoginServices::deviceCode));
    }

    void pageGoesToTheClipboardWithoutABrowser()
    {
        MSALoginDialog dialog;
        LoginForm form(dialog);
        QVERIFY(form.isValid());
        // Emptied first, so an address left by an earlier test cannot pass for this one's.
        QGuiApplication::clipboard()->clear();
        QVERIFY(openUntilReady(dialog, form));
        // No handler for web addresses: the offscreen desktop cannot open any.
        form.loginButton->click();
        // Read without waiting, as the address has to be there when click() returns.
        const QUrl copied(QGuiApplication::clipboard()->text());
        QCOMPARE(copied.scheme(), QStringLiteral("http"));
        QVERIFY2(copied.path().endsWith(QStringLiteral("/authorize")), qPrintable(copied.toString()));
        QVERIFY(dialog.isVisible());
    }

    void invalidAddressKeepsTheButtonDisabled()
    {
        MSALoginDialog dialog;
        LoginForm form(dialog);
        QVERIFY(form.isValid());
        // Called directly, without a flow. The valid address comes first so that the second check
        // sees the button being turned off, not one that was never on.
        dialog.authorizeWithBrowser(QUrl(QStringLiteral("https://login.example/authorize")));
        QVERIFY(form.loginButton->isEnabled());
        dialog.authorizeWithBrowser(QUrl());
        QVERIFY(!form.loginButton->isEnabled());
    }

    void failureShowsTheReasonAndCancelCloses()
    {
        // Message is empty, so the reason shown further down has to be worked out from the XErr
        // number. The reply is set before the dialog opens, ahead of the flow's first request.
        m_env->fake.server().on("/xsts/authorize",
                                TestHttpReply::withStatus(401, R"({"XErr":2148916233,"Message":""})"));
        ScriptedBrowser browser(&m_env->fake);
        MSALoginDialog dialog;
        LoginForm form(dialog);
        QVERIFY(form.isValid());
        QSignalSpy finished(&dialog, &QDialog::finished);
        QVERIFY(openUntilReady(dialog, form));
        form.loginButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(form.loading->text(), QStringLiteral("Microsoft sign-in could not be completed"),
                                  10000);
        QVERIFY(form.status->text().contains(QStringLiteral("Xbox Live profile")));
        QVERIFY(dialog.isVisible());
        // A failure alone does not end the dialog; the first finished signal comes from the Cancel
        // click below.
        QCOMPARE(finished.count(), 0);
        // The page may be opened again.
        QVERIFY(form.loginButton->isEnabled());

        form.cancel->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    // However the dialog is closed, the flow ends once and its browser reply listener goes.
    void closingEndsTheFlowAndItsListener_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("cancel twice") << "cancel twice";
        QTest::newRow("escape") << "escape";
        QTest::newRow("window closed") << "close";
        QTest::newRow("dialog destroyed") << "destroy";
    }

    void closingEndsTheFlowAndItsListener()
    {
        QFETCH(QString, how);
        auto dialog = std::make_unique<MSALoginDialog>();
        LoginForm form(*dialog);
        QVERIFY(form.isValid());
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        QVERIFY(openUntilReady(*dialog, form));
        // This reference keeps the flow alive after the dialog is destroyed, so its state can
        // still be checked in that row.
        const AuthFlow::Ptr flow = dialog->account()->currentTask();
        QVERIFY(flow && flow->isRunning());
        QSignalSpy aborted(flow.get(), &Task::aborted);
        // No browser here: the button puts the page's address on the clipboard.
        QGuiApplication::clipboard()->clear();
        form.loginButton->click();
        const QUrl page(QGuiApplication::clipboard()->text());
        // The flow's own listener is named in the page's redirect_uri. The value is
        // percent-encoded inside the query, and decoding turns "%3A" back into the colon before
        // the port, without which port() would find none.
        const QUrl redirect(QUrlQuery(page).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QVERIFY2(redirect.port() > 0, qPrintable(page.toString()));
        // Proves that the listener was up, so the failed connection after closing means it has
        // gone and not that it never existed.
        QVERIFY(canConnect(redirect.port()));

        if (how.startsWith("cancel")) {
            form.cancel->click();
            // The second click reaches a dialog that is already closed; the flow must still report
            // just one abort.
            if (how == "cancel twice")
                form.cancel->click();
        } else if (how == "escape") {
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        } else if (how == "close") {
            dialog->close();
        } else {
            // From here the form's pointers dangle and the dialog can report nothing more, so the
            // checks on it below are skipped.
            dialog.reset();
        }
        QCOMPARE(aborted.count(), 1);
        QVERIFY(!flow->isRunning());
        QVERIFY(!canConnect(redirect.port()));
        if (dialog) {
            QVERIFY(!dialog->isVisible());
            QVERIFY(!finished.isEmpty());
            // More than one end is accepted, as a second Cancel may finish the dialog again, but
            // each must be a rejection.
            for (const QList<QVariant> &end : finished)
                QCOMPARE(end.at(0).toInt(), int(QDialog::Rejected));
        }
    }

    void failureTextIsEscapedOneLineEach_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("html");
        QTest::newRow("one line") << "Refused" << "<span style='color:#ff6b6b'>Refused</span><br />";
        // Each line ends in a break, and an empty one is a break alone, without an empty span
        // around it.
        QTest::newRow("empty middle line")
            << "first\n\nthird"
            << "<span style='color:#ff6b6b'>first</span><br /><br /><span style='color:#ff6b6b'>third</span><br />";
        // Angle brackets and the ampersand become entities. Single quotes stay as they are, being
        // harmless in text outside a tag.
        QTest::newRow("markup") << "<b>a</b> & <a href='x'>link</a>"
                                << "<span style='color:#ff6b6b'>&lt;b&gt;a&lt;/b&gt; &amp; &lt;a "
                                   "href='x'&gt;link&lt;/a&gt;</span><br />";
    }

    void failureTextIsEscapedOneLineEach()
    {
        QFETCH(QString, reason);
        QFETCH(QString, html);
        QCOMPARE(MSALoginDialog::formatFailureHtml(reason), html);

        MSALoginDialog dialog;
        LoginForm form(dialog);
        QVERIFY(form.isValid());
        // Called directly, so any reason can be tried without a service that fails that way.
        dialog.onAuthFlowTaskFailed(reason);
        // What the label shows is the reason itself, never markup taken from it.
        QTextDocument shown;
        shown.setHtml(form.status->text());
        // Reading the HTML back turns each break into a newline: "first", an empty line and
        // "third" return with one newline too many at the end, which trimming removes.
        QCOMPARE(shown.toPlainText().trimmed(), reason.trimmed());
    }

private:
    // Opens the dialog and waits until the flow offers its sign-in page.
    static bool openUntilReady(MSALoginDialog &dialog, const LoginForm &form)
    {
        dialog.open();
        // Returns false after ten seconds instead of failing by itself, so the caller's QVERIFY
        // ends the test function.
        return QTest::qWaitFor([&form] { return form.loginButton->isEnabled(); }, 10000);
    }

    // Tries a real connection to the IPv4 loopback address. A refusal and five seconds of silence
    // both count as no listener.
    static bool canConnect(int port)
    {
        QTcpSocket socket;
        // Both spies are attached before connecting, so neither outcome can slip by before the
        // wait begins.
        QSignalSpy connected(&socket, &QTcpSocket::connected);
        QSignalSpy refused(&socket, &QTcpSocket::errorOccurred);
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        const bool answered = QTest::qWaitFor([&] { return !connected.isEmpty() || !refused.isEmpty(); }, 5000);
        return answered && !connected.isEmpty();
    }

    std::unique_ptr<LoginTestEnvironment> m_env;
    // Filled by the opener set in init() and emptied there for each test.
    QList<QUrl> m_flowOpened;
};

QTEST_MAIN(MSALoginDialogTest)
#include "MSALoginDialogTest.moc"
