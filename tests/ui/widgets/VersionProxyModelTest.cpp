/*
 * Tests the table that VersionProxyModel makes of a version list, using a fake list whose claimed
 * roles and entries each test sets. The claimed roles decide which columns and markers exist; the
 * entries supply the cell values; search, role filters and sort keys decide which rows show and in
 * what order. Most checks read the model through headers() and shownVersions(), as a view would.
 * Several tests attach QAbstractItemModelTester, which reports broken index or signal rules as
 * test failures while the source, filters or order change.
 */
#include "ui/widgets/versions/VersionProxyModel.h"

#include "FakeVersionList.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QStringListModel>
#include <QTest>

using Role = BaseVersionList::Role;

namespace {

// Reads as many headers as columnCount() claims, so a wrong count shows up as a missing or an
// empty text.
QStringList headers(const VersionProxyModel &model)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts.append(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    return texts;
}

// Takes the display text of column 0, which includes a suffix such as "(installed)", and so shows
// both the order and the marks.
QStringList shownVersions(const VersionProxyModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, 0).data().toString());
    return texts;
}

} // namespace

class VersionProxyModelTest : public QObject {
    Q_OBJECT

private slots:
    void columnsFollowTheSupportedRoles_data()
    {
        QTest::addColumn<QList<int>>("roles");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("game versions") << QList<int>{Role::BaseVersionRole, Role::VersionRole, Role::VersionIdRole,
                                                     Role::TypeRole}
                                       << QStringList{"Version", "Type"};
        // Roles without a column of their own, here the entry itself, the id and the recommended
        // flag, must add no header.
        QTest::newRow("java installations")
            << QList<int>{Role::BaseVersionRole, Role::VersionIdRole, Role::VersionRole, Role::RecommendedRole,
                          Role::PathRole, Role::ArchitectureRole}
            << QStringList{"Version", "Architecture", "Path"};
        QTest::newRow("java runtimes") << QList<int>{Role::BaseVersionRole, Role::VersionIdRole, Role::VersionRole,
                                                     Role::RecommendedRole, Role::JavaNameRole, Role::TypeRole,
                                                     Role::TimeRole}
                                       << QStringList{"Version", "Java Name", "Released", "Type"};
        // The roles are listed with the type first, yet its column comes last: the order of the
        // columns is fixed and does not follow the list.
        QTest::newRow("every column") << QList<int>{Role::TypeRole, Role::BranchRole, Role::TimeRole,
                                                    Role::JavaMajorRole, Role::JavaNameRole, Role::PathRole,
                                                    Role::ArchitectureRole, Role::VersionRole}
                                      << QStringList{"Version", "Architecture", "Path", "Java Name",
                                                     "Major Version", "Released", "Branch", "Type"};
    }

