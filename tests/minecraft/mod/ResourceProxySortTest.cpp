/*
 * Checks that a sorting proxy which keeps its own ranks shows the same rows in the same order as
 * one that compares two resources on each call. Both proxies sit on one model over a temporary
 * folder, so each signal from the model reaches both. Each data row is a script of text steps that
 * change the disk, the model or the filter, and the two lists of file names are compared before
 * the first step and again after each one.
 */
#include "minecraft/resources/ResourceFolderModel.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/mod/FolderRows.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The proxy as it sorted before it kept ranks: every comparison asks the two resources.
class ComparingProxy : public ResourceFolderModel::ProxyModel {
protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const auto &model = static_cast<const ResourceFolderModel &>(*sourceModel());
        const SortType key = model.columnSortKeys().value(left.column(), SortType::NAME);
        const int order = model.resourceAtRow(left.row()).compare(model.resourceAtRow(right.row()), key);
        // Only a tie goes on to the base comparison. The call names QSortFilterProxyModel rather
        // than the direct base, so no comparison made by ProxyModel can enter the reference order.
        if (order != 0)
            return order < 0;
        return QSortFilterProxyModel::lessThan(left, right);
    }
};

bool loaded(ResourceFolderModel &model)
{
    // The spy is connected before the update starts. If update() returns false there is no wait,
    // and a scan that never finishes ends in a timeout and false, not a hang.
    QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
    return model.update() && finished.wait();
}

// Reads file names because they are distinct within a folder: two rows that tie on name or size
// still show up if they trade places. Filtered rows are missing from the list, so it checks the
// filter too.
QStringList shownInOrder(const QAbstractItemModel &proxy)
{
    QStringList names;
    for (int row = 0; row < proxy.rowCount(); ++row)
        names << proxy.index(row, ResourceFolderModel::FileNameColumn).data().toString();
    return names;
}

// Two proxies over one folder: the one the pages use and one that compares afresh each time.
struct TwoProxies {
    // Members are destroyed in reverse order, so this order matters: the tester goes before the
    // proxy it watches, the proxies before their source model, and the model before the folder is
    // deleted.
    QTemporaryDir dir;
    std::unique_ptr<ResourceFolderModel> model;
    ResourceFolderModel::ProxyModel ranked;
    ComparingProxy comparing;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Eight files, several of one size and names apart only by case, so that ties matter.
    bool open(int column)
    {
        // By size alone these make three groups: five files of one byte, two of two bytes and
        // Kiwi.jar with three. Files added later hold one byte and join the largest group.
        const QList<std::pair<const char *, int>> files{{"Apple.jar", 1},  {"apricot.jar", 2}, {"Grape.jar", 1},
                                                        {"Kiwi.jar", 3},   {"Lime.jar", 1},    {"Pear.jar", 2},
                                                        {"The Plum.jar", 1}, {"Zulu.jar", 1}};
        for (const auto &[name, size] : files)
            if (!TestFiles::write(dir.filePath(QString::fromLatin1(name)), QByteArray(size, 'x')))
                return false;
        model = std::make_unique<ResourceFolderModel>(dir.path(), nullptr, false, false);
        if (!loaded(*model))
            return false;
        for (ResourceFolderModel::ProxyModel *proxy : {&ranked, static_cast<ResourceFolderModel::ProxyModel *>(&comparing)}) {
            proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
            proxy->setSourceModel(model.get());
            // No step sorts again, so from here on the order depends on how each proxy reacts to
            // the model's signals.
            proxy->sort(column);
        }
        tester = std::make_unique<QAbstractItemModelTester>(&ranked, QAbstractItemModelTester::FailureReportingMode::QtTest);
        return true;
    }

