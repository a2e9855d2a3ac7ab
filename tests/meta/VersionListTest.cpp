/*
 * Checks Meta::VersionList both as a Qt item model and as something loaded over the network.
 * Before each test init() makes a fresh list and attaches a model tester, so a breach of the model
 * rules fails the test that caused it. Tests of merging, roles and signals load documents built by
 * listOf into that list and read the rows back. The loading tests make their own lists, whose
 * requests a MetaTestEnvironment answers and counts. The last test covers what BaseVersionList
 * does by itself, using the two small classes defined below.
 */
#include "meta/VersionList.h"

#include "meta/Index.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/meta/MetaTestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

using namespace MetaDocuments;
using Role = BaseVersionList::Role;

namespace {

// The uid is the one init() gives the list under test, so the documents belong to that list.
QJsonObject listOf(const QList<QJsonObject> &entries)
{
    return versionList("a.b", "A B", entries);
}

// The ids are read through index() and data(), the way a view reads them, so a check of the order
// covers the model and not just the stored versions.
QStringList idsOf(const Meta::VersionList &list)
{
    QStringList ids;
    for (int row = 0; row < list.rowCount(); ++row)
        ids.append(list.data(list.index(row), Role::VersionIdRole).toString());
    return ids;
}

// The plainest entry of a version list: an id that is also its display text.
class PlainVersion : public BaseVersion {
public:
    explicit PlainVersion(QString id) : m_id(std::move(id)) {}
    QString versionId() const override { return m_id; }
    QString displayName() const override { return m_id; }
    QString typeText() const override { return QStringLiteral("plain"); }

private:
    QString m_id;
};

// Supplies fixed rows and overrides neither data() nor recommendedVersion(), so what
// baseListBehaviour sees of those comes from the base class.
class PlainList : public BaseVersionList {
public:
    explicit PlainList(QList<BaseVersion::Ptr> versions) : m_versions(std::move(versions)) {}
    // There is nothing to load, so the task is null, in keeping with isReady() being true from the
    // start.
    Task::Ptr createLoadTask(bool) override { return {}; }
    bool isReady() const override { return true; }
    // QList::at requires a row within the list, so callers have to stay below versionCount().
    BaseVersion::Ptr versionAt(int row) const override { return m_versions.at(row); }
    int versionCount() const override { return int(m_versions.size()); }
    // Rows stay in the order given to the constructor, which the row numbers used in
    // baseListBehaviour rely on.
    void sortList() override {}
    void updateListData(QList<BaseVersion::Ptr>) override {}

private:
    QList<BaseVersion::Ptr> m_versions;
};

} // namespace

class VersionListTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot of this name before each test function and again for each data row, so
    // no row sees versions left by the one before.
    void init();

    void ordersNewestFirst();
    void mergeAppendsNewAndKeepsDropped();
    void betterOf_data();
    void betterOf();
    void betterOfFoldFollowsTypeChanges();
    void rolesOfARow_data();
    void rolesOfARow();
    void invalidIndexesGiveNothing();
    void supportedRolesAreAnswered();
    void roleNamesNameTheRoles();
    void requirementWithOtherEqualsIsKept();
    void unknownVersionIsInsertedAsRow();
    void recommendedStaysEmptyForOnDemandVersions();
    void queries();
    void versionChangesNameTheirRow();
    void proxyFollowsVersionChanges();
    void versionOutlivesItsList();
    void extraRecommendedIds();
    void failedDocumentChangesNothing();
    void loadIfNeededLoadsIndexThenList();
    void loadIfNeededFailureLeavesListNotReady();
    void loadsAskedTogetherShareTheirRequests_data();
    void loadsAskedTogetherShareTheirRequests();
    void baseListBehaviour();

