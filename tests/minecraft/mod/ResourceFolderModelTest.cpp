/*
 * Tests the folder models end to end: real files go into a temporary folder, a model reads it, and
 * the rows, signals and files left behind are compared with what is expected. Loads and parses end
 * through the event loop, so a test makes its signal spy first, starts the work and then waits for
 * the signal. The helpers at the top hold what several tests share: scripted parses that can be
 * held back or made to fail, a model that counts filter searches, and a view kept as plain tables.
 * They talk to the tests through counters, of which those touched by parses are atomic because
 * parses run on other threads. Slots whose name ends in _data supply the rows for the slot of the
 * same name without it.
 */
#include "core/settings/INISettingsObject.h"
#include "core/text/StringUtils.h"
#include "minecraft/instances/NullInstance.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/resources/ResourceColumnView.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "modplatform/flame/FlameAPI.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/mod/FolderRows.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>

#include <unistd.h>

namespace {

// Names the model class in a test table, so that one test body can run against several classes.
enum class ModelKind { Plain, Mods, ShaderPacks };

// The caller owns the model, which belongs to no instance. createFolder has no effect on shader
// packs, since their constructor is given no such argument. The return after the switch is there
// for values outside the enum.
std::unique_ptr<ResourceFolderModel> makeModel(ModelKind kind, const QString &folder, bool createFolder = true)
{
    switch (kind) {
    case ModelKind::Plain:
        return std::make_unique<ResourceFolderModel>(folder, nullptr, true, createFolder);
    case ModelKind::Mods:
        return std::make_unique<ModFolderModel>(folder, nullptr, true, createFolder);
    case ModelKind::ShaderPacks:
        return std::make_unique<ShaderPackFolderModel>(folder, nullptr, true);
    }
    return nullptr;
}

// File names in row order, " (off)" after disabled ones.
QStringList names(const ResourceFolderModel &model)
{
    QStringList list;
    // The mod folder model has columns of its own between them.
    const int fileNameColumn = int(model.columnNames().indexOf(QStringLiteral("File Name")));
    for (int row = 0; row < model.rowCount(); ++row) {
        // The state is read from the check box and not from the file name, so a row whose box and
        // name disagree shows up in the comparison.
        const bool enabled = model.index(row, ResourceFolderModel::ActiveColumn).data(Qt::CheckStateRole) == Qt::Checked;
        list << model.index(row, fileNameColumn).data().toString()
                    + (enabled ? QString() : QStringLiteral(" (off)"));
    }
    return list;
}

// Starts a load and waits for its end. It returns false at once, without waiting, when update()
// refuses because a reading is running already, and also when the end does not come within the
// spy's default five seconds. Parses may still be running when it returns true, so tests that need
// their results wait for parseFinished as well.
bool loaded(ResourceFolderModel &model)
{
    // The spy has to exist before update() is called, or it would miss the signal it waits for.
    QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
    return model.update() && finished.wait();
}

// The text of an index record for a file. For "a.jar" the name becomes "Pretty a.jar", which
// differs from the "a" a row shows without a record, so the Name column tells whether the record
// was taken.
QByteArray recordText(const QString &filename, bool locked = false)
{
    // Both values go into one arg() call, so a "%2" inside a file name would stay as it is instead
    // of being replaced by the lock value.
    return QStringLiteral("name = \"Pretty %1\"\nfilename = \"%1\"\nx-tarvolauncher-lock-update = %2\n"
                          "[download]\nmode = \"metadata:curseforge\"\n[update.curseforge]\nproject-id = 5\nfile-id = 6\n")
        .arg(filename, locked ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

// a.jar with its index record beside b.jar without one.
bool writeTwoJarsOneIndexed(const QTemporaryDir &dir)
{
    return TestFiles::write(dir.filePath(QStringLiteral("a.jar")), "x") &&
           TestFiles::write(dir.filePath(QStringLiteral("b.jar")), "x") &&
           TestFiles::write(dir.filePath(QStringLiteral(".index/a.pw.toml")), recordText("a.jar"));
}

// What the parses of a model met. The first parse of a file whose name starts with "held"
// waits until the test releases the gate and then fails; every later parse ends at once.
struct ParseScript {
    // Atomic, since parses raise the counters on worker threads while the test reads them on its
    // own.
    std::atomic<int> onInterfaceThread = 0;
    // Runs begun on "held" files, counted before the first one blocks. A test that sees 1 here
    // knows that a worker is inside the held parse.
    std::atomic<int> heldRuns = 0;
    // Starts with no permits, so the first acquire blocks until a test calls release().
    QSemaphore gate;
};

// A parse that fails for files whose name holds "bad".
class ScriptedParseTask : public Task {
public:
    // Takes the file's name and not the resource, because a rescan may replace the resource while
    // the task is still waiting to run.
    ScriptedParseTask(QString name, std::shared_ptr<ParseScript> script)
        : m_name(std::move(name)), m_script(std::move(script))
    {
    }

protected:
    void executeTask() override
    {
        // The application object lives in the thread that runs the tests, so a match means the
        // parse was not moved to a worker.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++m_script->onInterfaceThread;
        // The name is tested first, so other files do not raise heldRuns. The increment yields the
        // old value in one atomic step: the first held run gets 0 and waits, the second gets 1 and
        // goes on to the checks below.
        if (m_name.startsWith(QLatin1String("held")) && m_script->heldRuns++ == 0) {
            // Gives up after ten seconds, so a test that fails before it releases the gate does
            // not block a worker for good. The run fails whether the permit came or the time ran
            // out.
            m_script->gate.tryAcquire(1, 10000);
            emitFailed(QStringLiteral("unreadable"));
            return;
        }
        // Each way through the method ends in exactly one emitFailed or emitSucceeded. A task that
        // ended without either would leave tests waiting for parseFinished.
        if (m_name.contains(QLatin1String("bad")))
            emitFailed(QStringLiteral("unreadable"));
        else
            emitSucceeded();
    }

private:
    QString m_name;
    // Shared with the model, because a task may outlive it: a test destroys the model while parses
    // may be under way, and they still use the counters and the gate.
    std::shared_ptr<ParseScript> m_script;
};

// A folder model whose parses follow the script above, so that tests decide when a parse ends and
// how.
class ParsingModel : public ResourceFolderModel {
public:
    using ResourceFolderModel::ResourceFolderModel;
    // Tasks handed out, not tasks ended. Beside the number of parseFinished signals it shows
    // whether a load parsed a file again that had not changed.
    int parses = 0;
    std::shared_ptr<ParseScript> script = std::make_shared<ParseScript>();

protected:
    Task::Ptr createParseTask(Resource &resource) override
    {
        ++parses;
        // The task gets a copy of the name and a share of the script, and no pointer to this model
        // or to the resource.
        return Task::Ptr(new ScriptedParseTask(resource.fileinfo().fileName(), script));
    }
};

// Moves the file's modification time on, so the next scan sees a new file.
bool touch(const QString &path)
{
    // Opening for read and write keeps the content, so the file differs from before in its time
    // alone. A full minute ahead makes the time differ even on a file system with coarse time
    // stamps and for a file made a moment ago.
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
           && file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
}

// A parsing model over a folder of files, loaded, each file parsed once.
struct ParsedFolder {
    // Members are destroyed from the last to the first: the spy and the tester go before the model
    // they watch, and the model goes before its folder is deleted. A new member that points to the
    // model belongs below it.
    QTemporaryDir dir;
    std::unique_ptr<ParsingModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> parsed;

    // Returns true once each file has had its parse end, in success or in failure. The names in
    // the list must differ, since the wait counts one result per entry.
    bool start(const QStringList &files)
    {
        for (const QString &file : files)
            if (!TestFiles::write(dir.filePath(file), "x"))
                return false;
        model = std::make_unique<ParsingModel>(dir.path(), nullptr, true, true);
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Made before the load starts, because the first results may come in while the folder is
        // still being read.
        parsed = std::make_unique<QSignalSpy>(model.get(), &ResourceFolderModel::parseFinished);
        // A failed parse counts here too: with "bad.jar" and "good.jar" the wait ends at two
        // results, although one row is left.
        return loaded(*model) && QTest::qWaitFor([this, &files] { return parsed->size() == files.size(); });
    }
};

// The columns of a view, as a plain table.
class FakeColumnView : public ResourceColumnView {
public:
    // Keeps a reference, so the model has to outlive the view. Tests get this by declaring the
    // view after its model.
    explicit FakeColumnView(const ResourceFolderModel &model) : m_model(model) {}
    // A column nobody has set reads as not hidden, so a fresh view shows all columns until the
    // model lays it out.
    bool isColumnHidden(int column) const override { return hidden.value(column); }
    void setColumnHidden(int column, bool value) override { hidden[column] = value; }
    // 100 stands in for the width of a column that was not set. A test that stores 222 can
    // therefore tell a restored width from an untouched one.
    int columnWidth(int column) const override { return widths.value(column, 100); }
    void setColumnWidth(int column, int width) override { widths[column] = width; }
    ResourceFolderModel::ResizeMode resizeMode(int column) const override
    {
        return m_model.columnResizeModes().value(column);
    }
    void resizeColumnToContents(int) override {}
    void setHeaderSignalsBlocked(bool) override {}
    // The object dies with the view, and Qt drops connections that use it as their context at that
    // moment. It is mutable because this method is const but hands out a pointer that can be
    // changed.
    QObject *context() const override { return &m_context; }

    // The headings of the columns not hidden, in the model's column order, so layouts can be
    // compared as lists of words.
    QStringList visible() const
    {
        QStringList names;
        for (int column = 0; column < m_model.columnCount(); ++column)
            if (!isColumnHidden(column))
                names << m_model.columnNames().at(column);
        return names;
    }

    // Holds just the columns that were set; the getters supply the values for the rest.
    QHash<int, bool> hidden;
    QHash<int, int> widths;

private:
    const ResourceFolderModel &m_model;
    mutable QObject m_context;
};

// A resource that counts how often a search looks at its texts.
class CountedResource : public Resource {
public:
    // The counter lies outside the resource because the search method is const, and because one
    // number has to add up the searches of all rows.
    CountedResource(const QFileInfo &file, int *looks) : Resource(file), m_looks(looks) {}

    bool containsFoldedText(QByteArrayView folded) const override
    {
        // Counts calls and not texts, so a row with a file name and a record name still adds one
        // per call. The search itself is left to the base class, so results are the real ones.
        ++*m_looks;
        return Resource::containsFoldedText(folded);
    }

private:
    int *m_looks; // not owned
};

// A model whose resources report each search to one counter, which lets tests check how much work
// a keystroke causes as well as what it shows.
class CountingFolderModel : public ResourceFolderModel {
public:
    using ResourceFolderModel::ResourceFolderModel;
    // Tests set this back to 0 just before the step they measure.
    int looks = 0;

    // What the mods' model tells of a row whose logo was read, and of one whose texts changed.
    void announceChange(int row, const QList<int> &roles)
    {
        // Covers the one cell of the row's Name column. An empty role list is Qt's way to say that
        // anything about the cell may have changed.
        emit dataChanged(index(row, NameColumn), index(row, NameColumn), roles);
    }

protected:
    ResourceMaker resourceMaker() const override
    {
        // The override is const but the counter must be writable. The cast is allowed because the
        // models are not created as const objects. The resources keep this pointer, so they must
        // not be searched after the model is gone.
        int *counter = &const_cast<CountingFolderModel *>(this)->looks;
        return [counter](const QFileInfo &file) { return std::make_shared<CountedResource>(file, counter); };
    }
};

// Five files; "p" finds three of them, "pr" one.
bool writeFruitJars(const QTemporaryDir &dir)
{
    for (const char *name : {"Apple.jar", "Apricot.jar", "Grape.jar", "Kiwi.jar", "Zulu.jar"})
        if (!TestFiles::write(dir.filePath(QString::fromLatin1(name)), "x"))
            return false;
    return true;
}

// The fruit jars loaded in a counting model, seen through a case-insensitive filter.
struct FilteredFruits {
    // The order matters for destruction: the tester goes first, then the proxy, then the model it
    // reads from, and the folder last.
    QTemporaryDir dir;
    std::unique_ptr<CountingFolderModel> model;
    ResourceFolderModel::ProxyModel proxy;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Has to return true before the members are used, since the model does not exist until then.
    // The rows are loaded before the proxy sees them, so no insertions reach the proxy.
    bool open()
    {
        if (!writeFruitJars(dir))
            return false;
        model = std::make_unique<CountingFolderModel>(dir.path(), nullptr, false, false);
        if (!loaded(*model))
            return false;
        // Set before any text is typed, so no search is run in one case mode and repeated in the
        // other.
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.setSourceModel(model.get());
        tester = std::make_unique<QAbstractItemModelTester>(&proxy,
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        return true;
    }
};

// The names a proxy lets through. They are sorted here, so the comparison depends on which rows
// are shown and not on the order the proxy gives them.
QStringList shownFileNames(const QAbstractItemModel &proxy)
{
    QStringList names;
    for (int row = 0; row < proxy.rowCount(); ++row)
        names << proxy.index(row, ResourceFolderModel::FileNameColumn).data().toString();
    names.sort();
    return names;
}

} // namespace

// Lets Qt carry the enum in a QVariant, which test columns and QFETCH need. The macro has to stand
// outside any namespace and ahead of the class that uses the type in its tables.
Q_DECLARE_METATYPE(ModelKind)

class ResourceFolderModelTest : public QObject {
    Q_OBJECT

private slots:
    // Checks what counts as a row: both files are listed, the disabled one by its suffix, while
    // the index folder and a plain folder are left out.
    void listsFolderAfterUpdate()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("mods"));
        QVERIFY(TestFiles::write(folder + QStringLiteral("/b.jar"), "x"));
        QVERIFY(TestFiles::write(folder + QStringLiteral("/A.zip.disabled"), "x"));
        QVERIFY(TestFiles::write(folder + QStringLiteral("/.index/b.pw.toml"), "x"));
        // An empty folder beside the jars. The plain folder model lists such a folder, as the
        // toggle test shows, so its absence here is particular to mods.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/c-folder")));

        ModFolderModel model(folder, nullptr, true, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Making the model reads nothing yet; the rows come with the first load.
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(loaded(model));

        // The index folder holds the model's own files, no resource; a bad record is no row. A
        // folder is no mod.
        QCOMPARE(names(model), (QStringList{"A.zip.disabled (off)", "b.jar"}));
        const QList<Resource *> resources = model.listResources();
        QCOMPARE(resources.size(), 2);
        QCOMPARE(resources.at(1)->fileinfo().fileName(), QStringLiteral("b.jar"));
        // Rows of this model are expected to be Mod objects and not plain resources, so the type
        // is checked as well as the name.
        QVERIFY(dynamic_cast<Mod *>(resources.at(1)));
    }

    void createsFolderOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("create") << true;
        QTest::newRow("leave missing") << false;
    }

    void createsFolderOnlyWhenAsked()
    {
        QFETCH(bool, create);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("nilmods"));
        // The constructor itself makes the folder, so the next check can follow without a load.
        const auto model = makeModel(ModelKind::Mods, folder, create);
        // Compared with the flag and not just tested for true, so the second table row also proves
        // that the folder stays missing.
        QCOMPARE(QFileInfo(folder).isDir(), create);

        // A missing folder reads as empty.
        QVERIFY(loaded(*model));
        QCOMPARE(model->rowCount(), 0);
    }

