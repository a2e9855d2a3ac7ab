/*
 * Checks how the data folder is chosen, created and entered at startup. The choice goes down a
 * ranking: command line option, environment variable, UserData folder beside the program,
 * portable.txt beside the program, then the per-user folder. The tests change the environment
 * variables and the working folder of the whole process, so initTestCase() records them once and
 * cleanup() puts them back before the next test or data row starts.
 */
#include "app/startup/DataFolder.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>

// The per-user folder comes from the XDG variables, so each test points them into its own
// temporary folder and the originals come back afterwards.
class DataFolderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = qgetenv("HOME");
        m_xdgDataHome = qgetenv("XDG_DATA_HOME");
        // An empty value from qgetenv can mean unset or set to nothing. The flag keeps the two
        // apart so that cleanup() can restore the right one.
        m_hadXdgDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_workingFolder = QDir::currentPath();
    }

    // Qt Test calls this after each test function and each data row, also when a check failed and
    // returned early.
    void cleanup()
    {
        qputenv("HOME", m_home);
        if (m_hadXdgDataHome)
            qputenv("XDG_DATA_HOME", m_xdgDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        // A test may have made its temporary folder the working folder, and that folder is already
        // deleted by now. The saved path is absolute, so the way back does not depend on where the
        // process stands.
        QDir::setCurrent(m_workingFolder);
    }

    void environmentVariableIsNamedAfterTheApplication()
    {
        // The other tests ask environmentVariable() for the name, so this literal is the one place
        // where a rename would be noticed.
        QCOMPARE(DataFolder::environmentVariable(), QStringLiteral("VELTRANECLIENT_DATA_DIR"));
    }

    // The temporary folder does not exist yet when the rows are built. The option and environment
    // columns therefore hold bare names, and expected holds a key, all of which choose() turns
    // into real paths.
    void choose_data()
    {
        QTest::addColumn<QString>("dirOption");
        QTest::addColumn<QString>("environmentValue");
        QTest::addColumn<QStringList>("markers"); // beside the program: "UserData/", "portable.txt"
        QTest::addColumn<QString>("expected");    // "dir", "env", "UserData", "root" or "per-user"
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("portable");

        const QStringList both{"UserData/", "portable.txt"};
        QTest::newRow("nothing given") << "" << "" << QStringList{} << "per-user" << "Persistent data path" << false;
        QTest::newRow("dir option") << "dir" << "" << QStringList{} << "dir" << "Command line" << false;
        QTest::newRow("dir beats environment") << "dir" << "env" << QStringList{} << "dir" << "Command line" << false;
        // The portable flag describes the chosen folder, not the presence of a marker:
        // portable.txt is there, yet the result is not portable.
        QTest::newRow("dir beats portable marker")
            << "dir" << "" << QStringList{"portable.txt"} << "dir" << "Command line" << false;
        QTest::newRow("environment") << "" << "env" << QStringList{} << "env" << "System environment" << false;
        QTest::newRow("environment beats UserData")
            << "" << "env" << QStringList{"UserData/"} << "env" << "System environment" << false;
        QTest::newRow("UserData beats portable.txt")
            << "" << "" << both << "UserData" << "Portable user data path" << true;
        QTest::newRow("portable.txt") << "" << "" << QStringList{"portable.txt"} << "root" << "Portable data path"
                                      << true;
        // Without the trailing slash, choose() creates UserData as a plain file, which must be
        // passed over.
        QTest::newRow("UserData as a file is no marker")
            << "" << "" << QStringList{"UserData"} << "per-user" << "Persistent data path" << false;
    }

    void choose()
    {
        QFETCH(QString, dirOption);
        QFETCH(QString, environmentValue);
        QFETCH(QStringList, markers);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        qputenv("HOME", QFile::encodeName(dir.filePath("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("xdg")));
        const QString root = dir.filePath("program");
        QVERIFY(QDir().mkpath(root));
        for (const QString &marker : markers) {
            // A trailing slash asks for a folder, anything else for an empty file.
            if (marker.endsWith('/'))
                QVERIFY(QDir().mkpath(QDir(root).filePath(marker)));
            else
                QVERIFY(TestFiles::write(QDir(root).filePath(marker), {}));
        }
        // Starts out empty, so rows without an environment value pass no variable at all.
        QProcessEnvironment environment;
        if (!environmentValue.isEmpty())
            environment.insert(DataFolder::environmentVariable(), dir.filePath(environmentValue));
        // An empty option has to stay empty. Joined to the temporary folder it would become a real
        // path and look like a given option.
        const QString dirValue = dirOption.isEmpty() ? QString() : dir.filePath(dirOption);

        const QHash<QString, QString> paths{{"dir", dirValue},
                                            {"env", dir.filePath("env")},
                                            {"UserData", QDir(root).filePath("UserData")},
                                            {"root", root},
                                            {"per-user", dir.filePath("xdg/VeltraneClient")}};
        const DataFolder::Choice choice = DataFolder::choose(dirValue, environment, root);
        // Cleaning both sides keeps a trailing or doubled slash from counting as a difference. In
        // the "portable.txt" row the key "root" leads to the program folder inside the temporary
        // one.
        QCOMPARE(QDir::cleanPath(choice.path), QDir::cleanPath(paths.value(expected)));
        QTEST(choice.source, "source");
        QTEST(choice.portable, "portable");
    }

    void emptyEnvironmentValueCountsAsNotGiven()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("xdg")));
        QProcessEnvironment environment;
        // The variable is present but empty, and the root folder holds no markers, so the choice
        // must fall through to the per-user folder.
        environment.insert(DataFolder::environmentVariable(), QString());
        QCOMPARE(DataFolder::choose({}, environment, dir.path()).source, QStringLiteral("Persistent data path"));
    }

    void perUserFolderFallsBackToHomeWithoutXdg()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        qputenv("HOME", QFile::encodeName(dir.path()));
        // With HOME at the temporary folder, the result must be .local/share/VeltraneClient below
        // it. A path remembered from an earlier test would fail here.
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(DataFolder::perUserPath(), QDir(dir.path()).filePath(".local/share/VeltraneClient"));
    }

    void relativeFolderIsCreatedAndEnteredFromTheStartFolder()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(QDir::setCurrent(dir.path()));
        // Neither "outer" nor "inner" exists yet, so create() has to make the parent as well. It
        // must run before enter(), which moves the working folder that the relative path is
        // resolved against.
        const auto created = DataFolder::create(QStringLiteral("outer/inner"));
        QVERIFY2(created, qPrintable(created.error()));
        const auto entered = DataFolder::enter(QStringLiteral("outer/inner"));
        QVERIFY2(entered, qPrintable(entered.error()));
        // The canonical form has symbolic links resolved, which matters where the system's
        // temporary folder is itself reached through one.
        QCOMPARE(*entered, QFileInfo(dir.filePath("outer/inner")).canonicalFilePath());
        QCOMPARE(QDir::currentPath(), *entered);
    }

    void folderThatCannotBeCreatedFails()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath("file"), "x"));
        // A file in the way stops even a privileged user.
        const QString folder = dir.filePath("file/data");
        const auto created = DataFolder::create(folder);
        QVERIFY(!created);
        // The message is the title, a blank line and then a text with the folder in brackets. Only
        // these fixed parts are compared.
        QVERIFY(created.error().startsWith(DataFolder::createFailedTitle() + "\n\n"));
        QVERIFY(created.error().contains("(" + folder + ")"));
    }

    void folderThatCannotBeEnteredFails()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString notAFolder = dir.filePath("file");
        QVERIFY(TestFiles::write(notAFolder, "x"));
        QVERIFY(DataFolder::create(notAFolder)); // an existing path counts as there
        // create() accepted the plain file because something exists at that path, so enter() is
        // the step that has to notice it is no folder.
        const auto entered = DataFolder::enter(notAFolder);
        QVERIFY(!entered);
        QVERIFY(entered.error().startsWith(DataFolder::enterFailedTitle() + "\n\n"));
        QVERIFY(entered.error().contains("(" + notAFolder + ")"));
        // A failed enter() must leave the process where it was. The comparison relies on cleanup()
        // having undone the folder change of the test before.
        QCOMPARE(QDir::currentPath(), m_workingFolder);
    }

private:
    // These four are filled once in initTestCase() and only read afterwards.
    QByteArray m_home;
    QByteArray m_xdgDataHome;
    bool m_hadXdgDataHome = false;
    QString m_workingFolder;
};

QTEST_GUILESS_MAIN(DataFolderTest)
#include "DataFolderTest.moc"
