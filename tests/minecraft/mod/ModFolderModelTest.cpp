/*
 * Drives ModFolderModel over real jars in a temporary folder and checks its cells, icons and
 * dependency counts, and what enabling, disabling and deleting do to the files. ModFolder writes
 * the jars, creates the model on the first load() and rescans with the same model on later calls.
 * Tests that build on the relations between mods first poll a count cell until it has the expected
 * value. The dependency prompt and the toggle confirmation are static hooks shared by all models,
 * so a test that sets one also clears it.
 */
#include "minecraft/mod/ModFolderModel.h"

#include "minecraft/instances/NullInstance.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/ToolTipText.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/mod/ModJars.h"

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A folder of mod jars; each entry of the map is a file name and the ids that mod requires.
struct ModFolder {
    // Members are destroyed in reverse order: the tester goes before the model it watches, and the
    // model before the folder it reads.
    QTemporaryDir dir;
    std::unique_ptr<ModFolderModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    bool write(const QString &fileName, const QStringList &requires_ = {})
    {
        // The id is the text before the first dot, so a.jar and a.jar.disabled both hold the mod a
        // and others can require it under that id in either state. The descriptor's display name
        // is the id followed by " mod".
        QString id = fileName.section(QLatin1Char('.'), 0, 0);
        return ModJars::make(dir.filePath(fileName), {{"fabric.mod.json", ModJars::fabricJson(id, requires_)}});
    }

    // Loads the folder and waits until every mod is parsed and the relations are built.
    bool load(BaseInstance *instance = nullptr)
    {
        // The model is made only once, so a later call rescans the existing one and an instance
        // passed then has no effect.
        if (!model) {
            model = std::make_unique<ModFolderModel>(dir.path(), instance, true, true);
            tester = std::make_unique<QAbstractItemModelTester>(
                model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        }
        QSignalSpy finished(model.get(), &ResourceFolderModel::updateFinished);
        QSignalSpy parsed(model.get(), &ResourceFolderModel::parseFinished);
        if (!model->update() || !finished.wait())
            return false;
        for (int row = 0; row < model->rowCount(); ++row) {
            const Resource &resource = model->resourceAtRow(row);
            // The rows are there when the scan ends, but their files may still be in the middle of
            // parsing. Each row is waited for in turn, and running out of time makes load() fail.
            if (resource.isResolving() && !QTest::qWaitFor([&resource] { return !resource.isResolving(); }))
                return false;
        }
        return true;
    }

    // Compares the whole file name, including .disabled, so a file has to be looked up under a new
    // name once it has been toggled. Gives -1 when no row matches.
    int row(const QString &fileName) const
    {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->resourceAtRow(row).internalId() == fileName)
                return row;
        }
        return -1;
    }

    QModelIndex index(const QString &fileName) const { return model->index(row(fileName), 0); }

    // Enabled files, sorted, as the folder holds them.
    QStringList enabledFiles() const
    {
        // The pattern is tied to the end of the name: a.jar passes, a.jar.disabled does not. The
        // list comes from the disk and not from the model, so it shows what was really renamed.
        QStringList files = TestFiles::filesBelow(dir.path()).filter(QRegularExpression("\\.jar$"));
        files.sort();
        return files;
    }

    QString cell(const QString &fileName, int column, int role = Qt::DisplayRole) const
    {
        return model->index(row(fileName), column).data(role).toString();
    }
};

// Answers the dependency question by script and keeps what it was asked.
struct ScriptedPrompt {
    // Installs a prompt that answers at once, with no dialog, and records each question. The
    // prompt holds a pointer to this object, so the destructor has to take it out again.
    explicit ScriptedPrompt(ModFolderModel::DependencyAnswer answer)
    {
        ModFolderModel::setDependencyPrompt([this, answer](const ModFolderModel::DependencyQuestion &question) {
            questions.append(question);
            return answer;
        });
    }
    ~ScriptedPrompt() { ModFolderModel::setDependencyPrompt({}); }
    // A copy would receive no questions, as the prompt points to the original, and its destructor
    // would remove the prompt while the original still needs it.
    ScriptedPrompt(const ScriptedPrompt &) = delete;
    ScriptedPrompt &operator=(const ScriptedPrompt &) = delete;

    QList<ModFolderModel::DependencyQuestion> questions;
};

} // namespace

// Needed for the answer column of enablingAsksForRequiredMods_data().
Q_DECLARE_METATYPE(ModFolderModel::DependencyAnswer)

