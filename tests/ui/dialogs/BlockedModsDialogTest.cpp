/*
 * Drives the blocked mods dialog with real files in a temporary root and checks what it writes
 * back. The dialog works on the caller's list of entries, so the tests read matches, paths and
 * move flags straight from that list. Fresh folders and settings are made before each test and
 * data row and taken down after it. Results arrive while the event loop runs, so the cases wait
 * for a visible effect: a folder in the watched list, a matched entry or a log line. Checks that
 * something stays unmatched first wait for such evidence.
 */
#include "ui/dialogs/modpacks/BlockedModsDialog.h"

#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "core/settings/INISettingsObject.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

namespace {

// Gives the digest as lower-case hex, 40 characters for SHA-1, the form the entries' expected
// hashes take in these cases.
QString sha1(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
}

// One file of a case: where it goes (relative to the temporary root) and what it holds.
struct CaseFile {
    QString path;
    QByteArray content;
};

} // namespace

// Lets a list of case files travel through the test data table, which stores its cells as
// QVariant.
Q_DECLARE_METATYPE(QList<CaseFile>)

// Catches the addresses the dialog hands to the desktop.
class OpenedWebUrls : public QObject {
    Q_OBJECT

public:
    // Qt calls the handler by its slot name, so "open" must stay a slot of that name taking one
    // QUrl. The schemes "javascript" and "file" are caught as well as the web ones, so that an
    // address which should have been held back shows up in the list instead of reaching the
    // desktop.
    OpenedWebUrls()
    {
        for (const char *scheme : {"http", "https", "javascript", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Handlers are registered for the whole process, so they are taken back here and later tests
    // get the normal handling again.
    ~OpenedWebUrls() override
    {
        for (const char *scheme : {"http", "https", "javascript", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Addresses in the order they were opened. Tests clear the list between steps to look at one
    // step at a time.
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

class BlockedModsDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and, in a data-driven test, before each row, so no row sees
    // the files or settings of another. Both folders are made before a dialog can look for them,
    // and the recursive and move settings start switched off; tests that need them on set them
    // before creating the dialog.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        QVERIFY(QDir(m_dir->path()).mkpath("Downloads"));
        QVERIFY(QDir(m_dir->path()).mkpath("mods"));
        m_settings = std::make_unique<INISettingsObject>(m_dir->filePath("global.cfg"));
        m_settings->registerSettingKey("DownloadsDir", m_dir->filePath("Downloads"));
        m_settings->registerSettingKey("CentralModsDir", m_dir->filePath("mods"));
        m_settings->registerSettingKey("DownloadsDirWatchRecursive", false);
        m_settings->registerSettingKey("MoveModsFromDownloadsDir", false);
        m_settings->registerSettingKey("NumberOfConcurrentTasks", 4);
        // The services hold a plain pointer; ownership stays with m_settings, and cleanup() clears
        // the pointer before the object goes.
        m_services.settings = m_settings.get();
    }

    // The order matters: first the borrowed pointer is cleared, then the settings object is
    // destroyed, and last the directory that holds its file is removed.
    void cleanup()
    {
        m_services.settings = nullptr;
        m_settings.reset();
        m_dir.reset();
    }

    // Files already there when the dialog opens and files that appear while it is open are
    // found alike; the name only suggests a file, the hash decides.
    void matchesFilesByNameAndHash_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("hashes");
        QTest::addColumn<QList<CaseFile>>("files");
        QTest::addColumn<QStringList>("found");     // per entry: the file it matched, or ""
        QTest::addColumn<QStringList>("hashed");    // files whose hash must be checked
        QTest::addColumn<QString>("witnessFolder"); // a watched folder holding the last file

        // Different contents give different hashes, so a file can satisfy the hash of one of the
        // two entries but not of both.
        const QByteArray a("first mod bytes");
        const QByteArray b("second mod bytes");
        const QString d = QStringLiteral("Downloads/");
        // chopped(1) drops the trailing slash, so the witness folder is "Downloads" and not
        // "Downloads/".
        QTest::newRow("exact name, right hash")
            << QStringList{"Alpha-1.0.jar", "Beta.jar"} << QStringList{sha1(a), sha1(b)}
            << QList<CaseFile>{{d + "Alpha-1.0.jar", a}} << QStringList{d + "Alpha-1.0.jar", ""}
            << QStringList{d + "Alpha-1.0.jar"} << QString(d.chopped(1));
        // Both comparisons ignore case: the file name differs from the entry in case, and the
        // expected hash is in upper case while digests are usually written in lower case.
        QTest::newRow("exact name ignoring case, upper-case hash")
            << QStringList{"Alpha-1.0.jar", "Beta.jar"} << QStringList{sha1(a).toUpper(), sha1(b)}
            << QList<CaseFile>{{d + "ALPHA-1.0.JAR", a}} << QStringList{d + "ALPHA-1.0.JAR", ""}
            << QStringList{d + "ALPHA-1.0.JAR"} << QString(d.chopped(1));
        // Without an expected hash an exact name is enough, whatever the file holds. No hash check
        // is waited for, so the list of hashed files is empty.
        QTest::newRow("exact name, no hash to check")
            << QStringList{"Alpha-1.0.jar", "Beta.jar"} << QStringList{"", sha1(b)}
            << QList<CaseFile>{{d + "alpha-1.0.jar", "anything"}} << QStringList{d + "alpha-1.0.jar", ""}
            << QStringList{} << QString(d.chopped(1));
        // Name and file differ in case and in the characters between the words, with two spaces in
        // one place. That is close enough to have the file hashed, and the hash then confirms it.
        QTest::newRow("lax name, right hash")
            << QStringList{"Alpha-Mod_1.0+mc1.20.jar", "Beta.jar"} << QStringList{sha1(a), sha1(b)}
            << QList<CaseFile>{{d + "alpha mod  1 0 mc1 20 jar", a}}
            << QStringList{d + "alpha mod  1 0 mc1 20 jar", ""}
            << QStringList{d + "alpha mod  1 0 mc1 20 jar"} << QString(d.chopped(1));
        // The file is near enough in name to be hashed, but the entry has no hash to confirm it,
        // so it must stay missing. Compare the exact name above, which matches without a hash.
        QTest::newRow("lax name without a hash is not enough")
            << QStringList{"Alpha-1.0.jar", "Beta.jar"} << QStringList{"", sha1(b)}
            << QList<CaseFile>{{d + "alpha_1_0.jar", a}} << QStringList{"", ""}
            << QStringList{d + "alpha_1_0.jar"} << QString(d.chopped(1));
        QTest::newRow("exact name, mismatching hash")
            << QStringList{"Alpha-1.0.jar", "Beta.jar"} << QStringList{sha1(a), sha1(b)}
            << QList<CaseFile>{{d + "Alpha-1.0.jar", "a tampered copy"}} << QStringList{"", ""}
            << QStringList{d + "Alpha-1.0.jar"} << QString(d.chopped(1));
        // The contents are right, yet nothing in the name suggests the entry, so a file lying in a
        // watched folder is not taken. A dropped file is treated differently, see
        // takesDroppedFiles().
        QTest::newRow("right hash under an unrelated name")
            << QStringList{"Alpha-1.0.jar", "Beta.jar"} << QStringList{sha1(a), sha1(b)}
            << QList<CaseFile>{{d + "download(1).bin", a}} << QStringList{"", ""} << QStringList{}
            << QString(d.chopped(1));
        // A file serves one entry only. The two names differ just in case and share a hash; the
        // first in the list gets the file and the second stays missing.
        QTest::newRow("one file for two entries of the same hash")
            << QStringList{"Alpha-1.0.jar", "alpha-1.0.jar", "Beta.jar"}
            << QStringList{sha1(a), sha1(a), sha1(b)} << QList<CaseFile>{{d + "Alpha-1.0.jar", a}}
            << QStringList{d + "Alpha-1.0.jar", "", ""} << QStringList{d + "Alpha-1.0.jar"}
            << QString(d.chopped(1));
        // The central mods folder is watched with its subfolders even though the recursive setting
        // for downloads is off. The witness goes into the subfolder itself, since that is the
        // folder whose scan has to be over.
        QTest::newRow("in the central mods folder, below a subfolder")
            << QStringList{"Alpha-1.0.jar", "Beta.jar"} << QStringList{sha1(a), sha1(b)}
            << QList<CaseFile>{{"mods/extra/Alpha-1.0.jar", a}} << QStringList{"mods/extra/Alpha-1.0.jar", ""}
            << QStringList{"mods/extra/Alpha-1.0.jar"} << QString("mods/extra");
        // The file would match by name and hash, but its folder is not watched. The witness in the
        // folder above shows that a scan took place without finding it.
        QTest::newRow("below a subfolder of downloads, not watched recursively")
            << QStringList{"Alpha-1.0.jar", "Beta.jar"} << QStringList{sha1(a), sha1(b)}
            << QList<CaseFile>{{d + "sub/Alpha-1.0.jar", a}} << QStringList{"", ""} << QStringList{}
            << QString(d.chopped(1));
        // The matches come from two different watched folders. Gamma has no file and keeps the
        // dialog open, as an entry without a file does in the other rows.
        QTest::newRow("two entries, two files")
            << QStringList{"Alpha-1.0.jar", "Beta.jar", "Gamma.jar"}
            << QStringList{sha1(a), sha1(b), sha1("c")}
            << QList<CaseFile>{{d + "Alpha-1.0.jar", a}, {"mods/Beta.jar", b}}
            << QStringList{d + "Alpha-1.0.jar", "mods/Beta.jar", ""}
            << QStringList{d + "Alpha-1.0.jar", "mods/Beta.jar"} << QString("mods");
    }

    void matchesFilesByNameAndHash()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, hashes);
        QFETCH(QList<CaseFile>, files);
        QFETCH(QStringList, found);
        QFETCH(QStringList, hashed);
        QFETCH(QString, witnessFolder);
        // The subfolders exist from the start: a folder made later is a change of its parent.
        for (const CaseFile &file : std::as_const(files))
            QVERIFY(QDir().mkpath(QFileInfo(m_dir->filePath(file.path)).absolutePath()));

        // Each row runs twice: once with the files on disk before the dialog is built, and once
        // with the files written after it has begun to watch.
        for (const bool beforeOpen : {true, false}) {
            LogCapture log;
            // A new list for each round, declared before the dialog because the dialog writes into
            // it and must not outlive it.
            QList<BlockedMod> mods = makeMods(names, hashes);
            if (beforeOpen)
                writeFiles(files);
            auto dialog =
                std::make_unique<BlockedModsDialog>(nullptr, "Blocked mods found", "text", mods, "sha1");
            dialog->show();
            // Files written before the folder is watched could be picked up by the opening scan,
            // and the second round would then test the same thing as the first.
            QTRY_VERIFY(watched(*dialog).contains(m_dir->filePath("Downloads")));
            if (!beforeOpen)
                writeFiles(files);
            // Waiting for the end of all work makes an empty path mean "not matched" and not
            // merely "not matched yet".
            settle(mods, log, witnessFolder, absolute(hashed));
            QCOMPARE(localPaths(mods), absolute(found));
            for (const BlockedMod &mod : std::as_const(mods))
                QCOMPARE(mod.matched, !mod.localPath.isEmpty());
            QVERIFY(dialog->isVisible()); // an entry is always left missing
            // The dialog goes before the files do, so it does not see them vanish, and the next
            // round starts with empty folders.
            dialog.reset();
            removeFiles(files);
        }
    }

    // The last match ends the dialog as accepted; an empty list ends it at once.
    void acceptsOnceEveryEntryIsFound()
    {
        QList<BlockedMod> mods = makeMods({"Alpha.jar"}, {sha1("a")});
        BlockedModsDialog dialog(nullptr, "t", "x", mods, "sha1");
        dialog.show();
        // While an entry is missing the accepting button reads "Skip", since pressing it would go
        // on without that file.
        QCOMPARE(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->text(),
                 QString("Skip"));
        QTRY_VERIFY(watched(dialog).contains(m_dir->filePath("Downloads")));
        QVERIFY(TestFiles::write(m_dir->filePath("Downloads/Alpha.jar"), "a"));
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(mods.first().localPath, m_dir->filePath("Downloads/Alpha.jar"));

        // With nothing to find there is nothing to wait for. open() returns at once, unlike
        // exec(), so the test can go on to observe the dialog closing by itself.
        QList<BlockedMod> none;
        BlockedModsDialog empty(nullptr, "t", "x", none, "sha1");
        empty.open();
        QTRY_VERIFY(!empty.isVisible());
        QCOMPARE(empty.result(), int(QDialog::Accepted));
    }

    void hashesWithTheCallersHashType()
    {
        // The first entry expects the MD5 digest of "a", which a dialog hashing with SHA-1 could
        // never produce. The second entry has no file and keeps the dialog from closing.
        QList<BlockedMod> mods = makeMods(
            {"Alpha.jar", "Beta.jar"},
            {QString::fromLatin1(QCryptographicHash::hash("a", QCryptographicHash::Md5).toHex()), "ffff"});
        QVERIFY(TestFiles::write(m_dir->filePath("Downloads/Alpha.jar"), "a"));
        BlockedModsDialog dialog(nullptr, "t", "x", mods, "md5");
        dialog.show();
        QTRY_VERIFY(mods.first().matched);
    }

    // A matched file that is deleted or moved away is missing again; its move flag goes with it.
    void forgetsAMatchThatVanished()
    {
        m_settings->setValue("MoveModsFromDownloadsDir", true);
        QList<BlockedMod> mods = makeMods({"Alpha.jar", "Beta.jar"}, {sha1("a"), sha1("b")});
        const QString path = m_dir->filePath("Downloads/Alpha.jar");
        QVERIFY(TestFiles::write(path, "a"));
        BlockedModsDialog dialog(nullptr, "t", "x", mods, "sha1");
        dialog.show();
        QTRY_VERIFY(mods.first().matched);
        QVERIFY(mods.first().move);
        // Moving the file up into the temporary root takes it out of the watched downloads folder,
        // which looks the same to the dialog as deleting it.
        QVERIFY(QFile::rename(path, m_dir->filePath("elsewhere.jar")));
        QTRY_VERIFY(!mods.first().matched);
        QCOMPARE(mods.first().localPath, QString());
        QVERIFY(!mods.first().move);
        QVERIFY(listing(dialog).contains("Not Found"));
    }

    // Only files in the downloads folder itself are moved; a sibling folder whose name begins
    // the same is not the downloads folder, nor is the central mods folder.
    void movesOnlyFromTheDownloadsFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("moveSetting");
        QTest::addColumn<bool>("move");
        QTest::newRow("downloads") << "Downloads" << true << true;
        QTest::newRow("downloads, setting off") << "Downloads" << false << false;
        QTest::newRow("central mods") << "mods" << true << false;
        // "Downloads2" begins with "Downloads", so a plain comparison of path beginnings would
        // wrongly set the move flag here.
        QTest::newRow("sibling with a longer name") << "Downloads2" << true << false;
    }

    void movesOnlyFromTheDownloadsFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, moveSetting);
        QFETCH(bool, move);
        m_settings->setValue("MoveModsFromDownloadsDir", moveSetting);
        const QString path = m_dir->filePath(folder + "/Alpha.jar");
        // In the sibling case the file is on disk but in no watched folder, so it can be found
        // only after the button below adds that folder.
        QVERIFY(TestFiles::write(path, "a"));
        QList<BlockedMod> mods = makeMods({"Alpha.jar", "Beta.jar"}, {sha1("a"), sha1("b")});
        BlockedModsDialog dialog(nullptr, "t", "x", mods, "sha1");
        QStringList captions;
        // Stands in for the native folder dialog, which would block the test. It has to be set
        // before the button is clicked, and it records the caption to show that it was asked
        // exactly once.
        dialog.setFolderChooser([&](QWidget *, const QString &caption, const QString &) {
            captions << caption;
            return m_dir->filePath(folder);
        });
        dialog.show();
        QTRY_VERIFY(watched(dialog).contains(m_dir->filePath("Downloads")));
        dialog.findChild<QPushButton *>("downloadFolderButton")->click();
        QCOMPARE(captions, QStringList{"Select directory where you downloaded the mods"});
        QTRY_VERIFY(mods.first().matched);
        // Canonical paths are compared so that a symbolic link somewhere in the temporary path
        // does not count as a difference.
        QCOMPARE(QFileInfo(mods.first().localPath).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        QCOMPARE(mods.first().move, move);
        QVERIFY(QFileInfo::exists(path)); // the dialog never moves a file itself
    }

