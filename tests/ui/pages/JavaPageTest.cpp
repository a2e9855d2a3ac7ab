/*
 * Works the Java settings page through its own widgets and checks both the list it shows and the
 * folders on disk. makePage() gives the page callbacks in place of its dialogs; they take their
 * answers from the test's members and record there what was asked or refused. The list may fill
 * some time after the page is made, so tests wait for the expected number of rows before they pick
 * one or press a button. init() renews the fixture and clears the records before each data row.
 */
#include "ui/pages/global/game/JavaPage.h"

#include "java/JavaInstall.h"
#include "java/JavaPrompts.h"
#include "meta/BaseVersionList.h"
#include "tests/common/TestFiles.h"
#include "tests/common/WorkingFolderScope.h"
#include "tests/java/FakeJava.h"
#include "tests/java/JavaFolderFixture.h"
#include "ui/widgets/versions/VersionListView.h"
#include "ui/widgets/versions/VersionProxyModel.h"
#include "ui/widgets/versions/VersionSelectWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// Keeps the titles of modal and other messages in one list, in the order they come, so a test can
// compare the whole list and notice an extra message too.
class RecordingJavaPrompts : public JavaPrompts {
public:
    void showModal(Kind, const QString &title, const QString &) override { titles.append(title); }
    void show(Kind, const QString &title, const QString &) override { titles.append(title); }

    QStringList titles;
};

// The paths of the installations the list shows, in its order.
QStringList listedPaths(const VersionSelectWidget *list)
{
    // A row that is no Java installation adds an empty text and is not skipped. Positions in the
    // result therefore equal rows of the proxy model, which removesRuntimeFolder() needs to turn a
    // path into a row.
    QStringList paths;
    const VersionProxyModel *model = list->proxyModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto install = std::dynamic_pointer_cast<JavaInstall>(
            model->index(row, 0).data(BaseVersionList::BaseVersionRole).value<BaseVersion::Ptr>());
        paths.append(install ? install->path : QString());
    }
    return paths;
}

// Tells whether a load has finished when the row count cannot, as with a list that stays at 0
// rows. A hidden progress bar could also mean that no load has begun, so the view must have left
// its unset empty mode as well.
bool loaded(const VersionSelectWidget *list)
{
    return list->progressBar()->isHidden() && list->listView()->emptyMode() != VersionListView::EmptyMode::Unset;
}

} // namespace

// The Java settings page over a Java folder of stand-in javas.
class JavaPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<JavaFolderFixture> m_env;
    QStringList m_asked;         // folder paths the removal asked about
    QStringList m_refusals;      // why a removal was refused
    bool m_confirm = true;       // the answer to the question
    int m_installRuns = 0;
    // Runs inside the install callback; when empty, the dialog closes without having done
    // anything.
    std::function<void()> m_install; // what the install dialog does
    // Shared with the page through its callback, so the test reads the same titles the page
    // caused.
    std::shared_ptr<RecordingJavaPrompts> m_javaPrompts;

    QString javaFolder() const { return m_env->javaFolder(); }

    static bool addJava(const QString &path)
    {
        return FakeJava::write(path, FakeJava::printing("amd64", "17.0.2", "Eclipse"));
    }

    // The callbacks hold a pointer to this test object and read its members when called, so
    // m_confirm and m_install may still be set after the page is made. Each test keeps the page in
    // a local variable, so it is destroyed before cleanup() drops the fixture.
    std::unique_ptr<JavaPage> makePage()
    {
        auto page = std::make_unique<JavaPage>();
        JavaPage::Prompts prompts;
        prompts.confirmRemoval = [this](QWidget *, const QString &path) {
            m_asked.append(path);
            return m_confirm;
        };
        prompts.refuseRemoval = [this](QWidget *, const QString &reason) { m_refusals.append(reason); };
        prompts.installJava = [this](QWidget *) {
            ++m_installRuns;
            if (m_install)
                m_install();
        };
        prompts.javaPrompts = [this](QWidget *) { return m_javaPrompts; };
        page->setPrompts(prompts);
        return page;
    }

