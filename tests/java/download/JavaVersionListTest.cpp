/*
 * Checks Java::VersionList, which presents the runtimes of one Meta::Version as rows. Runtime
 * entries are put into a version document by javaDocument(), and loadedVersion() reads that into a
 * version for the list to show. The last slot takes the longer way: the document is served by
 * MetaTestEnvironment and reaches the list through its own load task.
 */
#include "java/JavaCommon.h"
#include "java/download/VersionList.h"
#include "meta/Version.h"
#include "tests/java/download/RuntimeFixtures.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/meta/MetaTestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

using RuntimeFixtures::runtimeEntry;

namespace {

// The expected rows use the name of the machine the tests run on, so they hold on every system. It
// is evaluated before main() creates the application object, so the call has to work without one.
const QString platform = JavaCommon::javaRuntimePlatformName();

QJsonObject javaDocument(const QJsonArray &runtimes)
{
    QJsonObject document = MetaDocuments::versionDocument("net.minecraft.java", "java17", "Java 17", 1000);
    document.insert("runtimes", runtimes);
    return document;
}

// The entry is taken by value, so the caller's object stays as it was. Inserting under an existing
// key replaces its value, here the release time that runtimeEntry() may have set.
QJsonObject withRelease(QJsonObject entry, const QString &release)
{
    entry.insert("releaseTime", release);
    return entry;
}

QJsonObject withVersion(QJsonObject entry, const QJsonObject &version)
{
    entry.insert("version", version);
    return entry;
}

// A document that fails to load only causes a warning, and the version is returned all the same.
// faultyRuntimeLeavesListEmpty() relies on this to build a list from such a version.
Meta::Version::Ptr loadedVersion(const QJsonArray &runtimes)
{
    auto version = std::make_shared<Meta::Version>("net.minecraft.java", "java17");
    const auto loaded = version->loadFromJson(javaDocument(runtimes));
    if (!loaded)
        qWarning() << "The version did not load:" << loaded.error();
    return version;
}

// Reads the rows through the model in their own order, so a comparison checks filtering and
// sorting together.
QStringList names(const Java::VersionList &list)
{
    QStringList names;
    for (int row = 0; row < list.rowCount(); ++row)
        names.append(list.data(list.index(row), Java::VersionList::JavaNameRole).toString());
    return names;
}

} // namespace

// The runtimes of one "net.minecraft.java" version for this machine, as a list model.
class JavaVersionListTest : public QObject {
    Q_OBJECT

private slots:
    void keepsThisPlatformsRuntimesNewestFirst()
    {
        const QString url = "https://example.org/r.zip";
        // "other-system" names another platform and the last entry names none, so both must be
        // missing from the rows. The remaining four are given out of order.
        const auto version = loadedVersion({
            runtimeEntry("runtime-9", platform, "archive", url, "aa", 17),
            runtimeEntry("other-system", "someos-x64", "archive", url, "aa", 21),
            withVersion(runtimeEntry("newer", platform, "manifest", url, "aa", 17),
                        {{"major", 17}, {"minor", 0}, {"security", 9}}),
            runtimeEntry("runtime-10", platform, "archive", url, "aa", 17),
            withRelease(runtimeEntry("older-build", platform, "archive", url, "aa", 17), "2020-01-01T00:00:00Z"),
            QJsonObject{{"name", "no-platform"}},
        });
        Java::VersionList list(version);
        // The tester checks the model's general rules and reports a breach as a failure of the
        // running slot. It has to live as long as the list is being used.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // "newer" leads by its version 17.0.9 and "older-build" is last by its release in 2020.
        // The other two tie on version and time, so the name decides, in natural order and
        // descending: 10 before 9.
        QCOMPARE(names(list), QStringList({"newer", "runtime-10", "runtime-9", "older-build"}));

        const QModelIndex first = list.index(0);
        QCOMPARE(list.data(first, Java::VersionList::VersionRole).toString(), "17.0.9");
        QCOMPARE(list.data(first, Java::VersionList::VersionIdRole).toString(), "17.0.9");
        QCOMPARE(list.data(first, Java::VersionList::TypeRole).toString(), "jre");
        QCOMPARE(list.data(first, Java::VersionList::RecommendedRole).toBool(), false);
        // "newer" sets no release time of its own, so this is the one that runtimeEntry() fills
        // in.
        QCOMPARE(list.data(first, Java::VersionList::TimeRole).toDateTime(),
                 QDateTime(QDate(2024, 1, 16), QTime(0, 0), Qt::UTC));
        // The sort value is the negated row number, so row 2 gives -2 and earlier rows have higher
        // values.
        QCOMPARE(list.data(list.index(2), Java::VersionList::SortRole).toInt(), -2);
        const auto entry = list.data(first, Java::VersionList::BaseVersionRole).value<BaseVersion::Ptr>();
        QVERIFY(entry);
        QCOMPARE(entry->displayName(), "newer");
        // Row 7 lies beyond the four rows, so sibling() yields an invalid index, for which the
        // list must return no data.
        QVERIFY(!list.data(list.index(0).sibling(7, 0), Java::VersionList::JavaNameRole).isValid());
    }

    // One bad checksum makes the whole document fail, so even the correct runtime "fine" does not
    // appear.
    void faultyRuntimeLeavesListEmpty()
    {
        QJsonObject broken = runtimeEntry("broken", platform, "archive", "https://example.org/r.zip", "aa", 17);
        broken.insert("checksum", "not an object");
        const auto version = loadedVersion({runtimeEntry("fine", platform, "archive", "https://e/r.zip", "aa", 17),
                                            broken});
        Java::VersionList list(version);
        QCOMPARE(list.rowCount(), 0);
    }

    void loadRebuildsList()
    {
        MetaTestEnvironment env;
        QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
        const QJsonArray runtimes{runtimeEntry("gamma", platform, "manifest", "https://e/m.json", "aa", 17)};
        // The path is made of the same uid and version id that the version below is created with.
        // With any other path the load would not find this document.
        env.serve("net.minecraft.java/java17.json", MetaDocuments::bytes(javaDocument(runtimes)));

        auto version = std::make_shared<Meta::Version>("net.minecraft.java", "java17");
        // The list is created before anything is loaded, so it starts empty and not ready and must
        // fill itself when the load ends.
        Java::VersionList list(version);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(!list.isReady());

        const Task::Ptr load = list.createLoadTask(false);
        // The spy has to be connected before the start, or an early signal would be missed.
        QSignalSpy finished(load.get(), &Task::finished);
        load->start();
        QCOMPARE(list.createLoadTask(false), load); // a running load is shared
        // wait() runs the event loop for up to ten seconds and counts only signals that arrive
        // during the call, so the load must not finish inside start().
        QVERIFY(finished.wait(10000));
        // Asked before the rows are compared, so a failed load reports its reason instead of just
        // a wrong list.
        QVERIFY2(load->wasSuccessful(), qPrintable(load->failReason()));
        QCOMPARE(names(list), QStringList({"gamma"}));
        QVERIFY(list.isReady());
    }
};

QTEST_GUILESS_MAIN(JavaVersionListTest)
#include "JavaVersionListTest.moc"