    void listsAnAddedFolderByItsName()
    {
        // Tags, an ampersand and quotes in the name would be altered or lost if the list took it
        // as markup; watched() then would not contain the name as it stands.
        const QString odd = m_dir->filePath("a <i>b</i> & 'c'");
        QVERIFY(QDir().mkpath(odd));
        QList<BlockedMod> mods = makeMods({"Alpha.jar"}, {sha1("a")});
        BlockedModsDialog dialog(nullptr, "t", "x", mods, "sha1");
        dialog.setFolderChooser([&](QWidget *, const QString &, const QString &) { return odd; });
        dialog.show();
        QTRY_VERIFY(watched(dialog).contains(m_dir->filePath("Downloads")));
        dialog.findChild<QPushButton *>("downloadFolderButton")->click();
        QVERIFY2(watched(dialog).contains(odd), qPrintable(watched(dialog)));
        // A match in this folder shows that the real path is watched, beyond the name being
        // displayed properly.
        QVERIFY(TestFiles::write(odd + "/Alpha.jar", "a"));
        QTRY_VERIFY(mods.first().matched);
    }

    void cancellingTheFolderChooserAddsNothing()
    {
        QList<BlockedMod> mods = makeMods({"Alpha.jar"}, {sha1("a")});
        BlockedModsDialog dialog(nullptr, "t", "x", mods, "sha1");
        // An empty path is what Qt's folder dialog returns when the user cancels.
        dialog.setFolderChooser([](QWidget *, const QString &, const QString &) { return QString(); });
        dialog.show();
        QTRY_VERIFY(watched(dialog).contains(m_dir->filePath("Downloads")));
        // The whole text is kept for comparison, so an added blank or relative entry would be
        // noticed too.
        const QString before = watched(dialog);
        dialog.findChild<QPushButton *>("downloadFolderButton")->click();
        QCOMPARE(watched(dialog), before);
        QVERIFY(dialog.isVisible());
    }

