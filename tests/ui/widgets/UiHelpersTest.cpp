/*
 * Drives the log upload, clipboard and file chooser helpers as a user would, against a local HTTP
 * server and settings in a temporary folder. The helpers open modal dialogs and return only when
 * these close, so a timer started before the call has to answer them from inside the nested event
 * loop. The helpers find the network manager and the settings through TestServices, which init()
 * builds afresh for every test and cleanup() takes apart again. The tests then compare three
 * traces: the requests the server received, the boxes that were shown and the clipboard.
 */
#include "ui/widgets/UiHelpers.h"

#include "core/settings/INISettingsObject.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using Button = QMessageBox::StandardButton;

// A log with a user name in a path and a session id: neither may leave the machine.
const QString leakyLog = QStringLiteral("Loading /home/alice/.minecraft/mods/x.jar\n"
                                        "(Session ID is token:secret123:abc)\n");

// Ordered by paste type, so endpoints[type] is the path for types 0 to 3. An unknown type such as
// 9 must not be used as an index here.
const QStringList endpoints = {QStringLiteral("/"), QStringLiteral("/documents"),
                               QStringLiteral("/api/v1/pastes"), QStringLiteral("/1/log")};

// Answers every message box that shows under the parent, by title (OK when none is scripted),
// and keeps what each said.
class BoxAnswers : public QObject {
public:
    BoxAnswers(QWidget *parent, QHash<QString, Button> answers) : m_parent(parent), m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswers::answerShown);
        // Has to run before the helper is called: once a modal box is open, only timer events can
        // still reach this object.
        m_timer.start(5);
    }

    QStringList titles;
    QStringList texts;

private:
    void answerShown()
    {
        for (QMessageBox *box : m_parent->findChildren<QMessageBox *>()) {
            // A box may still be visible when the next tick comes 5 ms later. The property keeps
            // it from being recorded and clicked twice.
            if (!box->isVisible() || box->property("answered").toBool())
                continue;
            box->setProperty("answered", true);
            titles.append(box->windowTitle());
            texts.append(box->text());
            // A scripted answer for which the box has no such button falls back to reject(), so
            // that the box closes and the test does not hang.
            QAbstractButton *button = box->button(m_answers.value(box->windowTitle(), QMessageBox::Ok));
            if (button)
                button->click();
            else
                box->reject();
        }
    }

    QWidget *m_parent;
    QHash<QString, Button> m_answers;
    QTimer m_timer;
};

} // namespace

class UiHelpersTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void upload_data();
    void upload();
    void longLogQuestion_data();
    void longLogQuestion();
    void invalidBaseAsksNothing();
    void truncateLogMiddle_data();
    void truncateLogMiddle();
    void clipboardTextIsCensored();
    void pickFilesRemembersFolderPerKey();

private:
    void setPasteType(int type);
    // Drops the trailing slash, so that "%1/k1" expands with a single slash between the address
    // and the key.
    QString base() const { return m_server->url(QStringLiteral("/")).toString().chopped(1); }

    // Declared in the order of dependence: later members use earlier ones, and TestServices keeps
    // plain pointers to the network manager and the settings, which stay owned here.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<INISettingsObject> m_settings;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<QWidget> m_parent;
};

void UiHelpersTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_network = std::make_unique<QNetworkAccessManager>();
    m_settings = std::make_unique<INISettingsObject>(m_dir->filePath(QStringLiteral("settings.cfg")));
    // Both keys are registered with their defaults before a test sets them. Type 3, the log host,
    // is what a test gets unless it calls setPasteType().
    m_settings->registerSettingKey(QStringLiteral("PastebinType"), 3);
    m_settings->registerSettingKey(QStringLiteral("PastebinCustomAPIBase"), QString());
    m_services = std::make_unique<TestServices>();
    m_services->networkManager = m_network.get();
    m_services->settings = m_settings.get();
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY2(m_server->isListening(), qPrintable(m_server->errorString()));
    // The address is known only once the server listens, so this comes after the check above.
    // Uploads of every type then go to the local server.
    m_settings->setValue(QStringLiteral("PastebinCustomAPIBase"), base());
    m_parent = std::make_unique<QWidget>();
}

