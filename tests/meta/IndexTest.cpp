/*
 * Tests the package index both as a Qt list model and as the entry point for loading versions. The
 * tests up to the failed document feed in-memory JSON to loadFromJson and check rows, signals and
 * merging by uid. The later ones create a MetaTestEnvironment, serve documents from it and judge
 * by request counts which of them a version load fetched. A fresh index is made before every test,
 * so no rows carry over, and a model tester stays attached to it and reports model signals that
 * contradict its state.
 */
#include "meta/Index.h"

#include "core/settings/SettingsObject.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/meta/MetaTestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QJsonObject>
#include <QSignalSpy>

using namespace MetaDocuments;
using Meta::NetworkMode;
using State = Meta::BaseEntity::State;

class IndexTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init() before each test function and again before each data row, so every test
    // starts with an index without rows.
    void init();

    void firstLoadResetsThenRowsAreAppended();
    void renamedPackageKeepsItsListAndNotifiesItsRow();
    void emptyChecksumKeepsThePreviousOne();
    void unknownUidIsInsertedAsRow();
    void duplicateUidsKeepTheirRows();
    void itemData();
    void failedDocumentChangesNothing();
    void versionLoadRefreshesIndexAndListFirst();
    void versionLoadAlone_data();
    void versionLoadAlone();
    void loadOfFailingVersionHandsItOver();
    void loadOfCurrentVersionContinuesFromEventLoop();
    void loadReturnsWhileTheDownloadRuns();

