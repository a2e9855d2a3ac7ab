/*
 * Checks that WorldList lists the entries of a saves folder as model rows, sorted by name, and
 * picks up a world added later. In both tests a QAbstractItemModelTester is attached to the list
 * and turns broken model signals or indexes into test failures.
 */
#include "minecraft/mod/WorldList.h"
#include "tests/common/TestFiles.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QDir>
#include <QFileInfo>

namespace {

QStringList names(const WorldList &list)
{
    QStringList result;
    for (int row = 0; row < list.rowCount(); ++row)
        result << list.index(row).data().toString();
    return result;
}

} // namespace

class WorldListTest : public QObject {
    Q_OBJECT

private slots:
    void listsWorldsByNameIgnoringCase()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath(QStringLiteral("saves"));
        QVERIFY(QDir().mkpath(saves + QStringLiteral("/beta")));
        QVERIFY(QDir().mkpath(saves + QStringLiteral("/Alpha")));
        QVERIFY(TestFiles::write(saves + QStringLiteral("/Gamma.zip"), "x"));

        WorldList list(saves, nullptr);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A case-sensitive order would put Gamma.zip before beta.
        QCOMPARE(names(list), (QStringList{"Alpha", "beta", "Gamma.zip"}));
    }

    void makesMissingFolderAndFollowsIt()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath(QStringLiteral("saves"));
        WorldList list(saves, nullptr);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The folder was not created by the test, so the constructor must have made it.
        QVERIFY(QFileInfo(saves).isDir());
        QCOMPARE(list.rowCount(), 0);

        // Watching must begin before the world is added, or the change could go unnoticed.
        list.startWatching();
        QVERIFY(QDir().mkpath(saves + QStringLiteral("/New World")));
        // The change arrives through the event loop, so the comparison is retried until it holds
        // or times out.
        QTRY_COMPARE(names(list), QStringList{"New World"});
    }
};

QTEST_GUILESS_MAIN(WorldListTest)
#include "WorldListTest.moc"