void UiHelpersTest::cleanup()
{
    // Runs against the order of init(): the parent goes first with its boxes, the services before
    // the objects they point to, and the folder last because the settings file lies in it. After
    // an init() that stopped halfway, resetting an empty pointer does nothing.
    m_parent.reset();
    m_server.reset();
    m_services.reset();
    m_settings.reset();
    m_network.reset();
    m_dir.reset();
}

void UiHelpersTest::setPasteType(int type)
{
    m_settings->setValue(QStringLiteral("PastebinType"), type);
}

void UiHelpersTest::upload_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<TestHttpReply>("reply");
    QTest::addColumn<int>("confirm");
    QTest::addColumn<QString>("link");  // "%1": the base address; empty: none
    QTest::addColumn<QString>("error"); // empty: no error
    QTest::addColumn<bool>("failureShown");

    const auto yes = int(QMessageBox::Yes);
    const QString logHostEndpoint = endpoints[3];
    // The reply ends with a newline and the expected link does not, so the helper has to trim it.
    QTest::newRow("file host") << 0 << endpoints[0] << TestHttpReply::ok("https://files.example/a.txt\n") << yes
                               << "https://files.example/a.txt" << "" << false;
    // This service answers with a key only, and the link is built from the base address: key k1
    // gives "%1/k1".
    QTest::newRow("hastebin") << 1 << endpoints[1] << TestHttpReply::ok(R"({"key":"k1"})") << yes << "%1/k1" << ""
                              << false;
    QTest::newRow("json paste") << 2 << endpoints[2]
                                << TestHttpReply::ok(R"({"status":"success","result":{"id":"x9"}})") << yes
                                << "%1/p/anonymous/x9" << "" << false;
    QTest::newRow("log host") << 3 << logHostEndpoint
                              << TestHttpReply::ok(R"({"success":true,"url":"https://logs.example/q"})") << yes
                              << "https://logs.example/q" << "" << false;
    QTest::newRow("unknown type uses the log host")
        << 9 << logHostEndpoint << TestHttpReply::ok(R"({"success":true,"url":"https://logs.example/q"})") << yes
        << "https://logs.example/q" << "" << false;
    // Declining is not an error: the result has a value, but that value holds no link, and no
    // failure box appears.
    QTest::newRow("declined") << 3 << logHostEndpoint << TestHttpReply::ok() << int(QMessageBox::No) << "" << ""
                              << false;
    // A reply that reports success without a link must give an error in the result and a failure
    // box.
    QTest::newRow("empty link") << 3 << logHostEndpoint << TestHttpReply::ok(R"({"success":true})") << yes << ""
                                << "The upload link is empty" << true;
    // A failed request is told to the user by the box alone. The result carries no error text,
    // only a missing link.
    QTest::newRow("error reply") << 3 << logHostEndpoint << TestHttpReply::withStatus(500, "broken") << yes << ""
                                 << "" << true;
    QTest::newRow("link not a web address never reaches the clipboard")
        << 0 << endpoints[0] << TestHttpReply::ok("javascript:alert(1)\n") << yes << ""
        << "" << true;
}

void UiHelpersTest::upload()
{
    QFETCH(int, type);
    QFETCH(QString, endpoint);
    QFETCH(TestHttpReply, reply);
    QFETCH(int, confirm);
    QFETCH(QString, link);
    QFETCH(QString, error);
    QFETCH(bool, failureShown);
    if (link.contains(QLatin1String("%1")))
        link = link.arg(base());
    setPasteType(type);
    m_server->on(endpoint, reply);
    // The clipboard outlives a data row. Without clearing it, a link left by an earlier row could
    // pass or fail this one.
    QGuiApplication::clipboard()->clear();

    BoxAnswers boxes(m_parent.get(), {{QStringLiteral("Confirm Upload"), Button(confirm)}});
    const UiHelpers::UploadResult result = UiHelpers::uploadLog(QStringLiteral("Minecraft Log"), leakyLog, m_parent.get());

    QCOMPARE(boxes.titles.value(0), QStringLiteral("Confirm Upload"));
    QVERIFY(boxes.texts.value(0).contains(QStringLiteral("\"Minecraft Log\" to 127.0.0.1.")));
    const QList<TestHttpRequest> sent = m_server->requests(endpoint);
    // Only presence is compared, not a count. After a No nothing at all may have been sent.
    QCOMPARE(sent.isEmpty(), confirm != int(QMessageBox::Yes)); // a failed upload is tried again
    // Repeated attempts are checked as well, since each one carries the log.
    for (const TestHttpRequest &request : sent) {
        QVERIFY(!request.body.contains("alice"));
        QVERIFY(!request.body.contains("secret123"));
    }

    // There are two layers: the outer result tells error from no error, the inner value tells
    // whether there is a link. value_or() turns a missing link into the empty string used in the
    // table.
    QCOMPARE(result.has_value(), error.isEmpty());
    if (!result) {
        QCOMPARE(result.error(), error);
    } else {
        QCOMPARE(result->value_or(QString()), link);
        QCOMPARE(QGuiApplication::clipboard()->text(), link);
    }
    // Stands outside the branch above so that it also covers a result with an error.
    if (link.isEmpty())
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    if (!link.isEmpty()) {
        QCOMPARE(boxes.titles.constLast(), QStringLiteral("Upload finished"));
        // The service's link is shown as text, never as a live link.
        QVERIFY(boxes.texts.constLast().endsWith(QLatin1Char('\n') + link));
        QVERIFY(!boxes.texts.constLast().contains(QLatin1String("href")));
    }
    if (failureShown)
        QTRY_VERIFY(boxes.titles.contains(QStringLiteral("Failed to upload logs!")));
    else
        QVERIFY(!boxes.titles.contains(QStringLiteral("Failed to upload logs!")));
}

void UiHelpersTest::longLogQuestion_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("truncated");

    // The limit is passed by the 25001st line: 25000 lines go out without a question, one more
    // raises it. Yes cuts the log, No sends it whole, Cancel sends nothing.
    QTest::newRow("log host at the limit") << 3 << 25000 << int(QMessageBox::Yes) << false << true << false;
    QTest::newRow("log host over the limit, cut") << 3 << 25001 << int(QMessageBox::Yes) << true << true << true;
    QTest::newRow("log host over the limit, whole") << 3 << 25001 << int(QMessageBox::No) << true << true << false;
    QTest::newRow("log host over the limit, cancelled")
        << 3 << 25001 << int(QMessageBox::Cancel) << true << false << false;
    // The scripted Yes stays unused, because 30000 lines raise no question for this type.
    QTest::newRow("hastebin never asks") << 1 << 30000 << int(QMessageBox::Yes) << false << true << false;
}