    void requestDuringReadingReadsOnceMore()
    {
        QTemporaryDir dir;
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);

        QVERIFY(model.update());
        // The running reading may have missed this file; the request after it must not.
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("late.zip")), "x"));
        // False means that no new reading was started because one is running. The request is still
        // remembered, as the late file in the list below shows.
        QVERIFY(!model.update());
        QVERIFY(!model.update());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(names(model), QStringList{"late.zip"});
        // Both requests were served by one more reading: nothing is running now.
        QVERIFY(model.update());
        // Two ends in all for four calls: one for the first call with its two followers, one for
        // the call just above.
        QTRY_COMPARE(finished.size(), 2);
    }

    // Passes if nothing crashes, so there is no check after the model is gone. Fifty files give
    // the reading enough to do to be likely still under way at the reset.
    void destroyedWhileReading()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 50; ++i)
            QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("mod%1.jar").arg(i)), "x"));
        auto model = std::make_unique<ModFolderModel>(dir.path(), nullptr, true, true);
        QVERIFY(model->update());
        model.reset();
        // Delivers whatever the reading had queued for the destroyed model, which is when a stale
        // pointer would be used.
        QCoreApplication::processEvents();
    }

    // The same for parses. Waiting for just the first of fifty results leaves many still to run or
    // to be delivered when the model goes.
    void destroyedWhileParsing()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 50; ++i)
            QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("mod%1.jar").arg(i)), "x"));
        auto model = std::make_unique<ParsingModel>(dir.path(), nullptr, true, true);
        // Connected before the load so that no early result is missed, since the wait below needs
        // at least one.
        QSignalSpy parsed(model.get(), &ResourceFolderModel::parseFinished);
        QVERIFY(loaded(*model));
        // The first results may already have come in while the folder was read.
        QTRY_VERIFY(!parsed.isEmpty());
        // Other parse results may still be queued for the model now.
        model.reset();
        QCoreApplication::processEvents();
    }

    // All three parses have ended when start() returns, so the counter is final by the time it is
    // read.
    void parsesRunOffTheInterfaceThread()
    {
        ParsedFolder folder;
        QVERIFY(folder.start({QStringLiteral("a.jar"), QStringLiteral("b.jar"), QStringLiteral("c.jar")}));
        QCOMPARE(folder.model->script->onInterfaceThread.load(), 0);
    }

    // A rescan replaced the row of a changed file while the old file's parse still ran; that
    // parse's failure is the old file's, and the row of the new one stays.
    void staleParseFailureKeepsTheFreshRow()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("held.jar")), "x"));
        ParsingModel model(dir.path(), nullptr, true, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy parsed(&model, &ResourceFolderModel::parseFinished);
        QVERIFY(loaded(model));
        // Waits until a worker has really entered the held parse. If the file were touched
        // earlier, the parse of the new version could be the first run and be the one that waits
        // and fails.
        QTRY_COMPARE(model.script->heldRuns.load(), 1);

        // The new time makes the next load treat the same name as a new file and replace its row.
        // The new file's parse is the second held run, so it does not wait and succeeds.
        QVERIFY(touch(dir.filePath(QStringLiteral("held.jar"))));
        QVERIFY(loaded(model));
        model.script->gate.release();
        // Two results are expected: the late failure of the old file and the success of the new
        // one. Checking the row any earlier could pass before the failure had been delivered.
        QTRY_COMPARE(parsed.size(), 2);
        QCOMPARE(model.parses, 2);
        QCOMPARE(names(model), QStringList{"held.jar"});
    }

    // A file that comes while another's parse runs long is parsed at once beside it.
    void queuedParseStartsBesideARunningOne()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("held.jar")), "x"));
        ParsingModel model(dir.path(), nullptr, true, true);
        QSignalSpy parsed(&model, &ResourceFolderModel::parseFinished);
        QVERIFY(loaded(model));
        // The held parse must occupy its worker before the second file appears, or the test would
        // not show two parses side by side.
        QTRY_COMPARE(model.script->heldRuns.load(), 1);

        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("b.jar")), "x"));
        QVERIFY(loaded(model));
        // The one result can only be b.jar's while the gate is shut. The limit of five seconds
        // stays below the ten after which the held parse gives up by itself, so that parse cannot
        // supply the result.
        const bool besides = QTest::qWaitFor([&parsed] { return parsed.size() == 1; }, 5000);
        // Released before the outcome is checked, because QVERIFY leaves the function on failure
        // and the worker would then stay blocked until its own limit.
        model.script->gate.release();
        QVERIFY(besides);
        QTRY_COMPARE(parsed.size(), 2);
    }

    // A rescan keeps the object of an unchanged file and replaces that of a changed one. Addresses
    // serve as identity here, since both versions of b.jar carry the same name.
    void unchangedFileKeepsItsRow()
    {
        ParsedFolder folder;
        QVERIFY(folder.start({QStringLiteral("a.jar"), QStringLiteral("b.jar")}));
        const QTemporaryDir &dir = folder.dir;
        ParsingModel &model = *folder.model;
        QSignalSpy &parsed = *folder.parsed;
        const Resource *a = &model.resourceAtRow(0);
        const Resource *b = &model.resourceAtRow(1);

        QFile touched(dir.filePath(QStringLiteral("b.jar")));
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        touched.close();
        // Made after the first load and its parses, so it records nothing but the changes of the
        // second load.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(loaded(model));
        // The same object as before means that the row keeps what was read about the file, and
        // that pointers to it remain valid.
        QCOMPARE(&model.resourceAtRow(0), a);
        QVERIFY(&model.resourceAtRow(1) != b);
        QTRY_COMPARE(parsed.size(), 3); // the new object is parsed anew
        QCOMPARE(model.parses, 3);
        QVERIFY(!changed.isEmpty());
        // The first argument of dataChanged is the top left cell. Row 1 is b.jar, so any signal
        // for row 0 would mean that the view repaints a row that did not change.
        for (const QList<QVariant> &change : std::as_const(changed))
            QCOMPARE(change.at(0).toModelIndex().row(), 1);
    }

    // Rows go one by one from the highest number down, so that a removal does not shift the rows
    // still to be removed.
    void deletedFilesLeaveFromTheBottomUp()
    {
        QTemporaryDir dir;
        for (const char *name : {"a.jar", "b.jar", "c.jar", "d.jar"})
            QVERIFY(TestFiles::write(dir.filePath(QString::fromLatin1(name)), "x"));
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(loaded(model));
        for (const char *name : {"a.jar", "b.jar", "d.jar"})
            QVERIFY(QFile::remove(dir.filePath(QString::fromLatin1(name))));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
        QVERIFY(loaded(model));
        QCOMPARE(removed.size(), 3);
        // The arguments are parent, first and last, so at(1) is the first row removed. From a, b,
        // c, d the row of d is 3; without it b is still 1 and a is still 0. The neighbours a and b
        // come as two removals, which makes three signals.
        QCOMPARE(removed.at(0).at(1).toInt(), 3);
        QCOMPARE(removed.at(1).at(1).toInt(), 1);
        QCOMPARE(removed.at(2).at(1).toInt(), 0);
        QCOMPARE(names(model), QStringList{"c.jar"});
    }

    // A first scan of a folder of thousands adds its rows a slice at a time, so that the list sorts
    // and lays out a slice between two keystrokes rather than the whole folder in one go. The scan
    // has ended once they are all in, in the folder's order, and a scan asked for meanwhile runs
    // after that, before the end is told.
    void addedRowsComeInSlices()
    {
        QTemporaryDir dir;
        // Must exceed two full slices: 2 times 256 is 512, so 700 rows need at least three.
        const int files = 700;
        QStringList expected;
        for (int i = 0; i < files; ++i) {
            // Padded to four digits, from m0000.jar to m0699.jar, so that the order by name equals
            // the order by number and the expected list needs no sorting.
            expected << QStringLiteral("m%1.jar").arg(i, 4, 10, QLatin1Char('0'));
            QVERIFY(TestFiles::write(dir.filePath(expected.last()), "x"));
        }
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // The number of rows present at each end signal, so one list shows both how often the end
        // was told and whether the rows were complete by then.
        QList<int> rowsAtEnds;
        connect(&model, &ResourceFolderModel::updateFinished, this, [&] { rowsAtEnds << model.rowCount(); });
        bool askedAgain = false;
        connect(&model, &QAbstractItemModel::rowsInserted, this, [&] {
            // Asks for another scan from inside an insertion, while rows are still missing.
            // update() returns false because a scan is running, and that turns askedAgain true. If
            // all 700 rows came in one go, the count would not be below files and the flag would
            // stay false.
            if (!askedAgain && model.rowCount() < files)
                askedAgain = !model.update();
        });
        QVERIFY(model.update());
        // One end, after both scans.
        QTRY_COMPARE(rowsAtEnds.size(), 1);
        QVERIFY(askedAgain);
        QCOMPARE(rowsAtEnds.first(), files);
        QCOMPARE(names(model), expected);
        // Accepted, so the scan asked for in between has run and nothing is left over.
        QVERIFY(model.update());
        QVERIFY2(inserted.size() >= 3, qPrintable(QString::number(inserted.size())));
        // Last minus first is one less than the number of rows, so a difference below 256 allows
        // slices of up to 256 rows.
        for (const QList<QVariant> &slice : std::as_const(inserted))
            QVERIFY(slice.at(2).toInt() - slice.at(1).toInt() < 256);
    }

    // What a slice costs is mostly the views' work on it, which no count of rows bounds: behind a
    // slow view the slices get smaller, so that a keystroke never waits behind a long one.
    void addedRowsSlicesFollowTheViewsPace()
    {
        QTemporaryDir dir;
        const int files = 400;
        for (int i = 0; i < files; ++i)
            QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("m%1.jar").arg(i, 4, 10, QLatin1Char('0'))), "x"));
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QList<int> slices;
        // Both ends count, hence the added one: rows 0 to 63 make 64.
        connect(&model, &QAbstractItemModel::rowsInserted, this, [&slices](const QModelIndex &, int first, int last) {
            slices << last - first + 1;
            // Plays the slow view. The slot runs inside the insertion, so its five milliseconds
            // are part of what the model can measure for the slice.
            QThread::msleep(5);
        });
        QVERIFY(loaded(model));
        QCOMPARE(model.rowCount(), files);
        QVERIFY(slices.size() >= 2);
        // Starts at the second slice, because the first is added before the model can know how
        // slow the view is.
        for (qsizetype at = 1; at < slices.size(); ++at)
            QVERIFY2(slices.at(at) < 64, qPrintable(QStringLiteral("slice %1 of %2 rows").arg(at).arg(slices.at(at))));
    }

    // A failed parse takes away the row but not the file, and the next load tries the file again.
    void failedParseRemovesRowUntilNextLoad()
    {
        ParsedFolder folder;
        QVERIFY(folder.start({QStringLiteral("bad.jar"), QStringLiteral("good.jar")}));
        const QTemporaryDir &dir = folder.dir;
        ParsingModel &model = *folder.model;
        QSignalSpy &parsed = *folder.parsed;
        QCOMPARE(names(model), QStringList{"good.jar"});
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("bad.jar"))));

        QVERIFY(loaded(model));
        // Three results are the two of the first load plus one more for bad.jar. good.jar kept its
        // row and is not parsed again, so four would mean wasted work.
        QTRY_COMPARE(parsed.size(), 3);
        QCOMPARE(model.parses, 3);
        QCOMPARE(names(model), QStringList{"good.jar"});
    }

    void indexFolder_data()
    {
        QTest::addColumn<ModelKind>("kind");
        // An empty text means the folder itself.
        QTest::addColumn<QString>("index"); // relative to the folder
        QTest::newRow("plain") << ModelKind::Plain << ".index";
        QTest::newRow("mods") << ModelKind::Mods << ".index";
        QTest::newRow("shader packs keep them beside the packs") << ModelKind::ShaderPacks << "";
    }

    void indexFolder()
    {
        QFETCH(ModelKind, kind);
        QFETCH(QString, index);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("packs"));
        const auto model = makeModel(kind, folder);
        // The empty case is kept apart, because adding a slash to the folder would give "packs/",
        // while absolutePath() returns the path without a slash at its end.
        QCOMPARE(model->indexDir().absolutePath(), index.isEmpty() ? folder : folder + QLatin1Char('/') + index);
    }

    // The mods' model has no row here, since the test moves in a folder and that model lists no
    // folders.
    void watchedFolderIsReadOnChange_data()
    {
        QTest::addColumn<ModelKind>("kind");
        QTest::newRow("plain") << ModelKind::Plain;
        QTest::newRow("shader packs") << ModelKind::ShaderPacks;
    }

    void watchedFolderIsReadOnChange()
    {
        QFETCH(ModelKind, kind);
        QTemporaryDir dir;
        const auto model = makeModel(kind, dir.filePath(QStringLiteral("packs")));
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // True when watching begins and false when it is on already. stopWatching() below answers
        // in the same way, so callers can tell whether their call changed anything.
        QVERIFY(model->startWatching());
        QVERIFY(!model->startWatching());
        // A folder with a "shaders" folder, what the shader pack model keeps after reading it,
        // moved in whole so that no load sees it half made.
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("staging/new.zip/shaders/final.fsh")), "x"));
        // The staging folder lies beside the watched one and not in it, so writing the files
        // causes no load. Both are in one temporary folder, so the rename is a single step.
        QVERIFY(QDir().rename(dir.filePath(QStringLiteral("staging/new.zip")), dir.filePath(QStringLiteral("packs/new.zip"))));
        // No update() is called: the change has to be noticed by the watcher, whose message
        // arrives while the macro runs the event loop.
        QTRY_COMPARE(names(*model), QStringList{"new.zip"});
        QVERIFY(model->stopWatching());
        QVERIFY(!model->stopWatching());
    }

    // A download or an update writes the record beside a file the list may show already: the
    // list takes the record as it comes, also when it is the folder's first one.
    void watchedFolderFollowsItsRecords_data()
    {
        QTest::addColumn<bool>("indexFolderAtStart");
        QTest::addColumn<bool>("removeRecord");
        QTest::newRow("record beside a listed file") << true << false;
        QTest::newRow("first record makes the index folder") << false << false;
        QTest::newRow("record removed") << true << true;
    }

    void watchedFolderFollowsItsRecords()
    {
        QFETCH(bool, indexFolderAtStart);
        QFETCH(bool, removeRecord);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("a.jar")), "x"));
        if (indexFolderAtStart)
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".index")));
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
        // Watching starts a load of its own, which is why the end is awaited without a call to
        // update().
        QVERIFY(model.startWatching());
        QVERIFY(finished.wait());
        QCOMPARE(names(model), QStringList{"a.jar"});
        QVERIFY(!model.resourceAtRow(0).metadata());

        // Fetches the resource anew on each call, because a load in between may have replaced the
        // object behind row 0. Without a record it gives an empty name, which lets the repeated
        // comparison go on waiting.
        const auto recordName = [&model] {
            const auto &record = model.resourceAtRow(0).metadata();
            return record ? record->name : QString();
        };
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral(".index/a.pw.toml")), recordText("a.jar")));
        QTRY_COMPARE(recordName(), QStringLiteral("Pretty a.jar"));
        if (!removeRecord)
            return;
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral(".index/a.pw.toml"))));
        // The record's removal alone has to cause a load. The file was not touched, so its row
        // must still be there afterwards.
        QTRY_VERIFY(!model.resourceAtRow(0).metadata());
        QCOMPARE(names(model), QStringList{"a.jar"});
    }

    // Records without a file are removed by a model's first load and again by the first load after
    // watching starts, but not by an ordinary load in between.
    void watchingCleansOrphanedRecordsOnItsFirstLoad()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral(".index/gone.pw.toml")), recordText("gone.jar")));
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QVERIFY(loaded(model)); // the model's first load cleans them
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral(".index/gone.pw.toml"))));

        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral(".index/gone.pw.toml")), recordText("gone.jar")));
        // The second load keeps the orphan, which is what the row below proves. Without this step
        // the test could not tell cleaning by startWatching() from cleaning by every load.
        QVERIFY(loaded(model));
        QCOMPARE(names(model), QStringList{"gone.jar"}); // listed as metadata without its file
        QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
        QVERIFY(model.startWatching());
        QVERIFY(finished.wait());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral(".index/gone.pw.toml"))));
        QCOMPARE(model.rowCount(), 0);
    }

    void installResource_data()
    {
        // source: a file or folder ("/" at the end) made outside the model's folder, or
        // "own:" + a file of the folder itself; present: what the folder holds before.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<bool>("result");
        // Each entry is a path within the folder and its content, such as "a.jar=new". "old" marks
        // what was there before and "new" what was installed, so a replaced file can be told from
        // a kept one.
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new file") << "a.jar" << QStringList() << true << QStringList{"a.jar=new"};
        QTest::newRow("replaces a file") << "a.jar" << QStringList{"a.jar"} << true << QStringList{"a.jar=new"};
        // The load that follows sets the disabled twin aside, as every load does.
        QTest::newRow("keeps a disabled twin")
            << "a.jar" << QStringList{"a.jar.disabled"} << true << QStringList{"a.jar=new", "a.jar.duplicate=old"};
        QTest::newRow("new folder") << "pack/" << QStringList() << true << QStringList{"pack/f=new"};
        // An existing folder of that name makes the install fail and leaves its content alone. A
        // file of the same name is replaced instead, as the second row shows.
        QTest::newRow("folder never merges") << "pack/" << QStringList{"pack/f"} << false << QStringList{"pack/f=old"};
        QTest::newRow("itself") << "own:a.jar" << QStringList{"a.jar"} << false << QStringList{"a.jar=old"};
        QTest::newRow("missing source") << "missing:a.jar" << QStringList() << false << QStringList();
        QTest::newRow("a folder where the file goes") << "a.jar" << QStringList{"a.jar/f"} << false
                                                      << QStringList{"a.jar/f=old"};
    }

    void installResource()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, present);
        QFETCH(QStringList, after);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("mods"));
        QVERIFY(QDir().mkpath(folder));
        for (const QString &file : std::as_const(present))
            QVERIFY(TestFiles::write(folder + QLatin1Char('/') + file, "old"));
        QString path;
        if (source.startsWith(QLatin1String("own:"))) {
            // Drops the four characters of "own:", so "own:a.jar" becomes the path of a.jar inside
            // the model's folder.
            path = folder + QLatin1Char('/') + source.mid(4);
        } else if (source.startsWith(QLatin1String("missing:"))) {
            // Drops the eight characters of "missing:". Nothing is written at this path.
            path = dir.filePath(source.mid(8));
        } else if (source.endsWith(QLatin1Char('/'))) {
            // "pack/" loses its slash and becomes download/pack, a folder holding the one file f.
            path = dir.filePath(QStringLiteral("download/") + source.chopped(1));
            QVERIFY(TestFiles::write(path + QStringLiteral("/f"), "new"));
        } else {
            path = dir.filePath(QStringLiteral("download/") + source);
            QVERIFY(TestFiles::write(path, "new"));
            // Dates the source to the year 2000, so the last check can tell whether the installed
            // copy took over the source's time.
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadWrite));
            QVERIFY(old.setFileTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
        }

        ResourceFolderModel model(folder, nullptr, true, true);
        // Made before the install, whose own load emits the signal.
        QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
        QFETCH(bool, result);
        QCOMPARE(model.installResource(path), result);
        // Not watched: an install loads the folder itself.
        if (result)
            QVERIFY(finished.wait());
        QStringList contents;
        // Reads the disk and not the model, so that files the model does not list are compared
        // too.
        for (const QString &file : TestFiles::filesBelow(folder))
            contents << file + QLatin1Char('=') + QString::fromUtf8(TestFiles::read(folder + QLatin1Char('/') + file));
        QCOMPARE(contents, after);
        // A copy is as new as its install, whatever the source's time.
        if (result && !source.endsWith(QLatin1Char('/')))
            QVERIFY(model.resourceAtRow(0).dateTimeChanged().secsTo(QDateTime::currentDateTime()) < 60);
    }

    void installWithCurseForgeMetadata_data()
    {
        QTest::addColumn<bool>("hasProject");
        QTest::addColumn<bool>("hasLookup");
        QTest::addColumn<TestHttpReply>("reply");
        // The files below the model's folder, with the record named after the project's slug:
        // "answer" gives .index/answer.pw.toml.
        QTest::addColumn<QStringList>("after");
        const QByteArray project = "{\"data\":{\"id\":42,\"name\":\"Answer\",\"slug\":\"answer\"}}";
        // As a file name this slug would lead two levels up from the index folder. The table
        // expects the jar to be installed without any record.
        const QByteArray hostile = "{\"data\":{\"id\":42,\"name\":\"Answer\",\"slug\":\"../../evil\"}}";
        QTest::newRow("no project") << false << true << TestHttpReply::ok(project) << QStringList{"a.jar"};
        QTest::newRow("project found") << true << true << TestHttpReply::ok(project)
                                       << QStringList{".index/answer.pw.toml", "a.jar"};
        QTest::newRow("lookup failed") << true << true << TestHttpReply::withStatus(404) << QStringList{"a.jar"};
        QTest::newRow("hostile slug") << true << true << TestHttpReply::ok(hostile) << QStringList{"a.jar"};
        QTest::newRow("no lookup installed") << true << false << TestHttpReply::ok(project) << QStringList{"a.jar"};
    }

    // The jar is expected in the folder in every row of the table. What varies is whether a record
    // comes with it, which takes a project id, an installed lookup and a usable reply.
    void installWithCurseForgeMetadata()
    {
        QFETCH(bool, hasProject);
        QFETCH(bool, hasLookup);
        QFETCH(TestHttpReply, reply);
        QTemporaryDir dir;
        QNetworkAccessManager network;
        TestServices services;
        // Gives the API request its network access, so it is set before the install can start one.
        services.networkManager = &network;
        TestHttpServer server;
        QVERIFY2(server.isListening(), qPrintable(server.errorString()));
        server.on(QStringLiteral("/v1/mods/42"), reply);
        // As the application installs it, but asking the test's server.
        const QString baseUrl = server.url(QStringLiteral("/v1")).toString();
        // The lookup is shared by all models and not held by one, so it is set on the class. The
        // address is captured by value because the function is kept beyond this statement.
        if (hasLookup)
            ResourceFolderModel::setFlameProjectLookup([baseUrl](const QString &projectId) {
                const ResourceAPI::ProjectInfo info = FlameAPI(baseUrl).projectInfoTask(projectId);
                return ResourceFolderModel::ProjectRequest{info.job, info.pack};
            });
        // Takes the lookup out again on each way out, also when a failed check leaves the function
        // early. Otherwise later tests would run with this one's server address.
        const auto uninstall = qScopeGuard([] { ResourceFolderModel::setFlameProjectLookup({}); });

        // One level deeper than in other tests, so that a file written two levels above the index
        // folder would still land inside the temporary folder and be counted below.
        const QString folder = dir.filePath(QStringLiteral("instance/mods"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("a.jar")), "x"));
        ModPlatform::IndexedVersion version;
        if (hasProject)
            version.projectId = qint64(42);
        version.fileId = qint64(7);
        version.fileName = QStringLiteral("a.jar");
        ResourceFolderModel model(folder, nullptr, true, true);
        QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
        model.installResourceWithFlameMetadata(dir.filePath(QStringLiteral("a.jar")), version);
        // The install returns nothing and has to wait for the network reply, so the load at its
        // end is the sign that it is done.
        QVERIFY(finished.wait());
        QStringList after = TestFiles::filesBelow(folder);
        // The dot sorts before letters, which puts the record ahead of a.jar as the table expects.
        std::sort(after.begin(), after.end());
        QTEST(after, "after");
        // Counts everything in the temporary folder: the expected files plus the jar that was
        // installed from. One file more would mean that something was written outside the model's
        // folder.
        QCOMPARE(TestFiles::filesBelow(dir.path()).size(), after.size() + 1); // the source beside
    }

    void failedCopyKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("mods"));
        QVERIFY(TestFiles::write(folder + QStringLiteral("/big.jar"), "old"));
        const QString source = dir.filePath(QStringLiteral("big.jar"));
        // 256 KiB against a limit of 64 KiB, so the copy begins and then fails part of the way.
        QVERIFY(TestFiles::write(source, QByteArray(256 * 1024, 'n')));
        ResourceFolderModel model(folder, nullptr, true, true);
        {
            // The limit is an object in a block of its own, so its life ends before the folder is
            // read back.
            FileSizeLimit limit(64 * 1024);
            QVERIFY(!model.installResource(source));
        }
        // Neither a partial copy nor a temporary file may remain beside the old one.
        QCOMPARE(TestFiles::filesBelow(folder), QStringList{"big.jar"});
        QCOMPARE(TestFiles::read(folder + QStringLiteral("/big.jar")), QByteArray("old"));
    }

    void fileWhereTheFolderShouldBe()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("mods"));
        // A plain file takes the folder's name, so the model cannot create its folder even though
        // it is asked to.
        QVERIFY(TestFiles::write(folder, "not a folder"));
        const QString source = dir.filePath(QStringLiteral("a.jar"));
        QVERIFY(TestFiles::write(source, "x"));
        ResourceFolderModel model(folder, nullptr, true, true);
        QVERIFY(!model.installResource(source));
        // The load must still come to its end: callers wait for updateFinished, and a folder that
        // cannot be read counts as empty.
        QVERIFY(loaded(model));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.uninstallResource(QStringLiteral("a.jar")));
        QCOMPARE(TestFiles::read(folder), QByteArray("not a folder"));
    }

    // The caller gives the name without the suffix, and the file is found although it is stored as
    // mod.jar.disabled.
    void uninstallFindsDisabledFile()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("mod.jar.disabled")), "x"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("other.jar")), "x"));
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(loaded(model));
        // An unknown name returns false and removes nothing. The spy is made after this call, so
        // it records just the removal that follows.
        QVERIFY(!model.uninstallResource(QStringLiteral("missing.jar")));
        QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
        QVERIFY(model.uninstallResource(QStringLiteral("mod.jar")));
        QVERIFY(finished.wait());
        QCOMPARE(names(model), QStringList{"other.jar"});
    }

    void deleteResourcesOfColumnZero()
    {
        QTemporaryDir dir;
        QVERIFY(writeTwoJarsOneIndexed(dir));
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(loaded(model));
        QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
        // Another column of the second row stands for nothing.
        QVERIFY(model.deleteResources({model.index(0, 0), model.index(1, ResourceFolderModel::NameColumn)}));
        QVERIFY(finished.wait());
        QCOMPARE(names(model), QStringList{"b.jar"});
        // The record in .index goes with its file; otherwise it would appear in this list as well.
        QCOMPARE(TestFiles::filesBelow(dir.path()), QStringList{"b.jar"});
    }

    void deleteMetadataKeepsTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("a.jar")), "x"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral(".index/a.pw.toml")), recordText("a.jar")));
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QVERIFY(loaded(model));
        // The record supplies the shown name. Once it is deleted, the row falls back to the file's
        // name without its suffix, as the last check shows.
        QCOMPARE(model.index(0, ResourceFolderModel::NameColumn).data().toString(), QStringLiteral("Pretty a.jar"));
        QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
        model.deleteMetadata({model.index(0, 0)});
        QVERIFY(finished.wait());
        QCOMPARE(TestFiles::filesBelow(dir.path()), QStringList{"a.jar"});
        QCOMPARE(model.index(0, ResourceFolderModel::NameColumn).data().toString(), QStringLiteral("a"));
    }

    void toggleSelection()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("a.jar")), "x"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("b.jar.disabled")), "x"));
        // A folder cannot be disabled, so it is the part of the selection that makes the call
        // below fail.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("c-folder"))));
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(loaded(model));
        // One refusal makes the whole result false, but the other rows are toggled all the same:
        // a.jar goes off and b.jar goes on. False therefore does not mean that nothing happened.
        QVERIFY(!model.setResourceEnabled({model.index(0, 0), model.index(1, 0), model.index(2, 0)},
                                          ToggleMode::TOGGLE));
        QCOMPARE(names(model), (QStringList{"a.jar.disabled (off)", "b.jar", "c-folder"}));
        // Checks the names on disk as well. Folders are listed here because the empty c-folder
        // holds no file that would reveal it.
        QCOMPARE(TestFiles::filesBelow(dir.path(), TestFiles::Folders::Listed),
                 (QStringList{"a.jar.disabled", "b.jar", "c-folder"}));
        // The check box toggles, whatever value it is given.
        QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(names(model), (QStringList{"a.jar.disabled (off)", "b.jar.disabled (off)", "c-folder"}));
        // a.jar is disabled already, so there is nothing to change and the result is false.
        QVERIFY(!model.setResourceEnabled({model.index(0, 0)}, ToggleMode::DISABLE));

        // The next load finds the files under the names the rows already have.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QVERIFY(loaded(model));
        QCOMPARE(removed.size(), 0);
    }

    void runningInstanceAsksBeforeToggling_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    void runningInstanceAsksBeforeToggling()
    {
        QFETCH(bool, answer);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("one")));
        const QString root = fixture.instanceRoot(QStringLiteral("instances"), QStringLiteral("one"));
        NullInstance instance(&fixture.global(), fixture.openSettings(root), root);
        // A running instance is what makes the model ask. The other tests pass no instance and
        // toggle without a question.
        instance.setRunning(true);
        QVERIFY(TestFiles::write(root + QStringLiteral("/mods/a.jar"), "x"));
        ResourceFolderModel model(root + QStringLiteral("/mods"), &instance, true, true);
        QVERIFY(loaded(model));
        int asked = 0;
        // Set on the class and so shared by all models. It captures the counter by reference, so
        // it has to be cleared before the counter goes out of scope.
        ResourceFolderModel::setToggleConfirmation([&asked, answer](const QString &, const QString &) {
            ++asked;
            return answer;
        });
        // The result equals the answer: a refused question leaves the row and the file as they
        // were and counts as not done.
        QCOMPARE(model.setResourceEnabled({model.index(0, 0)}, ToggleMode::DISABLE), answer);
        ResourceFolderModel::setToggleConfirmation({});
        QCOMPARE(asked, 1);
        // Disabling renames the file, so it is missing under its old name exactly when the answer
        // was yes.
        QCOMPARE(QFileInfo::exists(root + QStringLiteral("/mods/a.jar")), !answer);
    }

    void updateLock()
    {
        QTemporaryDir dir;
        QVERIFY(writeTwoJarsOneIndexed(dir));
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(loaded(model));
        const int update = ResourceFolderModel::UpdateColumn;
        // Only the Update column's index of each row counts; b has no record and stays as it is.
        QVERIFY(model.setUpdateLock({model.index(0, 0), model.index(0, update), model.index(1, update)},
                                    ToggleMode::ENABLE));
        QCOMPARE(model.index(0, update).data(Qt::UserRole), QVariant(true));
        // Reads the record from disk to show that the lock was written and is not merely held by
        // the row.
        QVERIFY(Packwiz::V1::loadMetadata(QDir(dir.filePath(QStringLiteral(".index"))), QStringLiteral("a")).updateLock);
        // The row is locked already, so nothing changes and the call returns false.
        QVERIFY(!model.setUpdateLock({model.index(0, update)}, ToggleMode::ENABLE));
        // As with the check box, setting the cell toggles it, here with an empty value: the lock
        // goes from true to false.
        QVERIFY(model.setData(model.index(0, update), QVariant(), Qt::UserRole));
        QCOMPARE(model.index(0, update).data(Qt::UserRole), QVariant(false));

        // A lock that cannot be written is not shown either.
        QVERIFY(QDir(dir.filePath(QStringLiteral(".index"))).removeRecursively());
        // A file in place of the index folder makes any record impossible to write. The row must
        // then keep its old state, or it would show a lock that is gone after the next load.
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral(".index")), "not a folder"));
        QVERIFY(!model.setUpdateLock({model.index(0, update)}, ToggleMode::ENABLE));
        QCOMPARE(model.index(0, update).data(Qt::UserRole), QVariant(false));
    }

    void dropInstallsLocalFiles()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("mods"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("a.jar")), "a"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("b.zip")), "b"));
        ResourceFolderModel model(folder, nullptr, true, true);
        QMimeData data;
        // The web address in the middle is skipped. It neither stops the local file after it nor
        // turns the result false.
        data.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.jar"))),
                      QUrl(QStringLiteral("https://example.invalid/c.jar")),
                      QUrl::fromLocalFile(dir.filePath(QStringLiteral("b.zip")))});
        // Qt passes -1 for row and column when a drop hits no particular row.
        QVERIFY(model.dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
        // Checked without waiting: the files are in place when the drop returns, and just the load
        // comes later.
        QCOMPARE(TestFiles::filesBelow(folder), (QStringList{"a.jar", "b.zip"}));
        QVERIFY(!model.dropMimeData(&data, Qt::LinkAction, -1, -1, {}));
        QMimeData empty;
        QVERIFY(!model.dropMimeData(&empty, Qt::CopyAction, -1, -1, {}));
        // An ignored drop counts as handled, as Qt's own models do it, and has to be answered
        // without touching the data, which is null here.
        QVERIFY(model.dropMimeData(nullptr, Qt::IgnoreAction, -1, -1, {}));
    }

    void columnsShowTheResource()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("a.jar")), "12345"));
        // A hard link gives one file two names, which is what the warning in the tooltip needs.
        // The second name ends in .disabled, so the same pair also supplies a disabled row.
        QVERIFY(::link(QFile::encodeName(dir.filePath(QStringLiteral("a.jar"))).constData(),
                       QFile::encodeName(dir.filePath(QStringLiteral("b.jar.disabled"))).constData())
                == 0);
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QVERIFY(loaded(model));
        QCOMPARE(model.columnCount(), 8);
        QCOMPARE(model.index(0, ResourceFolderModel::NameColumn).data().toString(), QStringLiteral("a"));
        QCOMPARE(model.index(0, ResourceFolderModel::VersionColumn).data().toString(), QStringLiteral("Unknown"));
        // "12345" is five bytes long. The expected text comes from the same formatter, so the test
        // does not depend on how sizes are worded.
        QCOMPARE(model.index(0, ResourceFolderModel::SizeColumn).data().toString(),
                 StringUtils::formatFileSize(5, true));
        QCOMPARE(model.index(1, ResourceFolderModel::FileNameColumn).data().toString(),
                 QStringLiteral("b.jar.disabled"));
        QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
        const QString tip = model.index(0, ResourceFolderModel::NameColumn).data(Qt::ToolTipRole).toString();
        QVERIFY(tip.startsWith(QStringLiteral("a.jar\nWarning: This resource is hard linked elsewhere.")));
        // The warning belongs to the Name cell; other cells of the same row give the bare file
        // name.
        QCOMPARE(model.index(0, ResourceFolderModel::VersionColumn).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("a.jar"));
        QCOMPARE(model.index(0, ResourceFolderModel::NameColumn).data(Qt::DecorationRole)
                     .value<QList<ResourceFolderModel::RowIcon>>()
                     .size(),
                 1);
        // The check box column has an empty heading, although the list of column names calls it
        // "Enable".
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(model.headerData(7, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Should this mod be updated?"));
        // The columns run from 0 to 7, so 8 is the first one outside and gives an invalid value.
        QVERIFY(!model.headerData(8, Qt::Horizontal).isValid());
        QVERIFY(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
        // An invalid index stands for the empty space below the rows, which has to take drops too.
        QVERIFY(model.flags({}).testFlag(Qt::ItemIsDropEnabled));
    }

    void proxySortsAndFilters_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("order"); // file names
        // "The Zoo" is compared as "Zoo" and comes before "Zulu", because o precedes u. Case is
        // ignored as well, or "big" would stand after "Zulu".
        QTest::newRow("by name, articles ignored")
            << int(ResourceFolderModel::NameColumn) << "" << QStringList{"Apple.jar", "big.jar", "pack", "The Zoo.jar", "Zulu.jar"};
        // The three jars of one byte tie and fall back to the order by name, and the 100 bytes of
        // big.jar put it last. A folder comes before any file.
        QTest::newRow("by size, folders first")
            << int(ResourceFolderModel::SizeColumn) << "" << QStringList{"pack", "Apple.jar", "The Zoo.jar", "Zulu.jar", "big.jar"};
        QTest::newRow("filtered by name") << int(ResourceFolderModel::NameColumn) << "z"
                                          << QStringList{"The Zoo.jar", "Zulu.jar"};
        // The shown names have no suffix, so this pattern can match just through the file name.
        // The folder "pack" has no .jar and drops out.
        QTest::newRow("filtered by file name") << int(ResourceFolderModel::NameColumn) << "\\.jar$"
                                               << QStringList{"Apple.jar", "big.jar", "The Zoo.jar", "Zulu.jar"};
    }

    void proxySortsAndFilters()
    {
        QFETCH(int, column);
        QFETCH(QString, filter);
        QTemporaryDir dir;
        for (const char *name : {"Zulu.jar", "The Zoo.jar", "Apple.jar"})
            QVERIFY(TestFiles::write(dir.filePath(QString::fromLatin1(name)), "x"));
        // Larger than the other jars, so sorting by size gives an order that sorting by name does
        // not.
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("big.jar")), QByteArray(100, 'x')));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("pack/a")), "x"));
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QVERIFY(loaded(model));
        ResourceFolderModel::ProxyModel proxy;
        proxy.setSourceModel(&model);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // An empty pattern matches every row, so the two sorting cases use the same path without a
        // special case.
        proxy.setFilterRegularExpression(QRegularExpression(filter, QRegularExpression::CaseInsensitiveOption));
        proxy.sort(column);
        QStringList order;
        for (int row = 0; row < proxy.rowCount(); ++row)
            order << proxy.index(row, ResourceFolderModel::FileNameColumn).data().toString();
        QTEST(order, "order");
    }

    void filterTextLooksOnlyAtRowsItCanShow_data()
    {
        QTest::addColumn<QStringList>("typed"); // one text after the other
        QTest::addColumn<QStringList>("shown"); // file names after the last text
        QTest::addColumn<int>("looks");         // rows searched for the last text
        // A row without "p" cannot hold "pr", so just the three rows that "p" left are searched.
        QTest::newRow("text extended") << QStringList{"p", "pr"} << QStringList{"Apricot.jar"} << 3;
        QTest::newRow("text extended in another case") << QStringList{"P", "pR"} << QStringList{"Apricot.jar"} << 3;
        // Apricot.jar was shown for "pr" and so must hold "p" too; the other four are searched.
        QTest::newRow("text shortened") << QStringList{"pr", "p"}
                                        << QStringList{"Apple.jar", "Apricot.jar", "Grape.jar"} << 4;
        // The verdicts for "p" are still remembered from before, so going back to it searches
        // nothing.
        QTest::newRow("text erased back") << QStringList{"p", "pr", "p"}
                                          << QStringList{"Apple.jar", "Apricot.jar", "Grape.jar"} << 0;
        QTest::newRow("text erased back twice") << QStringList{"p", "pr", "pri", "pr", "p"}
                                                << QStringList{"Apple.jar", "Apricot.jar", "Grape.jar"} << 0;
        // Neither text is part of the other, so the first says nothing about the second and all
        // five rows are searched.
        QTest::newRow("text typed over") << QStringList{"pr", "ki"} << QStringList{"Kiwi.jar"} << 5;
        QTest::newRow("text cleared") << QStringList{"ki", ""}
                                      << QStringList{"Apple.jar", "Apricot.jar", "Grape.jar", "Kiwi.jar", "Zulu.jar"}
                                      << 4;
        // Typed text is taken literally and not as a pattern. "[" leaves no rows, so there is
        // nothing to search for the longer text.
        QTest::newRow("pattern characters") << QStringList{"[", "[."} << QStringList{} << 0;
    }

    void filterTextLooksOnlyAtRowsItCanShow()
    {
        QFETCH(QStringList, typed);
        FilteredFruits fruits;
        QVERIFY(fruits.open());
        CountingFolderModel &model = *fruits.model;
        ResourceFolderModel::ProxyModel &proxy = fruits.proxy;
        for (const QString &text : typed) {
            // Reset before each text, so that the count at the end belongs to the last one alone.
            model.looks = 0;
            proxy.setFilterText(text);
        }
        // The rows are read before the counter is, so searches that are put off until then would
        // be counted too.
        QTEST(shownFileNames(proxy), "shown");
        QTEST(model.looks, "looks");
    }

    // Typed text finds names in any case of any script, and a character only where it stands
    // whole, never inside another character that shares its first bytes.
    void filterTextFoldsCaseOfAnyScript_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("accented, other case") << QStringLiteral("crÈme") << QStringList{QStringLiteral("Crème.jar")};
        // Sigma has two small forms, one of them for the end of a word. Folding has to bring both
        // and the capital together for this text to match.
        QTest::newRow("final sigma") << QStringLiteral("ςΊΣ") << QStringList{QStringLiteral("ΣΊΣΥΦΟΣ.jar")};
        // The apple lies beyond U+FFFF and takes four bytes in UTF-8 and two units in a QString,
        // so it tests characters longer than the usual ones.
        QTest::newRow("beyond the first plane") << QStringLiteral("🍎") << QStringList{QStringLiteral("🍎 Apple.jar")};
        // In UTF-8 ê is C3 AA and the è in the file name is C3 A8. They share the first byte, so a
        // search that accepted part of a character would find it wrongly.
        QTest::newRow("a neighbour of the same lead byte") << QStringLiteral("ê") << QStringList{};
    }

    void filterTextFoldsCaseOfAnyScript()
    {
        QFETCH(QString, typed);
        QTemporaryDir dir;
        for (const QString &name : {QStringLiteral("Crème.jar"), QStringLiteral("ΣΊΣΥΦΟΣ.jar"),
                                    QStringLiteral("🍎 Apple.jar"), QStringLiteral("Plain.jar")})
            QVERIFY(TestFiles::write(dir.filePath(name), "x"));
        ResourceFolderModel model(dir.path(), nullptr, false, false);
        QVERIFY(loaded(model));
        ResourceFolderModel::ProxyModel proxy;
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.setSourceModel(&model);
        proxy.setFilterText(typed);
        QTEST(shownFileNames(proxy), "shown");
    }

    // Typed text is found anywhere in each of a row's texts, the first and the last of them
    // included, and never across the end of one text and the start of the next.
    void filterTextFindsAnyPartOfEachText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("start of the file name") << QStringLiteral("ki") << QStringList{"Kiwi.jar"};
        QTest::newRow("end of the name") << QStringLiteral("une") << QStringList{"Kiwi.jar"};
        // Put end to end, "Kiwi.jar" and "Prune" would hold this text once folded. Each text has
        // to be searched as its own, so nothing may be found.
        QTest::newRow("across the two") << QStringLiteral("jarprune") << QStringList{};
    }

    void filterTextFindsAnyPartOfEachText()
    {
        QFETCH(QString, typed);
        FilteredFruits fruits;
        QVERIFY(fruits.open());
        // Named apart from its file, so that each text is found in one place only.
        const int kiwi = rowOfFile(*fruits.model, QStringLiteral("Kiwi.jar"));
        QVERIFY(kiwi >= 0);
        Packwiz::V1::Mod record;
        record.name = QStringLiteral("Prune");
        // Set before any text is typed. The proxy has no verdict about the row yet, so no change
        // has to be announced.
        fruits.model->resourceAtRow(kiwi).setMetadata(record);
        fruits.proxy.setFilterText(typed);
        QTEST(shownFileNames(fruits.proxy), "shown");
    }

    void filterTextKeepsWhatAChangeCannotTouch_data()
    {
        QTest::addColumn<QList<int>>("roles");     // of the change to Kiwi, hidden by "p"
        QTest::addColumn<bool>("renamed");          // the change gave Kiwi a name holding "pr"
        QTest::addColumn<QStringList>("typed");     // texts typed before the change
        QTest::addColumn<QString>("typedAfter");    // the text typed after it
        QTest::addColumn<QStringList>("shown");     // file names after that text
        QTest::addColumn<int>("looks");             // rows searched for that text
        const QStringList apricot{"Apricot.jar"};
        const QStringList p{"p"};
        // A decoration cannot alter a text, so Kiwi keeps its verdict and just the three rows
        // shown for "p" are searched.
        QTest::newRow("logo read") << QList<int>{Qt::DecorationRole} << false << p << "pr" << apricot << 3;
        // An empty role list may mean new texts, so Kiwi is judged again for "p" when the change
        // is announced, before the count starts. It stays hidden, and "pr" searches the other
        // three.
        QTest::newRow("any change, still hidden") << QList<int>{} << false << p << "pr" << apricot << 3;
        QTest::newRow("shown text changed, still hidden")
            << QList<int>{Qt::DisplayRole} << false << p << "pr" << apricot << 3;
        // "Prune" holds "p", so the change brings Kiwi into view and "pr" has four rows to search.
        QTest::newRow("renamed to match") << QList<int>{} << true << p << "pr" << QStringList{"Apricot.jar", "Kiwi.jar"}
                                          << 4;
        // Erased back to a text whose verdicts are remembered: only the changed row is searched.
        const QStringList typedAndExtended{"p", "pr"};
        const QStringList shownByP{"Apple.jar", "Apricot.jar", "Grape.jar"};
        QTest::newRow("logo read, erased back")
            << QList<int>{Qt::DecorationRole} << false << typedAndExtended << "p" << shownByP << 0;
        // The change voids what was remembered about Kiwi for "p". The other four rows keep their
        // verdicts, so one search is enough.
        QTest::newRow("any change, erased back") << QList<int>{} << false << typedAndExtended << "p" << shownByP << 1;
        QTest::newRow("renamed to match, erased back")
            << QList<int>{} << true << typedAndExtended << "p"
            << QStringList{"Apple.jar", "Apricot.jar", "Grape.jar", "Kiwi.jar"} << 1;
    }

    // A logo read while the user types leaves the rows the text hid hidden, unsearched; a change
    // that may touch a row's texts has that row, and that row alone, judged again (here, as the
    // page's list does, at once), also for the texts typed before.
    void filterTextKeepsWhatAChangeCannotTouch()
    {
        QFETCH(QList<int>, roles);
        QFETCH(bool, renamed);
        QFETCH(QStringList, typed);
        QFETCH(QString, typedAfter);
        FilteredFruits fruits;
        QVERIFY(fruits.open());
        CountingFolderModel &model = *fruits.model;
        ResourceFolderModel::ProxyModel &proxy = fruits.proxy;
        // -1 is Qt's value for all columns. The default is column 0, while the change is announced
        // in the Name column.
        proxy.setFilterKeyColumn(-1);
        for (const QString &text : typed)
            proxy.setFilterText(text);
        const int kiwi = rowOfFile(model, QStringLiteral("Kiwi.jar"));
        QVERIFY(kiwi >= 0);
        if (renamed) {
            Packwiz::V1::Mod record;
            record.name = QStringLiteral("Prune");
            model.resourceAtRow(kiwi).setMetadata(record);
        }
        // Announced after the new name is in place, so that the judging it sets off reads the new
        // text.
        model.announceChange(kiwi, roles);
        // Set back after the change, so searches caused by the change itself are not counted as
        // part of the next keystroke.
        model.looks = 0;
        proxy.setFilterText(typedAfter);
        QTEST(shownFileNames(proxy), "shown");
        QTEST(model.looks, "looks");
    }

    // Rows come and go between two keystrokes: what was hidden is judged again, by the rows the
    // folder holds now.
    void filterTextFollowsFolderChanges()
    {
        QTemporaryDir dir;
        for (const char *name : {"Kiwi.jar", "Lime.jar"})
            QVERIFY(TestFiles::write(dir.filePath(QString::fromLatin1(name)), "x"));
        ResourceFolderModel model(dir.path(), nullptr, false, false);
        QVERIFY(loaded(model));
        ResourceFolderModel::ProxyModel proxy;
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.setSourceModel(&model);
        proxy.setFilterText(QStringLiteral("k"));
        QCOMPARE(shownFileNames(proxy), QStringList{"Kiwi.jar"});
        // Hides both rows, so that verdicts for "p" exist for every row when the folder changes.
        proxy.setFilterText(QStringLiteral("p"));
        QCOMPARE(proxy.rowCount(), 0);
        // The rows that hid go, and rows that match take their places.
        for (const char *name : {"Kiwi.jar", "Lime.jar"})
            QVERIFY(QFile::remove(dir.filePath(QString::fromLatin1(name))));
        // As many files as were removed, so the new rows take the old row numbers. Verdicts kept
        // by number would hide both of them.
        for (const char *name : {"Pear.jar", "Plum.jar"})
            QVERIFY(TestFiles::write(dir.filePath(QString::fromLatin1(name)), "x"));
        QVERIFY(loaded(model));
        // No text is typed after the load; the new rows have to be judged for "p" as they come in.
        QCOMPARE(shownFileNames(proxy), (QStringList{"Pear.jar", "Plum.jar"}));
        proxy.setFilterText(QStringLiteral("pl"));
        QCOMPARE(shownFileNames(proxy), QStringList{"Plum.jar"});
        // What a text typed before the change made of the rows is forgotten with them.
        proxy.setFilterText(QStringLiteral("k"));
        QCOMPARE(proxy.rowCount(), 0);
    }

    void columnLayoutFollowsTheSettings()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        // Both models reach the same global settings through the services, which is how a layout
        // saved by one gets to the other.
        fixture.services().settings = &fixture.global();
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("one")));
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("two")));
        const QString rootOne = fixture.instanceRoot(QStringLiteral("instances"), QStringLiteral("one"));
        const QString rootTwo = fixture.instanceRoot(QStringLiteral("instances"), QStringLiteral("two"));
        NullInstance one(&fixture.global(), fixture.openSettings(rootOne), rootOne);
        NullInstance two(&fixture.global(), fixture.openSettings(rootTwo), rootTwo);
        ModFolderModel modelOne(rootOne + QStringLiteral("/mods"), &one, true, true);
        ModFolderModel modelTwo(rootTwo + QStringLiteral("/mods"), &two, true, true);
        FakeColumnView viewOne(modelOne);
        FakeColumnView viewTwo(modelTwo);
        // Both views are set up before anything is saved, since this call is what makes a view
        // follow later changes.
        modelOne.setupColumnLayout(viewOne);
        modelTwo.setupColumnLayout(viewTwo);
        const QStringList defaults{"Enable", "Name", "Version", "Last Modified", "Provider"};
        QCOMPARE(viewOne.visible(), defaults);
        QVERIFY(modelOne.imagesVisible());

        // Hiding Version in one page hides it in the other at once, and keeps widths.
        viewOne.setColumnHidden(ResourceFolderModel::VersionColumn, true);
        viewOne.setColumnWidth(ResourceFolderModel::ProviderColumn, 222);
        modelOne.saveColumnLayout(viewOne);
        // Nothing was called on the second model or its view; the saved setting alone moved the
        // change across.
        QCOMPARE(viewTwo.visible(), (QStringList{"Enable", "Name", "Last Modified", "Provider"}));

        // With its own layout, an instance ignores later global changes.
        modelTwo.setColumnsOverridden(true, viewTwo);
        viewOne.setColumnHidden(ResourceFolderModel::SizeColumn, false);
        modelOne.saveColumnLayout(viewOne);
        QCOMPARE(viewTwo.visible(), (QStringList{"Enable", "Name", "Last Modified", "Provider"}));
        QCOMPARE(viewOne.visible(), (QStringList{"Enable", "Name", "Last Modified", "Provider", "Size"}));

        // A new view of the first page gets the stored layout and widths.
        FakeColumnView again(modelOne);
        modelOne.setupColumnLayout(again);
        QCOMPARE(again.visible(), viewOne.visible());
        // 222 differs from the 100 of an untouched column, so it must have come from the stored
        // layout.
        QCOMPARE(again.columnWidth(ResourceFolderModel::ProviderColumn), 222);
    }

    void brokenLayoutTextHidesEveryHideableColumn()
    {
        TestServices services;
        QTemporaryDir dir;
        INISettingsObject global(dir.filePath(QStringLiteral("global.cfg")));
        // Assigned before the model is made, so the settings are there from the start of its life.
        services.settings = &global;
        ResourceFolderModel model(dir.filePath(QStringLiteral("mods")), nullptr, true, true);
        FakeColumnView view(model);
        // Text that cannot be parsed counts as a layout that names no column. Enable and Name
        // cannot be hidden, so the view remains usable.
        model.applyColumnVisibility(view, QStringLiteral("not json"));
        QCOMPARE(view.visible(), (QStringList{"Enable", "Name"}));
        // The images are governed by the same text and go with the columns.
        QVERIFY(!model.imagesVisible());
    }
};

// Runs the tests with a core application alone, so no display is needed. The include after it
// brings in the generated code for Q_OBJECT, which a class defined in a source file needs there.
QTEST_GUILESS_MAIN(ResourceFolderModelTest)
#include "ResourceFolderModelTest.moc"
