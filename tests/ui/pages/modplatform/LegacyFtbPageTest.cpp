/*
 * Tests the legacy FTB page from its list models up to the files it leaves on disk. Filter,
 * sorting and row tests fill the models directly. The page tests set up a LegacyFtbBench, serve
 * lists or failures from the fake, open the page and poll until rows or a message arrive; after
 * that, many checks read at once, since they concern data already loaded. Tests of private codes
 * destroy the dialog before they look at the codes file, so they see what a closed page leaves
 * behind.
 */
#include "tests/ui/pages/modplatform/LegacyFtbBench.h"

#include "net/NetJob.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/ToolTipText.h"
#include "ui/pages/modplatform/legacy_ftb/PrivatePackCodes.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

using LegacyFTB::FilterModel;
using LegacyFTB::Modpack;
using LegacyFTB::ModpackList;
using LegacyFTB::PackType;

namespace {

// Each description contains the word "mods", which the filter test relies on to show that
// descriptions are not searched. An empty code marks a pack that is not private.
Modpack makePack(const QString &name, const QString &mcVersion = QString(), const QString &code = QString())
{
    Modpack pack;
    pack.name = name;
    pack.mcVersion = mcVersion;
    pack.packCode = code;
    pack.description = QStringLiteral("All about %1, with its mods").arg(name);
    return pack;
}

// Records the questions about retrying a failed download that would reach the user.
struct RetryQuestions {
    // The prompt is set for NetJob as a whole, not for one job. The destructor has to clear it, or
    // later jobs would call into an object that is gone.
    explicit RetryQuestions(LegacyFtbBench &fixture)
    {
        fixture.bench.profile.global().findOrRegister(QStringLiteral("NumberOfManualRetries"), 1);
        NetJob::setRetryPrompt([this](const NetJobRetryQuestion &, std::function<void(bool)>) -> NetJob::ClosePrompt {
            // Counts the question and leaves it unanswered: the callback is not called, and the
            // empty result gives the job nothing to close.
            ++asked;
            return {};
        });
    }
    ~RetryQuestions() { NetJob::setRetryPrompt({}); }
    int asked = 0;
};

} // namespace