    void columnsFollowTheSupportedRoles()
    {
        QFETCH(QList<int>, roles);
        QFETCH(QStringList, expected);
        FakeVersionList list(roles);
        list.setNames({"1.20.1"});
        VersionProxyModel model;
        // Attached before the source is set, so that the change from an empty to a filled model is
        // watched too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSourceModel(&list);
        QCOMPARE(headers(model), expected);
        QVERIFY(!model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
        // The column just past the last one must give nothing, rather than a header for a column
        // that is not there.
        QVERIFY(!model.headerData(int(expected.size()), Qt::Horizontal, Qt::DisplayRole).isValid());
    }

    void aModelThatIsNoVersionListGivesAnEmptyTable()
    {
        FakeVersionList list({Role::VersionRole});
        list.setNames({"1.20.1"});
        VersionProxyModel model;
        // A proper list is set first, so the test also shows that its columns and rows go away
        // when the source is replaced.
        model.setSourceModel(&list);
        QStringListModel other({"not a version"});
        model.setSourceModel(&other);
        QCOMPARE(model.columnCount(), 0);
        QCOMPARE(model.rowCount(), 0);
    }

    void cellsShowTheirRoles()
    {
        FakeVersionList list({Role::BaseVersionRole, Role::VersionRole, Role::VersionIdRole, Role::TimeRole,
                              Role::JavaNameRole});
        // The name and the id differ on purpose, so that the tool tip check below can tell which
        // of the two is used.
        list.setVersions({{{Role::VersionRole, "21.0.2"},
                           {Role::VersionIdRole, "java-21"},
                           {Role::JavaNameRole, "delta"},
                           {Role::TimeRole, QDateTime(QDate(2024, 1, 16), QTime(13, 5), Qt::UTC)}}});
        VersionProxyModel model;
        model.setSourceModel(&list);
        // The roles claimed above give the columns Version, Java Name and Released, so column 1 is
        // the Java name and column 2 the time.
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("delta"));
        // Compared as a date and not as text, so the result does not depend on how a locale writes
        // it.
        QCOMPARE(model.index(0, 2).data().toDate(), QDate(2024, 1, 16));
        QCOMPARE(model.index(0, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("java-21"));
        // The entry itself reaches the views in any column.
        QCOMPARE(model.index(0, 1).data(Role::BaseVersionRole).value<BaseVersion::Ptr>()->versionId(),
                 QStringLiteral("java-21"));
        // A role the list does not claim stays empty even where the entry has a value.
        QVERIFY(!model.index(0, 0).data(Role::SortRole).isValid());
    }

    void marksOnlyTheExactInstalledVersion()
    {
        FakeVersionList list({Role::VersionRole});
        // The shorter version is the beginning of the longer one, so a match by prefix would mark
        // both rows.
        list.setNames({"1.20.10", "1.20.1"});
        VersionProxyModel model;
        model.setSourceModel(&list);
        model.setCurrentVersion("1.20.1");
        QCOMPARE(shownVersions(model), (QStringList{"1.20.10", "1.20.1 (installed)"}));
    }

    void markersNeedTheRecommendedRole_data()
    {
        QTest::addColumn<QList<int>>("roles");
        QTest::addColumn<bool>("decorated");
        QTest::addColumn<QStringList>("toolTips");
        const QList<int> base{Role::VersionRole, Role::VersionIdRole};
        QTest::newRow("recommended and latest")
            << (base + QList<int>{Role::RecommendedRole, Role::LatestRole}) << true
            << QStringList{"Recommended", "Latest", "c"};
        // The second entry still carries a true latest flag, but the list does not claim that
        // role, so its tool tip stays "b".
        QTest::newRow("recommended only") << (base + QList<int>{Role::RecommendedRole}) << true
                                          << QStringList{"Recommended", "b", "c"};
        // Without the recommended role the latest mark is ignored as well: no icons, and the tool
        // tip of the flagged row stays "b".
        QTest::newRow("latest only") << (base + QList<int>{Role::LatestRole}) << false
                                     << QStringList{"a", "b", "c"};
    }

    void markersNeedTheRecommendedRole()
    {
        QFETCH(QList<int>, roles);
        QFETCH(bool, decorated);
        QFETCH(QStringList, toolTips);
        FakeVersionList list(roles);
        // The entries are the same for every data row. Only the claimed roles change, and with
        // them what the model may show.
        list.setVersions({{{Role::VersionRole, "a"}, {Role::RecommendedRole, true}},
                          {{Role::VersionRole, "b"}, {Role::LatestRole, true}},
                          {{Role::VersionRole, "c"}}});
        VersionProxyModel model;
        model.setSourceModel(&list);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(model.index(row, 0).data(Qt::ToolTipRole).toString(), toolTips.at(row));
            // When decorations are on, even the row without a mark has to have one.
            QCOMPARE(model.index(row, 0).data(Qt::DecorationRole).isValid(), decorated);
        }
        if (decorated) {
            // The unmarked row keeps the names aligned with an empty icon-sized picture.
            const QPixmap placeholder = model.index(2, 0).data(Qt::DecorationRole).value<QPixmap>();
            // The size must be that of a real marker, and the pixel in the middle must be fully
            // transparent.
            QCOMPARE(placeholder.size(), QSize(16, 16));
            QCOMPARE(placeholder.toImage().pixelColor(8, 8).alpha(), 0);
        }
    }