class ModFolderModelTest : public QObject {
    Q_OBJECT

private slots:
    void listsFilesWithTheirDetails()
    {
        ModFolder folder;
        QVERIFY(folder.write("alpha.jar"));
        QVERIFY(TestFiles::write(folder.dir.filePath("notes.txt"), "plain"));
        QVERIFY(TestFiles::write(folder.dir.filePath("broken.jar"), "no zip"));
        QVERIFY(QDir().mkpath(folder.dir.filePath("sub-folder")));
        QVERIFY(folder.load());

        // Four entries were put in the folder but three are listed: the text file and the broken
        // jar get rows, the sub-folder does not.
        QCOMPARE(folder.model->rowCount(), 3);
        QCOMPARE(folder.model->columnCount(), 14);
        QCOMPARE(folder.row("sub-folder"), -1);
        QCOMPARE(folder.cell("alpha.jar", ModFolderModel::NameColumn), "alpha mod");
        QCOMPARE(folder.cell("alpha.jar", ModFolderModel::VersionColumn), "1.0");
        QCOMPARE(folder.cell("alpha.jar", ModFolderModel::FileNameColumn), "alpha.jar");
        QCOMPARE(folder.cell("alpha.jar", ModFolderModel::SideColumn), "both");
        QCOMPARE(folder.cell("notes.txt", ModFolderModel::VersionColumn), "File");
        QVERIFY(folder.model->resourceAtRow(folder.row("alpha.jar")).valid());

        // A jar that cannot be read is listed, invalid, and says why.
        QVERIFY(!folder.model->resourceAtRow(folder.row("broken.jar")).valid());
        QVERIFY(folder.cell("broken.jar", ModFolderModel::NameColumn, Qt::ToolTipRole).contains("could not be read"));

        QCOMPARE(folder.model->headerData(ModFolderModel::RequiredByColumn, Qt::Horizontal).toString(), "Required By");
        QCOMPARE(folder.model->headerData(ModFolderModel::ActiveColumn, Qt::Horizontal).toString(), QString());
        // NUM_COLUMNS is used as a section past the last column, for which there is no header.
        QVERIFY(!folder.model->headerData(ModFolderModel::NUM_COLUMNS, Qt::Horizontal).isValid());
        const auto icons = folder.model->index(folder.row("alpha.jar"), ModFolderModel::NameColumn)
                               .data(Qt::DecorationRole)
                               .value<QList<ResourceFolderModel::RowIcon>>();
        // The decoration is a list of icons and not a single one. This mod names no logo and still
        // gets one entry.
        QCOMPARE(icons.size(), 1);
        QCOMPARE(icons.first().size, QSize(32, 32));
    }

    // Painting a row does not read its logo; the logo comes from the pool and the row is
    // painted again. One that cannot be read is named in the log and not read again.
    void logoIsReadOffThePaint_data()
    {
        QTest::addColumn<QByteArray>("logo");
        QTest::addColumn<QSize>("shown"); // empty: no logo of the mod's own
        // 256 by 128 is fitted into 32 by 32 with its proportions kept, which gives 32 by 16.
        QTest::newRow("picture") << ModJars::png(256, 128) << QSize(32, 16);
        QTest::newRow("no picture") << QByteArray("not a png") << QSize();
    }

