#include "tests/ui/pages/modplatform/TechnicBench.h"

#include "tests/common/LogCapture.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QThread>

namespace {

// The page lists one Solder pack, "abc", whose builds are "a" and "b"; the reply named (the
// trending "list", the pack's "record" or its "builds") is replaced by the body.
void servePackWithBuilds(TechnicBench &fixture, const QString &broken, const QByteArray &body)
{
    const auto reply = [&](const QString &name, const QByteArray &good) {
        return broken == name ? body : good;
    };
    fixture.technic.serve("GET", "/alt/trending",
                          reply("list", R"({"modpacks":[{"name":"A","slug":"abc"}]})"));
    if (broken == "record")
        fixture.technic.serve("GET", "/alt/modpack/abc", body);
    else
        fixture.servePack(
            QStringLiteral("abc"),
            {{"url", QJsonValue()}, {"solder", fixture.solder.solderBase()}, {"version", "2.0"}});
    fixture.solder.serve("GET", "/api/modpack/abc",
                         reply("builds", R"({"recommended":"b","builds":["a","b"]})"));
}

} // namespace

using Technic::ListModel;

class TechnicPageTest : public QObject {
    Q_OBJECT

private slots:
    void termsAskTheirAddress_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("target");
        QTest::newRow("empty: trending") << "" << "" << "/trending?build=zephlor";
        QTest::newRow("text: search") << "sky castle" << "" << "/search?build=zephlor&q=sky%20castle";
        QTest::newRow("text stays one parameter") << "a&cid=x#y" << "" << "/search?build=zephlor&q=a%26cid%3Dx%23y";
        QTest::newRow("hash and slug") << "#test-pack" << "" << "/modpack/test-pack?build=zephlor";
        QTest::newRow("https address") << "{https}modpack/test-pack" << "" << "/modpack/test-pack?build=zephlor";
        QTest::newRow("http address, trailing slash")
            << "{http}modpack/test-pack/" << "" << "/modpack/test-pack?build=zephlor";
        QTest::newRow("address with its own query") << "{https}modpack/test-pack?x=1" << ""
                                                    << "/modpack/test-pack?build=zephlor";
        QTest::newRow("slug is cut at a slash") << "#abc/../../x" << "" << "/modpack/abc?build=zephlor";
        QTest::newRow("slug that names no pack: nothing asked") << "#../search" << "" << "";
        QTest::newRow("slug with an escape") << "#a%2Fb" << "" << "/modpack/a%252Fb?build=zephlor";
        QTest::newRow("client id: trending") << "" << "c 1" << "/trending?build=zephlor&cid=c%201";
        QTest::newRow("client id: search") << "sky" << "abc" << "/search?build=zephlor&q=sky&cid=abc";
        QTest::newRow("client id: one pack") << "#test-pack" << "abc" << "/modpack/test-pack?build=zephlor&cid=abc";
    }
    void termsAskTheirAddress()
    {
        QFETCH(QString, term);
        QFETCH(QString, clientId);
        QFETCH(QString, target);
        TechnicBench fixture;
        QVERIFY(fixture.setUp(clientId));
        const QString https = fixture.apiBase();
        QString http = https;
        http.replace(QStringLiteral("https://"), QStringLiteral("http://"));
        term.replace(QStringLiteral("{https}"), https).replace(QStringLiteral("{http}"), http);
        ListModel model(nullptr);
        model.searchWithTerm(term);
        if (target.isEmpty()) {
            QTest::qWait(100);
            QCOMPARE(fixture.apiRequests(), QStringList{});
            QCOMPARE(model.rowCount(), 0);
            return;
        }
        QTRY_COMPARE(fixture.apiRequests().size(), 1);
        QCOMPARE(fixture.apiRequests().first(), target);
        QTRY_VERIFY(!model.activeSearchJob());
        // The same term again asks nothing.
        model.searchWithTerm(term);
        QTest::qWait(50);
        QCOMPARE(fixture.apiRequests().size(), 1);
    }

    void repliesBecomeRows_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("rows"); // name|logo name
        QTest::addColumn<bool>("message");
        QTest::newRow("list")
            << "x" << "/alt/search"
            << QByteArray(R"({"modpacks":[{"name":"V","slug":"vanilla"},)"
                          "{\"name\":\"V2\",\"slug\":\"Vanilla\",\"iconUrl\":\"https://127.0.0.1:9/a/logo.png\"},"
                          R"({"name":"N","slug":"n"},{"name":"M","slug":"m","iconUrl":null},)"
                          "{\"name\":\"D\",\"slug\":\"d\",\"iconUrl\":\"https://127.0.0.1:9/a/logo\"}]}")
            << QStringList{"V2|Vanilla.png", "N|null", "M|null", "D|d."} << false;
        QTest::newRow("one bad entry spoils the list")
            << "x" << "/alt/search" << QByteArray(R"({"modpacks":[{"name":"G","slug":"g"},{"name":"B"}]})")
            << QStringList{} << true;
        QTest::newRow("entry not an object") << "x" << "/alt/search" << QByteArray(R"({"modpacks":[1]})")
                                             << QStringList{} << true;
        QTest::newRow("not JSON") << "x" << "/alt/search" << QByteArray("<html>") << QStringList{} << true;
        QTest::newRow("one pack") << "#one" << "/alt/modpack/one"
                                  << QByteArray(R"({"displayName":"One","name":"one",)"
                                                "\"icon\":{\"url\":\"https://127.0.0.1:9/i/One%20Icon.jpg\"}}")
                                  << QStringList{"One|one.jpg"} << false;
        QTest::newRow("one pack without icon") << "#one" << "/alt/modpack/one"
                                               << QByteArray(R"({"displayName":"One","name":"one"})")
                                               << QStringList{"One|null"} << false;
        QTest::newRow("no such pack") << "#gone" << "/alt/modpack/gone" << QByteArray(R"({"error":"Modpack does not exist"})")
                                      << QStringList{} << false;
        QTest::newRow("one pack, icon not an object")
            << "#one" << "/alt/modpack/one" << QByteArray(R"({"displayName":"One","name":"one","icon":"x"})")
            << QStringList{} << true;
    }
    void repliesBecomeRows()
    {
        QFETCH(QString, term);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, rows);
        QFETCH(bool, message);
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        fixture.technic.serve("GET", path, body);
        ListModel model(nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy messages(&model, &ListModel::searchFailedMessage);
        model.searchWithTerm(term);
        QTRY_COMPARE(fixture.apiRequests().size(), 1);
        QTRY_VERIFY(!model.activeSearchJob());
        QStringList seen;
        for (int row = 0; row < model.rowCount(); ++row) {
            const auto pack = model.index(row).data(Qt::UserRole).value<Technic::Modpack>();
            QVERIFY(!pack.broken);
            seen << pack.name + QLatin1Char('|') + pack.logoName;
        }
        QCOMPARE(seen, rows);
        QCOMPARE(messages.size(), message ? 1 : 0);
    }

    void newTermWhileSearchingStartsOver()
    {
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        fixture.technic.serve("GET", "/alt/trending", R"({"modpacks":[{"name":"T","slug":"t"}]})");
        fixture.technic.serve("GET", "/alt/search", R"({"modpacks":[{"name":"S","slug":"s"}]})");
        fixture.technic.fail(FakePlatformServer::Failure::Hang, QStringLiteral("/alt/trending"));
        ListModel model(nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy messages(&model, &ListModel::searchFailedMessage);
        model.searchWithTerm(QStringLiteral(""));
        QTRY_COMPARE(fixture.apiRequests().size(), 1);
        QVERIFY(model.activeSearchJob());
        model.searchWithTerm(QStringLiteral("sky"));
        QTRY_COMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0).data(Qt::DisplayRole).toString(), QStringLiteral("S"));
        QCOMPARE(fixture.apiRequests(), (QStringList{"/trending?build=zephlor", "/search?build=zephlor&q=sky"}));
        QCOMPARE(messages.size(), 0); // the user's own abort says nothing
        fixture.technic.releaseHeld();

        // A failed search says why and is not repeated by itself.
        QTRY_VERIFY(!model.activeSearchJob());
        fixture.technic.fail(FakePlatformServer::Failure::ServerError, QStringLiteral("/alt/search"));
        model.searchWithTerm(QStringLiteral("moat"));
        QTRY_COMPARE(messages.size(), 1);
        const qsizetype asked = fixture.apiRequests().size();
        QTest::qWait(200);
        QCOMPARE(fixture.apiRequests().size(), asked);
        QCOMPARE(messages.size(), 1);
    }

    void openingListsTrendingAndOffersNothing()
    {
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        fixture.technic.serve("GET", "/alt/trending", R"({"modpacks":[{"name":"T","slug":"t"}]})");
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        QVERIFY(!fixture.offered());
        QCOMPARE(fixture.apiRequests(), QStringList{"/trending?build=zephlor"});
    }

    void metadataChoosesTheInstall_data()
    {
        QTest::addColumn<QString>("url"); // JSON value of "url"; empty: no key
        QTest::addColumn<QString>("solderPath"); // appended to the Solder base; empty: no key
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<QString>("chosen"); // empty: nothing offered
        QTest::addColumn<QStringList>("solderRequests");
        QTest::newRow("archive wins over solder")
            << "\"https://127.0.0.1:9/p.zip\"" << "/" << QStringList{"2.0"} << "2.0" << QStringList{};
        QTest::newRow("solder, trailing slash, recommended chosen")
            << "null" << "//" << QStringList{"c", "b", "a"} << "b" << QStringList{"/api/modpack/abc"};
        QTest::newRow("solder, unreadable builds") << "null" << "/broken" << QStringList{"2.0"} << "2.0"
                                                   << QStringList{"/api/broken/modpack/abc"};
        QTest::newRow("no url key") << "" << "/" << QStringList{} << "" << QStringList{};
        QTest::newRow("neither url nor solder") << "null" << "" << QStringList{} << "" << QStringList{};
        QTest::newRow("archive over plain http") << "\"http://example.com/p.zip\"" << "" << QStringList{"2.0"} << ""
                                                 << QStringList{};
        QTest::newRow("archive as a local file") << "\"file:///etc/passwd\"" << "" << QStringList{"2.0"} << ""
                                                 << QStringList{};
    }
    void metadataChoosesTheInstall()
    {
        QFETCH(QString, url);
        QFETCH(QString, solderPath);
        QFETCH(QStringList, versions);
        QFETCH(QString, chosen);
        QFETCH(QStringList, solderRequests);
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        fixture.solder.serve("GET", "/api/modpack/abc", R"({"recommended":"b","latest":"c","builds":["a","b","c"]})");
        fixture.solder.serve("GET", "/api/broken/modpack/abc", R"({"recommended":3})");
        QJsonObject meta{{"version", "2.0"}, {"minecraft", "1.12.2"}, {"description", "<p>About</p>"}};
        if (!url.isEmpty())
            meta.insert("url", QJsonDocument::fromJson("[" + url.toUtf8() + "]").array().first());
        if (!solderPath.isEmpty())
            meta.insert("solder", fixture.solder.solderBase() + solderPath);
        fixture.servePack(QStringLiteral("abc"), meta);
        QVERIFY(fixture.selectPack(QStringLiteral("abc")));
        QTRY_VERIFY(fixture.page->current().metadataLoaded || !fixture.page->messageLabel()->isHidden());
        QTRY_VERIFY(!fixture.page->pageJob());
        QCOMPARE(fixture.versions(), versions);
        QStringList asked;
        for (const TestHttpRequest &request : fixture.solder.requests())
            asked << request.target;
        QCOMPARE(asked, solderRequests);
        QCOMPARE(fixture.offered(), !chosen.isEmpty());
        QCOMPARE(fixture.page->messageLabel()->isHidden(), !chosen.isEmpty());
        if (chosen.isEmpty())
            return;
        QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("Pack abc"));
        QCOMPARE(fixture.dialog->suggestedVersion(), chosen);
        QCOMPARE(fixture.page->versionSelectionBox()->currentText(), chosen);
    }

    void staleRepliesAreDropped()
    {
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        fixture.technic.serve("GET", "/alt/trending",
                              R"({"modpacks":[{"name":"Slow","slug":"slow"},{"name":"Fast","slug":"fast"}]})");
        fixture.solder.serve("GET", "/api/modpack/slow", R"({"recommended":"s1","builds":["s1"]})");
        fixture.servePack(QStringLiteral("slow"),
                          {{"url", QJsonValue()}, {"solder", fixture.solder.solderBase()}, {"version", "s0"}});
        fixture.servePack(QStringLiteral("fast"), {{"url", "https://127.0.0.1:9/f.zip"}, {"version", "f1"}});
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 2);

        // The build list of one pack arrives after another was selected.
        fixture.solder.fail(FakePlatformServer::Failure::Hang, QStringLiteral("/api/modpack/slow"));
        fixture.page->packView()->setCurrentIndex(fixture.page->model()->index(0));
        QTRY_COMPARE(fixture.solder.requests().size(), 1);
        fixture.page->packView()->setCurrentIndex(fixture.page->model()->index(1));
        QTRY_COMPARE(fixture.dialog->suggestedName(), QStringLiteral("Fast"));
        fixture.solder.fail(FakePlatformServer::Failure::None);
        fixture.solder.releaseHeld();
        QTest::qWait(200);
        QCOMPARE(fixture.versions(), QStringList{"f1"});
        QCOMPARE(fixture.dialog->suggestedVersion(), QStringLiteral("f1"));

        // So does the metadata of one.
        fixture.technic.fail(FakePlatformServer::Failure::Hang, QStringLiteral("/alt/modpack/slow"));
        fixture.page->packView()->setCurrentIndex(fixture.page->model()->index(0));
        QTRY_COMPARE(fixture.technic.requests(QStringLiteral("/alt/modpack/slow")).size(), 2);
        fixture.page->packView()->setCurrentIndex(fixture.page->model()->index(1));
        QTRY_COMPARE(fixture.versions(), QStringList{"f1"});
        fixture.technic.fail(FakePlatformServer::Failure::None);
        fixture.technic.releaseHeld();
        QTest::qWait(200);
        QCOMPARE(fixture.page->current().slug, QStringLiteral("fast"));
        QCOMPARE(fixture.versions(), QStringList{"f1"});
        QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("Fast"));
    }

    // The user leaves a pack whose metadata is still on its way, by a search: when it comes, it
    // fills nothing and offers nothing.
    void lateMetadataOfAPackLeftOffersNothing_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("search edited") << QList<int>{Qt::Key_X};
        QTest::newRow("search edited, then Return") << QList<int>{Qt::Key_X, Qt::Key_Return};
    }
    void lateMetadataOfAPackLeftOffersNothing()
    {
        QFETCH(QList<int>, keys);
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        fixture.technic.serve("GET", "/alt/trending", R"({"modpacks":[{"name":"A","slug":"abc"}]})");
        fixture.servePack(QStringLiteral("abc"), {{"url", "https://127.0.0.1:9/a.zip"}, {"version", "1"}});
        fixture.dialog->show();
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        const QString metadata = QStringLiteral("/alt/modpack/abc");
        fixture.technic.fail(FakePlatformServer::Failure::Hang, metadata);
        fixture.page->packView()->setCurrentIndex(fixture.page->model()->index(0));
        QTRY_COMPARE(fixture.technic.requests(metadata).size(), 1);

        for (const int key : keys)
            QTest::keyClick(fixture.page->searchEdit(), Qt::Key(key));
        QVERIFY(!fixture.page->choice().hasPack());
        fixture.technic.fail(FakePlatformServer::Failure::None, metadata);
        fixture.technic.releaseHeld();
        QTRY_VERIFY(fixture.apiRequests().last().contains(QStringLiteral("q=x")));
        QTRY_VERIFY(!fixture.page->model()->activeSearchJob());
        QTest::qWait(200);
        QVERIFY(!fixture.page->packView()->currentIndex().isValid());
        QVERIFY(fixture.versions().isEmpty());
        QVERIFY(!fixture.offered());
        QVERIFY(fixture.dialog->suggestedName().isEmpty());
    }

    // Another pack chosen withdraws the first at once, whether the new pack's metadata comes
    // later or not at all.
    void choosingAnotherPackWithdrawsTheFirst_data()
    {
        QTest::addColumn<FakePlatformServer::Failure>("failure");
        QTest::newRow("metadata still loading") << FakePlatformServer::Failure::Hang;
        QTest::newRow("metadata fails") << FakePlatformServer::Failure::NotFound;
    }
    void choosingAnotherPackWithdrawsTheFirst()
    {
        QFETCH(FakePlatformServer::Failure, failure);
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        fixture.technic.serve("GET", "/alt/trending",
                              R"({"modpacks":[{"name":"A","slug":"abc"},{"name":"D","slug":"def"}]})");
        fixture.servePack(QStringLiteral("abc"), {{"url", "https://127.0.0.1:9/a.zip"}, {"version", "1"}});
        fixture.servePack(QStringLiteral("def"), {{"url", "https://127.0.0.1:9/d.zip"}, {"version", "4"}});
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 2);
        fixture.page->packView()->setCurrentIndex(fixture.page->model()->index(0));
        QTRY_VERIFY(fixture.offered());
        QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("A"));
        const QString metadata = QStringLiteral("/alt/modpack/def");
        fixture.technic.fail(failure, metadata);

        fixture.page->packView()->setCurrentIndex(fixture.page->model()->index(1));
        QVERIFY(!fixture.offered());
        QVERIFY(fixture.dialog->suggestedName().isEmpty());
        QTRY_VERIFY(!fixture.technic.requests(metadata).isEmpty());
        if (failure != FakePlatformServer::Failure::Hang)
            QTRY_VERIFY(!fixture.page->messageLabel()->isHidden());
        QVERIFY(!fixture.offered());
        QCOMPARE(fixture.page->packView()->currentIndex().row(), 1);

        // Once it comes, the new pack's metadata offers it.
        if (failure == FakePlatformServer::Failure::Hang) {
            fixture.technic.fail(FakePlatformServer::Failure::None, metadata);
            fixture.technic.releaseHeld();
            QTRY_VERIFY(fixture.offered());
            QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("D"));
        }
    }

    // Replies are read, and what does not read reported, on a worker; the page carries on with
    // what it has.
    void repliesAreReadOnAWorker_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QStringList>("versions");
        QTest::newRow("list not JSON") << "list" << QByteArray("<html>")
                                       << "Error while parsing JSON response from Technic:" << QStringList{};
        QTest::newRow("list entry without slug") << "list" << QByteArray(R"({"modpacks":[{"name":"B"}]})")
                                                 << "Couldn't parse technic search results:" << QStringList{};
        QTest::newRow("pack record not JSON")
            << "record" << QByteArray("<html>") << "Error while parsing JSON response from Technic"
            << QStringList{};
        QTest::newRow("builds not JSON")
            << "builds" << QByteArray("<html>")
            << "Error while parsing JSON response from Solder:" << QStringList{"2.0"};
    }
    void repliesAreReadOnAWorker()
    {
        QFETCH(QString, broken);
        QFETCH(QByteArray, body);
        QFETCH(QString, warning);
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        servePackWithBuilds(fixture, broken, body);
        LogCapture log;
        QVERIFY(fixture.open());
        QTRY_VERIFY(!fixture.page->model()->activeSearchJob());
        if (broken != "list") {
            QCOMPARE(fixture.page->model()->rowCount(), 1);
            fixture.page->packView()->setCurrentIndex(fixture.page->model()->index(0));
        }
        QTRY_VERIFY(!log.threadsLogging(warning).isEmpty());
        QTRY_VERIFY(!fixture.page->pageJob());
        QTEST(fixture.versions(), "versions");
        QCOMPARE(fixture.page->messageLabel()->isHidden(), broken == "builds");
        const QList<QThread *> threads = log.threadsLogging(warning);
        QCOMPARE(threads.size(), 1);
        QVERIFY(threads.first() != QThread::currentThread());
    }

    // A list of packs, a pack's record and its builds are kilobytes: megabytes are refused,
    // saying why.
    void replyPastItsCapIsRefused_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::newRow("list") << "list";
        QTest::newRow("pack record") << "record";
        QTest::newRow("builds") << "builds";
    }
    void replyPastItsCapIsRefused()
    {
        QFETCH(QString, broken);
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        servePackWithBuilds(fixture, broken, "{\"padding\":\"" + QByteArray(8 * 1024 * 1024, 'x') + "\"}");
        QVERIFY(fixture.open());
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.page->model()->activeSearchJob(), 20000);
        if (broken != "list") {
            QCOMPARE(fixture.page->model()->rowCount(), 1);
            fixture.page->packView()->setCurrentIndex(fixture.page->model()->index(0));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.page->messageLabel()->isHidden(), 20000);
        QVERIFY2(fixture.page->messageLabel()->text().contains("bytes allowed for it"),
                 qPrintable(fixture.page->messageLabel()->text()));
    }

    void failedMetadataShowsInThePage()
    {
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        fixture.servePack(QStringLiteral("abc"), {{"url", "https://127.0.0.1:9/p.zip"}, {"version", "1"}});
        fixture.technic.serve("GET", "/alt/modpack/bad", "{}", 500);
        fixture.technic.serve("GET", "/alt/trending", R"({"modpacks":[{"name":"A","slug":"abc"},{"name":"B","slug":"bad"}]})");
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 2);
        fixture.page->packView()->setCurrentIndex(fixture.page->model()->index(0));
        QTRY_VERIFY(fixture.offered());
        fixture.page->packView()->setCurrentIndex(fixture.page->model()->index(1));
        QTRY_VERIFY(!fixture.page->messageLabel()->isHidden());
        QVERIFY(fixture.versions().isEmpty());
    }

    void descriptionIsShownSafely()
    {
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        fixture.servePack(QStringLiteral("abc"),
                          {{"url", "https://127.0.0.1:9/p.zip"},
                           {"version", "1"},
                           {"displayName", "<b>Bold</b> & co"},
                           {"user", "<i>me</i>"},
                           {"platformUrl", "javascript:alert(1)\"><script>x</script>"},
                           {"description", "<script>alert(1)</script><p>About</p><img src=\"" +
                                               fixture.technic.base(QStringLiteral("/img/d.png")) + "\">"}});
        QVERIFY(fixture.selectPack(QStringLiteral("abc")));
        QTRY_VERIFY(fixture.offered());
        QTRY_VERIFY(fixture.page->packDescription()->toPlainText().contains(QStringLiteral("About")));
        const QString text = fixture.page->packDescription()->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("<b>Bold</b> & co")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("<i>me</i>")));
        QVERIFY(text.contains(QStringLiteral("About")));
        QVERIFY(!text.contains(QStringLiteral("alert")));
        QVERIFY(!fixture.page->packDescription()->toHtml().contains(QStringLiteral("javascript:")));
        // Its images are not fetched.
        QTest::qWait(100);
        QCOMPARE(fixture.technic.requests(QStringLiteral("/img/d.png")).size(), 0);
    }

    // A description past what the view shows ends with a line that says so and leads to the
    // pack's own page.
    void cutDescriptionLeadsToItsPage()
    {
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        fixture.servePack(QStringLiteral("abc"), {{"url", "https://127.0.0.1:9/p.zip"},
                                                   {"version", "1"},
                                                   {"displayName", "Long"},
                                                   {"platformUrl", "https://technic.example/modpack/long"},
                                                   {"description", "<p>" + QString(50000, QLatin1Char('x')) + "</p>"}});
        QVERIFY(fixture.selectPack(QStringLiteral("abc")));
        QTRY_VERIFY(fixture.page->packDescription()->toPlainText().contains(QStringLiteral("Only the beginning")));
        QVERIFY(fixture.page->packDescription()->toHtml().contains(QStringLiteral("https://technic.example/modpack/long")));
    }

    void logoAtHandIsSuggested()
    {
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        const QByteArray png = TechnicBench::logoPng();
        fixture.technic.serve("GET", "/img/l.png", png);
        const QString logoUrl = fixture.technic.base(QStringLiteral("/img/l.png"));
        fixture.technic.serve("GET", "/alt/trending",
                              QJsonDocument(QJsonObject{{"modpacks", QJsonArray{QJsonObject{
                                                            {"name", "A"}, {"slug", "../a"}, {"iconUrl", logoUrl}}}}})
                                  .toJson());
        ListModel model(nullptr);
        model.searchWithTerm(QStringLiteral(""));
        QTRY_COMPARE(model.rowCount(), 1);
        QString file;
        model.getLogo(QStringLiteral("../a.png"), logoUrl, [&file](const QString &path) { file = path; });
        QVERIFY(file.isEmpty()); // not downloaded yet: no callback
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.index(0).data(Qt::DecorationRole);
        QTRY_COMPARE(changed.size(), 1);
        model.getLogo(QStringLiteral("../a.png"), logoUrl, [&file](const QString &path) { file = path; });
        // The logo name from the slug is kept as one plain file inside the cache.
        QVERIFY2(file.startsWith(fixture.bench.path(QStringLiteral("cache/TechnicPacks/logos/"))), qPrintable(file));
        QVERIFY(!file.contains(QStringLiteral("..")));
        QCOMPARE(fixture.technic.requests(QStringLiteral("/img/l.png")).size(), 1);
    }

    void downloadedLogoBecomesTheIcon()
    {
        TechnicBench fixture;
        QVERIFY(fixture.setUp());
        const QByteArray png = TechnicBench::logoPng();
        fixture.technic.serve("GET", "/img/sky.png", png);
        const QString logoUrl = fixture.technic.base(QStringLiteral("/img/sky.png"));
        fixture.technic.serve("GET", "/alt/trending",
                              QJsonDocument(QJsonObject{{"modpacks", QJsonArray{QJsonObject{
                                                            {"name", "Sky"}, {"slug", "sky"}, {"iconUrl", logoUrl}}}}})
                                  .toJson());
        fixture.servePack(QStringLiteral("sky"), {{"url", "https://127.0.0.1:9/p.zip"}, {"version", "1"}});
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->model()->rowCount(), 1);
        QSignalSpy changed(fixture.page->model(), &QAbstractItemModel::dataChanged);
        fixture.page->model()->index(0).data(Qt::DecorationRole);
        QTRY_COMPARE(changed.size(), 1);
        fixture.page->packView()->setCurrentIndex(fixture.page->model()->index(0));
        QTRY_VERIFY(fixture.offered());
        fixture.dialog->accept();
        QCOMPARE(QDir(fixture.bench.path(QStringLiteral("icons"))).entryList(QDir::Files),
                 QStringList{"technic_sky.png"});
    }
};

QTEST_MAIN(TechnicPageTest)
#include "TechnicPageTest.moc"