    void rowsComeNewestFirst()
    {
        FakeVersionList list({Role::VersionRole});
        // The sort keys arrive as 1, 3, 2 and must come out as 3, 2, 1, so neither the source
        // order nor an ascending one passes.
        list.setVersions({{{Role::VersionRole, "old"}, {Role::SortRole, 1}},
                          {{Role::VersionRole, "new"}, {Role::SortRole, 3}},
                          {{Role::VersionRole, "mid"}, {Role::SortRole, 2}}});
        VersionProxyModel model;
        model.setSourceModel(&list);
        QCOMPARE(shownVersions(model), (QStringList{"new", "mid", "old"}));
    }

    void filtersRows_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<Filters::Filter>("typeFilter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("search ignores case") << "FABRIC" << Filters::Filter() << QStringList{"fabric-loader 0.15"};
        // Both names contain "0.1", one inside "0.15" and one at the end, so the match is not tied
        // to the start or to whole words.
        QTest::newRow("search matches inside") << "0.1" << Filters::Filter()
                                               << QStringList{"fabric-loader 0.15", "forge 0.1"};
        QTest::newRow("search matches nothing") << "quilt" << Filters::Filter() << QStringList{};
        QTest::newRow("role filter") << "" << Filters::equals("release") << QStringList{"forge 0.1"};
        // Both conditions have to hold: the only name with "fabric" is a snapshot and the only
        // release is forge, so nothing is left.
        QTest::newRow("search and role filter") << "fabric" << Filters::equals("release") << QStringList{};
        QTest::newRow("any of the types") << "" << Filters::equalsAny({"release", "snapshot"})
                                          << QStringList{"fabric-loader 0.15", "forge 0.1"};
        // The pattern need not cover the whole value: "^snap" accepts "snapshot".
        QTest::newRow("regular expression") << "" << Filters::regexp(QRegularExpression("^snap"))
                                            << QStringList{"fabric-loader 0.15"};
    }

    void filtersRows()
    {
        QFETCH(QString, search);
        QFETCH(Filters::Filter, typeFilter);
        QFETCH(QStringList, expected);
        FakeVersionList list({Role::VersionRole, Role::TypeRole});
        list.setVersions({{{Role::VersionRole, "fabric-loader 0.15"}, {Role::TypeRole, "snapshot"}},
                          {{Role::VersionRole, "forge 0.1"}, {Role::TypeRole, "release"}}});
        VersionProxyModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSourceModel(&list);
        // A default Filter is empty and must not be installed. It stands for the rows that test
        // the search alone.
        if (typeFilter)
            model.setRoleFilter(Role::TypeRole, typeFilter);
        // An empty search lets every row through, which the rows with only a role filter rely on.
        model.setSearch(search);
        QCOMPARE(shownVersions(model), expected);

        // Must lift both the search and the role filter, as either one left behind would hide a
        // row in some of the cases.
        model.clearFilters();
        QCOMPARE(model.rowCount(), 2);
    }

    void aLaterRoleFilterReplacesTheEarlierOne()
    {
        FakeVersionList list({Role::VersionRole, Role::ParentGameVersionRole});
        list.setVersions({{{Role::VersionRole, "a"}, {Role::ParentGameVersionRole, "1.20.1"}},
                          {{Role::VersionRole, "b"}, {Role::ParentGameVersionRole, ""}}});
        VersionProxyModel model;
        model.setSourceModel(&list);
        // Neither "1.20.1" nor the empty value equals "1.21", so nothing shows. If this filter
        // stayed active beside the next one for the same role, "b" could not appear below.
        model.setRoleFilter(Role::ParentGameVersionRole, Filters::equals("1.21"));
        QCOMPARE(model.rowCount(), 0);
        model.setRoleFilter(Role::ParentGameVersionRole, Filters::equalsOrEmpty("1.21"));
        QCOMPARE(shownVersions(model), QStringList{"b"});
    }