private slots:
    void init()
    {
        const QList<QPair<const char *, QVariant>> rows{
            {"JavaPath", QString()},          {"IgnoreJavaCompatibility", false}, {"IgnoreJavaWizard", false},
            {"AutomaticJavaSwitch", true},    {"AutomaticJavaDownload", true},    {"MinMemAlloc", 512},
            {"MaxMemAlloc", 4096},            {"PermGen", 128},                   {"LowMemWarning", true},
            {"JvmArgs", QString()},           {"NumberOfConcurrentTasks", 2}};
        m_env = std::make_unique<JavaFolderFixture>(rows);
        QVERIFY2(m_env->error().isEmpty(), qPrintable(m_env->error()));
        m_asked.clear();
        m_refusals.clear();
        m_confirm = true;
        m_installRuns = 0;
        // An install step left from an earlier row would otherwise write a Java into the next
        // row's folder.
        m_install = nullptr;
        m_javaPrompts = std::make_shared<RecordingJavaPrompts>();
    }

    void cleanup() { m_env.reset(); }

    void showsNoInstallationText_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("missing Java folder") << false;
        QTest::newRow("empty Java folder") << true;
    }

    void showsNoInstallationText()
    {
        QFETCH(bool, folderExists);
        if (folderExists)
            QVERIFY(QDir().mkpath(javaFolder()));
        const auto page = makePage();
        QCOMPARE(page->findChild<QTabWidget *>("tabWidget")->currentIndex(), 0);
        VersionSelectWidget *list = page->managedJavaList();
        // Zero rows are true before loading as well, so the checks below would prove nothing
        // without this wait.
        QTRY_VERIFY(loaded(list));
        QCOMPARE(list->proxyModel()->rowCount(), 0);
        // A missing folder is treated as an empty one: both rows end with the ordinary empty text,
        // not with an error.
        QCOMPARE(list->listView()->emptyMode(), VersionListView::EmptyMode::EmptyText);
    }

    // Removal takes the whole runtime folder that holds the chosen installation, after one
    // question, and nothing else.
    void removesRuntimeFolder_data()
    {
        QTest::addColumn<QStringList>("javas"); // below the Java folder
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("asked"); // the folder the question names, below the Java folder
        QTest::addColumn<QStringList>("left");
        // Each name is the beginning of the next. Picking a folder by comparing path beginnings
        // without the separator would confuse "jdk-17" with "jdk-17.0.2".
        const QStringList sharing{"jdk-17/bin/java", "jdk-17.0/bin/java", "jdk-17.0.2/bin/java"};
        QTest::newRow("last of names sharing a beginning")
            << sharing << "jdk-17.0.2/bin/java" << true << "jdk-17.0.2"
            << QStringList{"jdk-17/bin/java", "jdk-17.0/bin/java"};
        QTest::newRow("first of names sharing a beginning")
            << sharing << "jdk-17/bin/java" << true << "jdk-17" << QStringList{"jdk-17.0.2/bin/java", "jdk-17.0/bin/java"};
        // The folder to go is the one directly below the Java folder: for "legacy/jre/bin/java"
        // that is "legacy", not "legacy/jre".
        QTest::newRow("installation deeper in its runtime")
            << QStringList{"legacy/jre/bin/java", "other/bin/java"} << "legacy/jre/bin/java" << true << "legacy"
            << QStringList{"other/bin/java"};
        // The question is still asked once, but the folder and its list entry stay.
        QTest::newRow("declined") << QStringList{"jdk-17/bin/java"} << "jdk-17/bin/java" << false << "jdk-17"
                                  << QStringList{"jdk-17/bin/java"};
    }

    void removesRuntimeFolder()
    {
        QFETCH(QStringList, javas);
        QFETCH(QString, chosen);
        QFETCH(bool, confirm);
        QFETCH(QString, asked);
        QFETCH(QStringList, left);
        for (const QString &java : javas)
            QVERIFY(addJava(javaFolder() + '/' + java));
        m_confirm = confirm;
        const auto page = makePage();
        VersionSelectWidget *list = page->managedJavaList();
        QTRY_COMPARE(listedPaths(list).size(), javas.size());

        // The list has an order of its own, so the row is looked up by path. A path that is not
        // listed gives -1, which the next check catches.
        const int row = int(listedPaths(list).indexOf(javaFolder() + '/' + chosen));
        QVERIFY(row >= 0);
        list->listView()->setCurrentIndex(list->proxyModel()->index(row, 0));
        page->findChild<QPushButton *>("removeJavaButton")->click();

        // The whole path: the user sees what goes, wherever the Java folder was set.
        QCOMPARE(m_asked, QStringList{javaFolder() + '/' + asked});
        // Rows may name the remaining files in any order. In plain text order "jdk-17.0/bin/java"
        // comes before "jdk-17/bin/java", because "." sorts before "/", while the first row lists
        // them the other way round.
        left.sort();
        QCOMPARE(TestFiles::filesBelow(javaFolder()), left);
        // The list has to follow the disk without being asked to: three entries become two after a
        // removal, and the declined row keeps its one.
        QTRY_COMPARE(listedPaths(list).size(), left.size());
    }

    // A Java folder that holds the data folder (set to the home folder, or to the data folder
    // itself) never loses a folder: removing would take the launcher's data with it.
    void refusesWhenJavaFolderHoldsDataFolder_data()
    {
        QTest::addColumn<QString>("dataFolder"); // below the Java folder; empty: the Java folder
        QTest::newRow("data folder is the Java folder") << QString();
        QTest::newRow("data folder inside the runtime's folder") << "jdk-17/data";
        // Removing "jdk-17" would not touch "launcher" here, yet it is refused all the same: what
        // counts is that the Java folder holds the data folder.
        QTest::newRow("data folder beside the runtime") << "launcher";
    }

    void refusesWhenJavaFolderHoldsDataFolder()
    {
        QFETCH(QString, dataFolder);
        QVERIFY(addJava(javaFolder() + "/jdk-17/bin/java"));
        const QString data = dataFolder.isEmpty() ? javaFolder() : javaFolder() + '/' + dataFolder;
        QVERIFY(QDir().mkpath(data));
        // The data folder is entered as the working folder before the page is made, so the page
        // meets it in place from the start.
        const WorkingFolderScope inData(data);
        QVERIFY(inData.entered());
        const auto page = makePage();
        VersionSelectWidget *list = page->managedJavaList();
        QTRY_COMPARE(listedPaths(list).size(), 1);
        list->listView()->setCurrentIndex(list->proxyModel()->index(0, 0));
        page->findChild<QPushButton *>("removeJavaButton")->click();

        // The refusal comes instead of the question, not after it: nothing is asked, one reason
        // naming the Java folder is given, and the Java stays on disk.
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(m_refusals.size(), 1);
        QVERIFY2(m_refusals[0].contains(javaFolder()), qPrintable(m_refusals[0]));
        QVERIFY(QFileInfo::exists(javaFolder() + "/jdk-17/bin/java"));
    }

    // The list is read again once the install dialog has closed, whatever it did.
    void reloadsAfterInstallDialog_data()
    {
        QTest::addColumn<bool>("dialogInstalls");
        QTest::newRow("a runtime installed") << true;
        QTest::newRow("nothing installed") << false;
    }

    void reloadsAfterInstallDialog()
    {
        QFETCH(bool, dialogInstalls);
        QVERIFY(addJava(javaFolder() + "/first/bin/java"));
        const auto page = makePage();
        VersionSelectWidget *list = page->managedJavaList();
        QTRY_COMPARE(listedPaths(list).size(), 1);

        // Without the dialog's help the folder changes too: another program of the user's.
        const QString added = javaFolder() + "/added/bin/java";
        // The path is captured by value, and the lambda runs only when the button is clicked. In
        // the other row the folder is already there before the click, but the list was read
        // without it.
        if (dialogInstalls)
            m_install = [added] { QVERIFY(addJava(added)); };
        else
            QVERIFY(addJava(added));
        page->findChild<QPushButton *>("downloadJavaButton")->click();
        // The callback has returned by the time click() does, so the count can be checked at once,
        // while the list may need longer.
        QCOMPARE(m_installRuns, 1);
        QTRY_COMPARE(listedPaths(list).size(), 2);
    }

    void applyChecksArguments_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("heap size") << "-Xmx2G" << QStringList{"JVM arguments warning"};
        QTest::newRow("plain property") << "-Dfoo=bar" << QStringList();
    }

    // The arguments are stored even when they earn a warning: apply never refuses.
    void applyChecksArguments()
    {
        QFETCH(QString, arguments);
        QFETCH(QStringList, warnings);
        const auto page = makePage();
        page->findChild<QPlainTextEdit *>("jvmArgsTextBox")->setPlainText(arguments);
        // Must hold in both rows, with and without a warning.
        QVERIFY(page->apply());
        QCOMPARE(m_env->settings().value("JvmArgs").toString(), arguments);
        // Compares the full list of titles, so the plain property also proves that no message
        // appears.
        QCOMPARE(m_javaPrompts->titles, warnings);
    }
};

QTEST_MAIN(JavaPageTest)
#include "JavaPageTest.moc"
