/*
 * Checks how the launcher finds a qtlogging.ini, reads its rules and applies them to Qt's logging
 * categories. The find() table covers the search order, while the other tests put a file in a
 * temporary folder and call read() or load() on it. Environment variables and filter rules belong
 * to the whole process, so cleanup() restores both after each test; otherwise one test's rules
 * would silence categories in the next.
 */
#include "app/logging/LoggingRules.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace {

// A rule without a type suffix covers every message type of the category, warnings included.
const QByteArray netOff = "[Rules]\nlauncher.task.net=false\n";

} // namespace

// The per-user lookup reads the XDG variables; they point into each test's own folder.
class LoggingRulesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A variable that was unset is saved as an empty array and put back as an empty value,
        // which the XDG rules treat the same as unset.
        m_xdgDataHome = qgetenv("XDG_DATA_HOME");
        m_xdgDataDirs = qgetenv("XDG_DATA_DIRS");
    }

    void cleanup()
    {
        qputenv("XDG_DATA_HOME", m_xdgDataHome);
        qputenv("XDG_DATA_DIRS", m_xdgDataDirs);
        // An empty rule string drops whatever load() installed.
        QLoggingCategory::setFilterRules(QString());
    }

    void find_data()
    {
        QTest::addColumn<QStringList>("present"); // "data", "per-user", "root"
        QTest::addColumn<bool>("perUserDataFolder");
        QTest::addColumn<QString>("expected");

        QTest::newRow("data folder first") << QStringList{"data", "per-user", "root"} << true << "data";
        QTest::newRow("per-user location next") << QStringList{"per-user", "root"} << true << "per-user";
        // Has the same files as the row above; only the flag differs, so the changed result must
        // come from it.
        QTest::newRow("portable folder skips the per-user location")
            << QStringList{"per-user", "root"} << false << "root";
        QTest::newRow("beside the program last") << QStringList{"root"} << true << "root";
        // The empty name is no key in the path table, so the expected path is an empty string.
        QTest::newRow("none") << QStringList{} << true << "";
    }

    void find()
    {
        QFETCH(QStringList, present);
        QFETCH(bool, perUserDataFolder);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("xdg")));
        // This folder is never created. Redirecting the system-wide list as well keeps a file
        // installed on the machine from being found.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dir.filePath("system")));
        const QHash<QString, QString> paths{{"data", dir.filePath("data/qtlogging.ini")},
                                            {"per-user", dir.filePath("xdg/VeltraneClient/qtlogging.ini")},
                                            {"root", dir.filePath("program/qtlogging.ini")}};
        for (const QString &place : present)
            QVERIFY(TestFiles::write(paths.value(place), netOff));

        QCOMPARE(LoggingRules::find(dir.filePath("data"), dir.filePath("program"), perUserDataFolder),
                 paths.value(expected));
    }

    void readsTheRulesGroup()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath("qtlogging.ini");
        QVERIFY(TestFiles::write(path, "[General]\nignored=1\n[Rules]\nlauncher.task.net=false\n"
                                       "launcher.auth.credentials.debug=true\n"));
        const auto rules = LoggingRules::read(path);
        QVERIFY2(rules, qPrintable(rules.error()));
        // The order is part of the comparison: the rules come back sorted by key, "auth" before
        // "task", although the file has them the other way round. The key in [General] is left
        // out.
        QCOMPARE(*rules,
                 QStringList({"launcher.auth.credentials.debug=true", "launcher.task.net=false"}));
    }

    void loadAppliesTheRules()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath("qtlogging.ini"), netOff));
        // These must be registered before load() runs. A message that never comes fails the test,
        // so they also check what load() reports.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Testing"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Loading logging rules from:"));
        QTest::ignoreMessage(QtInfoMsg, "Setting log rules:");
        QTest::ignoreMessage(QtInfoMsg, "    launcher.task.net=false");
        LoggingRules::load(dir.path(), dir.filePath("program"), false);

        const QLoggingCategory net("launcher.task.net");
        // The rule has no wildcard, so it must not reach the parent category. Warnings are on by
        // default, which makes them a clear sign of whether a rule was applied.
        const QLoggingCategory other("launcher.task");
        QVERIFY(!net.isWarningEnabled());
        QVERIFY(other.isWarningEnabled());
    }

    void malformedFileIsIgnoredWithAWarning()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // The group header lacks its closing bracket. The file is still found and its loading
        // announced, but the rule below the header must not take effect.
        QVERIFY(TestFiles::write(dir.filePath("qtlogging.ini"), "[Rules\nlauncher.task.net=false\n"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Testing"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Loading logging rules from:"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Ignoring the logging rules: .* is not a valid INI file$"));
        LoggingRules::load(dir.path(), dir.filePath("program"), false);

        QVERIFY(QLoggingCategory("launcher.task.net").isWarningEnabled());
    }

private:
    QByteArray m_xdgDataHome;
    QByteArray m_xdgDataDirs;
};

QTEST_GUILESS_MAIN(LoggingRulesTest)
#include "LoggingRulesTest.moc"
