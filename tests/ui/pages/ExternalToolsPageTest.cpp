/*
 * Drives ExternalToolsPage through its widgets and checks what it shows, what it stores and which
 * message boxes it raises. Each test function and data row gets its own fixture, built by init and
 * dropped by cleanup, so recorded boxes and queued chooser answers do not carry over. A page test
 * prepares files and settings first, then makes the page, edits or clicks widgets, and reads the
 * widgets, the stored settings or the boxes. The _data slots supply the rows for the test slot of
 * the same name.
 */
#include "ui/pages/global/game/ExternalToolsPage.h"

#include "core/text/CommandLine.h"
#include "java/tools/JProfilerFactory.h"
#include "java/tools/JVisualVMFactory.h"
#include "tests/common/TestFiles.h"
#include "tests/ui/pages/SettingsPageFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

const SettingsPageFixture::Keys toolKeys{
    {"JsonEditor", QString()},
    {"JProfilerPath", QString()},
    {"JVisualVMPath", QString()},
    {"WorldTools", QStringLiteral("{}")},
};

// Adds the owner's execute bit to the permissions the new file already has, so it keeps the
// others. The && skips that step when the write fails, and either failure gives false.
bool writeProgram(const QString &path)
{
    return TestFiles::write(path, "#!/bin/sh\n") &&
           QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

QStringList rowsOf(const QTreeWidget *tree)
{
    QStringList rows;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        rows.append(tree->topLevelItem(row)->text(0) + '=' + tree->topLevelItem(row)->text(1));
    return rows;
}

} // namespace

class ExternalToolsPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SettingsPageFixture> m_env;

    QString root() const { return m_env->root(); }

    std::unique_ptr<ExternalToolsPage> makePage() { return m_env->makePage<ExternalToolsPage>(); }