private:
    // The list under test, watched by the model tester.
    std::unique_ptr<Meta::VersionList> m_list;
    // Declared after the list it watches: members are destroyed in reverse order, so the tester
    // goes first.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void VersionListTest::init()
{
    // The old tester has to go before the next line destroys the list it is attached to.
    m_tester.reset();
    m_list = std::make_unique<Meta::VersionList>("a.b");
    m_tester = std::make_unique<QAbstractItemModelTester>(m_list.get(),
                                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void VersionListTest::ordersNewestFirst()
{
    // The spy is attached before the load, so it counts the resets of that load from the first one
    // on.
    QSignalSpy resets(m_list.get(), &QAbstractItemModel::modelReset);
    const auto loaded = m_list->loadFromJson(listOf({versionEntry("10", 10), versionEntry("30", 30),
                                                     versionEntry("20", 20)}));
    QVERIFY2(loaded, qPrintable(loaded.error()));
    // The document gives the times 10, 30, 20, so this order can only come from sorting.
    QCOMPARE(idsOf(*m_list), (QStringList{"30", "20", "10"}));
    QCOMPARE(m_list->recommendedVersion()->versionId(), QStringLiteral("30"));
    QCOMPARE(m_list->name(), QStringLiteral("A B"));
    // A whole document costs one reset, however many versions it holds.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(m_list->objectName(), QStringLiteral("Version list: a.b"));
}

void VersionListTest::mergeAppendsNewAndKeepsDropped()
{
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("10", 10), versionEntry("30", 30), versionEntry("20", 20)})));
    // The pointer is kept to show further down that the merge leaves the same object in place, not
    // an equal copy.
    const auto twenty = m_list->version("20");
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("10", 10), versionEntry("40", 40)})));
    // The new version goes after the existing rows although it is the newest, and 30 and 20 stay
    // although the second document doesn't name them.
    QCOMPARE(idsOf(*m_list), (QStringList{"30", "20", "10", "40"}));
    QCOMPARE(m_list->version("20"), twenty);
    // The recommendation is worked out again after the merge: 40 is newer than 30 and wins from
    // the last row.
    QCOMPARE(m_list->recommendedVersion()->versionId(), QStringLiteral("40"));
}

// The rows spell out the rule. Within one type the newer version wins; between types a release
// wins whatever the times; between two other types the candidate wins.
void VersionListTest::betterOf_data()
{
    QTest::addColumn<QString>("currentType");
    QTest::addColumn<int>("currentTime");
    QTest::addColumn<QString>("candidateType");
    QTest::addColumn<int>("candidateTime");
    QTest::addColumn<bool>("currentWins");
    QTest::newRow("same type, current newer") << "release" << 20 << "release" << 10 << true;
    QTest::newRow("same type, candidate newer") << "release" << 10 << "release" << 20 << false;
    // On a tie the candidate wins, so going through rows of equal type and time ends at the last
    // of them.
    QTest::newRow("same type, same time") << "beta" << 10 << "beta" << 10 << false;
    QTest::newRow("current is the release") << "release" << 10 << "beta" << 20 << true;
    QTest::newRow("candidate is the release") << "beta" << 20 << "release" << 10 << false;
    // The current version is newer, 20 against 10, and still loses: time counts only within one
    // type.
    QTest::newRow("two other types") << "alpha" << 20 << "beta" << 10 << false;
}

void VersionListTest::betterOf()
{
    QFETCH(QString, currentType);
    QFETCH(int, currentTime);
    QFETCH(QString, candidateType);
    QFETCH(int, candidateTime);
    QFETCH(bool, currentWins);
    auto current = std::make_shared<Meta::Version>("a", "current");
    current->setType(currentType);
    current->setTime(currentTime);
    auto candidate = std::make_shared<Meta::Version>("a", "candidate");
    candidate->setType(candidateType);
    candidate->setTime(candidateTime);
    // Shared pointers compare by the object they point to, so this checks which of the two was
    // returned.
    QCOMPARE(Meta::VersionList::betterOf(current, candidate), currentWins ? current : candidate);
    // A null on either side gives the other one back, which lets a pass over the rows start from
    // an empty pointer.
    QCOMPARE(Meta::VersionList::betterOf({}, candidate), candidate);
    QCOMPARE(Meta::VersionList::betterOf(current, {}), current);
}

void VersionListTest::betterOfFoldFollowsTypeChanges()
{
    // The rows are A50, B40, A30. B40 replaces A50 because the types differ and neither is a
    // release, then A30 replaces B40 for the same reason. The oldest version ends up recommended,
    // so the result depends on the row order and not on the times alone.
    QVERIFY(m_list->loadFromJson(
        listOf({versionEntry("A50", 50, "A"), versionEntry("B40", 40, "B"), versionEntry("A30", 30, "A")})));
    QCOMPARE(m_list->recommendedVersion()->versionId(), QStringLiteral("A30"));
}

