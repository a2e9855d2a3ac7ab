/*
 * Runs a ScreenshotsPage over a real temporary folder and sends its uploads to a fake image host
 * on this machine. A typical test writes pictures with shot(), calls openPage(), waits until the
 * list shows them, then selects some and triggers an action. The wait matters because the folder
 * is listed in the background, and a name not yet listed cannot be selected. Results are read from
 * the folder, the clipboard, the host's records and the message boxes below the page. Three tests
 * go beneath the page and use the filter model, the file model or a thumbnail job directly. init()
 * and cleanup() give each data row its own folder, services and page.
 */
#include "ui/pages/instance/ScreenshotsPage.h"

#include "tests/common/ImageChecks.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/ui/pages/FakeImageHost.h"
#include "ui/pages/instance/screenshots/FilterModel.h"
#include "ui/pages/instance/screenshots/ScreenshotsFSModel.h"
#include "ui/pages/instance/screenshots/ThumbnailRunnable.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {

// The colour in the middle of a decoration's picture. The test pictures are filled with one
// colour, so scaling does not change the answer.
QColor centreColour(const QVariant &decoration)
{
    const QImage image = decoration.value<QIcon>().pixmap(QSize(256, 256)).toImage();
    // Without a thumbnail the image is null; an invalid colour then equals no expected one, and a
    // waiting comparison keeps polling instead of reading a pixel that is not there.
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Texts of the message boxes with this title anywhere below the page. It looks at child objects,
// not at visible windows, so a box counts only if the page is among its parents. The list lets
// callers check both the number of boxes and their wording.
QStringList boxTexts(const QWidget *page, const QString &title)
{
    QStringList texts;
    for (const QMessageBox *box : page->findChildren<QMessageBox *>()) {
        if (box->windowTitle() == title)
            texts.append(box->text());
    }
    return texts;
}

} // namespace

class ScreenshotsPageTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for data-driven ones
    // around each row.
    void init();
    void cleanup();

    void listsPngFilesNewestFirst();
    void namesDropOnlyExactPngSuffix();
    void actionStatesFollowSelection_data();
    void actionStatesFollowSelection();
    void renameRenamesFileOrReports_data();
    void renameRenamesFileOrReports();
    void refusesDropOfItsOwnFiles_data();
    void refusesDropOfItsOwnFiles();
    void thumbnailFollowsFileChanges();
    void thumbnailResultSurvivesDeferredDeletions();
    void copiesFilesAsUrls();
    void uploadsSeveralAsAlbum_data();
    void uploadsSeveralAsAlbum();
    void uploadsOneAndLinksIt();
    void refusesApplyWhileUploading();
    void closingMidUploadAbortsIt();

private:
    QString shot(const QString &name, const QColor &colour = Qt::red, int ageSeconds = 0);
    void openPage();
    // Finds a row by the name shown, which has no ".png". The index is not persistent, so look it
    // up again after the event loop has run.
    QModelIndex item(const QString &name) const;
    void select(const QStringList &names);

    // The members are declared in order of dependency, the page last, so that even without
    // cleanup() the page would be destroyed first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<ScreenshotsPage> m_page;
    // Only a path after init(); the folder itself appears with the first shot().
    QString m_folder;
    // Each confirmation the page asked for, as "title|text".
    QStringList m_confirmed;
};

void ScreenshotsPageTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check here makes Qt Test skip the test function, so no test runs without a folder.
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    // Two levels down, which leaves room in the temporary directory for files outside the
    // screenshots folder.
    m_folder = m_dir->filePath(QStringLiteral("game/screenshots"));
    m_network = std::make_unique<QNetworkAccessManager>();
    m_services = std::make_unique<TestServices>();
    // A plain pointer: m_network keeps ownership and has to outlive its users.
    m_services->networkManager = m_network.get();
    m_confirmed.clear();
}

void ScreenshotsPageTest::cleanup()
{
    // Reverse order of creation. The page goes first, while the services, the network manager and
    // the folder it works with still exist.
    m_page.reset();
    m_services.reset();
    m_network.reset();
    m_dir.reset();
}

// Writes a 64x32 picture of one colour, dated ageSeconds before now, and returns its path. Call it
// before openPage() if the page should find the file at its first listing.
QString ScreenshotsPageTest::shot(const QString &name, const QColor &colour, int ageSeconds)
{
    QDir().mkpath(m_folder);
    const QString path = QDir(m_folder).filePath(name);
    TestFiles::write(path, ImageChecks::filledPng(64, 32, colour));
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    // Comes after the writing, which would set the time to now again. With an age of 100 the file
    // counts as modified 100 seconds ago, so tests can fix the order without waiting between
    // files.
    file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    return path;
}

