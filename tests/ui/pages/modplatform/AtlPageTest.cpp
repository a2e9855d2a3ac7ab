/*
 * Drives the ATLauncher page of the new-instance dialog against a local fake server and checks
 * what the user would see and could install. A test builds the pack index as JSON, gives it to the
 * fixture, opens the page and waits for the list model to load. The packs then pass through the
 * filter model to the view, whose current row decides the description, the versions and the task
 * offered to the dialog. The index must be served before the page is opened, because it is
 * requested once and the tests count the requests.
 */
#include "net/cache/HttpMetaCache.h"
#include "tests/modplatform/fakes/FakeAtLauncher.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ToolTipText.h"
#include "tests/ui/DocumentLinks.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/modplatform/atlauncher/AtlFilterModel.h"
#include "ui/pages/modplatform/atlauncher/AtlListModel.h"
#include "ui/pages/modplatform/atlauncher/AtlPage.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTreeView>

#include <memory>

namespace {

// The defaults describe a pack that can be installed: public, not a system pack, and with one
// version. A test changes just the field it is about. Versions keep their given order, and the
// page offers the first one by default.
QJsonObject pack(int id, int position, const QString &name, const QStringList &versions = {"1.0"},
                 const QString &type = "public", bool system = false)
{
    QJsonArray list;
    for (const QString &version : versions)
        list.append(QJsonObject{{"version", version}, {"minecraft", "1.20.1"}});
    return {{"id", id},
            {"position", position},
            {"name", name},
            {"type", type},
            {"versions", list},
            {"system", system},
            {"description", QStringLiteral("About %1\nsecond line").arg(name)}};
}

// An empty array gives "[]", a valid index without packs. That is not the same as a null
// QByteArray, for which setUp() serves nothing.
QByteArray index(const QJsonArray &packs)
{
    return QJsonDocument(packs).toJson(QJsonDocument::Compact);
}

// The new-instance dialog over the loopback ATLauncher fake, with its ATLauncher page.
struct AtlBench {
    // Declaration order matters: members are destroyed in reverse, so the dialog goes before the
    // fake server and the services it uses.
    NewInstanceBench bench;
    FakeAtLauncher atl;
    std::unique_ptr<NewInstanceDialog> dialog;
    // Not owned here. The page belongs to the dialog and is valid only while the dialog exists.
    AtlPage *page = nullptr;
    const QString indexPath = QStringLiteral("/containers/atl/launcher/json/packsnew.json");

    // Must succeed before any other member is used, as page stays null until its end. The server
    // and the settings are put in place before the dialog is built, so that the page starts out
    // with them.
    bool setUp(const QByteArray &packs)
    {
        if (!bench.setUp() || !atl.isListening())
            return false;
        TestServices &services = bench.profile.meta().services();
        atl.install(services.platforms);
        // A CurseForge key is set: it must still not travel to ATLauncher.
        services.capabilityFlags |= AppServices::SupportsFlame;
        services.flameKey = QStringLiteral("secret-curseforge-key");
        bench.profile.meta().cache().registerBase(QStringLiteral("ATLauncherPacks"),
                                                  bench.path(QStringLiteral("cache/ATLauncherPacks")));
        // A null array leaves the path unserved, which is the "no index on the server" row. An
        // empty but non-null reply would still be served.
        if (!packs.isNull())
            atl.serve("GET", indexPath, packs);
        dialog = std::make_unique<NewInstanceDialog>(bench.services(), QString(), QString());
        // The cast gives null both when there is no page with this id and when the page is of
        // another type, and setUp() then reports failure.
        page = dynamic_cast<AtlPage *>(dialog->container()->getPage(QStringLiteral("atl")));
        return page != nullptr;
    }
    bool open() { return dialog->container()->selectPage(QStringLiteral("atl")); }
    // The OK button is enabled only while a page has offered a task, so its state shows whether
    // the current selection can be installed.
    bool offered() const { return NewInstanceBench::okButton(*dialog)->isEnabled(); }
    // The names the view shows, top to bottom.
    QStringList shown() const
    {
        QStringList names;
        // Reads the view's own model and not listModel(), so the names reflect the search and the
        // sorting.
        const QAbstractItemModel *model = page->packView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }
};

} // namespace