void UiHelpersTest::longLogQuestion()
{
    QFETCH(int, type);
    QFETCH(int, lines);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, sent);
    QFETCH(bool, truncated);
    setPasteType(type);
    // One reply serves both types in the table: the log host's link is in "url", the other
    // service's in "key".
    m_server->on(endpoints[type], TestHttpReply::ok(R"({"success":true,"key":"k","url":"https://logs.example/q"})"));

    BoxAnswers boxes(m_parent.get(), {{QStringLiteral("Confirm Upload"), QMessageBox::Yes},
                                      {QStringLiteral("Confirm Truncation"), Button(answer)}});
    const auto result = UiHelpers::uploadLog(QStringLiteral("Log"), QStringLiteral("x\n").repeated(lines),
                                             m_parent.get());
    // Holds for the cancelled row too, where the user's choice counts as a result without a link
    // and not as an error.
    QVERIFY(result.has_value());

    QCOMPARE(boxes.titles.contains(QStringLiteral("Confirm Truncation")), asked);
    const QList<TestHttpRequest> requests = m_server->requests(endpoints[type]);
    QCOMPARE(requests.size(), sent ? 1 : 0);
    if (sent) {
        QByteArray body = requests.first().body;
        // In a form body a plus stands for a space, so it is replaced before the percent codes are
        // decoded. The other way round, a real plus sent as a code would become a space too.
        const QByteArray decoded = QByteArray::fromPercentEncoding(body.replace('+', ' '));
        QCOMPARE(decoded.contains("Log truncated"), truncated);
    }
}

void UiHelpersTest::invalidBaseAsksNothing()
{
    // The opening bracket starts an IPv6 host that is never closed, which QUrl rejects.
    m_settings->setValue(QStringLiteral("PastebinCustomAPIBase"), QStringLiteral("http://[broken"));
    // With nothing scripted a stray box would still be answered with OK and recorded, so the test
    // would fail on the title list and not hang.
    BoxAnswers boxes(m_parent.get(), {});
    const auto result = UiHelpers::uploadLog(QStringLiteral("Log"), leakyLog, m_parent.get());
    QVERIFY(!result);
    QCOMPARE(result.error(), QStringLiteral("baseURL is not valid"));
    QVERIFY(boxes.titles.isEmpty());
}

void UiHelpersTest::truncateLogMiddle_data()
{
    // Counts the parts that splitting at newlines gives, one more than the lines when the text
    // ends with a newline.
    QTest::addColumn<int>("pieces");
    QTest::addColumn<bool>("cut");
    QTest::newRow("25000 pieces") << 25000 << false;
    QTest::newRow("25001 pieces") << 25001 << true;
    QTest::newRow("30000 lines") << 30001 << true;
}

void UiHelpersTest::truncateLogMiddle()
{
    QFETCH(int, pieces);
    QFETCH(bool, cut);
    // Numbered lines ending with a newline, so the last piece is the empty one after it.
    QStringList lines;
    // Starts at 1 so that only pieces - 1 lines are made. The final newline adds the last, empty
    // piece: 25001 pieces are 25000 lines.
    for (int i = 1; i < pieces; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');

    const QString result = UiHelpers::truncateLogMiddle(text);
    if (!cut) {
        QCOMPARE(result, text);
        return;
    }
    const QStringList got = result.split(QLatin1Char('\n'));
    QStringList expected = lines.first(10000);
    expected += QStringList(9, QString());
    const QString rule(60, QLatin1Char('-'));
    expected += {rule, QStringLiteral("----------------------- Log truncated ----------------------"), rule,
                 QStringLiteral("----- Middle portion omitted to fit mclo.gs size limits ----"), rule};
    expected += QStringList(10, QString());
    expected += lines.last(14900);
    expected += QString();
    // Comparing the sizes first gives a short message when the counts are off.
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got, expected);
}

void UiHelpersTest::clipboardTextIsCensored()
{
    UiHelpers::setClipboardText(leakyLog);
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY(!copied.contains(QStringLiteral("alice")));
    QVERIFY(!copied.contains(QStringLiteral("secret123")));
    // The user name is masked in place, so the rest of the path stays readable in the copied text.
    QVERIFY(copied.contains(QStringLiteral("/home/********/")));
}

void UiHelpersTest::pickFilesRemembersFolderPerKey()
{
    const QString defaultFolder = m_dir->filePath(QStringLiteral("default"));
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(defaultFolder));
    QVERIFY(QDir().mkpath(elsewhere));

    // Notes where each chooser opened and what its side bar ends with, then leaves it elsewhere.
    QStringList openedIn;
    QList<QUrl> lastPlaces;
    // Declared after the lists that its callback fills by reference, so it is destroyed before
    // them.
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        openedIn.append(dialog->directory().absolutePath());
        lastPlaces.append(dialog->sidebarUrls().value(dialog->sidebarUrls().size() - 1));
        // The folder is changed before the chooser is cancelled, so a remembered folder can be
        // told from the one it opened in.
        dialog->setDirectory(elsewhere);
        dialog->reject();
    });
    watcher.start(5);

    const auto pick = [&](const QString &key, const QString &folder) {
        return UiHelpers::pickFiles(key, QStringLiteral("Select"), QStringLiteral("Jars (*.jar)"), folder,
                                    m_parent.get(), false);
    };
    QVERIFY(pick(QStringLiteral("jar"), defaultFolder).isEmpty());
    QVERIFY(pick(QStringLiteral("jar"), defaultFolder).isEmpty());
    // A key not used before starts in the default folder, although the jar key already remembers
    // another one.
    QVERIFY(pick(QStringLiteral("agent"), defaultFolder).isEmpty());
    // This folder is never created, so the chooser cannot open there. It must still be offered as
    // the last place in the side bar.
    const QString missing = m_dir->filePath(QStringLiteral("missing"));
    QVERIFY(pick(QStringLiteral("world"), missing).isEmpty());

    // Each of the four choosers must have been seen exactly once, or the indexes below would refer
    // to the wrong call.
    QCOMPARE(openedIn.size(), 4);
    QCOMPARE(openedIn[0], defaultFolder);
    QCOMPARE(openedIn[1], elsewhere); // left there by the cancelled first chooser
    QCOMPARE(openedIn[2], defaultFolder);
    QVERIFY(openedIn[3] != missing);
    QCOMPARE(lastPlaces[3], QUrl::fromLocalFile(missing));
}

QTEST_MAIN(UiHelpersTest)
#include "UiHelpersTest.moc"