    void watchesDownloadSubfoldersWhenAskedTo()
    {
        m_settings->setValue("DownloadsDirWatchRecursive", true);
        QVERIFY(QDir(m_dir->path()).mkpath("Downloads/sub"));
        QVERIFY(TestFiles::write(m_dir->filePath("Downloads/sub/Alpha.jar"), "a"));
        QList<BlockedMod> mods = makeMods({"Alpha.jar", "Beta.jar"}, {sha1("a"), sha1("b")});
        BlockedModsDialog dialog(nullptr, "t", "x", mods, "sha1");
        dialog.show();
        QTRY_VERIFY(mods.first().matched);
        // The move setting is off here, as init() left it, so the match carries no move flag.
        QVERIFY(!mods.first().move);
    }

    // Dropped files are hashed whatever their name, and their folder is watched from then on;
    // addresses that are not local files are left alone.
    void takesDroppedFiles()
    {
        // Gamma never gets a file, so the dialog stays open after Alpha and Beta have been
        // matched.
        QList<BlockedMod> mods =
            makeMods({"Alpha.jar", "Beta.jar", "Gamma.jar"}, {sha1("a"), sha1("b"), sha1("c")});
        // The name has nothing in common with "Alpha.jar"; the same file merely lying in a watched
        // folder would be passed over.
        const QString dropped = m_dir->filePath("elsewhere/renamed by the browser.bin");
        QVERIFY(TestFiles::write(dropped, "a"));
        BlockedModsDialog dialog(nullptr, "t", "x", mods, "sha1");
        dialog.show();
        QTRY_VERIFY(watched(dialog).contains(m_dir->filePath("Downloads")));

        // One drop mixes a local file with a web address, so the address must neither cause a
        // refusal nor keep the file from being taken.
        QVERIFY(dropUrls(dialog, {QUrl::fromLocalFile(dropped), QUrl("https://example.com/Beta.jar")}));
        QTRY_VERIFY(mods.at(0).matched);
        QCOMPARE(mods.at(0).localPath, dropped);
        QVERIFY(watched(dialog).contains(m_dir->filePath("elsewhere")));

        // A later file in the dropped file's folder is found by itself.
        QVERIFY(TestFiles::write(m_dir->filePath("elsewhere/Beta.jar"), "b"));
        QTRY_VERIFY(mods.at(1).matched);
    }

