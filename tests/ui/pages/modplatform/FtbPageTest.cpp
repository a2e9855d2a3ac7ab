/*
 * Tests the FTB page of the new-instance dialog against a fake FTB server on the loopback. Each
 * test fills the fake with a pack list and pack records, opens the page, waits until loading
 * settles and then reads rows, messages, icons or logged warnings. Replies must be served before
 * the page is opened, because opening is what starts the requests. Two models are looked at: the
 * list model keeps packs in the order the server lists them, while the filter model over it sorts
 * and filters them for the view.
 */
#include "net/cache/HttpMetaCache.h"
#include "tests/modplatform/fakes/FakeFtb.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ToolTipText.h"
#include "tests/ui/DocumentLinks.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/modplatform/ftb/FilterModel.h"
#include "ui/pages/modplatform/ftb/FtbPage.h"
#include "ui/pages/modplatform/ftb/ListModel.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTreeView>

#include <memory>

namespace {

// Prefix of the paths the fake is keyed by: "all" appended gives the list of pack ids, a number
// such as "7" gives that pack's record. The same suffixes serve to set failures and count
// requests.
const QString apiPath = QStringLiteral("/v1/modpacks/public/modpack/");

// A pack as "/modpack/<id>" answers it.
QJsonObject packJson(int id, const QString &name, const QStringList &versions = {"1.0"}, int plays = 0,
                     int installs = 0, const QString &logoUrl = {})
{
    // Version ids are derived from the pack id so that packs do not share them: pack 5 with two
    // versions gets 501 and 502, in the order the names are given. An empty list gives a pack
    // without versions.
    QJsonArray versionArray;
    int versionId = id * 100;
    for (const QString &version : versions)
        versionArray.append(QJsonObject{{"id", ++versionId},
                                        {"name", version},
                                        {"type", "Release"},
                                        {"updated", 0},
                                        {"specs", QJsonObject{{"id", 1}, {"minimum", 2048}, {"recommended", 4096}}}});
    // Without a logo address the art list stays empty, so such a pack causes no picture request.
    QJsonArray art;
    if (!logoUrl.isEmpty())
        art.append(QJsonObject{{"id", 1},       {"url", logoUrl},     {"type", "square"}, {"width", 64},
                               {"height", 64},  {"compressed", false}, {"sha1", ""},      {"updated", 0}});
    return {{"id", id},           {"name", name},       {"synopsis", "About " + name},
            {"description", "# " + name}, {"type", "Public"}, {"featured", false},
            {"installs", installs}, {"plays", plays},     {"updated", 0},
            {"art", art},         {"authors", QJsonArray{}}, {"versions", versionArray},
            {"tags", QJsonArray{}}};
}

// Compact output keeps the body close to the size of its content, which matters for the record
// that is made too large on purpose.
QByteArray bytesOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Encodes a real picture in memory, so that the page has something it can decode. The buffer
// writes through to the byte array it points at.
QByteArray pngLogo()
{
    QImage logo(32, 32, QImage::Format_ARGB32);
    logo.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    logo.save(&buffer, "PNG");
    return png;
}

// The new-instance dialog over the loopback FTB fake, with its FTB page.
struct FtbBench {
    // Members are destroyed in reverse order, so the dialog goes before the fake server and the
    // profile it works with. Keep the dialog declared after both.
    NewInstanceBench bench;
    FakeFtb ftb;
    std::unique_ptr<NewInstanceDialog> dialog;
    // Borrowed from the dialog's container; valid only as long as the dialog lives.
    FtbPage *page = nullptr;

