/*
 * Checks how shader packs and zipped world saves are recognized by what they contain. Each row
 * lists file names, PackFixtures::make turns them into a zip or folder, and the result goes first
 * through the plain check and then through the object that keeps the answer. For shader packs that
 * is ShaderPackUtils::validate and then LocalShaderPackParseTask, for worlds
 * WorldSaveUtils::findInArchive and then process on a WorldSave. Both ways must agree.
 */
#include "minecraft/packs/shaderpacks/LocalShaderPackParseTask.h"
#include "minecraft/packs/shaderpacks/ShaderPack.h"
#include "minecraft/packs/shaderpacks/ShaderPackUtils.h"
#include "minecraft/packs/worldsaves/WorldSave.h"
#include "minecraft/packs/worldsaves/WorldSaveUtils.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/minecraft/mod/PackFixtures.h"

#include <QTemporaryDir>
#include <QTest>

using PackFixtures::Form;

class PackDetectionTest : public QObject {
    Q_OBJECT

private slots:
    void shaderPack_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("shaderPack");
        for (const int form : {int(Form::Zip), int(Form::Folder)}) {
            const QByteArray suffix = form == int(Form::Zip) ? " (zip)" : " (folder)";
            const auto row = [&suffix](const char *name) -> QTestData & {
                return QTest::newRow((name + suffix).constData());
            };
            row("shaders at the top") << form << QStringList{"shaders/final.fsh"} << true;
            row("nothing but a readme") << form << QStringList{"readme.txt"} << false;
            // In a zip an entry called "shaders" is enough, while on disk it has to be a folder,
            // so the answer depends on the form.
            row("a file named shaders") << form << QStringList{"shaders"} << (form == int(Form::Zip));
        }
        // Zipped with the pack's own folder around it, or named in another case.
        QTest::newRow("one folder down (zip)") << int(Form::Zip) << QStringList{"Pack/shaders/a.txt"} << true;
        QTest::newRow("letter case (zip)") << int(Form::Zip) << QStringList{"Shaders/a.txt"} << true;
    }

    void shaderPack()
    {
        QFETCH(int, form);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // A pack in folder form gets this name too, so the ".zip" suffix cannot be what tells the
        // forms apart.
        const QString path = dir.filePath(QStringLiteral("pack.zip"));
        PackFixtures::Entries entries;
        for (const QString &file : std::as_const(files))
            entries.append({file, "x"});
        QVERIFY(PackFixtures::make(path, Form(form), entries));

        QTEST(ShaderPackUtils::validate(QFileInfo(path)), "shaderPack");
        auto pack = std::make_shared<ShaderPack>(QFileInfo(path));
        Task::Ptr task(new LocalShaderPackParseTask(1, pack));
        // Attached before start, so that no ending is missed however soon it comes.
        TaskEndRecorder ends(task.get());
        task->start();
        // Runs the event loop until the task has ended, since the end need not come within start.
        QTRY_VERIFY(ends.ended());
        QFETCH(bool, shaderPack);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(shaderPack ? "succeeded" : "failed"));
        QCOMPARE(pack->valid(), shaderPack);
        if (!shaderPack)
            QCOMPARE(task->failReason(), QStringLiteral("this is not a shader pack"));
    }

    void corruptArchiveIsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.zip"));
        // Begins with a zip signature and contains the very names both checks look for, but has no
        // readable entries. Searching the raw bytes would wrongly find a match.
        QVERIFY(TestFiles::write(path, "PK\x03\x04 shaders/ saves/World/level.dat"));
        QVERIFY(!ShaderPackUtils::validate(QFileInfo(path)));
        QVERIFY(!WorldSaveUtils::validate(QFileInfo(path)));
    }

    void worldSave_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("inSaves");
        QTest::addColumn<QString>("name");
        QTest::newRow("at the top") << QStringList{"World/level.dat", "World/region/r.0.0.mca"} << true
                                    << false << "World";
        QTest::newRow("in saves") << QStringList{"saves/World/level.dat"} << true << true << "World";
        QTest::newRow("saves in other case")
            << QStringList{"Saves/World/level.dat"} << true << true << "World";
        // level.dat has to lie exactly one folder down, or one below "saves". This row is too
        // shallow and the next too deep, since a world takes its name from its folder.
        QTest::newRow("level.dat at the root") << QStringList{"level.dat"} << false << false << "";
        QTest::newRow("two folders deep") << QStringList{"a/b/level.dat"} << false << false << "";
        QTest::newRow("name in other case") << QStringList{"World/LEVEL.DAT"} << false << false << "";
        // Once there is a "saves" folder, only worlds inside it count. So inSaves is true although
        // nothing is found, and the World folder beside it is ignored.
        QTest::newRow("world outside saves")
            << QStringList{"saves/notes.txt", "World/level.dat"} << false << true << "";
    }

    void worldSave()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, found);
        QFETCH(bool, inSaves);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("world.zip"));
        PackFixtures::Entries entries;
        for (const QString &file : std::as_const(files))
            entries.append({file, "x"});
        QVERIFY(PackFixtures::make(path, Form::Zip, entries));

        const WorldSaveLocation location = WorldSaveUtils::findInArchive(path);
        QCOMPARE(location.found, found);
        QCOMPARE(location.inSavesFolder, inSaves);
        QTEST(location.saveDirName, "name");

        WorldSave save{QFileInfo(path)};
        QCOMPARE(WorldSaveUtils::process(save), found);
        QCOMPARE(save.valid(), found);
        // The format and name of a save are checked only when a world was found.
        if (found) {
            QCOMPARE(save.format, inSaves ? WorldSaveFormat::InSavesFolder : WorldSaveFormat::TopLevel);
            QTEST(save.saveDirName, "name");
        }
    }
};

QTEST_GUILESS_MAIN(PackDetectionTest)
#include "PackDetectionTest.moc"