    // What cannot be hashed is logged and left aside: a folder, and a named pipe that would
    // keep a reader (and the dialog that waits for it) forever. The rest goes on.
    void leavesAsideWhatIsNoFile()
    {
        LogCapture log;
        QList<BlockedMod> mods = makeMods({"Alpha.jar", "Beta.jar"}, {sha1("a"), sha1("b")});
        const QString pipe = m_dir->filePath("elsewhere/Beta.jar");
        // The pipe bears the exact name of an entry. Nobody writes to it, so opening it for
        // reading in the ordinary way would block.
        QVERIFY(TestFiles::makeNamedPipe(pipe));
        const QString folder = m_dir->filePath("folder.jar");
        QVERIFY(QDir().mkpath(folder));
        const QString file = m_dir->filePath("elsewhere/Alpha.jar");
        QVERIFY(TestFiles::write(file, "a"));
        {
            // The inner block ends the dialog's life before the last check: a hasher stuck on the
            // pipe would show up here as a hang in the destructor.
            BlockedModsDialog dialog(nullptr, "t", "x", mods, "sha1");
            dialog.show();
            QTRY_VERIFY(watched(dialog).contains(m_dir->filePath("Downloads")));
            // The ordinary file comes last, so its match shows that the pipe and the folder before
            // it did not hold up the rest.
            QVERIFY(dropUrls(
                dialog, {QUrl::fromLocalFile(pipe), QUrl::fromLocalFile(folder), QUrl::fromLocalFile(file)}));
            QTRY_VERIFY(mods.at(0).matched);
            // The quotes belong to the searched text, so a longer path that merely contains this
            // one does not count.
            QTRY_VERIFY(!log.linesWith("Failed to hash path:").filter('"' + pipe + '"').isEmpty());
            QTRY_VERIFY(!log.linesWith("Failed to hash path:").filter('"' + folder + '"').isEmpty());
        }
        QVERIFY(!mods.at(1).matched);
    }