void VersionListTest::rolesOfARow_data()
{
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    const QJsonObject plain = versionEntry("1.0", 1234, "snapshot");
    QTest::newRow("version") << plain << int(Role::VersionRole) << QVariant("1.0");
    QTest::newRow("version id") << plain << int(Role::VersionIdRole) << QVariant("1.0");
    QTest::newRow("type") << plain << int(Role::TypeRole) << QVariant("snapshot");
    QTest::newRow("uid") << plain << int(Role::UidRole) << QVariant("a.b");
    QTest::newRow("sort") << plain << int(Role::SortRole) << QVariant(qint64(1234));
    // Times are held in seconds: 1234 becomes 1234000 milliseconds in the QDateTime, while the
    // sort role gives the bare number.
    QTest::newRow("time") << plain << int(Role::TimeRole)
                          << QVariant(QDateTime::fromMSecsSinceEpoch(1234000, Qt::UTC));
    QTest::newRow("not recommended") << plain << int(Role::RecommendedRole) << QVariant(false);
    // The flag goes into a copy, so the rows that use plain keep an entry without it.
    QJsonObject recommended = plain;
    recommended.insert("recommended", true);
    QTest::newRow("recommended") << recommended << int(Role::RecommendedRole) << QVariant(true);
    QTest::newRow("latest is never answered") << plain << int(Role::LatestRole) << QVariant();
    QTest::newRow("branch is never answered") << plain << int(Role::BranchRole) << QVariant();
    QTest::newRow("display is never answered") << plain << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("no game requirement") << plain << int(Role::ParentGameVersionRole) << QVariant();
    // A requirement without a version answers with an empty string, which is a valid QVariant. The
    // row before, with no requirement at all, expects an invalid one, so a caller can tell the two
    // apart.
    QTest::newRow("game requirement without equals")
        << versionEntry("1.0", 1, "release", {}, {requirement("net.minecraft")}) << int(Role::ParentGameVersionRole)
        << QVariant(QString(""));
    QTest::newRow("game requirement")
        << versionEntry("1.0", 1, "release", {}, {requirement("net.minecraft", "1.20.1")})
        << int(Role::ParentGameVersionRole) << QVariant("1.20.1");
    // The lower-case prefix java becomes "Java " and the number is kept, so java17 reads Java 17.
    // The next row shows that the match is case-sensitive.
    QTest::newRow("java major rewritten") << versionEntry("java17", 1) << int(Role::JavaMajorRole)
                                          << QVariant("Java 17");
    QTest::newRow("capital Java unchanged") << versionEntry("Java17", 1) << int(Role::JavaMajorRole)
                                            << QVariant("Java17");
}

void VersionListTest::rolesOfARow()
{
    QFETCH(QJsonObject, entry);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QVERIFY(m_list->loadFromJson(listOf({entry})));
    const QVariant data = m_list->data(m_list->index(0), role);
    // Validity is compared by itself first, so a role that gives no answer is reported as that and
    // not as a differing value.
    QCOMPARE(data.isValid(), value.isValid());
    QCOMPARE(data, value);
}

void VersionListTest::invalidIndexesGiveNothing()
{
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("1", 1, "release", {}, {requirement("x", "2")})})));
    const QModelIndex row = m_list->index(0);
    const auto version = m_list->version("1");
    // The two sides are shared pointers to different types, so the raw addresses are compared to
    // show that the role hands out the list's own object.
    QCOMPARE(m_list->data(row, Role::BaseVersionRole).value<BaseVersion::Ptr>().get(), version.get());
    QCOMPARE(m_list->data(row, Role::MetaVersionRole).value<Meta::Version::Ptr>(), version);
    QCOMPARE(m_list->data(row, Role::RequiresRole).value<Meta::RequireSet>().begin()->equals, QStringLiteral("2"));
    QVERIFY(!m_list->data(QModelIndex(), Role::VersionRole).isValid());
    // Row 1 is past the end of a list with one row, so index() gives an invalid index, and data()
    // must answer it with an invalid value.
    QVERIFY(!m_list->data(m_list->index(1), Role::VersionRole).isValid());
    // The list is flat: a row has no child rows, and rowCount must say so when asked with a row as
    // the parent.
    QCOMPARE(m_list->rowCount(row), 0);
}