void ScreenshotsPageTest::openPage()
{
    m_page = std::make_unique<ScreenshotsPage>(m_folder);
    // Answers yes to each confirmation and records it. It has to be in place before an action that
    // asks is triggered, or the test would meet the real question.
    m_page->setConfirmation([this](const QString &title, const QString &text) {
        m_confirmed.append(title + QLatin1Char('|') + text);
        return true;
    });
    m_page->opened();
    m_page->show();
}

QModelIndex ScreenshotsPageTest::item(const QString &name) const
{
    const QAbstractItemModel *model = m_page->listView()->model();
    // The files are children of the view's root index, not top-level rows, so rows are counted and
    // fetched below it.
    const QModelIndex root = m_page->listView()->rootIndex();
    // A view without a model skips the loop and yields an invalid index, as an unknown name does.
    for (int row = 0; model && row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

void ScreenshotsPageTest::select(const QStringList &names)
{
    QItemSelectionModel *selection = m_page->listView()->selectionModel();
    selection->clearSelection();
    // Adds to the selection row by row. Wait for the names to be listed first, as item() returns
    // an invalid index for a missing one.
    for (const QString &name : names)
        selection->select(item(name), QItemSelectionModel::Select);
}

void ScreenshotsPageTest::listsPngFilesNewestFirst()
{
    shot(QStringLiteral("old.png"), Qt::red, 100);
    shot(QStringLiteral("new.png"), Qt::red, 10);
    QDir().mkpath(m_folder);
    // Must stay out of the list, whose expected content is the two PNG files alone.
    TestFiles::write(QDir(m_folder).filePath(QStringLiteral("photo.jpg")), "not a png");
    openPage();

    const QAbstractItemModel *model = m_page->listView()->model();
    // Persistent, because the lambda runs again and again while the model is still adding and
    // sorting rows.
    const QPersistentModelIndex root = m_page->listView()->rootIndex();
    // Gives each row as "display|edit", so one comparison shows that the suffix is dropped in both
    // roles and that the order is right.
    const auto names = [model, root] {
        QStringList names;
        for (int row = 0; row < model->rowCount(root); ++row)
            names.append(model->index(row, 0, root).data().toString() + QLatin1Char('|') +
                         model->index(row, 0, root).data(Qt::EditRole).toString());
        return names;
    };
    // The file 10 seconds old comes before the one 100 seconds old.
    QTRY_COMPARE(names(), (QStringList{QStringLiteral("new|new"), QStringLiteral("old|old")}));
}

void ScreenshotsPageTest::namesDropOnlyExactPngSuffix()
{
    // Over a fixed model: the file model follows a folder that other programs change too.
    QStandardItemModel files;
    for (const char *name : {"a.png", "B.PNG", "notes.txt", "x.png.png"})
        files.appendRow(new QStandardItem(QString::fromLatin1(name)));
    FilterModel filter;
    // Attached before the source model is set, so the tester watches that change as well.
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    filter.setSourceModel(&files);
    QStringList names;
    for (int row = 0; row < filter.rowCount(); ++row)
        names.append(filter.index(row, 0).data(Qt::EditRole).toString());
    // One lower-case ".png" is cut from the end: "x.png.png" becomes "x.png", while "B.PNG" keeps
    // its name. All four rows remain, so the filter itself does not hide other file types.
    QCOMPARE(names, (QStringList{"a", "B.PNG", "notes.txt", "x.png"}));
}

void ScreenshotsPageTest::actionStatesFollowSelection_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("readOnlySelected");
    // The order has to match the list of action names in the test function.
    QTest::addColumn<QList<bool>>("enabled"); // upload, copy image, copy files, delete, rename
    QTest::addColumn<bool>("menuHasCopyImage");

    const QList<bool> none{false, false, false, false, false};
    const QList<bool> all{true, true, true, true, true};
    // With no selection the menu still offers copying the image, though the action is disabled; it
    // is left out once two files are selected.
    QTest::newRow("nothing") << QStringList() << false << none << true;
    QTest::newRow("one") << QStringList{"a"} << false << all << true;
    QTest::newRow("two") << QStringList{"a", "b"} << false << QList<bool>{true, false, true, true, true} << false;
    // One file that cannot be written is enough to disable deleting and renaming for the whole
    // selection. Copying the image is off because two files are selected.
    QTest::newRow("read-only file") << QStringList{"a", "locked"} << true
                                    << QList<bool>{true, false, true, false, false} << false;
}

void ScreenshotsPageTest::actionStatesFollowSelection()
{
    QFETCH(QStringList, selected);
    QFETCH(bool, readOnlySelected);
    QFETCH(QList<bool>, enabled);
    QFETCH(bool, menuHasCopyImage);
    // Permission bits do not stop the superuser, so the locked file would count as writable and
    // the row would fail.
    if (readOnlySelected && geteuid() == 0)
        QSKIP("the superuser may write every file");

    shot(QStringLiteral("a.png"));
    shot(QStringLiteral("b.png"));
    const QString locked = shot(QStringLiteral("locked.png"));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    openPage();
    // All three files have to be listed before select() can find them.
    QTRY_COMPARE(m_page->listView()->model()->rowCount(m_page->listView()->rootIndex()), 3);
    select(selected);

    const QStringList names{"actionUpload", "actionCopy_Image", "actionCopy_File_s", "actionDelete", "actionRename"};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(m_page->findChild<QAction *>(names[i])->isEnabled() == enabled[i], qPrintable(names[i]));
    // Opening the folder does not depend on the selection.
    QVERIFY(m_page->findChild<QAction *>(QStringLiteral("actionView_Folder"))->isEnabled());

    // The caller owns the menu, while the actions in it belong to the page and outlive it.
    const std::unique_ptr<QMenu> menu(m_page->makeContextMenu());
    QCOMPARE(menu->actions().contains(m_page->findChild<QAction *>(QStringLiteral("actionCopy_Image"))),
             menuHasCopyImage);
}

void ScreenshotsPageTest::renameRenamesFileOrReports_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("renamed");

    QTest::newRow("new name") << QStringLiteral("sunset over spawn") << true;
    // The target "taken.png" exists already, so the rename has to be refused and both files stay.
    QTest::newRow("name of another screenshot") << QStringLiteral("taken") << false;
}