    // One step: "add F", "remove F" (on disk, seen at the next "load"), "rename F N" (an index
    // record names it), "touch all" (every row reported changed), "logo F", "filter T".
    bool run(const QString &step)
    {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString verb = words.value(0);
        // value() gives an empty string past the end, and "filter " splits into "filter" and "",
        // which sets an empty filter text.
        const QString file = words.value(1);
        if (verb == QLatin1String("add"))
            return TestFiles::write(dir.filePath(file), "x");
        if (verb == QLatin1String("remove"))
            return QFile::remove(dir.filePath(file));
        if (verb == QLatin1String("load"))
            return loaded(*model);
        if (verb == QLatin1String("filter")) {
            ranked.setFilterText(file);
            comparing.setFilterText(file);
            return true;
        }
        if (verb == QLatin1String("touch")) {
            emit model->dataChanged(model->index(0, 0), model->index(model->rowCount() - 1, model->columnCount() - 1));
            return true;
        }
        // Looked up afresh for each step, since a load can move rows. A file without a row fails
        // the step.
        const int row = rowOfFile(*model, file);
        if (row < 0)
            return false;
        if (verb == QLatin1String("rename")) {
            Packwiz::V1::Mod record;
            // Joins the rest again, so "rename Lime.jar Zz Top" gives the name "Zz Top".
            record.name = words.mid(2).join(QLatin1Char(' '));
            model->resourceAtRow(row).setMetadata(record);
        }
        // An empty role list means that any role may have changed, while "logo" reports the
        // decoration alone, which touches neither sort key.
        const QList<int> roles = verb == QLatin1String("logo") ? QList<int>{Qt::DecorationRole} : QList<int>{};
        emit model->dataChanged(model->index(row, 0), model->index(row, model->columnCount() - 1), roles);
        return true;
    }
};

} // namespace

class ResourceProxySortTest : public QObject {
    Q_OBJECT

private slots:
    void rankedOrderEqualsComparedOrder_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("steps");
        // The swap script goes from eight rows to eight, so the row count alone cannot reveal the
        // change. The filter script changes rows while some are hidden, then shows them all again.
        const QList<std::pair<const char *, QStringList>> scripts{
            {"rows added", {"add Mango.jar", "add apple.jar", "load"}},
            {"rows removed", {"remove Apple.jar", "remove Zulu.jar", "load"}},
            {"one row swapped for another in one scan", {"remove Apple.jar", "add Banana.jar", "load"}},
            {"renamed to the front", {"rename Zulu.jar Aardvark"}},
            {"renamed into a tie", {"rename Zulu.jar Apple"}},
            {"renamed, then a row before it removed", {"rename Lime.jar Zz Top", "remove Apple.jar", "load"}},
            {"renamed, then rows added", {"rename Apple.jar Quince", "add Fig.jar", "add Date.jar", "load"}},
            {"every row changed", {"rename Pear.jar A Pear", "touch all"}},
            {"logo read", {"logo Kiwi.jar"}},
            {"filter widened after changes",
             {"filter p", "rename Grape.jar Apple", "remove Pear.jar", "add Papaya.jar", "load", "filter "}},
        };
        // The ten scripts run once for each sort column, giving twenty data rows. The int() casts
        // match the type declared by addColumn<int>.
        for (const int column : {int(ResourceFolderModel::NameColumn), int(ResourceFolderModel::SizeColumn)})
            for (const auto &[name, steps] : scripts)
                QTest::addRow("%s, by %s", name, column == ResourceFolderModel::NameColumn ? "name" : "size")
                    << column << steps;
    }

    // The ranks the proxy keeps follow every change of the rows, so the user sees the order that
    // asking the resources at each comparison gives, ties included.
    void rankedOrderEqualsComparedOrder()
    {
        QFETCH(int, column);
        QFETCH(QStringList, steps);
        TwoProxies proxies;
        QVERIFY(proxies.open(column));
        QCOMPARE(shownInOrder(proxies.ranked), shownInOrder(proxies.comparing));
        for (const QString &step : steps) {
            QVERIFY2(proxies.run(step), qPrintable(step));
            // Comparing after each step, not just at the end, catches a wrong order that a later
            // step would sort away.
            QCOMPARE(shownInOrder(proxies.ranked), shownInOrder(proxies.comparing));
        }
    }
};

// A core application provides the event processing that wait() relies on and needs no display.
QTEST_GUILESS_MAIN(ResourceProxySortTest)
#include "ResourceProxySortTest.moc"
