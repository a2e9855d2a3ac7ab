/*
 * Checks three profiler factories: the settings they register, the program path found through
 * PATH, the install paths they accept and the profiler objects they create. No profiler is needed
 * on the machine, since small files with the right names take the place of real programs and none
 * of them is started. Tests that use settings keep them in a temporary folder of their own, and
 * those that read or change a value call registerSettings() first.
 */
#include "core/settings/INISettingsObject.h"
#include "core/settings/Setting.h"
#include "java/tools/GenericProfiler.h"
#include "java/tools/GenericProfilerFactory.h"
#include "java/tools/JProfiler.h"
#include "java/tools/JProfilerFactory.h"
#include "java/tools/JVisualVM.h"
#include "java/tools/JVisualVMFactory.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QDir>
#include <QFile>

#include <memory>

namespace {

// Makes an executable file of that name in the folder.
bool makeProgram(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    // The file has to exist before its permissions can be set, so a failed write ends the
    // expression early. The result is mode 0700, which is enough for the user running the test.
    return TestFiles::write(path, "#!/bin/sh\n") &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Sets PATH while it lives.
class SearchPath {
public:
    // The old value is saved in the initialiser, before the body overwrites PATH.
    explicit SearchPath(const QString &path) : m_old(qgetenv("PATH"))
    {
        // Replaces PATH instead of adding to it, so a VisualVM installed on the machine can't
        // influence the result.
        qputenv("PATH", QFile::encodeName(path));
    }
    ~SearchPath() { qputenv("PATH", m_old); }
    // A copy would put PATH back a second time when it ends, possibly over a newer value.
    SearchPath(const SearchPath &) = delete;
    SearchPath &operator=(const SearchPath &) = delete;

private:
    QByteArray m_old;
};

} // namespace

class ProfilerFactoryTest : public QObject {
    Q_OBJECT

private slots:
    void jprofilerRegistersPathAndPort()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        INISettingsObject settings(dir.filePath("settings.cfg"));
        JProfilerFactory factory;
        factory.registerSettings(settings);
        QCOMPARE(factory.name(), QStringLiteral("JProfiler"));
        QVERIFY(settings.findSetting("JProfilerPath"));
        QCOMPARE(settings.value("JProfilerPath").toString(), QString());
        QCOMPARE(settings.value("JProfilerPort").toInt(), 42042);
    }