    // A file that shows up while hashing runs waits for that run and is hashed in the next.
    void hashesAgainForFilesFoundMeanwhile()
    {
        LogCapture log;
        // 48 MiB, meant to keep the hasher busy long enough for the small file to appear during
        // the run.
        const QByteArray big(48 * 1024 * 1024, 'x');
        QList<BlockedMod> mods =
            makeMods({"Big.jar", "Alpha.jar", "Beta.jar"}, {sha1(big), sha1("a"), sha1("b")});
        const QString bigPath = m_dir->filePath("elsewhere/Big.jar");
        QVERIFY(TestFiles::write(bigPath, big));
        BlockedModsDialog dialog(nullptr, "t", "x", mods, "sha1");
        dialog.show();
        QTRY_VERIFY(watched(dialog).contains(m_dir->filePath("Downloads")));
        QVERIFY(dropUrls(dialog, {QUrl::fromLocalFile(bigPath)}));
        QVERIFY(TestFiles::write(m_dir->filePath("Downloads/Alpha.jar"), "a"));
        QTRY_VERIFY(mods.at(0).matched);
        QTRY_VERIFY(mods.at(1).matched);
        // Whether the two overlap depends on the machine's speed. Both matches have been checked
        // by now; only the check for a second run is skipped when the log shows that none was
        // queued.
        if (log.linesWith("queueing another run").isEmpty())
            QSKIP("the big file was hashed before the small one showed up");
        QVERIFY(!log.linesWith("rerunning").isEmpty());
    }