    // Returns false when the profile or the fake server could not be started, or when the dialog
    // has no FTB page. The platform addresses and the cache base are set before the dialog is made
    // from the services, so that the page finds them in place.
    bool setUp()
    {
        if (!bench.setUp() || !ftb.isListening())
            return false;
        ftb.install(bench.profile.meta().services().platforms);
        bench.profile.meta().cache().registerBase(QStringLiteral("FTBPacks"), bench.path(QStringLiteral("cache/FTBPacks")));
        dialog = std::make_unique<NewInstanceDialog>(bench.services(), QString());
        // The cast gives null both for a missing page and for one of another type, and the return
        // value reports either.
        page = dynamic_cast<FtbPage *>(dialog->container()->getPage(QStringLiteral("ftb")));
        return page != nullptr;
    }
    // Serves the list of ids in the given order, which is also the order the page asks for the
    // packs. It serves no records: each id needs its own addPack call.
    void list(const QList<int> &ids)
    {
        QJsonArray packs;
        for (int id : ids)
            packs.append(id);
        ftb.serve("GET", apiPath + "all", bytesOf({{"packs", packs}}));
    }
    // Takes the path from the record's own id, so a test can change other fields of the JSON first
    // and still have it served at the right place.
    void addPack(const QJsonObject &pack) { ftb.serve("GET", apiPath + QString::number(pack["id"].toInt()), bytesOf(pack)); }
    bool open() { return dialog->container()->selectPage(QStringLiteral("ftb")); }
    // Switches to another page of the same dialog, which closes the FTB page without destroying
    // it.
    bool leave() { return dialog->container()->selectPage(QStringLiteral("vanilla")); }
    // Counts all requests since the fake was made, so after a second opening the number includes
    // those of the first.
    int requestsOf(const QString &what) const { return int(ftb.requests(apiPath + what).size()); }
    // Names as the user sees them, sorted and filtered. Arrival order has to be read from the list
    // model instead.
    QStringList rows() const
    {
        QStringList names;
        for (int row = 0; row < page->filterModel()->rowCount(); ++row)
            names << page->filterModel()->index(row, 0).data().toString();
        return names;
    }
    // The OK button is enabled just when a page has offered something to create, so it stands for
    // the offer itself.
    bool offered() const { return NewInstanceBench::okButton(*dialog)->isEnabled(); }
    // The row counts in the filter model, so which pack it means depends on the current sorting
    // and search. The view works on that model and needs an index from it.
    void select(int row) { page->packView()->setCurrentIndex(page->filterModel()->index(row, 0)); }
};

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name and
// "_data" where there is one. Each run builds its own bench, so no packs, requests or cached files
// carry over.
class FtbPageTest : public QObject {
    Q_OBJECT

private slots:
    // Only pack 7, the middle one of three, is made to fail. Whatever the kind of failure, pack 5
    // stays listed, pack 9 is not reached and a message shows.
    void loadingStopsAtAnUnreadablePack_data()
    {
        QTest::addColumn<FakePlatformServer::Failure>("failure");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("message");
        using F = FakePlatformServer::Failure;
        QTest::newRow("all read") << F::None << QStringList{"Five", "Seven", "Nine"} << false;
        QTest::newRow("not found") << F::NotFound << QStringList{"Five"} << true;
        QTest::newRow("not JSON") << F::NotJson << QStringList{"Five"} << true;
        QTest::newRow("wrong shape") << F::WrongShape << QStringList{"Five"} << true;
    }
    void loadingStopsAtAnUnreadablePack()
    {
        QFETCH(FakePlatformServer::Failure, failure);
        QFETCH(QStringList, rows);
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.list({5, 7, 9});
        // Plays fall from 30 to 10 so that the default sorting by plays gives the same order as
        // the loading.
        fixture.addPack(packJson(5, "Five", {"1.0"}, 30));
        fixture.addPack(packJson(7, "Seven", {"1.0"}, 20));
        fixture.addPack(packJson(9, "Nine", {"1.0"}, 10));
        fixture.ftb.fail(failure, apiPath + "7");
        // Checks the model's signals and indexes while rows arrive, and reports a breach as a
        // failure of this test.
        QAbstractItemModelTester tester(fixture.page->listModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(fixture.open());
        // A page that is not loading proves nothing before the request for pack 7 has gone out,
        // hence both conditions together.
        QTRY_VERIFY(fixture.requestsOf("7") == 1 && !fixture.page->listModel()->isLoading());
        // Leaves time for a request for pack 9 that should not come; without the pause its absence
        // would be checked too early.
        QTest::qWait(100);
        QCOMPARE(fixture.rows(), rows);
        // Three expected rows mean that loading went past pack 7 and asked for pack 9 once;
        // otherwise it must not have been asked for.
        QCOMPARE(fixture.requestsOf("9"), rows.size() == 3 ? 1 : 0);
        QTEST(fixture.page->messageLabel()->isVisibleTo(fixture.page), "message");
        // Plain text keeps anything a message quotes from a reply from being rendered as markup.
        QCOMPARE(fixture.page->messageLabel()->textFormat(), Qt::PlainText);
    }

    // The synopsis comes from the server, so the tooltip must show its markup as written. The text
    // displayed is compared with the text sent.
    void toolTipShowsTheSynopsisAsText()
    {
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.list({5});
        QJsonObject pack = packJson(5, "Five");
        pack["synopsis"] = ToolTipText::hostile();
        fixture.addPack(pack);
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.rows(), QStringList{"Five"});
        const QModelIndex row = fixture.page->listModel()->index(0, 0);
        QCOMPARE(ToolTipText::shown(row.data(Qt::ToolTipRole)), ToolTipText::hostile());
    }