void VersionListTest::supportedRolesAreAnswered()
{
    // The entry requires net.minecraft because the role for the parent game version has no answer
    // without such a requirement.
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("1", 1, "release", {}, {requirement("net.minecraft", "2")})})));
    const QModelIndex row = m_list->index(0);
    // A view offers what the list reports; only "latest" has nothing behind it in metadata.
    for (const int role : m_list->supportedRoles()) {
        if (role != Role::LatestRole)
            QVERIFY2(m_list->data(row, role).isValid(), qPrintable(QString::number(role)));
    }
    // With no roles reported the loop above would check nothing and pass, so the list must report
    // some.
    QVERIFY(!m_list->supportedRoles().isEmpty());
}

void VersionListTest::roleNamesNameTheRoles()
{
    const auto names = m_list->roleNames();
    QCOMPARE(names.value(Role::VersionRole), QByteArray("version"));
    QCOMPARE(names.value(Role::ArchitectureRole), QByteArray("architecture"));
    QCOMPARE(names.value(Role::UidRole), QByteArray("uid"));
    QCOMPARE(names.value(Role::TimeRole), QByteArray("time"));
    QCOMPARE(names.value(Role::SortRole), QByteArray("sort"));
    QCOMPARE(names.value(Role::RequiresRole), QByteArray("requires"));
    // This name comes with Qt's own model roles, so the list has to add its names to the inherited
    // ones instead of replacing them.
    QCOMPARE(names.value(Qt::DisplayRole), QByteArray("display"));
    // These two roles hand out C++ pointers and must stay out of the names.
    QVERIFY(!names.contains(Role::BaseVersionRole));
    QVERIFY(!names.contains(Role::MetaVersionRole));
}

void VersionListTest::requirementWithOtherEqualsIsKept()
{
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("1", 1, "release", {}, {requirement("x", "1")})})));
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("1", 1, "release", {}, {requirement("x", "2")})})));
    // The second document asks for x in version 2, yet 1 stays: with the uids unchanged, a new
    // equals value doesn't replace the held requirements. Only the third document, which names y,
    // does.
    QCOMPARE(m_list->version("1")->requiredSet().begin()->equals, QStringLiteral("1"));
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("1", 1, "release", {}, {requirement("y", "2")})})));
    QCOMPARE(m_list->version("1")->requiredSet().begin()->uid, QStringLiteral("y"));
}

void VersionListTest::unknownVersionIsInsertedAsRow()
{
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("1", 1)})));
    QSignalSpy inserted(m_list.get(), &QAbstractItemModel::rowsInserted);
    // Asking for an id the list doesn't know creates the version and adds a row for it, so a
    // lookup can change the model.
    const auto made = m_list->version("2");
    QCOMPARE(inserted.size(), 1);
    // The second argument of rowsInserted is the first new row; here it is 1, right behind the
    // loaded version in row 0.
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(m_list->rowCount(), 2);
    QVERIFY(!made->carriesRecommendation());
    QCOMPARE(m_list->version("2"), made);
    // The repeated lookup finds the row made before, so the count of insertions stays at one.
    QCOMPARE(inserted.size(), 1);

    // Loading a document that names the version fills in the object already handed out, so callers
    // holding it see the type, time and checksum arrive.
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("2", 5, "beta", "feed", {})})));
    QCOMPARE(m_list->version("2"), made);
    QCOMPARE(made->type(), QStringLiteral("beta"));
    QCOMPARE(made->rawTime(), qint64(5));
    QCOMPARE(made->expectedSha256(), QStringLiteral("feed"));
}

void VersionListTest::recommendedStaysEmptyForOnDemandVersions()
{
    // This version exists only because it was asked for, and no document has described it, so it
    // mustn't become the recommended one.
    m_list->version("1");
    QVERIFY(!m_list->recommendedVersion());
    PlainList empty({});
    QVERIFY(!empty.recommendedVersion());
}

