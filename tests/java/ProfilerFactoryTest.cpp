/*
 * Checks which settings the profiler factories register and what defaults they give them. Every
 * slot uses a settings file in its own temporary folder, so no values carry over between slots.
 * For VisualVM the default depends on the programs found on PATH, so that slot fills a folder by
 * makeProgram() and points PATH at it through SearchPath while the factory registers.
 */
#include "core/settings/INISettingsObject.h"
#include "core/settings/Setting.h"
#include "java/tools/GenericProfilerFactory.h"
#include "java/tools/JProfilerFactory.h"
#include "java/tools/JVisualVMFactory.h"
#include "tests/common/TestFiles.h"

#include <QtTest>

#include <memory>

namespace {

// Makes an executable file of that name in the folder.
bool makeProgram(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    // The permissions can only be set once the file exists, and a failed write skips that step.
    // Execute permission is needed because a search for programs passes over files that cannot be
    // run.
    return TestFiles::write(path, "#!/bin/sh\n") &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Sets PATH while it lives.
class SearchPath {
public:
    // The old value is saved in the initialiser, before the body overwrites it. PATH is replaced
    // and not extended, so programs installed on the machine cannot influence the result.
    explicit SearchPath(const QString &path) : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(path));
    }
    ~SearchPath() { qputenv("PATH", m_old); }
    // A copy would put the old PATH back a second time, possibly while another object still relies
    // on its own value.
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
        // The default path is empty, so the value alone could not show that the setting exists.
        // This asks for the setting itself.
        QVERIFY(settings.findSetting("JProfilerPath"));
        QCOMPARE(settings.value("JProfilerPath").toString(), QString());
        QCOMPARE(settings.value("JProfilerPort").toInt(), 42042);
    }

    // To show that an id was not taken, the slot registers it itself and expects that to succeed.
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
        // The losing program is created first, so the result cannot come from the order in which
        // the files were made.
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
            // PATH is changed only around the registration. The value is read after the old PATH
            // is back, so the path must have been looked up while registering.
            SearchPath path(bin);
            factory.registerSettings(settings);
        }
        QCOMPARE(factory.name(), QStringLiteral("VisualVM"));
        // The empty case is kept apart because filePath() with an empty name gives the folder
        // itself, not an empty text.
        const QString expected = found.isEmpty() ? QString() : QDir(bin).filePath(found);
        QCOMPARE(settings.value("JVisualVMPath").toString(), expected);
    }
};

QTEST_GUILESS_MAIN(ProfilerFactoryTest)

#include "ProfilerFactoryTest.moc"