void ScreenshotsPageTest::renameRenamesFileOrReports()
{
    QFETCH(QString, newName);
    QFETCH(bool, renamed);

    shot(QStringLiteral("shot.png"));
    shot(QStringLiteral("taken.png"), Qt::blue);
    openPage();
    QTRY_VERIFY(item(QStringLiteral("shot")).isValid());

    // The new name is given as the user types it, without suffix; the model adds ".png". The
    // default role of setData() is the edit role.
    QCOMPARE(m_page->listView()->model()->setData(item(QStringLiteral("shot")), newName), renamed);
    const QDir folder(m_folder);
    // True in both rows: after a rename it is the new file, after a refusal the other screenshot
    // that was there before.
    QCOMPARE(folder.exists(newName + QStringLiteral(".png")), true);
    QCOMPARE(folder.exists(QStringLiteral("shot.png")), !renamed);
    // A refusal is reported in exactly one box, a success in none.
    QCOMPARE(boxTexts(m_page.get(), QStringLiteral("Rename failed")).size(), renamed ? 0 : 1);
}

void ScreenshotsPageTest::refusesDropOfItsOwnFiles_data()
{
    QTest::addColumn<bool>("fromFolder");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("screenshot of the folder") << true << false;
    QTest::newRow("file from elsewhere") << false << true;
}

void ScreenshotsPageTest::refusesDropOfItsOwnFiles()
{
    QFETCH(bool, fromFolder);
    QFETCH(bool, accepted);

    const QString own = shot(QStringLiteral("own.png"));
    // Lies in the temporary directory but outside the screenshots folder, which is the only thing
    // that sets it apart for the drop.
    const QString other = m_dir->filePath(QStringLiteral("elsewhere.png"));
    TestFiles::write(other, ImageChecks::filledPng(8, 8, Qt::green));
    ScreenshotsFSModel model;
    const QModelIndex root = model.setRootPath(m_folder);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fromFolder ? own : other)});
    // Row and column -1 are Qt's way of saying that the drop lands on the parent itself, here the
    // folder.
    QCOMPARE(model.canDropMimeData(&data, Qt::CopyAction, -1, -1, root), accepted);
}

void ScreenshotsPageTest::thumbnailFollowsFileChanges()
{
    const QString path = shot(QStringLiteral("shot.png"), Qt::red);
    openPage();
    QTRY_VERIFY(item(QStringLiteral("shot")).isValid());
    const QAbstractItemModel *model = m_page->listView()->model();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    // Each poll asks for the decoration anew, as the picture is loaded in the background and is
    // not there at first.
    QTRY_COMPARE(centreColour(item(QStringLiteral("shot")).data(Qt::DecorationRole)), QColor(Qt::red));

    // Same path, new content: a thumbnail kept by path alone would stay red.
    TestFiles::write(path, ImageChecks::filledPng(64, 32, Qt::blue));
    QTRY_COMPARE(centreColour(item(QStringLiteral("shot")).data(Qt::DecorationRole)), QColor(Qt::blue));
    // The thumbnail is in the cache before its worker's signal crosses to this thread.
    QTRY_VERIFY(!changed.isEmpty());
}