private slots:
    void init()
    {
        m_env = std::make_unique<SettingsPageFixture>(toolKeys);
        m_env->services.profilerFactories = {{"jprofiler", std::make_shared<JProfilerFactory>()},
                                             {"jvisualvm", std::make_shared<JVisualVMFactory>()}};
        QVERIFY(m_env->enter("data"));
    }

    // Qt Test calls this after a failed test too. Pages are locals of the test functions, so they
    // are gone before the fixture is.
    void cleanup() { m_env.reset(); }

    // The command comes apart again into the program and the world's folder, whatever the path
    // holds; a plain path is written as it is.
    void worldToolCommandRoundTrips_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("plain") << "/usr/bin/nbt-tool" << false;
        QTest::newRow("space") << "/opt/Program Files/tool" << true;
        QTest::newRow("backslashes and space") << "C:\\Program Files\\Tool\\tool.exe" << true;
        QTest::newRow("double quote") << "/opt/say\"hi\"/tool" << true;
        QTest::newRow("apostrophe") << "/home/o'brien/tool" << true;
        QTest::newRow("dollar") << "/opt/$HOME/tool" << true;
        QTest::newRow("dollar, apostrophe and space") << "/opt/it's $HOME now/tool" << true;
    }

    void worldToolCommandRoundTrips()
    {
        QFETCH(QString, program);
        QFETCH(bool, quoted);
        const QString command = ExternalToolsPage::worldToolCommand(program);
        QVERIFY(command.endsWith(" ${WORLD_PATH}"));
        // Compares two booleans, so it fails both when a plain path gets quoted and when a special
        // one is left bare. The plain row must give exactly /usr/bin/nbt-tool ${WORLD_PATH}.
        QCOMPARE(command == program + " ${WORLD_PATH}", !quoted);
        QProcessEnvironment environment;
        // The space in the value shows that an expanded variable stays one argument; splitting
        // after expansion would give /saves/My and World.
        environment.insert("WORLD_PATH", "/saves/My World");
        // With HOME defined, a $HOME in the path left open to expansion would turn into
        // /home/someone and no longer match the program.
        environment.insert("HOME", "/home/someone");
        QCOMPARE(StringUtils::splitAndExpandArguments(command, environment),
                 (QStringList{program, "/saves/My World"}));
    }

    // Rows load in name order and store trimmed; a later row of the same name wins, rows
    // without a name or a command are dropped.
    void worldToolsRoundTrip()
    {
        // The keys are out of order and n is a number, so the rows must come out sorted, with 5
        // shown as text and later stored as a string.
        m_env->settings->setValue("WorldTools", R"({"b":"cmd b","A":"cmd A","n":5})");
        const auto page = makePage();
        QTreeWidget *tree = page->worldToolTree();
        QCOMPARE(rowsOf(tree), (QStringList{"A=cmd A", "b=cmd b", "n=5"}));
        page->findChild<QPushButton *>("worldToolAddBtn")->click();
        // The new row is at index 3, after the three loaded ones. Its padded name trims to A, so
        // newer replaces cmd A on apply.
        tree->topLevelItem(3)->setText(0, "  A ");
        tree->topLevelItem(3)->setText(1, " newer ");
        page->findChild<QPushButton *>("worldToolAddBtn")->click();
        tree->topLevelItem(4)->setText(0, "nameless command");
        // Index 1 is still b, since new rows go to the end. Removing it leaves A, n, the second A
        // and a row with a name but no command, which is not stored.
        tree->topLevelItem(1)->setSelected(true);
        page->findChild<QPushButton *>("worldToolRemoveBtn")->click();
        QVERIFY(page->apply());
        QCOMPARE(m_env->stored("WorldTools").toString(), R"({"A":"newer","n":"5"})");
    }

    void notAnObjectLoadsNoTools()
    {
        m_env->settings->setValue("WorldTools", "[\"x\"]");
        const auto page = makePage();
        QCOMPARE(page->worldToolTree()->topLevelItemCount(), 0);
    }

    void browsesWorldToolProgram_data()
    {
        QTest::addColumn<QString>("file"); // below the test folder
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("name"); // the row's name before browsing
        QTest::addColumn<QString>("named"); // after
        // The name is cut at the first dot: amulet.app.sh gives amulet, not amulet.app.
        QTest::newRow("named after the file") << "tools/amulet.app.sh" << true << QString() << "amulet";
        QTest::newRow("name kept") << "tools/mcedit" << true << "Editor" << "Editor";
        QTest::newRow("not executable") << "tools/readme.txt" << false << QString() << QString();
    }

    void browsesWorldToolProgram()
    {
        QFETCH(QString, file);
        QFETCH(bool, executable);
        QFETCH(QString, name);
        QFETCH(QString, named);
        const QString path = root() + "/with space/" + file;
        QVERIFY(executable ? writeProgram(path) : TestFiles::write(path, "text"));
        const auto page = makePage();
        page->findChild<QPushButton *>("worldToolAddBtn")->click();
        QTreeWidgetItem *row = page->worldToolTree()->topLevelItem(0);
        row->setText(0, name);
        m_env->chosen = {path};
        qobject_cast<QPushButton *>(page->worldToolTree()->itemWidget(row, 2))->click();
        QCOMPARE(row->text(0), named);
        QCOMPARE(row->text(1), executable ? ExternalToolsPage::worldToolCommand(path) : QString());
        QCOMPARE(m_env->boxes.size(), executable ? 0 : 1);
    }

    // A bare editor name becomes the program the search path finds; anything else is stored as
    // typed.
    void storesTextEditor_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // "@" stands for the test folder
        QTest::newRow("bare name on the search path") << "veltrane-test-editor" << "@/bin/veltrane-test-editor";
        QTest::newRow("bare name not found") << "no-such-editor-here" << "no-such-editor-here";
        // local-editor exists and is executable, but in data and not in bin, the only folder on
        // the search path, so the name is stored as typed.
        QTest::newRow("relative executable") << "local-editor" << "local-editor";
        QTest::newRow("empty") << QString() << QString();
    }

    void storesTextEditor()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QVERIFY(writeProgram(root() + "/bin/veltrane-test-editor"));
        QVERIFY(writeProgram(root() + "/data/local-editor"));
        const QByteArray path = qgetenv("PATH");
        // Replaces PATH instead of extending it, so programs installed on the machine cannot
        // affect the lookup.
        qputenv("PATH", QFile::encodeName(root() + "/bin"));
        // A value no row expects, so the empty row passes only if apply really writes the empty
        // text.
        m_env->settings->setValue("JsonEditor", "before");
        const auto page = makePage();
        page->findChild<QLineEdit *>("jsonEditorTextBox")->setText(typed);
        QVERIFY(page->apply());
        qputenv("PATH", path);
        QCOMPARE(m_env->stored("JsonEditor").toString(), QString(stored).replace('@', root()));
    }

    // A wrong profiler folder is refused and the chooser opens again where it was left.
    void browsesProfilerUntilValid_data()
    {
        QTest::addColumn<QStringList>("chosen"); // below the test folder
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("errors");
        QTest::newRow("valid at once") << QStringList{"data/jprofiler"} << "jprofiler" << 0;
        QTest::newRow("wrong, then valid") << QStringList{"data/empty", "data/jprofiler"} << "jprofiler" << 1;
        // The single answer is used up by the refused folder, so the second opening counts as
        // cancelled and the field stays empty.
        QTest::newRow("wrong, then cancelled") << QStringList{"data/empty"} << QString() << 1;
    }

    void browsesProfilerUntilValid()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, text);
        QFETCH(int, errors);
        QVERIFY(writeProgram(root() + "/data/jprofiler/bin/jprofiler"));
        QVERIFY(TestFiles::write(root() + "/data/jprofiler/bin/agent.jar", "jar"));
        QVERIFY(QDir(root()).mkpath("data/empty"));
        for (const QString &folder : chosen)
            m_env->chosen.append(root() + '/' + folder);
        const auto page = makePage();
        page->findChild<QPushButton *>("jprofilerPathBtn")->click();
        // The folder chosen as data/jprofiler under the root shows up as jprofiler, that is,
        // relative to data.
        QCOMPARE(page->findChild<QLineEdit *>("jprofilerPathEdit")->text(), text);
        QCOMPARE(m_env->boxes.size(), errors);
        for (const SettingsPrompts::Box &box : std::as_const(m_env->boxes)) {
            QCOMPARE(box.icon, QMessageBox::Critical);
            QVERIFY(box.text.startsWith("Error while checking JProfiler install:\n"));
        }
        // Index 1 is the chooser's second opening; when one is recorded, it must start in the
        // refused folder data/empty.
        if (errors > 0)
            QCOMPARE(m_env->starts.value(1, root() + "/data/empty"), root() + "/data/empty");
    }

    void checksVisualVM_data()
    {
        QTest::addColumn<QString>("program"); // below the test folder
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::newRow("found") << "bin/visualvm" << QMessageBox::Information;
        QTest::newRow("other program") << "bin/other" << QMessageBox::Critical;
    }

    // Both rows write the same script with the same permissions, so the result depends on the path
    // alone: bin/visualvm is accepted, bin/other is not.
    void checksVisualVM()
    {
        QFETCH(QString, program);
        QFETCH(QMessageBox::Icon, icon);
        QVERIFY(writeProgram(root() + '/' + program));
        const auto page = makePage();
        page->findChild<QLineEdit *>("jvisualvmPathEdit")->setText(root() + '/' + program);
        page->findChild<QPushButton *>("jvisualvmCheckBtn")->click();
        // Checked first because a failed QCOMPARE returns, which keeps boxes[0] from reading an
        // empty list.
        QCOMPARE(m_env->boxes.size(), 1);
        QCOMPARE(m_env->boxes[0].icon, icon);
    }
};

QTEST_MAIN(ExternalToolsPageTest)
#include "ExternalToolsPageTest.moc"