// Each slot creates the models or the fixture it needs, so one can be run alone by name.
class LegacyFtbPageTest : public QObject {
    Q_OBJECT

private slots:
    void questionShowsThePackCodeAsText()
    {
        const QString text = QStringLiteral("Failed to download pack information for code %1.\nShould it be removed now?")
                                 .arg(ToolTipText::hostile());
        QString shown;
        // confirm() blocks until its box is closed, so the answer has to come from a timer already
        // running in the box's own event loop.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&answer, &shown] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The first ticks may come before the box is up; the timer then tries again 20 ms
            // later.
            if (!box)
                return;
            // Stopped before the click, so no later tick can answer a second time.
            answer.stop();
            shown = ToolTipText::shown(box->text());
            box->button(QMessageBox::No)->click();
        });
        answer.start(20);
        QVERIFY(!LegacyFTB::Page::dialogPrompts().confirm(nullptr, QStringLiteral("FTB private packs"), text));
        // Equality with the raw text shows that markup inside a code reaches the user as plain
        // characters.
        QCOMPARE(shown, text);
    }

    void filterMatchesNameOrCode_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("shown");
        // No sorting is set, so the rows keep the order in which they were filled in.
        QTest::newRow("no term") << "" << QStringList{"The Tekkit Pack", "Skies", "Private abc", "Private ABC"};
        QTest::newRow("part of the name, any case") << "tekkit" << QStringList{"The Tekkit Pack"};
        QTest::newRow("description is not searched") << "mods" << QStringList{};
        // The text after the hash is compared with the whole code, so an empty one matches exactly
        // the packs whose code is empty.
        QTest::newRow("a hash alone: packs without code") << "#" << QStringList{"The Tekkit Pack", "Skies"};
        QTest::newRow("exact code") << "#abc" << QStringList{"Private abc"};
        // Codes differ by case, unlike names: "#ABC" must not find "abc", while "tekkit" finds
        // "Tekkit".
        QTest::newRow("code of another case") << "#ABC" << QStringList{"Private ABC"};
    }
    void filterMatchesNameOrCode()
    {
        QFETCH(QString, term);
        QFETCH(QStringList, shown);
        LegacyFTB::ListModel list(nullptr);
        FilterModel filter(nullptr);
        filter.setSourceModel(&list);
        // Attached before the list is filled, so the tester also watches the rows being inserted
        // and reports broken model rules as test failures.
        QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.fill({makePack("The Tekkit Pack"), makePack("Skies"), makePack("Private abc", {}, "abc"),
                   makePack("Private ABC", {}, "ABC")});
        filter.setSearchTerm(term);
        QStringList names;
        for (int row = 0; row < filter.rowCount(); ++row)
            names << filter.index(row, 0).data().toString();
        QCOMPARE(names, shown);
    }

    void sortingForTheDescendingView_data()
    {
        QTest::addColumn<int>("sorting");
        QTest::addColumn<QStringList>("shown");
        // Versions are compared by number: 1.10 is newer than 1.9, although it comes first as
        // text.
        QTest::newRow("game version: newest first")
            << int(FilterModel::ByGameVersion) << QStringList{"D 1.10", "C 1.9", "A 1.7.10", "B 1.6.4"};
        // The names are chosen so that this order, A B C D, differs from the order by version, D C
        // A B.
        QTest::newRow("name: natural, ascending")
            << int(FilterModel::ByName) << QStringList{"A 1.7.10", "B 1.6.4", "C 1.9", "D 1.10"};
    }
    void sortingForTheDescendingView()
    {
        QFETCH(int, sorting);
        QFETCH(QStringList, shown);
        LegacyFTB::ListModel list(nullptr);
        FilterModel filter(nullptr);
        filter.setSourceModel(&list);
        // Filled as C, A, D, B, which matches neither expected order, so a filter that does not
        // sort fails both rows.
        list.fill({makePack("C 1.9", "1.9"), makePack("A 1.7.10", "1.7.10"), makePack("D 1.10", "1.10"),
                   makePack("B 1.6.4", "1.6.4")});
        filter.setSorting(FilterModel::Sorting(sorting));
        // Descending for both sortings. Versions then run from the newest down, while for names
        // the filter has to turn its comparison round to still give A first.
        filter.sort(0, Qt::DescendingOrder);
        QStringList names;
        for (int row = 0; row < filter.rowCount(); ++row)
            names << filter.index(row, 0).data().toString();
        QCOMPARE(names, shown);
        // The translated text of the current sorting has to be a key of the available ones, and
        // has to lead back to the same value.
        QCOMPARE(filter.getAvailableSortings().value(filter.translateCurrentSorting()), FilterModel::Sorting(sorting));
    }

    void rowsShowTheirState()
    {
        LegacyFTB::ListModel list(nullptr);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Modpack broken = makePack("broken");
        // With both flags set the row must take the colour for broken, so that flag goes before
        // bugged.
        broken.broken = broken.bugged = true;
        Modpack bugged = makePack("bugged");
        bugged.bugged = true;
        Modpack whole = makePack("whole");
        // One character over the limit: the tool tip keeps 97 and adds "...", which makes 100. The
        // pack "exact" has 100 and is shown whole.
        whole.description = QString(101, 'd');
        Modpack exact = makePack("exact");
        exact.description = QString(100, 'e');
        list.fill({broken, bugged, whole, exact});
        QCOMPARE(list.index(0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 50));
        QCOMPARE(list.index(1).data(Qt::ForegroundRole).value<QColor>(), QColor(244, 229, 66));
        QVERIFY(!list.index(2).data(Qt::ForegroundRole).isValid());
        QCOMPARE(ToolTipText::shown(list.index(2).data(Qt::ToolTipRole)), QString(97, 'd') + "...");
        QCOMPARE(ToolTipText::shown(list.index(3).data(Qt::ToolTipRole)), QString(100, 'e'));
        // This role gives the description uncut, whatever the tool tip does to it.
        QCOMPARE(list.index(2).data(Qt::UserRole + 2).toString(), QString(101, 'd'));
        LegacyFTB::ListModel longer(nullptr);
        // The list under test has rows 0 to 3, so an index for row 5 has to come from a longer
        // model. The list must answer it with a text and not read past its end.
        longer.fill(ModpackList(6, whole));
        for (const int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::UserRole)})
            QCOMPARE(list.data(longer.index(5), role).toString(), QStringLiteral("INVALID INDEX 5"));

        // Removing a row takes only that row.
        list.remove(1);
        // Row 1 was "bugged", so "whole" moves up from row 2 to row 1.
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.at(1).name, QStringLiteral("whole"));

        // A description is no markup in its tool tip.
        Modpack hostile = makePack("hostile");
        hostile.description = ToolTipText::hostile();
        LegacyFTB::ListModel hostileList(nullptr);
        hostileList.fill({hostile});
        QCOMPARE(ToolTipText::shown(hostileList.index(0).data(Qt::ToolTipRole)), ToolTipText::hostile());
    }

    void searchFollowsTheShownTab()
    {
        LegacyFtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.ftb.publicList = LegacyFtbBench::list({LegacyFtbBench::pack("Sky Public"), LegacyFtbBench::pack("Other")});
        fixture.ftb.thirdPartyList =
            LegacyFtbBench::list({LegacyFtbBench::pack("Sky Third"), LegacyFtbBench::pack("Else")});
        QVERIFY(fixture.open());
        // Both lists have to be in before the search starts, because the checks after it do not
        // all wait.
        QTRY_COMPARE(fixture.shown(PackType::Public).size(), 2);
        QTRY_COMPARE(fixture.shown(PackType::ThirdParty).size(), 2);

        // Spaces around the term and its case do not count: "  sky " still finds "Sky Public".
        fixture.page->searchEdit()->setText(QStringLiteral("  sky "));
        QCOMPARE(fixture.shown(PackType::Public), QStringList{"Sky Public"});
        // The hidden tab still shows both of its rows; the term reaches it only when it is opened.
        QCOMPARE(fixture.shown(PackType::ThirdParty).size(), 2);

        // A pack offered on one tab is withdrawn by going to another, which takes the search text.
        fixture.select(PackType::Public, 0);
        QTRY_VERIFY(fixture.offered());
        QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("Sky Public"));
        QTRY_VERIFY(fixture.page->packDescription(PackType::Public)->toPlainText().contains("About Sky Public"));
        fixture.page->tabWidget()->setCurrentIndex(1);
        QCOMPARE(fixture.shown(PackType::ThirdParty), QStringList{"Sky Third"});
        // The new tab starts with nothing chosen: the offer, the versions, the current row and the
        // description all have to be empty, or a pack from the other tab could still be created.
        QVERIFY(!fixture.offered());
        QVERIFY(fixture.versions().isEmpty());
        QVERIFY(!fixture.page->packList(PackType::ThirdParty)->currentIndex().isValid());
        QVERIFY(fixture.page->packDescription(PackType::ThirdParty)->toPlainText().isEmpty());
    }

    void versionsOfThePack_data()
    {
        QTest::addColumn<QString>("oldVersions");
        QTest::addColumn<QStringList>("versions");
        // The old versions keep their order and the current one, 1.0.2, is added at the end
        // because it is not among them.
        QTest::newRow("current version after the old ones") << "1.0.1;1.0.0" << QStringList{"1.0.1", "1.0.0", "1.0.2"};
        // The current version is already listed, so it is not added a second time.
        QTest::newRow("current version among them") << "1.0.2;1.0.1" << QStringList{"1.0.2", "1.0.1"};
    }
    void versionsOfThePack()
    {
        QFETCH(QString, oldVersions);
        QFETCH(QStringList, versions);
        LegacyFtbBench fixture;
        QVERIFY(fixture.setUp());
        fixture.ftb.publicList = LegacyFtbBench::list({LegacyFtbBench::pack("Skies", "1.7.10", "1.0.2", oldVersions)});
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.shown(PackType::Public).size(), 1);
        fixture.select(PackType::Public, 0);
        QCOMPARE(fixture.versions(), versions);
        QVERIFY(fixture.offered());
        // The first entry is the one suggested, even where the current version stands last: the
        // first row suggests 1.0.1, not 1.0.2.
        QCOMPARE(fixture.dialog->suggestedVersion(), versions.first());
        // Both rows list at least two versions, so index 1 exists in each.
        fixture.page->versionSelectionBox()->setCurrentIndex(1);
        QCOMPARE(fixture.dialog->suggestedVersion(), versions.at(1));
    }

    void listsThatCannotBeFetchedShowInThePage()
    {
        LegacyFtbBench fixture;
        QVERIFY(fixture.setUp());
        // Only the public list fails here; the test after this one makes both unavailable.
        fixture.ftb.fail(FakePlatformServer::Failure::ServerError, QStringLiteral("/FTB2/static/modpacks.xml"));
        QVERIFY(fixture.open());
        // isHidden() tells whether the label itself was hidden; isVisible() would also be false
        // whenever a parent is not on screen.
        QTRY_VERIFY(!fixture.page->messageLabel()->isHidden());
        QVERIFY(fixture.shown(PackType::Public).isEmpty());
        QVERIFY(!fixture.offered());
    }

    // Lists that cannot be had are named in the page at once, without a question about
    // retrying that the user may never see.
    void unreachableListsAreNamedInThePage_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("connection refused") << true;
        QTest::newRow("server error") << false;
    }
    void unreachableListsAreNamedInThePage()
    {
        QFETCH(bool, refused);
        LegacyFtbBench fixture;
        QVERIFY(fixture.setUp());
        RetryQuestions questions(fixture);
        if (refused) {
            // Listening and closing again yields a port that was free a moment ago, so a
            // connection to it is refused rather than left waiting.
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost));
            const quint16 port = gone.serverPort();
            gone.close();
            // Replaces the address that setUp() installed, and has to do so before open(), so that
            // the page asks the closed port.
            fixture.bench.profile.meta().services().platforms.legacyFtbDownloadBase =
                QStringLiteral("https://127.0.0.1:%1/FTB2/").arg(port);
        } else {
            // Both lists lie below this path, so both of them fail.
            fixture.ftb.fail(FakePlatformServer::Failure::ServerError, QStringLiteral("/FTB2/static/"));
        }
        QVERIFY(fixture.open());
        QTRY_VERIFY(!fixture.page->messageLabel()->isHidden());
        const QString text = fixture.page->messageLabel()->text();
        // The user has to learn which lists are missing and which host was asked, so the message
        // must hold all three texts.
        for (const char *named : {"Public Packs", "Third Party Packs", "127.0.0.1"})
            QVERIFY2(text.contains(QLatin1String(named)), qPrintable(text));
        // Checked once the message is up: by then the failure has been handled, and a question
        // would have been counted.
        QCOMPARE(questions.asked, 0);
        QVERIFY(fixture.shown(PackType::Public).isEmpty());
    }

    // The dialog closed while the lists and a private pack are still loading: every request
    // ends with it.
    void closingWhileListsLoadEndsTheirRequests()
    {
        LegacyFtbBench fixture;
        QVERIFY(fixture.setUp());
        // The stored code adds a request for a private pack to those for the two lists, which
        // makes the three awaited below.
        QVERIFY(TestFiles::write(fixture.codesFile(), "abc\n"));
        // Requests that are never answered are certain to be still running when the dialog is
        // destroyed.
        fixture.ftb.fail(FakePlatformServer::Failure::Hang, QStringLiteral("/FTB2/static/"));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.ftb.requests().size(), 3);
        // Starts after the requests are out, so it holds only what is logged while the dialog
        // closes.
        LogCapture log;
        fixture.dialog.reset();
        // The page's fetcher goes later, and the jobs it held after it.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString &message : log.messages())
            QVERIFY2(!message.contains(QStringLiteral("disposed while running")), qPrintable(message));
    }

    void privateCodesReachTheFile_data()
    {
        QTest::addColumn<QString>("before"); // file contents; "<none>": no file
        QTest::addColumn<QStringList>("entered");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("after"); // sorted lines
        QTest::newRow("nothing changed: no file made") << "<none>" << QStringList{} << QList<bool>{} << 0
                                                       << QStringList{"<none>"};
        // Each entry of the code gives a row of its own, but the file holds the code once.
        QTest::newRow("added twice: listed twice, kept once")
            << "<none>" << QStringList{"abc", "abc"} << QList<bool>{} << 2 << QStringList{"abc"};
        // The carriage returns and the empty line must not become codes: two codes are read, and
        // with the entered one there are three rows.
        QTest::newRow("Windows lines and empty ones") << "abc\r\n\r\ndef\r\n" << QStringList{"ghi"} << QList<bool>{}
                                                      << 3 << QStringList{"abc", "def", "ghi"};
        // Yes to the question about removal: the code "nope" has no row and must not reach the
        // file.
        QTest::newRow("failed code forgotten") << "abc" << QStringList{"nope"} << QList<bool>{true} << 1
                                               << QStringList{"abc"};
        // No to the same question: there is still no row, but the code stays in the file for
        // another try.
        QTest::newRow("failed code kept") << "abc" << QStringList{"nope"} << QList<bool>{false} << 1
                                          << QStringList{"abc", "nope"};
    }
    void privateCodesReachTheFile()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, entered);
        QFETCH(QList<bool>, answers);
        QFETCH(int, rows);
        QFETCH(QStringList, after);
        LegacyFtbBench fixture;
        QVERIFY(fixture.setUp());
        for (const char *code : {"abc", "def", "ghi"})
            fixture.ftb.servePrivateList(code, LegacyFtbBench::list({LegacyFtbBench::pack(QStringLiteral("Pack ") + code)}));
        fixture.ftb.serve("GET", "/FTB2/static/nope.xml", "", 404);
        // Written before the page opens, as that is when stored codes are loaded. The file object
        // ends with this block, which closes it and flushes the text to disk.
        if (before != "<none>") {
            QFile file(fixture.codesFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before.toUtf8());
        }
        fixture.answers = answers;
        fixture.codesToEnter = entered;
        QVERIFY(fixture.open());
        // Index 2 is the tab of private packs, after the public and the third-party one.
        fixture.page->tabWidget()->setCurrentIndex(2);
        // Each click takes the next code from the fixture's script.
        for (int i = 0; i < entered.size(); ++i)
            fixture.page->addPackButton()->click();
        QTRY_COMPARE(fixture.shown(PackType::Private).size(), rows);
        // Only rows with a code that fails script an answer, and the question must come exactly
        // once and name that code.
        if (!answers.isEmpty()) {
            QTRY_COMPARE(fixture.questions.size(), 1);
            QCOMPARE(fixture.questions.first(),
                     "FTB private packs|Failed to download pack information for code nope.\nShould it be removed now?");
        }
        // Runs the event loop a little longer, so that events still waiting are handled before the
        // dialog goes.
        QTest::qWait(50);
        fixture.dialog.reset();
        QCOMPARE(fixture.codesOnDisk(), after);
    }

    void removingAPrivatePackForgetsItsCode()
    {
        LegacyFtbBench fixture;
        QVERIFY(fixture.setUp());
        for (const char *code : {"abc", "def", "ghi"})
            fixture.ftb.servePrivateList(code, LegacyFtbBench::list({LegacyFtbBench::pack(QStringLiteral("Pack ") + code)}));
        QFile file(fixture.codesFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Neither sorted nor ended by a line feed, so the expected order of rows must come from
        // the sorting chosen below.
        file.write("ghi\nabc\ndef");
        file.close();
        QVERIFY(fixture.open());
        fixture.page->tabWidget()->setCurrentIndex(2);
        QTRY_COMPARE(fixture.shown(PackType::Private).size(), 3);
        // Fixes the order of the rows, so that row 1 is known to be "Pack def".
        fixture.page->sortByBox()->setCurrentText(QStringLiteral("Sort by Name"));
        QCOMPARE(fixture.shown(PackType::Private), (QStringList{"Pack abc", "Pack def", "Pack ghi"}));

        // No: nothing changes.
        fixture.select(PackType::Private, 1);
        QVERIFY(fixture.offered());
        fixture.answers = {false};
        fixture.page->removePackButton()->click();
        QCOMPARE(fixture.shown(PackType::Private).size(), 3);

        fixture.answers = {true};
        fixture.page->removePackButton()->click();
        // Questions add up over the test. The second names the same pack, which shows that the
        // refusal left the selection as it was.
        QCOMPARE(fixture.questions, (QStringList{"Remove pack|Are you sure you want to remove pack Pack def?",
                                                 "Remove pack|Are you sure you want to remove pack Pack def?"}));
        // Sorting by name still applies to the two packs left, and the offer for the removed pack
        // has to go with its row.
        QCOMPARE(fixture.shown(PackType::Private), (QStringList{"Pack abc", "Pack ghi"}));
        QVERIFY(!fixture.offered());
        fixture.dialog.reset();
        QCOMPARE(fixture.codesOnDisk(), (QStringList{"abc", "ghi"}));
    }

    void unreadableCodesFileIsKept()
    {
        LegacyFtbBench fixture;
        QVERIFY(fixture.setUp());
        // A folder where the file should be: it exists but cannot be read as one.
        QVERIFY(QDir().mkpath(fixture.codesFile()));
        {
            // Something inside the folder shows whether it was touched: if the folder were cleared
            // or replaced by a new codes file, this file would be gone.
            QFile keep(fixture.codesFile() + "/keep");
            QVERIFY(keep.open(QIODevice::WriteOnly));
        }
        fixture.ftb.servePrivateList("abc", LegacyFtbBench::list({LegacyFtbBench::pack("Pack abc")}));
        fixture.codesToEnter = {"abc"};
        QVERIFY(fixture.open());
        fixture.page->tabWidget()->setCurrentIndex(2);
        // Adds a code, so the page has something to save when it closes.
        fixture.page->addPackButton()->click();
        QTRY_COMPARE(fixture.shown(PackType::Private).size(), 1);
        // Announced before the dialog closes, because that is when the warning comes. The test
        // fails if it does not, so this also checks that the refusal to write is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Not writing third party FTB pack codes to"));
        fixture.dialog.reset();
        QVERIFY(QFileInfo(fixture.codesFile() + "/keep").isFile());
    }

    void logoBecomesTheIcon_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("icon");
        QTest::newRow("plain name") << "Skies.png" << "ftb_Skies.png";
        QTest::newRow("already prefixed") << "ftb_skies.png" << "ftb_skies.png";
        // The prefix is recognised in any case and without an underscore, so nothing is put in
        // front.
        QTest::newRow("prefixed in capitals") << "FTBSkies.png" << "FTBSkies.png";
        // Only the last part of the path counts, so the icon lands in the icons folder and not
        // above it.
        QTest::newRow("a path") << "../up.png" << "ftb_up.png";
    }
    void logoBecomesTheIcon()
    {
        QFETCH(QString, logo);
        QFETCH(QString, icon);
        LegacyFtbBench fixture;
        QVERIFY(fixture.setUp());
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        image.save(&buffer, "PNG");
        // The whole name is encoded as one part of the path: "../up.png" is asked for as
        // "..%2Fup.png", so the slash does not lead to another folder.
        fixture.ftb.serve("GET", QStringLiteral("/FTB2/static/") + QString::fromLatin1(QUrl::toPercentEncoding(logo)), png);
        fixture.ftb.publicList =
            LegacyFtbBench::list({LegacyFtbBench::pack("Skies", "1.7.10", "1.0", QString(), logo)});
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.shown(PackType::Public).size(), 1);
        LegacyFTB::ListModel *model = fixture.page->listModel(PackType::Public);
        // Has to listen before the first request for the picture, or its arrival could be missed.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // Asking for the decoration makes the model fetch the logo; the changed row then tells
        // that it has arrived.
        model->index(0).data(Qt::DecorationRole);
        QTRY_COMPARE(changed.size(), 1);
        fixture.select(PackType::Public, 0);
        QVERIFY(fixture.offered());
        // Accepted only after the logo is in, since the icon is made from it. Exactly one file of
        // the expected name may then be in the icons folder.
        fixture.dialog->accept();
        QCOMPARE(QDir(fixture.bench.path(QStringLiteral("icons"))).entryList(QDir::Files), QStringList{icon});
    }

    void codesFileUnit()
    {
        // Written without a final line feed; read back whole; a change before any read keeps the file.
        QTemporaryDir dir;
        // The content has an empty line in the middle and no line feed at the end, so reading has
        // to skip the first and must not lose "def".
        const QString path = dir.filePath("codes.txt");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("abc\n\ndef");
        }
        {
            // The scope matters: the object has to be destroyed before the file is read below.
            // Adding comes first, with no read asked for, and the old codes must still survive.
            LegacyFTB::PrivatePackCodes codes(path);
            codes.add(QStringLiteral("ghi"));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A final line feed would give an empty last entry when the text is split, as
        // codesOnDisk() does as well.
        QVERIFY(!bytes.endsWith('\n'));
        QStringList lines = QString::fromUtf8(bytes).split('\n');
        lines.sort();
        QCOMPARE(lines, (QStringList{"abc", "def", "ghi"}));
    }
};

// The tests create widgets and so need a full QApplication, which this macro sets up when the
// widgets module is in use.
QTEST_MAIN(LegacyFtbPageTest)
#include "LegacyFtbPageTest.moc"