// A job's result and its carrier's deletion are both on their way to the interface thread when
// the job is done; whoever flushes deferred deletions first (a nested wait does) must not drop
// the result with the carrier.
void ScreenshotsPageTest::thumbnailResultSurvivesDeferredDeletions()
{
    const QString path = shot(QStringLiteral("shot.png"), Qt::red);
    auto cache = std::make_shared<ThumbnailCache>();
    auto *job = new ThumbnailRunnable(path, cache);
    // The result object is separate from the job and is used after the job is deleted. The spy
    // connects before run(), or it could miss the signal.
    QSignalSpy ready(job->result(), &ThumbnailingResult::resultsReady);
    // Runs on this thread without a pool, so the order of the following steps is fixed.
    job->run();
    delete job; // as the pool does once the job ran
    // Deferred deletions go first here, ahead of any other posted event. This is the order in
    // which a result could be lost with its carrier.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // processEvents() alone leaves deferred deletions waiting, so those posted in the meantime are
    // flushed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(ready.count(), 1);
    QVERIFY(cache->lookup(path));
}

void ScreenshotsPageTest::copiesFilesAsUrls()
{
    // A space and non-ASCII letters check that the names survive the way into URLs and back.
    const QString first = shot(QStringLiteral("with space.png"), Qt::red, 20);
    const QString second = shot(QStringLiteral("Ünïcode.png"), Qt::red, 10);
    openPage();
    QTRY_VERIFY(item(QStringLiteral("Ünïcode")).isValid() && item(QStringLiteral("with space")).isValid());
    select({QStringLiteral("Ünïcode"), QStringLiteral("with space")});

    m_page->findChild<QAction *>(QStringLiteral("actionCopy_File_s"))->trigger();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    // The newest file comes first, which is also the order in which the two were selected.
    QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(second), QUrl::fromLocalFile(first)}));
}

void ScreenshotsPageTest::uploadsSeveralAsAlbum_data()
{
    // Name of the file the host turns down; empty when it takes them all.
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("albumWithoutId");
    QTest::addColumn<QString>("failure"); // empty: the album link is on the clipboard

    QTest::newRow("all uploaded") << QString() << false << QString();
    QTest::newRow("one upload refused") << QStringLiteral("b.png") << false
                                        << QStringLiteral("Screenshot was not uploaded successfully: too big");
    // All uploads succeed here and only the answer to the album request is incomplete.
    QTest::newRow("album without id") << QString() << true << QStringLiteral("Failed to create album");
}

void ScreenshotsPageTest::uploadsSeveralAsAlbum()
{
    QFETCH(QString, refused);
    QFETCH(bool, albumWithoutId);
    QFETCH(QString, failure);

    FakeImageHost host;
    QVERIFY(host.isListening());
    if (!refused.isEmpty())
        host.refusedFiles.insert(refused);
    host.albumWithoutId = albumWithoutId;
    for (const char *name : {"a.png", "b.png", "c.png"})
        shot(QString::fromLatin1(name));
    openPage();
    // The page is already open, so the address is looked up when the upload starts, not when the
    // page is built.
    m_services->platforms.imgurApiBase = host.endpoint().apiBase;
    QTRY_COMPARE(m_page->listView()->model()->rowCount(m_page->listView()->rootIndex()), 3);
    select({"a", "b", "c"});
    // The clipboard is shared by all rows, and a link left from an earlier one would spoil the
    // check that a failure copies nothing.
    QApplication::clipboard()->clear();

    m_page->findChild<QAction *>(QStringLiteral("actionUpload"))->trigger();
    // The question is asked inside trigger(), so the record is complete without waiting.
    QCOMPARE(m_confirmed.size(), 1);
    // The host is named without its port. Only the beginning is compared, which leaves the rest of
    // the text free.
    QVERIFY(m_confirmed.first().startsWith(QStringLiteral("Confirm Upload|You are about to upload 3 screenshots to 127.0.0.1.")));

    if (failure.isEmpty()) {
        QTRY_COMPARE(boxTexts(m_page.get(), QStringLiteral("Upload finished")).size(), 1);
        // The space in the album's id has to be encoded as %20, in the copied link and in the one
        // shown in the box.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://imgur.com/a/album%201"));
        QVERIFY(boxTexts(m_page.get(), QStringLiteral("Upload finished")).first().contains(
            QStringLiteral("href=\"https://imgur.com/a/album%201\"")));
    } else {
        // Compares the whole list, so a second box would fail the test as well.
        QTRY_COMPARE(boxTexts(m_page.get(), QStringLiteral("Failed to upload screenshots!")), QStringList{failure});
        QVERIFY(QApplication::clipboard()->text().isEmpty());
    }
    // A failed request is tried again by the job, so only the lower bound is fixed.
    QVERIFY(host.uploads().size() >= 3);
    // Only a refused file prevents the album request; in the row without an id the request is
    // still made.
    QCOMPARE(host.albums().isEmpty(), !refused.isEmpty());
    // The album is asked for after the uploads, and never after a failed one.
    QCOMPARE(host.paths().indexOf(QStringLiteral("/3/album")), refused.isEmpty() ? 3 : -1);
    // apply() is refused while an upload runs, so this waits for the end of the work before the
    // host, a local variable, is destroyed. The page lives on until cleanup().
    QTRY_VERIFY(m_page->apply());
}