    // A download saved in place shows up empty and is written afterwards: the hash of what was
    // there when it appeared does not match, the finished file must.
    void matchesAFileWrittenAfterItAppeared()
    {
        LogCapture log;
        QList<BlockedMod> mods = makeMods({"Alpha.jar"}, {sha1("a")});
        BlockedModsDialog dialog(nullptr, "t", "x", mods, "sha1");
        dialog.show();
        QTRY_VERIFY(watched(dialog).contains(m_dir->filePath("Downloads")));
        const QString path = m_dir->filePath("Downloads/Alpha.jar");
        QVERIFY(TestFiles::write(path, QByteArray()));
        // Waits for the check of the empty contents, whose hash differs from that of "a". Without
        // this wait the byte could be written before the first hashing, and the case would not be
        // tested.
        QTRY_VERIFY(!log.linesWith(QStringLiteral("Checking for match on hash: \"%1\"").arg(sha1(QByteArray())))
                         .isEmpty());
        QVERIFY(!mods.first().matched);
        QFile file(path);
        // Appending changes the contents but adds no name to the folder, so the dialog has to
        // notice a change in a file it has already hashed and rejected.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        QCOMPARE(file.write("a"), 1);
        file.close();
        QTRY_VERIFY(mods.first().matched);
        QCOMPARE(mods.first().localPath, path);
    }