void VersionListTest::queries()
{
    QJsonObject recommended = versionEntry("r", 20, "release", {}, {requirement("net.minecraft", "1.20")});
    recommended.insert("recommended", true);
    // The entries are given out of time order, and only r is marked recommended. Three of them
    // require game version 1.20, one requires 1.21 and one requires nothing.
    QVERIFY(m_list->loadFromJson(listOf({
        versionEntry("old", 10, "release", {}, {requirement("net.minecraft", "1.20")}),
        recommended,
        versionEntry("new", 30, "beta", {}, {requirement("net.minecraft", "1.20")}),
        versionEntry("other", 40, "beta", {}, {requirement("net.minecraft", "1.21")}),
        versionEntry("same time", 40, "beta"),
    })));
    QCOMPARE(m_list->newestVersion(false)->versionId(), QStringLiteral("same time")); // later row of equal times
    // Three versions are newer than r, which has time 20, so the argument must narrow the search
    // and not merely change the order.
    QCOMPARE(m_list->newestVersion(true)->versionId(), QStringLiteral("r"));
    QCOMPARE(m_list->recommendedRequiring("net.minecraft", "1.20")->versionId(), QStringLiteral("r"));
    // A version for 1.21 exists but isn't recommended, and the query gives null instead of falling
    // back to it.
    QVERIFY(!m_list->recommendedRequiring("net.minecraft", "1.21"));
    // Rows are new, r, old: the beta comes first, then each release replaces it.
    QCOMPARE(m_list->newestRequiring("net.minecraft", "1.20")->versionId(), QStringLiteral("r"));
    // Only one row requires 1.21, so the beta stands with no release to replace it.
    QCOMPARE(m_list->newestRequiring("net.minecraft", "1.21")->versionId(), QStringLiteral("other"));
    QVERIFY(!m_list->newestRequiring("org.lwjgl", "3"));
    QCOMPARE(m_list->findById("old")->versionId(), QStringLiteral("old"));
    // Ids are matched with case.
    QVERIFY(!m_list->findById("OLD"));
}

void VersionListTest::versionChangesNameTheirRow()
{
    // The times put b in row 0 and a in row 1, the rows the signals below have to name.
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("b", 20), versionEntry("a", 10)})));
    QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
    m_list->version("a")->setType("beta");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    // The third argument of dataChanged lists the roles that changed, and a new type must name
    // that role alone.
    QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{Role::TypeRole});

    // Sorted by display name (the uid while no version file is attached) the rows may move;
    // the notices follow them.
    m_list->version("a")->setData(std::make_shared<VersionFile>());
    // The name is read from the attached file. "0 first" sorts before a.b, the text b shows
    // without a file, so a moves up to row 0.
    m_list->version("a")->data()->name = "0 first";
    m_list->sortList();
    QCOMPARE(idsOf(*m_list), (QStringList{"a", "b"}));
    // Earlier signals are dropped, so the positions used from here on count from the move.
    changed.clear();
    m_list->version("a")->setTime(99);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    // Both roles are derived from the time, so one change reports the two in a single signal.
    QCOMPARE(changed.at(0).at(2).value<QList<int>>(), (QList<int>{Role::TimeRole, Role::SortRole}));
    // A signal is expected although b was built without requirements and gets empty sets.
    m_list->version("b")->setRequires({}, {});
    QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.at(1).at(2).value<QList<int>>(), QList<int>{Role::RequiresRole});

    // Rows added once something listens report their changes too.
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("c", 5)})));
    m_list->version("d")->setType("beta");
    // The count goes from two to three: neither loading c nor inserting d is reported as a data
    // change, only the new type of d.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.at(2).at(0).toModelIndex().row(), 3);
    m_list->version("c")->setTime(1);
    QCOMPARE(changed.size(), 4);
    // Row 2 is c, behind a and b and before d, so the insertion of d hasn't shifted the row it
    // reports.
    QCOMPARE(changed.at(3).at(0).toModelIndex().row(), 2);
}

// A view reaches the list through a proxy, which listens to the list and not to the spy.
void VersionListTest::proxyFollowsVersionChanges()
{
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("b", 20), versionEntry("a", 10)})));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(m_list.get());
    proxy.setSortRole(Role::SortRole);
    // Ascending order puts a, with time 10, before b, with time 20, the reverse of the order in
    // the list itself.
    proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(proxy.index(0, 0).data(Role::VersionIdRole).toString(), QStringLiteral("a"));
    // The time of a goes from 10 to 30, past the 20 of b. The proxy sorts again only when it hears
    // dataChanged, so without that signal a would stay first.
    m_list->version("a")->setTime(30);
    QCOMPARE(proxy.index(0, 0).data(Role::VersionIdRole).toString(), QStringLiteral("b"));
}