private:
    // Members are destroyed in reverse order, so the tester declared below goes before the model
    // it watches.
    std::unique_ptr<Meta::Index> m_index;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void IndexTest::init()
{
    // The old tester has to go first, because the next assignment destroys the index it is
    // attached to.
    m_tester.reset();
    m_index = std::make_unique<Meta::Index>();
    m_tester = std::make_unique<QAbstractItemModelTester>(m_index.get(),
                                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void IndexTest::firstLoadResetsThenRowsAreAppended()
{
    // Both spies are attached before the first load, so they count everything it announces.
    QSignalSpy resets(m_index.get(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(m_index.get(), &QAbstractItemModel::rowsInserted);
    QVERIFY(m_index->loadFromJson(index({package("a", "A", "1"), package("b", "B", "2")})));
    // An index without rows takes the first document as one model reset; later documents announce
    // just the rows they add.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(m_index->rowCount(), 2);
    QCOMPARE(m_index->versionList("a")->expectedSha256(), QStringLiteral("1"));

    // "b" is missing from the next document: its row stays.
    QVERIFY(m_index->loadFromJson(index({package("a", "A", "1"), package("c", "C", "3")})));
    QCOMPARE(resets.size(), 1);
    QCOMPARE(inserted.size(), 1);
    // The signal carries parent, first and last row. First and last are both 2, so exactly one row
    // was added behind rows 0 and 1.
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    QCOMPARE(inserted.at(0).at(2).toInt(), 2);
    QCOMPARE(m_index->rowCount(), 3);
    QVERIFY(m_index->knowsUid("b"));
    QCOMPARE(m_index->data(m_index->index(2), Qt::DisplayRole), QVariant("C"));
    // A list that arrived through a merge must refer back to this index.
    QCOMPARE(m_index->versionList("c")->metaIndex(), m_index.get());
}

void IndexTest::renamedPackageKeepsItsListAndNotifiesItsRow()
{
    QVERIFY(m_index->loadFromJson(index({package("a", "A"), package("b", "B")})));
    const auto list = m_index->versionList("b");
    // Asking for an unknown version id adds an entry to the list. It serves here as content that
    // the second document must not wipe out.
    list->version("1.0");
    QSignalSpy changed(m_index.get(), &QAbstractItemModel::dataChanged);
    QVERIFY(m_index->loadFromJson(index({package("a", "A"), package("b", "Bee")})));
    // The pointers are compared, not the contents: whoever obtained the list earlier must see the
    // new name through the same object.
    QCOMPARE(m_index->versionList("b"), list);
    QCOMPARE(list->name(), QStringLiteral("Bee"));
    QCOMPARE(list->versionCount(), 1);
    // "a" has the same name in both documents and stays silent, so the only signal is for row 1,
    // limited to the display role.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{Qt::DisplayRole});
    QCOMPARE(m_index->data(m_index->index(1), Qt::DisplayRole), QVariant("Bee"));
}

void IndexTest::emptyChecksumKeepsThePreviousOne()
{
    QVERIFY(m_index->loadFromJson(index({package("a", "A", "1")})));
    // No checksum is passed here, so the "1" from the first document stays; the third document
    // brings "2" and replaces it.
    QVERIFY(m_index->loadFromJson(index({package("a", "A")})));
    QCOMPARE(m_index->versionList("a")->expectedSha256(), QStringLiteral("1"));
    QVERIFY(m_index->loadFromJson(index({package("a", "A", "2")})));
    QCOMPARE(m_index->versionList("a")->expectedSha256(), QStringLiteral("2"));
}

void IndexTest::unknownUidIsInsertedAsRow()
{
    QVERIFY(m_index->loadFromJson(index({package("a", "A")})));
    QSignalSpy inserted(m_index.get(), &QAbstractItemModel::rowsInserted);
    // Looking up an unknown uid is not a pure read: it creates the list and announces a row at
    // once. Without a name, the row shows its uid.
    const auto made = m_index->versionList("z");
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(m_index->rowCount(), 2);
    QVERIFY(m_index->knowsUid("z"));
    QCOMPARE(m_index->data(m_index->index(1), Qt::DisplayRole), QVariant("z"));

    // A later document that lists the uid merges into the same list, and the row says so.
    QSignalSpy changed(m_index.get(), &QAbstractItemModel::dataChanged);
    QVERIFY(m_index->loadFromJson(index({package("a", "A"), package("z", "Zed", "9")})));
    QCOMPARE(m_index->versionList("z"), made);
    QCOMPARE(made->expectedSha256(), QStringLiteral("9"));
    // Name and checksum both change in this merge, yet the row is announced just once.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
}

void IndexTest::duplicateUidsKeepTheirRows()
{
    QVERIFY(m_index->loadFromJson(index({package("a", "First"), package("a", "Second")})));
    // Both records keep a row although they share a uid, while the lookup by uid finds the later
    // one, "Second".
    QCOMPARE(m_index->rowCount(), 2);
    QCOMPARE(m_index->versionList("a")->name(), QStringLiteral("Second"));
}

void IndexTest::itemData()
{
    QVERIFY(m_index->loadFromJson(index({package("a", ""), package("b", "Bee")})));
    const QModelIndex unnamed = m_index->index(0);
    const QModelIndex named = m_index->index(1);
    // An empty name falls back to the uid for display. The name role further down returns the
    // empty text as it is, so the two roles differ for this row.
    QCOMPARE(m_index->data(unnamed, Qt::DisplayRole), QVariant("a"));
    QCOMPARE(m_index->data(named, Qt::UserRole), QVariant("b"));
    QCOMPARE(m_index->data(named, Qt::UserRole + 1), QVariant("Bee"));
    QCOMPARE(m_index->data(unnamed, Qt::UserRole + 1), QVariant(""));
    QCOMPARE(m_index->data(named, Qt::UserRole + 2).value<Meta::VersionList::Ptr>(), m_index->versionList("b"));
    QVERIFY(!m_index->data(named, Qt::ToolTipRole).isValid());
    // With two rows, row 2 is out of range: the model index is invalid and so is the data returned
    // for it.
    QVERIFY(!m_index->data(m_index->index(2), Qt::DisplayRole).isValid());
    QCOMPARE(m_index->headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant("Name"));
    QVERIFY(!m_index->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    QVERIFY(!m_index->headerData(1, Qt::Horizontal, Qt::DisplayRole).isValid());
    QCOMPARE(static_cast<QAbstractItemModel *>(m_index.get())->columnCount(), 1);
    // The model is flat, so a valid row used as parent has no children.
    QCOMPARE(m_index->rowCount(named), 0);
}

void IndexTest::failedDocumentChangesNothing()
{
    QVERIFY(m_index->loadFromJson(index({package("a", "A")})));
    QSignalSpy inserted(m_index.get(), &QAbstractItemModel::rowsInserted);
    QCOMPARE(m_index->loadFromJson(index({package("b", "B")}, 2)).error(),
             QStringLiteral("format version is not supported"));
    // The first package is valid and the second is not. The whole document is refused, so "b" does
    // not get a row either.
    QCOMPARE(m_index->loadFromJson(index({package("b", "B"), QJsonObject{{"name", "no uid"}}})).error(),
             QStringLiteral("'uid' is missing from its parent object"));
    QCOMPARE(m_index->rowCount(), 1);
    QCOMPARE(inserted.size(), 0);
}

void IndexTest::versionLoadRefreshesIndexAndListFirst()
{
    MetaTestEnvironment env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serve(standardTree());
    Meta::Version::Ptr version;
    QObject context;
    m_index->loadVersion("net.minecraft", "1.20.1", &context, [&version](const Meta::Version::Ptr &loaded) {
        version = loaded;
    });
    QTRY_VERIFY(version);
    QVERIFY(version->data());
    QCOMPARE(version->state(), State::FromNetwork);
    QCOMPARE(m_index->state(), State::FromNetwork);
    // These rows come from the index document fetched on the way; a version load that skips it
    // makes a single row.
    QCOMPARE(m_index->rowCount(), 3);
    QCOMPARE(env.hits("index.json"), 1);
    QCOMPARE(env.hits("net.minecraft/index.json"), 1);

    // The index came from the service in this run and the list is current: only the version
    // is fetched.
    const Task::Ptr task = m_index->startVersionLoad("net.minecraft", "1.20.2", NetworkMode::Online);
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(task, &reason), qPrintable(reason));
    QVERIFY(m_index->versionList("net.minecraft")->version("1.20.2")->data());
    QCOMPARE(env.hits("index.json"), 1);
    QCOMPARE(env.hits("net.minecraft/index.json"), 1);
    QCOMPARE(env.hits("net.minecraft/1.20.2.json"), 1);
}

void IndexTest::versionLoadAlone_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("refresh");
    // Each row changes one condition: offline leaves refreshing switched on, and the other row
    // stays online. Either one alone must be enough to skip the index and the list.
    QTest::newRow("offline") << int(NetworkMode::Offline) << true;
    QTest::newRow("refresh switched off") << int(NetworkMode::Online) << false;
}

void IndexTest::versionLoadAlone()
{
    QFETCH(int, mode);
    QFETCH(bool, refresh);
    MetaTestEnvironment env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.settings().setValue("MetaRefreshOnLaunch", refresh);
    env.serve(standardTree());
    const Task::Ptr task = m_index->startVersionLoad("org.lwjgl3", "3.3.1", NetworkMode(mode));
    QCOMPARE(m_index->rowCount(), 1); // made on the way
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(task, &reason), qPrintable(reason));
    QCOMPARE(env.hits("index.json"), 0);
    QCOMPARE(env.hits("org.lwjgl3/index.json"), 0);
    // The version's own document is still requested, even in the offline row; what is held back is
    // the refresh of index and list.
    QCOMPARE(env.hits("org.lwjgl3/3.3.1.json"), 1);
    QCOMPARE(m_index->versionList("org.lwjgl3")->version("3.3.1")->displayName(), QStringLiteral("org.lwjgl3 3.3.1"));
}

void IndexTest::loadOfFailingVersionHandsItOver()
{
    MetaTestEnvironment env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto tree = standardTree();
    // The index and the list are still served, so the load gets as far as the version's own
    // document and fails there.
    tree.remove("net.minecraft/1.20.1.json");
    env.serve(tree);
    Meta::Version::Ptr version;
    QObject context;
    const Task::Ptr task = m_index->loadVersion("net.minecraft", "1.20.1", &context,
                                                [&version](const Meta::Version::Ptr &loaded) { version = loaded; });
    // The callback runs after a failure too, so a receiver has to look at data() or state() before
    // it uses the version.
    QTRY_VERIFY(version);
    QVERIFY(!task->wasSuccessful());
    QVERIFY2(task->failReason().contains("net.minecraft/1.20.1.json"), qPrintable(task->failReason()));
    QCOMPARE(version->state(), State::Unloaded);
    QVERIFY(!version->data());
    QCOMPARE(version->displayName(), QStringLiteral("net.minecraft"));
    // The object handed over is the one the index holds, not a separate placeholder for the
    // failure.
    QCOMPARE(m_index->versionList("net.minecraft")->version("1.20.1"), version);
}

void IndexTest::loadOfCurrentVersionContinuesFromEventLoop()
{
    MetaTestEnvironment env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serve(standardTree());
    QString reason;
    QVERIFY2(MetaTestEnvironment::run(m_index->startVersionLoad("net.minecraft", "1.20.1", NetworkMode::Online),
                                      &reason),
             qPrintable(reason));
    const auto first = m_index->versionList("net.minecraft")->version("1.20.1");
    QVERIFY(first->loadedAndCurrent());
    // With refreshing off and the version already current, nothing is left to download, so the
    // next task can finish inside loadVersion().
    env.settings().setValue("MetaRefreshOnLaunch", false);

    // Current, the version's load ends inside its start; the caller still continues only from
    // the event loop, after its own call has returned.
    QList<Meta::Version::Ptr> handed;
    // The context lives on the heap so that the test can destroy it while a callback is still
    // pending.
    auto context = std::make_unique<QObject>();
    const Task::Ptr task = m_index->loadVersion("net.minecraft", "1.20.1", context.get(),
                                                [&handed](const Meta::Version::Ptr &loaded) { handed.append(loaded); });
    QVERIFY(task->wasSuccessful());
    QVERIFY(handed.isEmpty());
    QTRY_COMPARE(handed.size(), 1);
    QCOMPARE(handed.first(), first);

    // A caller that is gone by then is not called.
    m_index->loadVersion("net.minecraft", "1.20.1", context.get(),
                         [&handed](const Meta::Version::Ptr &loaded) { handed.append(loaded); });
    context.reset();
    // Empties the event queue, so a callback that was still going to run has run by now. Without
    // this the unchanged count would prove nothing.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(handed.size(), 1);
    // Three loads, one request: the two later ones used the version already in memory.
    QCOMPARE(env.hits("net.minecraft/1.20.1.json"), 1);
}

void IndexTest::loadReturnsWhileTheDownloadRuns()
{
    MetaTestEnvironment env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // With refreshing off no index or list is requested, so registering one reply is enough.
    env.settings().setValue("MetaRefreshOnLaunch", false);
    const auto tree = standardTree();
    // The reply is held back until releaseStalled(), which gives the test a point where the
    // download is certainly under way.
    env.server().on(MetaTestEnvironment::servicePath("org.lwjgl3/3.3.1.json"),
                    TestHttpReply::ok(tree.value("org.lwjgl3/3.3.1.json")).stalled());
    Meta::Version::Ptr version;
    QObject context;
    // The caller drops the task at once: the load goes on all the same.
    m_index->loadVersion("org.lwjgl3", "3.3.1", &context,
                         [&version](const Meta::Version::Ptr &loaded) { version = loaded; });
    // Waits until the request has reached the server, so that the next check looks at a running
    // download and not at one that has yet to begin.
    QTRY_COMPARE(env.hits("org.lwjgl3/3.3.1.json"), 1);
    QVERIFY(!version);
    env.server().releaseStalled();
    QTRY_VERIFY(version);
    QVERIFY(version->data());
    QCOMPARE(version->displayName(), QStringLiteral("org.lwjgl3 3.3.1"));
}

// Creates a QCoreApplication, whose event loop the waiting tests need, without a GUI. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(IndexTest)
#include "IndexTest.moc"