    // Remote texts are shown as text; only web addresses reach the desktop.
    void listsRemoteTextsAsTextAndOpensOnlyWebAddresses()
    {
        // Created before the dialog so that the handlers are in place for the first address it
        // opens.
        OpenedWebUrls opened;
        // Entries 1 to 3 have no hash, so "Found.jar" is matched by its exact name although it
        // holds just "f". The "hash" of entry 0 is a tag and can match nothing.
        QList<BlockedMod> mods =
            makeMods({"<b>Bold</b>.jar", "Quote.jar", "Found.jar", "Script.jar"}, {"<i>", "", "", ""});
        mods[0].websiteUrl = "https://www.curseforge.com/minecraft/mc-mods/bold/download/1";
        // The single quote would end a single-quoted href attribute, and the rest would then be
        // read as an attribute of its own.
        mods[1].websiteUrl = "https://example.com/x' onclick='y?a=1&b=\"2\"";
        mods[2].websiteUrl = "https://example.com/found";
        mods[3].websiteUrl = "javascript:alert(1)";
        const QString found = m_dir->filePath("Downloads/Found.jar");
        QVERIFY(TestFiles::write(found, "f"));
        BlockedModsDialog dialog(nullptr, "t", "x", mods, "sha1");
        dialog.show();
        QTRY_VERIFY(mods.at(2).matched);

        auto *listing = dialog.findChild<QTextBrowser *>("textBrowserModsListing");
        const QString text = listing->toPlainText();
        QVERIFY2(text.contains("<b>Bold</b>.jar: https://www.curseforge.com"), qPrintable(text));
        QVERIFY2(text.contains("Hash: <i>"), qPrintable(text));
        QVERIFY2(text.contains("Found at " + found), qPrintable(text));
        // The address stays one attribute: quotes in it open no second one.
        const QStringList hrefs = anchors(dialog);
        // Four entries give four distinct targets; an address broken up by its quotes would change
        // the count or the second target.
        QCOMPARE(hrefs.size(), 4);
        // Both sides are decoded first, because the same address can be written with different
        // characters percent-encoded.
        QCOMPARE(QUrl::fromPercentEncoding(hrefs.at(1).toUtf8()),
                 QUrl::fromPercentEncoding(QUrl(mods[1].websiteUrl, QUrl::TolerantMode).toEncoded()));

        // Two of the four addresses open: entry 2 is already found, and the address of entry 3 is
        // not a web address.
        dialog.findChild<QPushButton *>("openMissingButton")->click();
        QCOMPARE(opened.urls,
                 (QList<QUrl>{QUrl(mods[0].websiteUrl), QUrl(mods[1].websiteUrl, QUrl::TolerantMode)}));
        opened.urls.clear();
        // The signal is emitted directly, as the view does on a click, so the dialog's own
        // handling decides what is opened.
        emit listing->anchorClicked(QUrl("javascript:alert(1)"));
        emit listing->anchorClicked(QUrl("file:///etc/passwd"));
        QVERIFY(opened.urls.isEmpty());
        // The link of an entry that is already found still works when clicked, although the button
        // for missing entries leaves it out.
        emit listing->anchorClicked(QUrl(mods[2].websiteUrl));
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(mods[2].websiteUrl)});

        // The watched folders open in the file manager; nothing else opens from that list.
        opened.urls.clear();
        auto *folders = dialog.findChild<QTextBrowser *>("textBrowserWatched");
        emit folders->anchorClicked(QUrl("https://example.com/"));
        emit folders->anchorClicked(QUrl::fromLocalFile(m_dir->filePath("Downloads")));
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(m_dir->filePath("Downloads"))});
    }

    // Once closed, the dialog leaves the list alone: a second dialog on the same folders shows
    // when the file has been seen.
    void ignoresFilesOnceClosed()
    {
        QList<BlockedMod> closedMods = makeMods({"Alpha.jar", "Beta.jar"}, {sha1("a"), sha1("b")});
        // A separate list with the same entries, so a match made by one dialog cannot appear in
        // the other's results.
        QList<BlockedMod> witnessMods = closedMods;
        BlockedModsDialog closed(nullptr, "t", "x", closedMods, "sha1");
        BlockedModsDialog witness(nullptr, "t", "x", witnessMods, "sha1");
        closed.show();
        witness.show();
        QTRY_VERIFY(watched(closed).contains(m_dir->filePath("Downloads")));
        QTRY_VERIFY(watched(witness).contains(m_dir->filePath("Downloads")));
        // Closing comes before the file is written; otherwise the closed dialog could have matched
        // it rightly while still open.
        closed.reject();
        QVERIFY(TestFiles::write(m_dir->filePath("Downloads/Alpha.jar"), "a"));
        QTRY_VERIFY(witnessMods.first().matched);
        QVERIFY(!closedMods.first().matched);
        QCOMPARE(closed.result(), int(QDialog::Rejected));
    }

    // A dialog destroyed while its hashers read leaves nothing running that could touch the
    // list or the dialog afterwards.
    void destroyedWhileHashing()
    {
        const QString big = m_dir->filePath("Downloads/Alpha.jar");
        QVERIFY(TestFiles::write(big, QByteArray(32 * 1024 * 1024, 'x')));
        QList<BlockedMod> mods =
            makeMods({"Alpha.jar", "Beta.jar"}, {sha1(QByteArray(32 * 1024 * 1024, 'x')), sha1("b")});
        {
            // Declared before the dialog, so it also catches what is logged while the dialog is
            // being destroyed.
            LogCapture log;
            BlockedModsDialog dialog(nullptr, "t", "x", mods, "sha1");
            dialog.show();
            // Once a hash task is made the block ends, which destroys the dialog while 32 MiB are
            // still to be read.
            QTRY_VERIFY(!log.linesWith("Creating Hash task for path:").isEmpty());
        }
        QCoreApplication::processEvents();
        // Deferred deletions are sent by hand because processEvents() does not deliver them, and a
        // late callback could hang on one of those objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!mods.first().matched);
    }