    void findsRows_data()
    {
        QTest::addColumn<QList<bool>>("recommended");
        QTest::addColumn<bool>("hasRole");
        QTest::addColumn<int>("expectedRow");
        // Rows 1 and 3 are flagged and row 3 is expected, so the search must not stop at the first
        // hit.
        QTest::newRow("two recommended gives the lower") << QList<bool>{false, true, false, true} << true << 3;
        QTest::newRow("none recommended gives the first") << QList<bool>{false, false, false, false} << true << 0;
        // The same flags as in the first row, but the list does not claim the role, so they must
        // not count.
        QTest::newRow("no recommended role gives the first") << QList<bool>{false, true, false, true} << false << 0;
    }

    void findsRows()
    {
        QFETCH(QList<bool>, recommended);
        QFETCH(bool, hasRole);
        QFETCH(int, expectedRow);
        QList<int> roles{Role::VersionRole};
        if (hasRole)
            roles.append(Role::RecommendedRole);
        FakeVersionList list(roles);
        QList<QHash<int, QVariant>> entries;
        // Each entry is named after its row, so looking up "2" has to lead to row 2.
        for (qsizetype row = 0; row < recommended.size(); ++row)
            entries.append({{Role::VersionRole, QString::number(row)}, {Role::RecommendedRole, recommended.at(row)}});
        list.setVersions(entries);
        VersionProxyModel model;
        model.setSourceModel(&list);
        QCOMPARE(model.recommendedIndex(), model.index(expectedRow, 0));
        QCOMPARE(model.indexOfVersion("2"), model.index(2, 0));
        // An unknown version gives an invalid index, with no fallback to the first row such as
        // recommendedIndex() has.
        QVERIFY(!model.indexOfVersion("9").isValid());

        // The fallback to the first row needs a row: with an empty list the index must be invalid.
        list.setVersions({});
        QVERIFY(!model.recommendedIndex().isValid());
    }

    void aSelectionStaysOnItsVersionWhenTheListResorts()
    {
        FakeVersionList list({Role::VersionRole, Role::TypeRole});
        list.setNames({"c", "b", "a"});
        VersionProxyModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSourceModel(&list);
        QItemSelectionModel selection(&model);
        // Rows selects the whole line, which selectedRows() needs, as it lists only rows selected
        // in full. The current cell is in column 1, so the test also sees whether the column is
        // kept.
        selection.setCurrentIndex(model.index(1, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

        list.setSortKey(2, 10); // "a" moves to the top
        QCOMPARE(shownVersions(model), (QStringList{"a", "c", "b"}));
        // "b" was in row 1 and "a" moved above it, so it is now in row 2. The selection follows
        // only if the model updates its persistent indexes during the change.
        QCOMPARE(selection.currentIndex(), model.index(2, 1));
        QCOMPARE(selection.selectedRows().value(0).data().toString(), QStringLiteral("b"));
    }

    void rolePredicates_data()
    {
        QTest::addColumn<Filters::Filter>("filter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("equals is case-sensitive") << Filters::equals("Release") << "release" << false;
        // An empty choice means no restriction here, while any() with an empty list, in the last
        // row, accepts nothing. The two must not be swapped.
        QTest::newRow("equalsAny empty takes all") << Filters::equalsAny({}) << "anything" << true;
        QTest::newRow("equalsAny listed") << Filters::equalsAny({"a", "b"}) << "b" << true;
        QTest::newRow("equalsAny unlisted") << Filters::equalsAny({"a", "b"}) << "B" << false;
        QTest::newRow("equalsOrEmpty empty") << Filters::equalsOrEmpty("1.21") << "" << true;
        // "1.21.1" begins with the wanted value but is not equal to it, so it is refused.
        QTest::newRow("equalsOrEmpty other") << Filters::equalsOrEmpty("1.21") << "1.21.1" << false;
        QTest::newRow("any empty takes none") << Filters::any({}) << "" << false;
    }

    void rolePredicates()
    {
        QFETCH(Filters::Filter, filter);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        // The filter is called directly with a value, so a failure here lies in the predicate and
        // not in the model.
        QCOMPARE(filter(value), accepted);
    }
};

QTEST_MAIN(VersionProxyModelTest)
#include "VersionProxyModelTest.moc"