// Callers keep versions they were handed; changing one after its list is gone must not reach
// the list.
void VersionListTest::versionOutlivesItsList()
{
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("a", 10)})));
    QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
    const auto kept = m_list->version("a");
    kept->setType("beta");
    // One signal shows that the version did reach its list while the list was alive, which gives
    // the calls after the reset their meaning.
    QCOMPARE(changed.size(), 1);
    // The tester is attached to the list, so it is removed before the list is.
    m_tester.reset();
    m_list.reset();
    // Each of these setters would notify the list; with the list destroyed they must still change
    // the version and touch nothing else.
    kept->setType("snapshot");
    kept->setTime(5);
    kept->setRequires({}, {});
    QCOMPARE(kept->type(), QStringLiteral("snapshot"));
}

void VersionListTest::extraRecommendedIds()
{
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("1", 1), versionEntry("2", 2)})));
    m_list->addExtraRecommended({"1"});
    // Rows run newest first, so version 1 is in row 1 and version 2 in row 0.
    QVERIFY(m_list->data(m_list->index(1), Role::RecommendedRole).toBool());
    QVERIFY(!m_list->data(m_list->index(0), Role::RecommendedRole).toBool());
    // Clearing removes only what was added: version 1 carries no recommendation of its own and
    // goes back to false.
    m_list->clearExtraRecommended();
    QVERIFY(!m_list->data(m_list->index(1), Role::RecommendedRole).toBool());
}

void VersionListTest::failedDocumentChangesNothing()
{
    QVERIFY(m_list->loadFromJson(listOf({versionEntry("1", 1)})));
    QSignalSpy resets(m_list.get(), &QAbstractItemModel::modelReset);
    const auto format = m_list->loadFromJson(versionList("a.b", "New", {versionEntry("2", 2)}, 2));
    QCOMPARE(format.error(), QStringLiteral("format version is not supported"));
    // The first entry is complete and the second has no release time. The whole document must fail
    // before the good entry is applied, or version 2 would appear among the rows.
    const auto broken = m_list->loadFromJson(listOf({versionEntry("2", 2), QJsonObject{{"version", "3"}}}));
    QVERIFY(!broken);
    QCOMPARE(idsOf(*m_list), QStringList{"1"});
    QCOMPARE(m_list->name(), QStringLiteral("A B"));
    // No reset was sent either, so an attached view keeps its selection and scroll position.
    QCOMPARE(resets.size(), 0);
}

void VersionListTest::loadIfNeededLoadsIndexThenList()
{
    MetaTestEnvironment env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serve(standardTree());
    Meta::Index index;
    // The list is taken from the index, so loading it brings the index along, as the state and the
    // request count below confirm.
    const auto list = index.versionList("net.minecraft");
    int calls = 0;
    QObject context;
    const Task::Ptr task = list->loadIfNeeded(&context, [&calls] { ++calls; });
    QVERIFY(task);
    // The load needs the event loop, which this macro keeps running until the callback has run or
    // the time is up.
    QTRY_COMPARE(calls, 1);
    QVERIFY(task->wasSuccessful());
    QVERIFY(list->isReady());
    QCOMPARE(index.state(), Meta::BaseEntity::State::FromNetwork);
    QCOMPARE(list->versionCount(), 2);
    QCOMPARE(env.hits("index.json"), 1);

    // Ready: nothing starts, and the caller still continues from the event loop.
    QVERIFY(!list->loadIfNeeded(&context, [&calls] { ++calls; }));
    // The count is read right after the call: the callback must not run from within loadIfNeeded,
    // even when there is nothing to wait for.
    QCOMPARE(calls, 1);
    QTRY_COMPARE(calls, 2);
    // There is still one request for the list, so the second call answered from what was loaded.
    QCOMPARE(env.hits("net.minecraft/index.json"), 1);
}

void VersionListTest::loadIfNeededFailureLeavesListNotReady()
{
    MetaTestEnvironment env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // Only the index is served, so the request for the list itself fails.
    env.serve("index.json", standardTree().value("index.json"));
    Meta::VersionList list("net.minecraft");
    bool called = false;
    QObject context;
    const Task::Ptr task = list.loadIfNeeded(&context, [&called] { called = true; });
    // The callback runs after a failure as well, so a caller has to ask the task or the list how
    // the load ended.
    QTRY_VERIFY(called);
    QVERIFY(!task->wasSuccessful());
    QVERIFY(!list.isReady());
    QCOMPARE(list.versionCount(), 0);
    QCOMPARE(env.hits("net.minecraft/index.json"), 1); // 404 is final
}