private:
    // Pairs names and hashes by position, so the hash list must be at least as long as the name
    // list. An empty hash means there is nothing to check. The other fields keep their defaults,
    // and the tests rely on entries starting unmatched.
    static QList<BlockedMod> makeMods(const QStringList &names, const QStringList &hashes)
    {
        QList<BlockedMod> mods;
        for (int i = 0; i < names.size(); ++i) {
            BlockedMod mod;
            mod.name = names.at(i);
            mod.hash = hashes.at(i);
            mod.websiteUrl = "https://example.com/" + names.at(i);
            mods.append(mod);
        }
        return mods;
    }

    // A failed QVERIFY returns from this helper and marks the test as failed, but it does not stop
    // the calling function.
    void writeFiles(const QList<CaseFile> &files) const
    {
        for (const CaseFile &file : files)
            QVERIFY(TestFiles::write(m_dir->filePath(file.path), file.content));
    }

    // The result of remove() is ignored, so a file that is already gone is no error.
    void removeFiles(const QList<CaseFile> &files) const
    {
        for (const CaseFile &file : files)
            QFile::remove(m_dir->filePath(file.path));
    }

    // An empty string stays empty, since it stands for an entry without a match; joined to the
    // root it would name the root itself.
    QStringList absolute(const QStringList &relative) const
    {
        QStringList paths;
        for (const QString &path : relative)
            paths << (path.isEmpty() ? QString() : m_dir->filePath(path));
        return paths;
    }

    // Keeps the order of the entries, so the result can be compared position by position with the
    // expected list.
    static QStringList localPaths(const QList<BlockedMod> &mods)
    {
        QStringList paths;
        for (const BlockedMod &mod : mods)
            paths << mod.localPath;
        return paths;
    }

    // Drags the addresses onto the dialog and drops them; false when the drag was refused.
    static bool dropUrls(BlockedModsDialog &dialog, const QList<QUrl> &urls)
    {
        // The events hold only a pointer to the data, which therefore has to live until both have
        // been sent.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &enter);
        // As in a real drag, no drop follows when the dialog refuses the entering drag.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &drop);
        return true;
    }

    static QString listing(const BlockedModsDialog &dialog)
    {
        return dialog.findChild<QTextBrowser *>("textBrowserModsListing")->toPlainText();
    }

    // The link targets of the listing, as the text view read them.
    static QStringList anchors(const BlockedModsDialog &dialog)
    {
        QStringList hrefs;
        const QTextDocument *document =
            dialog.findChild<QTextBrowser *>("textBrowserModsListing")->document();
        // A link can be split into several fragments, so a target already seen is left out. The
        // result thus counts distinct addresses and not links.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QString href = it.fragment().charFormat().anchorHref();
                if (!href.isEmpty() && !hrefs.contains(href))
                    hrefs << href;
            }
        }
        return hrefs;
    }

    // The list as plain text. Tests wait for a folder to appear in it before they write files that
    // the watch is meant to notice.
    static QString watched(const BlockedModsDialog &dialog)
    {
        return dialog.findChild<QTextBrowser *>("textBrowserWatched")->toPlainText();
    }

    // Waits until the dialog has seen every file written so far and has no hashing left: a
    // witness file written last into a watched folder is matched by its name during the scan
    // of that folder, the files expected to be hashed have been checked, and the last hashing
    // run has ended.
    void settle(QList<BlockedMod> &mods, const LogCapture &log, const QString &folder,
                const QStringList &hashed)
    {
        // The witness has no hash, so its exact name is enough and it needs no hashing run. It
        // joins the dialog's own list, where it can be matched like the rest.
        BlockedMod witness;
        witness.name = "zz-witness.jar";
        mods.append(witness);
        const QString path = m_dir->filePath(folder + "/zz-witness.jar");
        QVERIFY(TestFiles::write(path, "witness"));
        QTRY_VERIFY(mods.last().matched);
        for (const QString &file : hashed)
            QTRY_VERIFY(!log.linesWith("Checking for match on hash:").filter('"' + file + '"').isEmpty());
        // This comes after the wait for the expected hashes, because a log in which hashing has
        // not begun yet also counts as idle.
        QTRY_VERIFY(hashingIdle(log));
        // Takes the witness out again, so the caller compares a list of the original length.
        mods.removeLast();
        QFile::remove(path);
    }

    // Reads the hashing state from the last step in the log. A log ending in "building and
    // running", then "All hash tasks finished" is idle; if "rerunning" follows, it is busy again.
    // No step at all counts as idle.
    static bool hashingIdle(const LogCapture &log)
    {
        const QStringList steps =
            log.lines().filter(QRegularExpression("adding a Hash task|queueing another run|building and "
                                                  "running|All hash tasks finished|rerunning"));
        return steps.isEmpty() || steps.last().contains("All hash tasks finished");
    }

    TestServices m_services;
    // Declared before the settings, so the directory is destroyed after them even when cleanup()
    // has not run.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<INISettingsObject> m_settings;
};

// The macro supplies main() with an application object, which the widgets need. The include after
// it brings in the generated code for the Q_OBJECT classes, since they are defined here and not in
// a header.
QTEST_MAIN(BlockedModsDialogTest)
#include "BlockedModsDialogTest.moc"