    void logoIsReadOffThePaint()
    {
        QFETCH(QByteArray, logo);
        QFETCH(QSize, shown);
        ModFolder folder;
        QVERIFY(ModJars::make(folder.dir.filePath("logo.jar"),
                              {{"fabric.mod.json", ModJars::fabricJson("logo", {}, "logo.png")}, {"logo.png", logo}}));
        QVERIFY(folder.load());
        const int row = folder.row("logo.jar");
        const auto &mod = static_cast<const Mod &>(folder.model->resourceAtRow(row));
        const QModelIndex name = folder.model->index(row, ModFolderModel::NameColumn);
        // The log and the spy have to be in place before the first data() call below, because that
        // call is what sets off the reading of the logo.
        LogCapture log;
        QSignalSpy changed(folder.model.get(), &QAbstractItemModel::dataChanged);
        // The first paint already returns one icon although the logo has not been read, as the
        // empty cache in the next check shows.
        QCOMPARE(name.data(Qt::DecorationRole).value<QList<ResourceFolderModel::RowIcon>>().size(), 1);
        QVERIFY(mod.cachedIconPixmap(QSize(32, 32)).isNull());
        QVERIFY(changed.wait());
        // The repaint is limited to the name cell and to the decoration role, so the other cells
        // are not announced as changed.
        QCOMPARE(changed.last().at(0).toModelIndex(), name);
        QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>{Qt::DecorationRole});
        const auto icons = name.data(Qt::DecorationRole).value<QList<ResourceFolderModel::RowIcon>>();
        QCOMPARE(icons.size(), 1);
        if (shown.isValid()) {
            QCOMPARE(icons.first().icon.actualSize(QSize(32, 32)), shown);
            QCOMPARE(mod.cachedIconPixmap(QSize(32, 32)).size(), shown);
        } else {
            // After a failed read the cache stays empty, yet no read is due, so further paints do
            // not try the same logo again.
            QVERIFY(mod.cachedIconPixmap(QSize(32, 32)).isNull());
            QVERIFY(!mod.iconReadDue());
        }
        // Counts the log lines about the picture: one for the unreadable logo even though the row
        // was painted twice, none for the good one.
        QCOMPARE(log.messages(QtWarningMsg).filter("invalid png image").size(), shown.isValid() ? 0 : 1);
    }

    // A logo read for a descriptor that a new parse replaced meanwhile is not kept: the next
    // paint reads the logo the new descriptor names.
    void logoOfAReplacedDescriptorIsNotKept()
    {
        ModFolder folder;
        QVERIFY(ModJars::make(folder.dir.filePath("logo.jar"),
                              {{"fabric.mod.json", ModJars::fabricJson("logo", {}, "logo.png")},
                               {"logo.png", ModJars::png(256, 128)},
                               {"other.png", ModJars::png(128, 256)}}));
        QVERIFY(folder.load());
        const QModelIndex name = folder.model->index(folder.row("logo.jar"), ModFolderModel::NameColumn);
        auto &mod = static_cast<Mod &>(folder.model->resourceAtRow(name.row()));
        // Called for its effect only: this paint asks for logo.png. The details are then replaced
        // straight away, without going back to the event loop in between.
        name.data(Qt::DecorationRole);
        ModDetails details = mod.details();
        details.iconFile = QStringLiteral("other.png");
        mod.setDetails(details);
        mod.resetIconReadAttempt();
        // Each poll paints the row again.
        QTRY_VERIFY(name.data(Qt::DecorationRole).isValid() && !mod.cachedIconPixmap(QSize(32, 32)).isNull());
        // The sizes tell the two logos apart: logo.png, 256 by 128, would give 32 by 16, while
        // other.png, 128 by 256, gives 16 by 32.
        QCOMPARE(mod.cachedIconPixmap(QSize(32, 32)).size(), QSize(16, 32));
    }

    void countsDependencies()
    {
        ModFolder folder;
        // Of these four requirements only b has a file in the folder, so a's Requires count is 1
        // and not 4. a and b require each other, which the counting has to cope with, and c adds a
        // second mod that requires b.
        QVERIFY(folder.write("a.jar", {"b", "minecraft", "fabricloader", "absent"}));
        QVERIFY(folder.write("b.jar", {"a"}));
        QVERIFY(folder.write("c.jar", {"b"}));
        QVERIFY(folder.load());
        // Polled because the counts may arrive after the rows. Once b shows 2, from a and c, the
        // remaining counts are expected to be there as well and are read without waiting.
        QTRY_COMPARE(folder.cell("b.jar", ModFolderModel::RequiredByColumn), "2");
        QCOMPARE(folder.cell("a.jar", ModFolderModel::RequiresColumn), "1");
        QCOMPARE(folder.cell("a.jar", ModFolderModel::RequiredByColumn), "1");
        QCOMPARE(folder.cell("b.jar", ModFolderModel::RequiresColumn), "1");
        QCOMPARE(folder.cell("c.jar", ModFolderModel::RequiredByColumn), "0");
        // The tool tip lists mods by display name, not by file name. A count of 0 has no tool tip
        // at all, as the next check shows.
        QCOMPARE(ToolTipText::shown(folder.cell("c.jar", ModFolderModel::RequiresColumn, Qt::ToolTipRole)), "b mod");
        QVERIFY(!folder.model->index(folder.row("c.jar"), ModFolderModel::RequiredByColumn)
                     .data(Qt::ToolTipRole)
                     .isValid());

        // The counts drop as soon as a required mod is deleted, before the rescan ends.
        QVERIFY(folder.model->deleteResources({folder.index("b.jar")}));
        QCOMPARE(folder.cell("a.jar", ModFolderModel::RequiresColumn), "0");
        QCOMPARE(folder.cell("c.jar", ModFolderModel::RequiresColumn), "0");
        // The deletion also leads to a rescan, which is waited for here so that it has ended
        // before the model and its folder are destroyed.
        QSignalSpy finished(folder.model.get(), &ResourceFolderModel::updateFinished);
        QVERIFY(finished.wait());
    }

    // A mod's name is its file's text: the tool tip listing it shows it, never loads what it names.
    void dependencyToolTipShowsNamesAsText()
    {
        ModFolder folder;
        const QString name = QStringLiteral("<img src='file:///nonexistent/zero'> & more");
        // write() derives the display name from the file name, so this jar's descriptor is put
        // together by hand to get markup into the name.
        QVERIFY(ModJars::make(folder.dir.filePath("h.jar"),
                              {{"fabric.mod.json", QStringLiteral(R"({"schemaVersion":1,"id":"h","version":"1","name":"%1"})")
                                                       .arg(name)
                                                       .toUtf8()}}));
        QVERIFY(folder.write("d.jar", {"h"}));
        QVERIFY(folder.load());
        QTRY_COMPARE(folder.cell("h.jar", ModFolderModel::RequiredByColumn), "1");
        const QString requires_ = folder.cell("d.jar", ModFolderModel::RequiresColumn, Qt::ToolTipRole);
        // The text a user would see must equal the raw name, with the tag and the ampersand as
        // plain characters.
        QCOMPARE(ToolTipText::shown(requires_), name);
        QVERIFY(!ToolTipText::hasImage(requires_));
    }

    // Counts that move together are told in one change over their rows: a view re-measures its
    // contents-sized columns at each change, so one per mod stalls a big folder's page.
    void countsThatMoveTogetherAreOneChange_data()
    {
        QTest::addColumn<bool>("hubArrives"); // false: the hub is there and is deleted
        QTest::newRow("a required mod arrives") << true;
        QTest::newRow("a required mod is deleted") << false;
    }

    void countsThatMoveTogetherAreOneChange()
    {
        QFETCH(bool, hubArrives);
        ModFolder folder;
        const int dependents = 12;
        // The number is padded to two digits, giving m00.jar to m11.jar, so sorting by name and by
        // number agree. The same expression rebuilds the names below.
        for (int i = 0; i < dependents; ++i)
            QVERIFY(folder.write(QStringLiteral("m%1.jar").arg(i, 2, 10, QLatin1Char('0')), {"hub"}));
        if (!hubArrives)
            QVERIFY(folder.write("hub.jar"));
        QVERIFY(folder.load());
        // The relations have to be complete before the spy is attached, or their own changes would
        // be counted along with those of the deletion.
        if (!hubArrives)
            QTRY_COMPARE(folder.cell("hub.jar", ModFolderModel::RequiredByColumn), QString::number(dependents));

        QSignalSpy changed(folder.model.get(), &QAbstractItemModel::dataChanged);
        if (hubArrives) {
            QVERIFY(folder.write("hub.jar"));
            // Rescans the same model, so the spy attached above goes on counting.
            QVERIFY(folder.load());
            QTRY_COMPARE(folder.cell("hub.jar", ModFolderModel::RequiredByColumn), QString::number(dependents));
            // The new mod's row as its parse lands, then the counts.
            QCOMPARE(changed.size(), 2);
        } else {
            QVERIFY(folder.model->deleteResources({folder.index("hub.jar")}));
            // Read directly after the call, before the event loop runs again: the deletion itself
            // announces all twelve counts in one change.
            QCOMPARE(changed.size(), 1);
        }
        const QModelIndex first = changed.last().at(0).toModelIndex();
        const QModelIndex last = changed.last().at(1).toModelIndex();
        // The changed area has to span both count columns. The loop below checks that its rows
        // take in every dependent, twelve in all.
        QVERIFY(first.column() <= ModFolderModel::RequiresColumn && last.column() >= ModFolderModel::RequiredByColumn);
        QVERIFY(changed.last().at(2).value<QList<int>>().contains(Qt::DisplayRole));
        for (int i = 0; i < dependents; ++i) {
            const QString name = QStringLiteral("m%1.jar").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY2(folder.row(name) >= first.row() && folder.row(name) <= last.row(), qPrintable(name));
            QCOMPARE(folder.cell(name, ModFolderModel::RequiresColumn), hubArrives ? "1" : "0");
        }
        // The counts were checked before the rescan that follows a deletion; its end is awaited
        // before the folder goes away.
        if (!hubArrives) {
            QSignalSpy finished(folder.model.get(), &ResourceFolderModel::updateFinished);
            QVERIFY(finished.wait());
        }
    }

    void enablingAsksForRequiredMods_data()
    {
        QTest::addColumn<ModFolderModel::DependencyAnswer>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("enabled");
        // ToggleRequired enables b along with a. OnlySelected enables a even though the mod it
        // requires stays disabled, and Cancel makes the call return false and leaves both files as
        // they were.
        QTest::newRow("toggle required") << ModFolderModel::DependencyAnswer::ToggleRequired << true
                                         << QStringList{"a.jar", "b.jar"};
        QTest::newRow("only selected") << ModFolderModel::DependencyAnswer::OnlySelected << true
                                       << QStringList{"a.jar"};
        QTest::newRow("cancel") << ModFolderModel::DependencyAnswer::Cancel << false << QStringList{};
    }

    void enablingAsksForRequiredMods()
    {
        QFETCH(ModFolderModel::DependencyAnswer, answer);
        ModFolder folder;
        QVERIFY(folder.write("a.jar.disabled", {"b"}));
        QVERIFY(folder.write("b.jar.disabled"));
        QVERIFY(folder.load());
        // The question is built from the relations, so they have to be known before the toggle;
        // otherwise b would not be found as required.
        QTRY_COMPARE(folder.cell("a.jar.disabled", ModFolderModel::RequiresColumn), "1");

        ScriptedPrompt prompt(answer);
        QTEST(folder.model->setResourceEnabled({folder.index("a.jar.disabled")}, ToggleMode::ENABLE), "result");
        QTEST(folder.enabledFiles(), "enabled");
        QCOMPARE(prompt.questions.size(), 1);
        // Only the additional mods are counted and listed. The selected a.jar.disabled is not
        // among them, which leaves 1, shown by file name with the display name in brackets.
        QVERIFY(prompt.questions.first().text.contains("1 mod(s) will be enabled\n"));
        QCOMPARE(prompt.questions.first().detailedText,
                 "The following mods will be enabled:\n- b.jar.disabled (b mod)");
    }

    void disablingFollowsThoseThatRequire()
    {
        ModFolder folder;
        QVERIFY(folder.write("a.jar", {"b"}));
        QVERIFY(folder.write("b.jar"));
        QVERIFY(folder.write("c.jar", {"b"}));
        QVERIFY(folder.write("d.jar", {"c"}));
        QVERIFY(folder.write("e.jar"));
        QVERIFY(folder.load());
        QTRY_COMPARE(folder.cell("b.jar", ModFolderModel::RequiredByColumn), "2");

        // The walk goes through all levels: a and c require b directly, d only through c, which
        // makes 3. The Required By cell above shows 2, since it counts direct relations only.
        QCOMPARE(folder.model->linkedModIndexes({folder.index("b.jar")}).size(), 3);
        ScriptedPrompt prompt(ModFolderModel::DependencyAnswer::ToggleRequired);
        QVERIFY(folder.model->setResourceEnabled({folder.index("b.jar")}, ToggleMode::DISABLE));
        QCOMPARE(prompt.questions.size(), 1);
        const QString listed = prompt.questions.first().detailedText;
        QVERIFY(listed.startsWith("The following mods will be disabled:"));
        // Each mod is looked for on its own, so the order in which the question lists them is left
        // open.
        for (const char *name : {"a.jar", "c.jar", "d.jar"})
            QVERIFY2(listed.contains(QStringLiteral("- %1 (").arg(QLatin1String(name))), qPrintable(listed));
        QVERIFY(prompt.questions.first().text.contains("3 mod(s) will be disabled\n"));
        // The selected b and the three that need it are all disabled; e has no relation to them
        // and stays.
        QCOMPARE(folder.enabledFiles(), QStringList{"e.jar"});
    }

    // The first walk (from the mod to enable) visits the key of the mod to disable, so the
    // second walk does not follow it: nothing is asked.
    void toggleOfBothStatesAsksNothing()
    {
        ModFolder folder;
        QVERIFY(folder.write("a.jar.disabled", {"b"}));
        QVERIFY(folder.write("b.jar"));
        QVERIFY(folder.load());
        QTRY_COMPARE(folder.cell("b.jar", ModFolderModel::RequiredByColumn), "1");
        // Cancel would make the call below return false, so its success also shows that no
        // question stopped it.
        ScriptedPrompt prompt(ModFolderModel::DependencyAnswer::Cancel);
        QVERIFY(folder.model->setResourceEnabled({folder.index("a.jar.disabled"), folder.index("b.jar")},
                                                 ToggleMode::TOGGLE));
        QCOMPARE(prompt.questions.size(), 0);
        // Each file went to its opposite state: a was enabled and b disabled, although a requires
        // b.
        QCOMPARE(folder.enabledFiles(), QStringList{"a.jar"});
        // An empty selection is no success; the call returns false.
        QVERIFY(!folder.model->setResourceEnabled({}, ToggleMode::TOGGLE));
    }

    void runningGameIsAskedForBothHalves()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        QVERIFY(fixture.writeInstance("instances", "one"));
        const QString root = fixture.instanceRoot("instances", "one");
        NullInstance instance(&fixture.global(), fixture.openSettings(root), root);
        instance.setRunning(true);
        int asked = 0;
        // Saying yes each time lets the toggle go through, so the number of questions can be
        // counted on a complete run.
        ResourceFolderModel::setToggleConfirmation([&asked](const QString &, const QString &) {
            ++asked;
            return true;
        });
        // Declared after the instance, so the model that was given the instance is destroyed
        // before it.
        ModFolder folder;
        QVERIFY(folder.write("a.jar"));
        QVERIFY(folder.load(&instance));
        QVERIFY(folder.model->setResourceEnabled({folder.index("a.jar")}, ToggleMode::TOGGLE));
        // The hook is static and refers to the local counter, so it is removed before that counter
        // goes out of scope.
        ResourceFolderModel::setToggleConfirmation({});
        // One mod is toggled once, yet the confirmation is asked for twice, once for each half of
        // the toggle.
        QCOMPARE(asked, 2);
        QCOMPARE(folder.enabledFiles(), QStringList{});
    }

    // Mods a scan replaces while their parse runs: results of the old parses must not land on
    // the new mods, and the relations must not reach freed ones. Meant for the sanitizer build.
    void rescanDuringParseBatch()
    {
        ModFolder folder;
        // Each mod requires the next one, and the last closes the ring: for i = 39, (39 + 1) % 40
        // is 0, so m39 requires m0.
        for (int i = 0; i < 40; ++i)
            QVERIFY(folder.write(QStringLiteral("m%1.jar").arg(i), {QStringLiteral("m%1").arg((i + 1) % 40)}));
        // Made by hand because load() would wait for the parses. Here only the end of the scan is
        // awaited, so parses may still be running when the files change below.
        folder.model = std::make_unique<ModFolderModel>(folder.dir.path(), nullptr, true, true);
        folder.tester = std::make_unique<QAbstractItemModelTester>(
            folder.model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy finished(folder.model.get(), &ResourceFolderModel::updateFinished);
        QVERIFY(folder.model->update());
        QVERIFY(finished.wait());

        // Half of the files go, the others are replaced by newer ones naming other mods.
        for (int i = 0; i < 40; ++i) {
            const QString path = folder.dir.filePath(QStringLiteral("m%1.jar").arg(i));
            // Odd numbers are deleted and even ones rewritten, so 20 of the 40 files remain.
            if (i % 2) {
                QVERIFY(QFile::remove(path));
                continue;
            }
            QVERIFY(ModJars::make(path, {{"fabric.mod.json", ModJars::fabricJson(QStringLiteral("new%1").arg(i))}}));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Moves the file's time a minute ahead, so the new jar cannot share its modification
            // time with the one it replaces, however quickly the two were written.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        }
        // The model already exists, so this is a rescan, and this time the parses are waited for
        // as well.
        QVERIFY(folder.load());
        QCOMPARE(folder.model->rowCount(), 20);
        for (int i = 0; i < 40; i += 2) {
            const QString name = QStringLiteral("m%1.jar").arg(i);
            // The name has to come from the rewritten descriptor: m0.jar must show "new0 mod". A
            // late result of the first parse would bring back "m0 mod".
            QCOMPARE(folder.cell(name, ModFolderModel::NameColumn), QStringLiteral("new%1 mod").arg(i));
            // The new descriptors require nothing, so the 1 that each mod had in the ring has to
            // fall to 0. It is polled because the counts can follow the names.
            QTRY_COMPARE(folder.cell(name, ModFolderModel::RequiresColumn), "0");
        }
    }
};

// Provides a GUI application, which the pixmap checks need; QPixmap cannot be used with a plain
// QCoreApplication.
QTEST_MAIN(ModFolderModelTest)
#include "ModFolderModelTest.moc"