    // Shows the absence of settings indirectly: the test can still register the other factories'
    // path ids itself.
    void genericRegistersNothing()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        INISettingsObject settings(dir.filePath("settings.cfg"));
        GenericProfilerFactory factory;
        factory.registerSettings(settings);
        QCOMPARE(factory.name(), QStringLiteral("Generic"));
        // Every id is still free.
        QVERIFY(settings.registerSettingKey("JProfilerPath"));
        QVERIFY(settings.registerSettingKey("JVisualVMPath"));
    }

    void visualVMPathFromSearchPath_data()
    {
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<QString>("found"); // empty: nothing found
        QTest::newRow("jvisualvm") << QStringList{"jvisualvm"} << "jvisualvm";
        QTest::newRow("visualvm") << QStringList{"visualvm"} << "visualvm";
        // The programs are created in the opposite order to the preference, so the first one made
        // is not simply the one that wins.
        QTest::newRow("both: jvisualvm wins") << QStringList{"visualvm", "jvisualvm"} << "jvisualvm";
        QTest::newRow("neither") << QStringList{} << QString();
    }

    void visualVMPathFromSearchPath()
    {
        QFETCH(QStringList, programs);
        QFETCH(QString, found);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString bin = dir.filePath("bin");
        QVERIFY(QDir().mkpath(bin));
        for (const QString &program : programs)
            QVERIFY(makeProgram(bin, program));

        INISettingsObject settings(dir.filePath("settings.cfg"));
        JVisualVMFactory factory;
        {
            // PATH is changed only while the settings are registered, because that is when the
            // search takes place. The value is read after PATH has been restored, so it must have
            // been stored as the default and not looked up on reading.
            SearchPath path(bin);
            factory.registerSettings(settings);
        }
        QCOMPARE(factory.name(), QStringLiteral("VisualVM"));
        // An empty name is handled apart, since joining it to the folder would give the folder's
        // own path instead of an empty string.
        const QString expected = found.isEmpty() ? QString() : QDir(bin).filePath(found);
        QCOMPARE(settings.value("JVisualVMPath").toString(), expected);
    }

    void jprofilerFolderCheck_data()
    {
        QTest::addColumn<QString>("path");      // "folder" (holding the files), "missing" or "empty"
        QTest::addColumn<QStringList>("files"); // inside the folder
        QTest::addColumn<QString>("error");     // empty: accepted

        // A folder is accepted when it holds the agent and either spelling of the program. The
        // files are written empty, so the rows depend on names and not on content.
        QTest::newRow("complete") << "folder" << QStringList{"bin/jprofiler", "bin/agent.jar"} << QString();
        QTest::newRow("Windows program") << "folder" << QStringList{"bin/jprofiler.exe", "bin/agent.jar"} << QString();
        // The program alone is not enough, and the next row shows the same for the agent alone.
        QTest::newRow("no agent") << "folder" << QStringList{"bin/jprofiler.exe"} << "Invalid JProfiler install";
        QTest::newRow("no program") << "folder" << QStringList{"bin/agent.jar"} << "Invalid JProfiler install";
        QTest::newRow("empty folder") << "folder" << QStringList() << "Invalid JProfiler install";
        QTest::newRow("no folder") << "missing" << QStringList() << "Path does not exist";
        QTest::newRow("empty path") << "empty" << QStringList() << "Empty path";
    }

    void jprofilerFolderCheck()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, files);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        INISettingsObject settings(dir.filePath("settings.cfg"));
        JProfilerFactory factory;
        factory.registerSettings(settings);

        // "missing" gets a path too, but nothing is made there. That keeps "Path does not exist"
        // apart from the "Empty path" of a setting without a value.
        const QString folder = path == QLatin1String("empty") ? QString() : dir.filePath("jprofiler");
        if (path == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(folder));
            for (const QString &file : files)
                QVERIFY(TestFiles::write(QDir(folder).filePath(file), ""));
        }
        settings.setValue("JProfilerPath", folder);
        // A value that check() would not write by itself: finding it unchanged afterwards proves
        // that an accepted folder leaves the caller's text alone.
        QString reason = QStringLiteral("untouched");
        QCOMPARE(factory.check(&reason), error.isEmpty());
        QCOMPARE(reason, error.isEmpty() ? QStringLiteral("untouched") : error);
    }

    void visualVMProgramCheck_data()
    {
        QTest::addColumn<QString>("name"); // empty: empty path
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("error");

        QTest::newRow("visualvm") << "visualvm" << true << QString();
        QTest::newRow("jvisualvm.exe") << "jvisualvm.exe" << true << QString();
        // Names are compared with their case, so "VisualVM.exe" is refused although "visualvm" and
        // "jvisualvm.exe" pass.
        QTest::newRow("capitals") << "VisualVM.exe" << true << "Invalid path to VisualVM";
        QTest::newRow("other program") << "jconsole" << true << "Invalid path to VisualVM";
        // The name is right but the file is written without execute permission, and the message is
        // the same as for a wrong name.
        QTest::newRow("not executable") << "visualvm" << false << "Invalid path to VisualVM";
        QTest::newRow("empty path") << QString() << false << "Empty path";
    }

    void visualVMProgramCheck()
    {
        QFETCH(QString, name);
        QFETCH(bool, executable);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QString path;
        if (!name.isEmpty()) {
            path = dir.filePath(name);
            // makeProgram() sets the execute bit and a plain write doesn't; otherwise both leave a
            // file at the same path.
            QVERIFY(executable ? makeProgram(dir.path(), name) : TestFiles::write(path, ""));
        }
        JVisualVMFactory factory;
        QString reason;
        // checkPath() is given the path directly, so no settings object is needed here, unlike in
        // jprofilerFolderCheck().
        QCOMPARE(factory.checkPath(path, &reason), error.isEmpty());
        QCOMPARE(reason, error);
    }

    void genericIsAlwaysUsable()
    {
        GenericProfilerFactory factory;
        QString reason;
        // Succeeds with no settings registered and no path given, and leaves the reason empty.
        QVERIFY(factory.check(&reason));
        QVERIFY(reason.isEmpty());
    }

    void factoriesMakeTheirProfilers()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        INISettingsObject settings(dir.filePath("settings.cfg"));
        JProfilerFactory jprofiler;
        JVisualVMFactory visualvm;
        GenericProfilerFactory generic;
        QObject parent;
        // A bare QObject is enough as the instance, because the profilers are only created here
        // and not started.
        QObject instance;
        // qobject_cast gives null for an object of another class, so each line checks the type as
        // well as the creation.
        QVERIFY(qobject_cast<JProfiler *>(jprofiler.createProfiler(&instance, &parent)));
        QVERIFY(qobject_cast<JVisualVM *>(visualvm.createProfiler(&instance, &parent)));
        QVERIFY(qobject_cast<GenericProfiler *>(generic.createProfiler(&instance, &parent)));
        // Exactly one child per factory: every profiler took the parent it was given, which will
        // delete it at the end of the test.
        QCOMPARE(parent.children().size(), 3);
    }
};

// Creating and checking profilers needs no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(ProfilerFactoryTest)

#include "ProfilerFactoryTest.moc"
