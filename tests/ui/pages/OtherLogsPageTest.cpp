/*
 * Tests the page that lists, shows, copies and deletes log files, for an instance and for the
 * launcher's own logs. The tests write real files, open a ScriptedLogsPage on them and work its
 * widgets, while the overridden dialogs answer at once and record what was asked. The free helpers
 * find widgets by object name and read back the list, the text and the model. init() gives each
 * test function and data row a new fixture and instance, with the home variables pointing into the
 * fixture, and cleanup() undoes this. Folder changes can reach the list late, so checks after a
 * deletion poll for it.
 */
#include "ui/pages/instance/logs/OtherLogsPage.h"

#include "core/archive/Gzip.h"
#include "core/files/FileSystem.h"
#include "core/logs/LogModel.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "ui/pages/instance/logs/LogFormatProxyModel.h"
#include "ui/widgets/views/LogView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// An instance whose log folders are those of a game: crash reports, logs, the game folder.
class LoggingInstance : public TestInstance {
public:
    using TestInstance::TestInstance;
    // The order counts: listsInstanceLogsNewestFirst() expects entries grouped by folder in this
    // order and sorted by age only within a folder. So crash-new.txt, 10 minutes old, comes before
    // latest.log, 1 minute old.
    QStringList logFolders() const override
    {
        return {FS::joinPaths(gameFolder(), QStringLiteral("crash-reports")),
                FS::joinPaths(gameFolder(), QStringLiteral("logs")), gameFolder()};
    }
};

// The page with its questions answered by script and its error boxes recorded.
class ScriptedLogsPage : public OtherLogsPage {
public:
    using OtherLogsPage::OtherLogsPage;

    // The reply to both kinds of question. A test that leaves it alone agrees to every deletion.
    bool answer = true;
    QStringList questions; // text, then details
    QStringList errors;
    // Runs while a question is open, as the user's folder may change then.
    std::function<void()> whileAsking;

protected:
    // The empty string stands in for the details, so a question takes two entries whichever dialog
    // asked it, and a size of 2 means one question. The answer is read after whileAsking has
    // returned, which lets a test change the folder between question and reply.
    bool askYesNo(const QString &, const QString &text) override
    {
        questions << text << QString();
        if (whileAsking)
            whileAsking();
        return answer;
    }
    // Does not run whileAsking, so a test that needs the folder to change must go through the
    // yes/no question.
    bool askOkCancel(const QString &, const QString &text, const QString &details) override
    {
        questions << text << details;
        return answer;
    }
    void showError(const QString &text, const QString &) override { errors << text; }
};

// A failed compression gives an empty array and no message, so it would surface only in what the
// page then shows.
QByteArray gzipped(const QByteArray &content)
{
    const auto compressed = Gzip::compress(content);
    return compressed ? *compressed : QByteArray();
}

// Writes the file and dates it the given number of minutes back, for the newest-first order.
bool writeAged(const QString &path, const QByteArray &content, int minutesAgo)
{
    if (!TestFiles::write(path, content))
        return false;
    // ReadWrite keeps the content just written, where WriteOnly alone would truncate it. The file
    // has to be open for setFileTime(), and 10 minutes ago becomes addSecs(-600).
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
}

// Takes off one closing line feed at most, so "new\n" reads as "new", while a further blank line
// at the end would still show up in a comparison.
QString shownText(const OtherLogsPage &page)
{
    QString text = page.findChild<LogView *>(QStringLiteral("text"))->toPlainText();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QComboBox *fileBox(const OtherLogsPage &page)
{
    return page.findChild<QComboBox *>(QStringLiteral("selectLogBox"));
}

// Gives the entries in the order of the box, so an index here is also valid for setCurrentIndex().
QStringList listed(const OtherLogsPage &page)
{
    QStringList entries;
    for (int i = 0; i < fileBox(page)->count(); ++i)
        entries << fileBox(page)->itemText(i);
    return entries;
}

QPushButton *button(const OtherLogsPage &page, const char *name)
{
    return page.findChild<QPushButton *>(QString::fromLatin1(name));
}

// The view is fed through a format proxy, so the model that holds the lines is the proxy's source.
// The cast gives null when that source is missing or is not a LogModel.
LogModel *shownModel(const OtherLogsPage &page)
{
    return qobject_cast<LogModel *>(page.findChild<LogFormatProxyModel *>()->sourceModel());
}

} // namespace

class OtherLogsPageTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<InstanceFixture>();
        QVERIFY(m_fixture->isValid());
        // Deleted files go to a trash inside the test's folder.
        m_home = qgetenv("HOME");
        m_dataHome = qgetenv("XDG_DATA_HOME");
        // Qt's trash on Unix desktops lies under XDG_DATA_HOME, or under HOME when that is not
        // set. Both are therefore redirected, and before any page can delete something.
        qputenv("HOME", m_fixture->path(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_HOME", m_fixture->path(QStringLiteral("home/data")).toUtf8());
        QVERIFY(QDir().mkpath(m_fixture->path(QStringLiteral("home/data"))));
        m_root = m_fixture->instanceRoot(QStringLiteral("instances"), QStringLiteral("pack"));
        m_instance = std::make_unique<LoggingInstance>(&m_fixture->global(), m_fixture->openSettings(m_root), m_root);
    }
    void cleanup()
    {
        // The instance goes first, as it was built with a pointer to the fixture's global
        // settings.
        m_instance.reset();
        m_fixture.reset();
        qputenv("HOME", m_home);
        qputenv("XDG_DATA_HOME", m_dataHome);
    }

    void listsInstanceLogsNewestFirst()
    {
        QVERIFY(writeAged(m_root + "/crash-reports/crash-old.txt", "old crash\n", 30));
        QVERIFY(writeAged(m_root + "/crash-reports/crash-new.txt", "new crash\n", 10));
        QVERIFY(writeAged(m_root + "/logs/latest.log", "latest\n", 1));
        QVERIFY(writeAged(m_root + "/logs/2026-01-01-1.log.gz", gzipped("rotated\n"), 60));
        // A .txt file counts as a log inside the logs folder, but options.txt in the game folder
        // must stay out of the list, as must the .json file in logs. The choice thus depends on
        // the folder as well as the ending.
        QVERIFY(writeAged(m_root + "/logs/notes.txt", "notes\n", 70));
        QVERIFY(writeAged(m_root + "/options.txt", "not a log\n", 1));
        QVERIFY(writeAged(m_root + "/hs_err_pid42.log", "jvm crash\n", 1));
        QVERIFY(writeAged(m_root + "/logs/telemetry.json", "{}\n", 1));

        ScriptedLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"),
                              m_instance.get());
        page.opened();
        QCOMPARE(listed(page),
                 QStringList({QStringLiteral("crash-reports/crash-new.txt"), QStringLiteral("crash-reports/crash-old.txt"),
                              QStringLiteral("logs/latest.log"), QStringLiteral("logs/2026-01-01-1.log.gz"),
                              QStringLiteral("logs/notes.txt"), QStringLiteral("hs_err_pid42.log")}));
        // Nothing has been selected yet: opening the page shows the first entry by itself.
        QCOMPARE(shownText(page), QStringLiteral("new crash"));
        QVERIFY(button(page, "btnDelete")->isEnabled());

        // Index 3 is the .gz file, whose text has to appear unpacked.
        fileBox(page)->setCurrentIndex(3);
        QCOMPARE(shownText(page), QStringLiteral("rotated"));
    }

    void showsFileContent_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shown"); // %1: the file's full path

        // The marker counts towards the limit, so the x run is shortened by its size and the whole
        // cut line is exactly maxLineLength characters long.
        const QString cutLine = QString(LogModel::maxLineLength - LogModel::lineCutMarker.size(), QLatin1Char('x'))
            + LogModel::lineCutMarker.toString();
        // Carriage returns and empty lines are dropped: the four lines "one", "", "" and "two"
        // come out as two.
        QTest::newRow("blank lines and carriage returns")
            << "latest.log" << QByteArray("one\r\n\r\n\ntwo\r\n") << QStringLiteral("one\ntwo");
        // The literal is split after \x9c because b and e are hex digits too and would be read as
        // part of the escape.
        QTest::newRow("gzip with non-ASCII text")
            << "old.log.gz" << gzipped("zw\xc3\xb6lf\n\xc3\x9c" "ber\n") << QStringLiteral("zwölf\nÜber");
        // Unpacks to a single line of 8388608 characters from a far smaller file. The line must be
        // cut, and the one after it must still be found.
        QTest::newRow("gzip without line feeds")
            << "flood.log.gz" << gzipped(QByteArray(8 << 20, 'x') + "\nafter\n") << cutLine + QStringLiteral("\nafter");
        // In the gzip format the last eight bytes are the checksum and the length. The 5000
        // characters are thus all there, yet the page must report the file as broken and not show
        // them.
        QTest::newRow("truncated gzip")
            << "cut.log.gz" << gzipped(QByteArray(5000, 'a') + '\n').chopped(8)
            << QStringLiteral("The file (%1) encountered an error when reading: invalid or incomplete deflate data.");

        QByteArray atLimit;
        // 4095 characters and the line feed make 4096 bytes. The loop lands exactly on the limit
        // only if maxFileSize is a multiple of that, which the comparison after it checks; another
        // limit needs another line length.
        const QByteArray line = QByteArray(4095, 'y') + '\n';
        while (atLimit.size() < OtherLogsPage::maxFileSize)
            atLimit += line;
        QCOMPARE(qint64(atLimit.size()), OtherLogsPage::maxFileSize);
        // The limit itself is still accepted, and the next row goes over it by a single byte. Only
        // the first line is given as expected text.
        QTest::newRow("at the size limit") << "big.log" << atLimit << QString(4095, QLatin1Char('y'));
        QTest::newRow("over the size limit")
            << "big.log" << atLimit + 'y'
            << QStringLiteral("The file (%1) is too big. You may want to open it in a viewer optimized for large files.");
    }

    void showsFileContent()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, shown);
        const QString path = m_root + QStringLiteral("/logs/") + file;
        QVERIFY(TestFiles::write(path, content));

        ScriptedLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"),
                              m_instance.get());
        page.opened();
        const QString text = shownText(page);
        // The placeholder is tested before the file name because both size rows use big.log: the
        // one over the limit needs its exact message, the other only a matching first line.
        if (shown.contains(QStringLiteral("%1")))
            QCOMPARE(text, shown.arg(path));
        else if (file == QStringLiteral("big.log"))
            QVERIFY(text.startsWith(shown + QLatin1Char('\n')));
        else
            QCOMPARE(text, shown);
        // Files that are too big or damaged are reported in the text area, not in an error box.
        QVERIFY(page.errors.isEmpty());
    }

    void deletingTheShownFileShowsTheNext()
    {
        QVERIFY(writeAged(m_root + "/logs/new.log", "new\n", 1));
        QVERIFY(writeAged(m_root + "/logs/old.log", "old\n", 10));
        ScriptedLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"),
                              m_instance.get());
        page.opened();
        QCOMPARE(shownText(page), QStringLiteral("new"));

        // A refusal must still have asked one question, recorded as two entries, and must leave
        // the file in place.
        page.answer = false;
        button(page, "btnDelete")->click();
        QCOMPARE(page.questions.size(), 2);
        QVERIFY(page.questions.first().contains(QStringLiteral("\"logs/new.log\"")));
        QVERIFY(QFile::exists(m_root + "/logs/new.log"));

        page.answer = true;
        button(page, "btnDelete")->click();
        QVERIFY(!QFile::exists(m_root + "/logs/new.log"));
        // Polled, since the list may catch up with the folder only after the click has returned.
        QTRY_COMPARE(listed(page), QStringList{QStringLiteral("logs/old.log")});
        QCOMPARE(shownText(page), QStringLiteral("old"));

        // Deleting the last file leaves nothing to act on, so the text empties and both copy and
        // delete are switched off.
        button(page, "btnDelete")->click();
        QTRY_VERIFY(listed(page).isEmpty());
        QVERIFY(shownText(page).isEmpty());
        QVERIFY(!button(page, "btnDelete")->isEnabled());
        QVERIFY(!button(page, "btnCopy")->isEnabled());
        QVERIFY(page.errors.isEmpty());
    }

    void deletesOnlyTheFileAskedAbout_data()
    {
        QTest::addColumn<bool>("withInstance");
        QTest::addColumn<bool>("otherLogLeft");
        QTest::newRow("instance, last log gone") << true << false;
        QTest::newRow("instance, another log left") << true << true;
        QTest::newRow("launcher, last log gone") << false << false;
        QTest::newRow("launcher, another log left") << false << true;
    }
    // Removes the shown log while its own delete question is open, then answers yes. Whatever the
    // page has moved on to by then, another log or no log at all, must not be deleted in its
    // place. The rows cover both outcomes for an instance and for the launcher.
    void deletesOnlyTheFileAskedAbout()
    {
        QFETCH(bool, withInstance);
        QFETCH(bool, otherLogLeft);
        // The launcher's data folder is the fixture's folder; an instance's base is its game folder.
        const QString base = withInstance ? m_root : QDir::currentPath();
        const QString shown = base + QStringLiteral("/logs/shown.log");
        const QString other = base + QStringLiteral("/logs/other.log");
        QVERIFY(writeAged(shown, "shown\n", 1));
        if (otherLogLeft)
            QVERIFY(writeAged(other, "other\n", 10));
        // A bystander outside the logs folder: if the deletion hit the base folder, its loss would
        // show in the file comparison at the end.
        QVERIFY(TestFiles::write(base + QStringLiteral("/VeltraneClient.cfg"), "kept\n"));
        // Declared before the page, so it is destroyed after it and the page never outlives the
        // model it was given.
        LogModel live;
        std::unique_ptr<ScriptedLogsPage> page =
            withInstance ? std::make_unique<ScriptedLogsPage>(QStringLiteral("logs"), QStringLiteral("Other Logs"),
                                                              QStringLiteral("Other-Logs"), m_instance.get())
                         : std::make_unique<ScriptedLogsPage>(QStringLiteral("launcher-logs"),
                                                              QStringLiteral("Launcher Logs"),
                                                              QStringLiteral("Launcher-Logs"));
        page->opened();
        page->setCurrentLog(&live);
        // Chosen by name, because the launcher's list starts with the live log and the index
        // differs between rows.
        fileBox(*page)->setCurrentIndex(fileBox(*page)->findText(QStringLiteral("logs/shown.log")));
        QCOMPARE(shownText(*page), QStringLiteral("shown"));
        const QStringList before = TestFiles::filesBelow(base, TestFiles::Folders::Listed);

        // The shown file goes while the question is open; the page follows the folder.
        page->whileAsking = [&] {
            QVERIFY(QFile::remove(shown));
            // qWaitFor() runs the event loop inside the open question, so the page takes in the
            // change before the answer arrives. A failing check in here leaves only the lambda,
            // and the click then carries on.
            QVERIFY(QTest::qWaitFor([&] { return !listed(*page).contains(QStringLiteral("logs/shown.log")); }));
        };
        button(*page, "btnDelete")->click();

        QCOMPARE(page->questions.size(), 2);
        QVERIFY(page->questions.first().contains(QStringLiteral("\"logs/shown.log\"")));
        // Exactly one path may be missing, the one the test removed itself.
        QStringList expected = before;
        expected.removeAll(QStringLiteral("logs/shown.log"));
        QCOMPARE(TestFiles::filesBelow(base, TestFiles::Folders::Listed), expected);
        // Agreeing to delete a file that is already gone gives one error, and it names the file
        // from the question, not the current selection.
        QCOMPARE(page->errors.size(), 1);
        QVERIFY2(page->errors.first().startsWith(QStringLiteral("Unable to delete logs/shown.log: ")),
                 qPrintable(page->errors.first()));
    }

    void deleteAllNamesTheFiles_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("inDetails");
        QTest::newRow("five files in the question") << 5 << false;
        QTest::newRow("six files in the details") << 6 << true;
    }

    // Up to five names stand in the question itself; from six on they move to the details. The
    // files are dated 0, 1, 2 and so on minutes back, which fixes their order in the list.
    void deleteAllNamesTheFiles()
    {
        QFETCH(int, files);
        QFETCH(bool, inDetails);
        for (int i = 0; i < files; ++i)
            QVERIFY(writeAged(m_root + QStringLiteral("/logs/%1.log").arg(i), "line\n", i));
        ScriptedLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"),
                              m_instance.get());
        page.opened();

        button(page, "btnClean")->click();
        QCOMPARE(page.questions.size(), 2);
        // Has to be read before the wait at the end, once the list has emptied it would join to an
        // empty string. The names must match the list in order too, one per line.
        const QString list = listed(page).join(QLatin1Char('\n'));
        QCOMPARE(page.questions.at(0).contains(list), !inDetails);
        QCOMPARE(page.questions.at(1), inDetails ? list : QString());
        QCOMPARE(QDir(m_root + "/logs").entryList(QDir::Files), QStringList());
        QTRY_VERIFY(listed(page).isEmpty());
    }

    void unreadableFileIsNamed()
    {
        QVERIFY(TestFiles::write(m_root + "/logs/latest.log", "line\n"));
        ScriptedLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"),
                              m_instance.get());
        // Opened and closed while the file can still be read, so the single error expected below
        // belongs to the reload click.
        page.opened();
        page.closed();
        // A folder in the file's place cannot be opened for reading, whoever runs the test.
        QVERIFY(QFile::remove(m_root + "/logs/latest.log"));
        QVERIFY(QDir().mkdir(m_root + "/logs/latest.log"));

        button(page, "btnReload")->click();
        QCOMPARE(page.errors.size(), 1);
        QVERIFY2(page.errors.first().startsWith(QStringLiteral("Unable to open logs/latest.log for reading: ")),
                 qPrintable(page.errors.first()));
        // Reload stays available for another try, while copy and delete have no readable file to
        // work on.
        QVERIFY(button(page, "btnReload")->isEnabled());
        QVERIFY(!button(page, "btnCopy")->isEnabled());
        QVERIFY(!button(page, "btnDelete")->isEnabled());
    }

    void copyIsCensored()
    {
        QVERIFY(TestFiles::write(m_root + "/logs/latest.log", "Loading /home/alice/.minecraft/mods/x.jar\n"));
        ScriptedLogsPage page(QStringLiteral("logs"), QStringLiteral("Other Logs"), QStringLiteral("Other-Logs"),
                              m_instance.get());
        page.opened();
        button(page, "btnCopy")->click();
        const QString copied = QGuiApplication::clipboard()->text();
        // The five-letter folder name is replaced by eight stars, so the mask does not give away
        // its length. The path around it is kept.
        QVERIFY(copied.contains(QStringLiteral("/home/********/")));
        QVERIFY(!copied.contains(QStringLiteral("alice")));
    }

    void launcherLogsShowTheLiveLogAndFiles()
    {
        QVERIFY(writeAged(m_fixture->path(QStringLiteral("logs/launcher.log")),
                          "   12.345 Warning: low disk space\nno colon here\n", 1));
        QVERIFY(writeAged(m_fixture->path(QStringLiteral("logs/launcher.1.log")), "0.5 Info: older\n", 10));
        LogModel live;
        live.addLine(MessageLevel::Info, QStringLiteral("live line"));
        // Set to the opposite of a ticked box before the page gets the model: the checkbox, and
        // later the model of each opened file, must take over this value.
        live.setLineWrap(false);

        ScriptedLogsPage page(QStringLiteral("launcher-logs"), QStringLiteral("Launcher Logs"),
                              QStringLiteral("Launcher-Logs"));
        page.opened();
        page.setCurrentLog(&live);
        QCOMPARE(listed(page), QStringList({QStringLiteral("Current logs"), QStringLiteral("logs/launcher.log"),
                                            QStringLiteral("logs/launcher.1.log")}));
        QCOMPARE(shownText(page), QStringLiteral("live line"));
        QVERIFY(!page.findChild<QCheckBox *>(QStringLiteral("wrapCheckbox"))->isChecked());
        // The live log has no file to read again, so the same button empties it instead, as the
        // last step of this test checks.
        QCOMPARE(button(page, "btnReload")->text(), QStringLiteral("Clear"));

        fileBox(page)->setCurrentIndex(1);
        QCOMPARE(shownText(page), QStringLiteral("   12.345 Warning: low disk space\nno colon here"));
        // QPointer turns null when the model is destroyed, which is how the checks below see that
        // the page lets go of a file's lines.
        QPointer<LogModel> fileModel = shownModel(page);
        QVERIFY(fileModel && fileModel != &live);
        // The level comes from the word before the colon, after the leading time. A line without
        // that form is kept with the level Unknown.
        QCOMPARE(fileModel->index(0).data(LogModel::LevelRole).toInt(), int(MessageLevel::Warning));
        QCOMPARE(fileModel->index(1).data(LogModel::LevelRole).toInt(), int(MessageLevel::Unknown));
        QVERIFY(!fileModel->wrapLines());

        // One file's lines are held at a time.
        fileBox(page)->setCurrentIndex(2);
        QCOMPARE(shownText(page), QStringLiteral("0.5 Info: older"));
        QVERIFY(!fileModel);
        fileModel = shownModel(page);
        // Going back to the live log must free the file's model as well, and show the very model
        // passed in, not a copy.
        fileBox(page)->setCurrentIndex(0);
        QVERIFY(!fileModel);
        QCOMPARE(shownModel(page), &live);

        // Added straight to the model, with no reload: the view has to follow it.
        live.addLine(MessageLevel::Info, QStringLiteral("next live line"));
        QCOMPARE(shownText(page), QStringLiteral("live line\nnext live line"));
        button(page, "btnReload")->click();
        QCOMPARE(live.rowCount(), 0);
    }

private:
    // Declared before the instance, so that even without cleanup() the fixture is destroyed last.
    std::unique_ptr<InstanceFixture> m_fixture;
    std::unique_ptr<LoggingInstance> m_instance;
    // The instance's root folder, below which the tests place crash-reports and logs.
    QString m_root;
    // The values from before init(), put back after each test.
    QByteArray m_home;
    QByteArray m_dataHome;
};

QTEST_MAIN(OtherLogsPageTest)
#include "OtherLogsPageTest.moc"