    // A list that is empty and a reply without the "packs" key both count as having no packs,
    // without a message. Only a reply that cannot be parsed is reported.
    void listRepliesWithoutPacks_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("message");
        QTest::newRow("empty list") << QByteArray(R"({"packs":[]})") << false;
        QTest::newRow("no packs") << QByteArray(R"({"status":"success"})") << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << true;
    }
    void listRepliesWithoutPacks()
    {
        QFETCH(QByteArray, reply);
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.ftb.serve("GET", apiPath + "all", reply);
        QVERIFY(fixture.open());
        QTRY_VERIFY(fixture.requestsOf("all") == 1 && !fixture.page->listModel()->isLoading());
        QTest::qWait(50);
        QCOMPARE(fixture.page->listModel()->rowCount(), 0);
        // Counts requests to any path: the list was asked for and no pack after it.
        QCOMPARE(fixture.ftb.requests().size(), 1);
        QTEST(fixture.page->messageLabel()->isVisibleTo(fixture.page), "message");
    }

    // A pack without versions is skipped, not treated as a failure: pack 9 behind it still loads,
    // unlike behind a record that cannot be read.
    void packWithoutVersionsIsLeftOut()
    {
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.list({5, 7, 9});
        fixture.addPack(packJson(5, "Five", {"1.0"}, 3));
        fixture.addPack(packJson(7, "Seven", {}, 2));
        fixture.addPack(packJson(9, "Nine", {"1.0"}, 1));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.rows(), (QStringList{"Five", "Nine"}));
    }

    // Replies are read, and what they lack reported, on a worker; the packs that read are listed.
    void repliesAreReadOnAWorker_data()
    {
        QTest::addColumn<QByteArray>("list");  // empty: packs 5, 7 and 9
        QTest::addColumn<QByteArray>("seven"); // empty: a pack without versions
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QStringList>("rows");
        // Only this case goes on to pack 9. A record that is not JSON ends the loading after pack
        // 5, and a broken list ends it before any pack.
        QTest::newRow("pack without versions")
            << QByteArray() << QByteArray() << "reason: lacking any versions" << QStringList{"Five", "Nine"};
        QTest::newRow("pack not JSON") << QByteArray() << QByteArray("<html>")
                                       << "Error while parsing JSON response from FTB" << QStringList{"Five"};
        QTest::newRow("list not JSON") << QByteArray("<html>") << QByteArray()
                                       << "Error while parsing JSON response from FTB" << QStringList{};
    }
    void repliesAreReadOnAWorker()
    {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, seven);
        QFETCH(QString, warning);
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        // An empty column stands for the ordinary reply, so each row of the table spells out only
        // what differs.
        if (list.isEmpty())
            fixture.list({5, 7, 9});
        else
            fixture.ftb.serve("GET", apiPath + "all", list);
        fixture.addPack(packJson(5, "Five", {"1.0"}, 3));
        if (seven.isEmpty())
            fixture.addPack(packJson(7, "Seven", {}, 2));
        else
            fixture.ftb.serve("GET", apiPath + "7", seven);
        fixture.addPack(packJson(9, "Nine", {"1.0"}, 1));
        // Has to exist before the page is opened, or warnings from the first replies would be
        // missed.
        LogCapture log;
        QVERIFY(fixture.open());
        // Waits for the warning as well as for the end of loading, since the page is also not
        // loading before it has begun.
        QTRY_VERIFY(!log.threadsLogging(warning).isEmpty() && !fixture.page->listModel()->isLoading());
        QTest::qWait(50);
        QTEST(fixture.rows(), "rows");
        const QList<QThread *> threads = log.threadsLogging(warning);
        QCOMPARE(threads.size(), 1);
        // The test runs on the GUI thread, so a different thread here shows that parsing did not
        // block the interface.
        QVERIFY(threads.first() != QThread::currentThread());
    }

    // A pack's record is kilobytes: one of megabytes stops the loading, saying why.
    void packPastItsCapStopsTheLoading()
    {
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.list({5, 7, 9});
        fixture.addPack(packJson(5, "Five", {"1.0"}, 3));
        QJsonObject huge = packJson(7, "Seven", {"1.0"}, 2);
        // 8 * 1024 * 1024 is 8,388,608 characters, each one byte in the JSON, so the description
        // alone makes a record of 8 MiB.
        huge["description"] = QString(8 * 1024 * 1024, QLatin1Char('x'));
        fixture.addPack(huge);
        fixture.addPack(packJson(9, "Nine", {"1.0"}, 1));
        QVERIFY(fixture.open());
        // Allows 20 seconds, as a body of this size takes longer to build and send than the small
        // ones elsewhere.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.page->messageLabel()->isVisibleTo(fixture.page), 20000);
        QCOMPARE(fixture.rows(), QStringList{"Five"});
        // The message has to name the size limit, so that this stop can be told from a parsing or
        // network error.
        QVERIFY2(fixture.page->messageLabel()->text().contains("bytes allowed for it"),
                 qPrintable(fixture.page->messageLabel()->text()));
    }

    void closingDuringLoadStartsOverOnReopening()
    {
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.list({5, 7});
        fixture.addPack(packJson(5, "Five", {"1.0"}, 2));
        fixture.addPack(packJson(7, "Seven", {"1.0"}, 1));
        // The reply to pack 7 is held back, which keeps the page in the middle of loading for as
        // long as the test needs.
        fixture.ftb.fail(FakePlatformServer::Failure::Hang, apiPath + "7");
        QVERIFY(fixture.open());
        // Leaving only makes sense once the request is under way; before that there would be
        // nothing to abort.
        QTRY_COMPARE(fixture.requestsOf("7"), 1);
        QVERIFY(fixture.leave());
        QVERIFY(fixture.page->listModel()->aborted());
        // The failure is lifted for the later reopening, then the held reply is let go. Its
        // arrival after the abort must not add a row, and the pause gives it time to do so.
        fixture.ftb.fail(FakePlatformServer::Failure::None, apiPath + "7");
        fixture.ftb.releaseHeld();
        QTest::qWait(100);
        QCOMPARE(fixture.rows(), QStringList{"Five"});

        // An aborted load starts again from the list, so "all" is asked for a second time, and
        // pack 5 must not appear twice.
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.rows(), (QStringList{"Five", "Seven"}));
        QCOMPARE(fixture.requestsOf("all"), 2);
        // Loaded whole, the catalogue is not asked for again.
        QVERIFY(fixture.leave());
        QVERIFY(fixture.open());
        QTest::qWait(100);
        QCOMPARE(fixture.requestsOf("all"), 2);
        QCOMPARE(fixture.rows(), (QStringList{"Five", "Seven"}));
    }

    // Pack 5 answers 300 ms late, yet it must still come first in the list model. The filter model
    // then puts pack 7 ahead, with 2 plays against 1.
    void slowPackRepliesStillArriveInOrder()
    {
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.list({5, 7});
        fixture.addPack(packJson(5, "Five", {"1.0"}, 1));
        fixture.addPack(packJson(7, "Seven", {"1.0"}, 2));
        fixture.ftb.delayMs = 300;
        fixture.ftb.fail(FakePlatformServer::Failure::Delay, apiPath + "5");
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->listModel()->rowCount(), 2);
        QCOMPARE(fixture.page->listModel()->index(0).data().toString(), QStringLiteral("Five"));
        QCOMPARE(fixture.rows(), (QStringList{"Seven", "Five"})); // most played first
    }

    // Qt reports the main Enter key and the keypad's as different keys, so both need their own
    // row.
    void returnAndKeypadEnterFilterWithoutAccepting_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void returnAndKeypadEnterFilterWithoutAccepting()
    {
        QFETCH(int, key);
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.list({5, 7});
        fixture.addPack(packJson(5, "SkyCraft Adventures"));
        fixture.addPack(packJson(7, "Ocean"));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->listModel()->rowCount(), 2);
        // With a pack selected the OK button is enabled, so a key press that got through to the
        // dialog could accept it. Without the selection the check below would prove little.
        fixture.select(0);
        QVERIFY(fixture.offered());
        QSignalSpy accepted(fixture.dialog.get(), &QDialog::accepted);
        // Stays at zero because the key is taken before the line edit handles it.
        QSignalSpy returned(fixture.page->searchEdit(), &QLineEdit::returnPressed);
        // The term is trimmed and matched without regard to case: "  craft " finds "SkyCraft
        // Adventures" and drops "Ocean".
        fixture.page->searchEdit()->setText(QStringLiteral("  craft "));
        QCOMPARE(fixture.rows(), QStringList{"SkyCraft Adventures"});
        // A keypad key carries the keypad modifier in real events, so the simulated one does too.
        QTest::keyClick(fixture.page->searchEdit(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(returned.size(), 0);
        QCOMPARE(accepted.size(), 0);
    }

    void sortingAndFiltering()
    {
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.list({11, 12, 13});
        // Names, plays and installs are chosen so that the three sortings give three different
        // orders; two sortings mixed up would show.
        fixture.addPack(packJson(11, "Pack 10", {"1.0"}, 5, 100));
        fixture.addPack(packJson(12, "Pack 2", {"1.0"}, 50, 1));
        fixture.addPack(packJson(13, "Alpha", {"1.0"}, 20, 10));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->listModel()->rowCount(), 3);
        QComboBox *sortBox = fixture.page->sortByBox();
        // Sorting by plays is the default, although it stands last in the box.
        QCOMPARE(sortBox->currentText(), QStringLiteral("Sort by Plays"));
        QStringList labels;
        for (int i = 0; i < sortBox->count(); ++i)
            labels << sortBox->itemText(i);
        QCOMPARE(labels, (QStringList{"Sort by Installs", "Sort by Name", "Sort by Plays"}));
        QCOMPARE(fixture.rows(), (QStringList{"Pack 2", "Alpha", "Pack 10"}));
        sortBox->setCurrentText(QStringLiteral("Sort by Installs"));
        QCOMPARE(fixture.rows(), (QStringList{"Pack 10", "Alpha", "Pack 2"}));
        sortBox->setCurrentText(QStringLiteral("Sort by Name"));
        // Numbers in names compare as numbers: "Pack 2" comes before "Pack 10", where plain text
        // order would reverse them.
        QCOMPARE(fixture.rows(), (QStringList{"Alpha", "Pack 2", "Pack 10"}));
        fixture.page->setSearchTerm(QStringLiteral("PACK"));
        QCOMPARE(fixture.rows(), (QStringList{"Pack 2", "Pack 10"}));
        // An empty term lifts the filter and brings back all three packs.
        fixture.page->setSearchTerm(QString());
        QCOMPARE(fixture.rows().size(), 3);
    }

    // The server lists versions oldest first and the box reverses them, so its first entry is the
    // newest and is what gets suggested on selection.
    void versionsAreListedNewestFirst()
    {
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.list({5});
        fixture.addPack(packJson(5, "Five", {"1.0", "1.1", "1.2"}));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->listModel()->rowCount(), 1);
        fixture.select(0);
        QComboBox *versions = fixture.page->versionSelectionBox();
        QStringList listed;
        for (int i = 0; i < versions->count(); ++i)
            listed << versions->itemText(i);
        QCOMPARE(listed, (QStringList{"1.2", "1.1", "1.0"}));
        QVERIFY(fixture.offered());
        QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("Five"));
        QCOMPARE(fixture.dialog->suggestedVersion(), QStringLiteral("1.2"));
        // Index 2 is the oldest of the three, and choosing it must change the suggested version at
        // once.
        versions->setCurrentIndex(2);
        QCOMPARE(fixture.dialog->suggestedVersion(), QStringLiteral("1.0"));

        // The row lost: nothing is offered.
        fixture.page->packView()->setCurrentIndex({});
        // Clearing the current row has to withdraw the offer, or OK would create an instance of a
        // pack no longer selected.
        QVERIFY(!fixture.offered());
    }

    void sharedLogoIsFetchedOnceAndOfferedOnceAtHand()
    {
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        // Registers the picture with the fake and gives the address both packs then use.
        const QString logo = fixture.ftb.addDownload(QStringLiteral("/art/sky.png"), pngLogo());
        fixture.list({5, 7});
        fixture.addPack(packJson(5, "Sky Pack", {"1.0"}, 2, 0, logo));
        fixture.addPack(packJson(7, "sky-pack", {"1.0"}, 1, 0, logo));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->listModel()->rowCount(), 2);
        // Selected before any row was drawn: the download starts, no icon is offered yet.
        fixture.select(0);
        QVERIFY(fixture.offered());
        // Watches from here on, so that the two changes counted below are those of the icons.
        QSignalSpy changed(fixture.page->listModel(), &QAbstractItemModel::dataChanged);
        // Asking for the decoration is what a view does when it draws a row. Both rows ask for the
        // same address, yet a single download must serve them.
        for (int row = 0; row < 2; ++row)
            fixture.page->listModel()->index(row).data(Qt::DecorationRole);
        // One change per row: each pack sharing the logo has to be told that its icon is there.
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(fixture.ftb.requests(QStringLiteral("/art/sky.png")).size(), 1);

        // Row 1 is "sky-pack", with fewer plays. Accepting leaves one icon file, its name formed
        // without the hyphen, and the request count below shows that the picture already fetched
        // was used.
        fixture.select(1);
        fixture.dialog->accept();
        QCOMPARE(QDir(fixture.bench.path(QStringLiteral("icons"))).entryList(QDir::Files),
                 QStringList{"ftb_skypack.png"});
        QCOMPARE(fixture.ftb.requests(QStringLiteral("/art/sky.png")).size(), 1);
    }

    void descriptionGoesThroughTheSafeView()
    {
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        QJsonObject pack = packJson(5, "Five");
        // One piece of each kind: a script element, a link that would run script and an ordinary
        // web link. Only the text and the web link may survive.
        pack["description"] = QStringLiteral("Hello <script>bad()</script>[js](javascript:alert(1)) [web](https://example.org/)");
        fixture.list({5});
        fixture.addPack(pack);
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->listModel()->rowCount(), 1);
        fixture.select(0);
        // The description is waited for rather than read at once, since rendering need not be
        // finished when the selection returns.
        QTRY_VERIFY(fixture.page->packDescription()->toPlainText().contains(QStringLiteral("Hello")));
        const QString html = fixture.page->packDescription()->toHtml();
        QVERIFY2(!html.contains(QStringLiteral("javascript")), qPrintable(html));
        QVERIFY(!fixture.page->packDescription()->toPlainText().contains(QStringLiteral("bad()")));
        QVERIFY(html.contains(QStringLiteral("https://example.org/")));
    }

    // A description cut at the view's bounds leads to the pack's web page when its links name
    // one as a web address; otherwise the cut line stands without a link, and the pack is listed.
    void cutDescriptionLeadsToItsPage_data()
    {
        QTest::addColumn<QJsonValue>("links");
        QTest::addColumn<QString>("link"); // empty: none
        const auto entry = [](const QString &type, const QString &address) {
            return QJsonObject{{"id", 1}, {"name", "Link"}, {"type", type}, {"link", address}};
        };
        // The website entry comes second on purpose: taking the first link whatever its type would
        // lead to the issue tracker.
        QTest::newRow("web page among others")
            << QJsonValue(QJsonArray{entry("issues", "https://issues.example/long"),
                                     entry("website", "https://ftb.example/pack/long")})
            << "https://ftb.example/pack/long";
        QTest::newRow("script") << QJsonValue(QJsonArray{entry("website", "javascript:alert(1)")}) << "";
        QTest::newRow("issue tracker only") << QJsonValue(QJsonArray{entry("issues", "https://issues.example/long")}) << "";
        // A string where a list is expected must not make the record unreadable; the pack still
        // loads, without a link.
        QTest::newRow("not a list") << QJsonValue("https://ftb.example/pack/long") << "";
        QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << "";
    }

    void cutDescriptionLeadsToItsPage()
    {
        QFETCH(QJsonValue, links);
        QFETCH(QString, link);
        QJsonObject pack = packJson(5, "Long");
        // 50,000 characters exceed what the view shows, so the description is cut and the closing
        // line appears.
        pack["description"] = QString(50000, QLatin1Char('x'));
        // Undefined stands for a record without the key, which differs from a key holding an empty
        // list.
        if (!links.isUndefined())
            pack["links"] = links;
        FtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.list({5});
        fixture.addPack(pack);
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->listModel()->rowCount(), 1);
        fixture.select(0);
        ProjectDescriptionPage *description = fixture.page->packDescription();
        QTRY_VERIFY(description->toPlainText().contains(QStringLiteral("Only the beginning")));
        // Compares all links in the document, so an extra link fails as surely as a missing one.
        QCOMPARE(linksOf(description->document()), link.isEmpty() ? QStringList() : QStringList{link});
    }
};

// Makes the application object, runs the slots and returns the result. The moc output is included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(FtbPageTest)
#include "FtbPageTest.moc"