// Tests build their own AtlBench for each data row, so the request counts start from zero and no
// index is left over from an earlier row.
class AtlPageTest : public QObject {
    Q_OBJECT

private slots:
    void indexKeepsInstallablePacks_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("failed"); // the page says why the list is empty
        // Each pack after the first breaks one condition: private type, system flag, no versions.
        // The reply itself is well formed, so the page shows no message even when nothing remains.
        QTest::newRow("private, system and empty packs left out")
            << index({pack(1, 1, "Open"), pack(2, 2, "Hidden", {"1.0"}, "private"),
                      pack(3, 3, "Internal", {"1.0"}, "public", true), pack(4, 4, "Empty", {})})
            << QStringList{"Open"} << false;
        QTest::newRow("nothing to show")
            << index({pack(2, 2, "Hidden", {"1.0"}, "private")}) << QStringList{} << false;
        QTest::newRow("empty index") << index({}) << QStringList{} << false;
        QJsonObject broken = pack(3, 3, "Broken");
        broken.remove("id");
        // Two good packs surround no result here: the missing id in the third makes the whole
        // reply fail, so a partly read index is not shown.
        QTest::newRow("one malformed pack drops the whole reply")
            << index({pack(1, 1, "A"), pack(2, 2, "B"), broken}) << QStringList{} << true;
        QTest::newRow("root is an object") << QByteArray(R"({"packs":[]})") << QStringList{} << true;
        QTest::newRow("not json") << QByteArray("<html>") << QStringList{} << true;
        QTest::newRow("no index on the server") << QByteArray() << QStringList{} << true;
    }
    void indexKeepsInstallablePacks()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, names);
        QFETCH(bool, failed);
        AtlBench fixture;
        QVERIFY(fixture.setUp(reply));
        QAbstractItemModelTester tester(fixture.page->listModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Must be connected before the page opens. It counts insertions and not rows: the packs
        // arrive in one batch, and an empty list must announce no insertion at all.
        QSignalSpy inserted(fixture.page->listModel(), &QAbstractItemModel::rowsInserted);
        QVERIFY(fixture.open());
        // Waits for the end of loading and not for rows, because most of the data rows expect
        // none.
        QTRY_VERIFY(!fixture.page->listModel()->isLoading());
        QCOMPARE(fixture.shown(), names);
        QCOMPARE(inserted.size(), names.isEmpty() ? 0 : 1);
        // isVisibleTo() asks whether the label would show if the page did, so the check does not
        // depend on the dialog being on screen.
        QCOMPARE(fixture.page->messageLabel()->isVisibleTo(fixture.page), failed);
        if (failed)
            QVERIFY(!fixture.page->messageLabel()->text().isEmpty());
        const auto requests = fixture.atl.requests(fixture.indexPath);
        QCOMPARE(requests.size(), 1);
        // This is the header in which a CurseForge key travels. setUp() configures one, so its
        // absence here means something.
        QVERIFY(!requests.first().hasHeader("x-api-key"));
        // The list holds one pack at most, so row 5 does not exist and index() returns an invalid
        // index, whose row is -1. data() has to answer that with this text and not read past the
        // list.
        QCOMPARE(fixture.page->listModel()->data(fixture.page->listModel()->index(5, 0), Qt::DisplayRole),
                 QVariant(QStringLiteral("INVALID INDEX -1")));
    }

    // The index runs to megabytes: it is read, and what does not read reported, on a worker.
    void indexIsReadOnAWorker_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("warning");
        QJsonObject broken = pack(2, 2, "Broken");
        broken.remove("id");
        QTest::newRow("malformed pack")
            << index({pack(1, 1, "A"), broken}) << "Error while reading pack manifest from ATLauncher:";
        QTest::newRow("not json") << QByteArray("<html>") << "Error while parsing JSON response from ATL:";
    }
    void indexIsReadOnAWorker()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, warning);
        AtlBench fixture;
        QVERIFY(fixture.setUp(reply));
        // Created before the page opens, so that it is already listening when the worker logs.
        LogCapture log;
        QVERIFY(fixture.open());
        QTRY_VERIFY(!fixture.page->listModel()->isLoading());
        QTRY_VERIFY(fixture.page->messageLabel()->isVisibleTo(fixture.page));
        QVERIFY2(
            fixture.page->messageLabel()->text().startsWith("Could not read the list of ATLauncher packs: "),
            qPrintable(fixture.page->messageLabel()->text()));
        const QList<QThread *> threads = log.threadsLogging(warning);
        QCOMPARE(threads.size(), 1);
        // Only the pointers are compared. The worker thread may have ended by now, so it must not
        // be dereferenced.
        QVERIFY(threads.first() != QThread::currentThread());
    }

    // The description comes from the server, so the tooltip has to give it back character for
    // character, with nothing in it taken as markup.
    void toolTipShowsTheDescriptionAsText()
    {
        QJsonObject hostile = pack(1, 1, "Open");
        hostile["description"] = ToolTipText::hostile();
        AtlBench fixture;
        QVERIFY(fixture.setUp(index({hostile})));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.shown(), QStringList{"Open"});
        const QModelIndex row = fixture.page->listModel()->index(0, 0);
        QCOMPARE(ToolTipText::shown(row.data(Qt::ToolTipRole)), ToolTipText::hostile());
    }

    void searchAndSort_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("sorting");
        QTest::addColumn<QStringList>("names");
        // Popularity sorts by ascending position. The packs have positions 1, 2 and 3 for "my PACK
        // 10", "Alpha 2" and "Zeta", which is the expected order.
        QTest::newRow("popularity") << ""
                                    << "Sort by Popularity" << QStringList{"my PACK 10", "Alpha 2", "Zeta"};
        // Upper-case letters sort before lower-case ones here, which puts "my PACK 10" last.
        QTest::newRow("name, natural and case-sensitive order")
            << ""
            << "Sort by Name" << QStringList{"Alpha 2", "Zeta", "my PACK 10"};
        QTest::newRow("name, case-insensitive, trimmed") << "  pack "
                                                         << "Sort by Popularity" << QStringList{"my PACK 10"};
        // The id has to match in full: "#12" finds Zeta with id 12 but not "Alpha 2" with id 120.
        QTest::newRow("id") << "#12"
                            << "Sort by Popularity" << QStringList{"Zeta"};
        QTest::newRow("hash alone") << "#"
                                    << "Sort by Popularity" << QStringList{};
        // The text after the hash is not trimmed, unlike the term as a whole, so "# 12" is no id
        // and finds nothing.
        QTest::newRow("blank after hash") << "# 12"
                                          << "Sort by Popularity" << QStringList{};
        QTest::newRow("digits without hash match names") << "10"
                                                         << "Sort by Popularity" << QStringList{"my PACK 10"};
    }
    void searchAndSort()
    {
        QFETCH(QString, term);
        QFETCH(QString, sorting);
        QFETCH(QStringList, names);
        AtlBench fixture;
        QVERIFY(
            fixture.setUp(index({pack(12, 3, "Zeta"), pack(120, 2, "Alpha 2"), pack(7, 1, "my PACK 10")})));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->listModel()->rowCount(), 3);
        QCOMPARE(fixture.page->sortByBox()->currentText(), QStringLiteral("Sort by Popularity"));
        QStringList labels;
        for (int i = 0; i < fixture.page->sortByBox()->count(); ++i)
            labels << fixture.page->sortByBox()->itemText(i);
        // The entries are in alphabetical order, while the one selected at the start is the last
        // of them.
        QCOMPARE(labels, (QStringList{"Sort by Game Version", "Sort by Name", "Sort by Popularity"}));
        fixture.page->sortByBox()->setCurrentText(sorting);
        fixture.page->setSearchTerm(term);
        QCOMPARE(fixture.shown(), names);
    }

    void selectingOffersVersions()
    {
        AtlBench fixture;
        QVERIFY(fixture.setUp(index({pack(1, 1, "Test Pack", {"2.0", "1.0"})})));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->listModel()->rowCount(), 1);
        QVERIFY(!fixture.offered());
        // The index must come from the filter model, as that is the model the view displays. An
        // index of the list model would belong to a different model.
        fixture.page->packView()->setCurrentIndex(fixture.page->filterModel()->index(0, 0));
        QVERIFY(fixture.offered());
        QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("Test Pack"));
        // "2.0" is suggested because it is first in the index. Choosing entry 1 below moves the
        // suggestion to "1.0".
        QCOMPARE(fixture.dialog->suggestedVersion(), QStringLiteral("2.0"));
        QTRY_VERIFY(fixture.page->packDescription()->toPlainText().contains(
            QStringLiteral("About Test Pack\nsecond line")));

        fixture.page->versionSelectionBox()->setCurrentIndex(1);
        QCOMPARE(fixture.dialog->suggestedVersion(), QStringLiteral("1.0"));

        // Opening again asks for no second index but offers the selection again.
        fixture.dialog->offerTask(QString(), {});
        QVERIFY(fixture.dialog->container()->selectPage(QStringLiteral("vanilla")));
        QVERIFY(fixture.open());
        QVERIFY(fixture.offered());
        QCOMPARE(fixture.atl.requests(fixture.indexPath).size(), 1);

        // An invalid index clears the selection, and the offer has to be withdrawn with it.
        fixture.page->packView()->setCurrentIndex({});
        QVERIFY(!fixture.offered());
    }
    // A description cut at the view's bounds leads to the pack's web page when the index names
    // one as a web address; otherwise the cut line stands without a link.
    void cutDescriptionLeadsToItsPage_data()
    {
        QTest::addColumn<QJsonValue>("website");
        QTest::addColumn<QString>("link"); // empty: none
        QTest::newRow("web page") << QJsonValue("https://atl.example/pack/long") << "https://atl.example/pack/long";
        // The address comes from the server. Schemes that could run a script or open a local file
        // must not become a link, so these rows expect the same as a pack without a website.
        QTest::newRow("script") << QJsonValue("javascript:alert(1)") << "";
        QTest::newRow("local file") << QJsonValue("file:///etc/passwd") << "";
        // Undefined marks the row in which the key is left out of the JSON altogether.
        QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << "";
    }

    void cutDescriptionLeadsToItsPage()
    {
        QFETCH(QJsonValue, website);
        QFETCH(QString, link);
        QJsonObject long_ = pack(1, 1, "Long");
        // 50000 characters without a break are long enough for the view to cut the text and add
        // its "Only the beginning" line.
        long_["description"] = QString(50000, QLatin1Char('x'));
        if (!website.isUndefined())
            long_["websiteURL"] = website;
        AtlBench fixture;
        QVERIFY(fixture.setUp(index({long_})));
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->listModel()->rowCount(), 1);
        fixture.page->packView()->setCurrentIndex(fixture.page->filterModel()->index(0, 0));
        ProjectDescriptionPage *description = fixture.page->packDescription();
        QTRY_VERIFY(description->toPlainText().contains(QStringLiteral("Only the beginning")));
        // Compares the full list of links, so an additional link would fail the test as well as a
        // missing one.
        QCOMPARE(linksOf(description->document()), link.isEmpty() ? QStringList() : QStringList{link});
        // A refused or missing website affects only the link. The pack can still be installed.
        QVERIFY(fixture.offered());
    }

    void logoIsOfferedOnceLoaded_data()
    {
        QTest::addColumn<bool>("served");
        QTest::addColumn<QStringList>("icons");
        // "Test Pack" becomes "testpack", lower case and without the space, both in the logo's
        // path on the server and in the name of the saved icon.
        QTest::newRow("loaded logo") << true << QStringList{"atl_testpack.png"};
        QTest::newRow("failed logo") << false << QStringList{};
    }
    void logoIsOfferedOnceLoaded()
    {
        QFETCH(bool, served);
        QFETCH(QStringList, icons);
        AtlBench fixture;
        QVERIFY(fixture.setUp(index({pack(1, 1, "Test Pack")})));
        const QString logoPath = QStringLiteral("/containers/atl/launcher/images/testpack.png");
        if (served) {
            // The reply has to be a real PNG, because a logo counts as loaded only if it can be
            // decoded. When nothing is served the request fails instead.
            QImage logo(32, 32, QImage::Format_ARGB32);
            logo.fill(Qt::blue);
            QByteArray png;
            QBuffer buffer(&png);
            logo.save(&buffer, "PNG");
            fixture.atl.serve("GET", logoPath, png);
        }
        QVERIFY(fixture.open());
        QTRY_COMPARE(fixture.page->listModel()->rowCount(), 1);
        const QModelIndex row = fixture.page->filterModel()->index(0, 0);
        fixture.page->packView()->setCurrentIndex(row);
        QTRY_COMPARE(fixture.atl.requests(logoPath).size(), 1);
        // The request count rises before the reply has been handled, and a failed logo gives no
        // signal to wait for. The pause covers both rows.
        QTest::qWait(200);
        // Clearing and selecting again makes the page offer the pack anew, this time with the
        // outcome of the logo known.
        fixture.page->packView()->setCurrentIndex({});
        fixture.page->packView()->setCurrentIndex(row);
        QVERIFY(fixture.offered());
        // Accepting the dialog is what puts the icon into the instance icons folder. With a failed
        // logo that folder must stay empty, while the dialog can still be accepted.
        fixture.dialog->accept();
        QCOMPARE(QDir(fixture.bench.path(QStringLiteral("icons"))).entryList(QDir::Files), icons);
        // A failed logo is not asked for again.
        QCOMPARE(fixture.atl.requests(logoPath).size(), 1);
    }
};

QTEST_MAIN(AtlPageTest)
#include "AtlPageTest.moc"