// Two views of a new dialog ask for the same list before either load has started: the index and
// the list are each fetched once, and both callers hear the end.
void VersionListTest::loadsAskedTogetherShareTheirRequests_data()
{
    QTest::addColumn<bool>("secondViaLoadIfNeeded");
    QTest::newRow("two load tasks") << false;
    QTest::newRow("a load task and a load if needed") << true;
}

void VersionListTest::loadsAskedTogetherShareTheirRequests()
{
    QFETCH(bool, secondViaLoadIfNeeded);
    MetaTestEnvironment env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serve(standardTree());
    Meta::Index index;
    const auto list = index.versionList("net.minecraft");
    // Both tasks exist before either runs, so neither can be spared its requests by finding the
    // list ready when it is made.
    const Task::Ptr first = list->createLoadTask(false);
    QSignalSpy firstEnded(first.get(), &Task::finished);
    bool secondEnded = false;
    QObject context;
    Task::Ptr second;
    // loadIfNeeded starts its task itself, so only the other branch calls start(). Either way the
    // second task is started before the first.
    if (secondViaLoadIfNeeded) {
        second = list->loadIfNeeded(&context, [&secondEnded] { secondEnded = true; });
    } else {
        second = list->createLoadTask(false);
        QObject::connect(second.get(), &Task::finished, &context, [&secondEnded] { secondEnded = true; });
        second->start();
    }
    first->start();
    // Both ends are awaited before the requests are counted, so a late second request can't slip
    // past the checks.
    QTRY_VERIFY(!firstEnded.isEmpty() && secondEnded);
    QVERIFY2(first->wasSuccessful(), qPrintable(first->failReason()));
    QVERIFY2(second->wasSuccessful(), qPrintable(second->failReason()));
    QVERIFY(list->isReady());
    QCOMPARE(env.hits("index.json"), 1);
    QCOMPARE(env.hits("net.minecraft/index.json"), 1);
}

void VersionListTest::baseListBehaviour()
{
    // The id b occurs twice, so the lookup by id and the comparison of equal versions have
    // something to decide.
    PlainList list({std::make_shared<PlainVersion>("java8"), std::make_shared<PlainVersion>("b"),
                    std::make_shared<PlainVersion>("b")});
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(list.rowCount(), 3);
    for (const int role : list.supportedRoles())
        QVERIFY2(list.data(list.index(0), role).isValid(), qPrintable(QString::number(role)));
    // Without an override the base class recommends the first row.
    QCOMPARE(list.recommendedVersion(), list.versionAt(0));
    // Of two rows with the same id the first one is found: row 1, not row 2.
    QCOMPARE(list.findById("b"), list.versionAt(1));
    QVERIFY(!list.findById("c"));
    const QModelIndex first = list.index(0);
    QCOMPARE(list.data(first, Role::VersionRole), QVariant("java8"));
    QCOMPARE(list.data(first, Role::VersionIdRole), QVariant("java8"));
    QCOMPARE(list.data(first, Role::TypeRole), QVariant("plain"));
    QCOMPARE(list.data(first, Role::JavaMajorRole), QVariant("Java 8"));
    QCOMPARE(list.data(first, Role::BaseVersionRole).value<BaseVersion::Ptr>(), list.versionAt(0));
    QVERIFY(!list.data(first, Role::RecommendedRole).isValid());
    QVERIFY(!list.data(list.index(3), Role::VersionRole).isValid());
    QVERIFY(list.versionAt(1)->lessThan(*list.versionAt(0)));
    QVERIFY(list.versionAt(0)->greaterThan(*list.versionAt(1)));
    // Two versions with equal names are not less than one another, as sorting requires of a strict
    // order.
    QVERIFY(!list.versionAt(1)->lessThan(*list.versionAt(2)));
    QVERIFY(!list.roleNames().contains(Role::SortRole));
    QCOMPARE(list.roleNames().value(Role::JavaNameRole), QByteArray("javaName"));
}

QTEST_GUILESS_MAIN(VersionListTest)
#include "VersionListTest.moc"