void ScreenshotsPageTest::uploadsOneAndLinksIt()
{
    FakeImageHost host;
    QVERIFY(host.isListening());
    shot(QStringLiteral("a.png"));
    openPage();
    m_services->platforms.imgurApiBase = host.endpoint().apiBase;
    QTRY_VERIFY(item(QStringLiteral("a")).isValid());
    select({"a"});

    m_page->findChild<QAction *>(QStringLiteral("actionUpload"))->trigger();
    // value(0) gives an empty string if nothing was asked, so the check fails cleanly where
    // first() would be invalid on an empty list.
    QVERIFY(m_confirmed.value(0).startsWith(
        QStringLiteral("Confirm Upload|You are about to upload the selected screenshot to 127.0.0.1.")));
    QTRY_COMPARE(boxTexts(m_page.get(), QStringLiteral("Upload finished")).size(), 1);
    // A single screenshot is linked by its own address, and no album is made for it.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://i.example.test/img1.png"));
    QCOMPARE(host.albums().size(), 0);
}

void ScreenshotsPageTest::refusesApplyWhileUploading()
{
    FakeImageHost host;
    QVERIFY(host.isListening());
    // The host keeps uploads unanswered until releaseHeld(), which holds the page in the uploading
    // state for as long as the test needs.
    host.holdUploads = true;
    shot(QStringLiteral("a.png"));
    openPage();
    m_services->platforms.imgurApiBase = host.endpoint().apiBase;
    QTRY_VERIFY(item(QStringLiteral("a")).isValid());
    select({"a"});
    // Shows that apply() works with the page idle, so the later refusal comes from the upload.
    QVERIFY(m_page->apply());

    m_page->findChild<QAction *>(QStringLiteral("actionUpload"))->trigger();
    // The request has to have reached the host before the refusal is checked.
    QTRY_COMPARE(host.uploads().size(), 1);
    QVERIFY(!m_page->apply());

    host.releaseHeld();
    // Once the answer is in, the page accepts apply() again without being reopened.
    QTRY_VERIFY(m_page->apply());
    QTRY_COMPARE(boxTexts(m_page.get(), QStringLiteral("Upload finished")).size(), 1);
}

void ScreenshotsPageTest::closingMidUploadAbortsIt()
{
    FakeImageHost host;
    QVERIFY(host.isListening());
    host.holdUploads = true;
    shot(QStringLiteral("a.png"));
    openPage();
    m_services->platforms.imgurApiBase = host.endpoint().apiBase;
    QTRY_VERIFY(item(QStringLiteral("a")).isValid());
    select({"a"});
    // Starts from an empty clipboard, so a link found at the end could only come from this upload.
    QApplication::clipboard()->clear();
    m_page->findChild<QAction *>(QStringLiteral("actionUpload"))->trigger();
    QTRY_COMPARE(host.uploads().size(), 1);

    // Destroys the page while its request is open. The reset in cleanup() then finds nothing left
    // to do.
    m_page.reset();
    host.releaseHeld();
    // Runs the event loop for 50 ms to let a late answer arrive; it must not reach the destroyed
    // page or put a link on the clipboard.
    QTest::qWait(50);
    QVERIFY(QApplication::clipboard()->text().isEmpty());
}

// Creates the QApplication that the widgets, the clipboard and the queued signals need, then runs
// the private slots as tests.
QTEST_MAIN(ScreenshotsPageTest)
#include "ScreenshotsPageTest.moc"
