/*
 * Checks SkinList against real image files: the rows it shows, the files it keeps in the skins
 * folder and the index.json it writes there. The list reads folder, index and account when it is
 * constructed, so a test prepares those first and then calls makeList(), which also waits until
 * the images are decoded. Tests about the decoding itself construct the list directly and look at
 * it before the event loop runs. Later changes are either waited for or started with update() or
 * fileChanged().
 */
#include "minecraft/skins/SkinList.h"

#include "tests/common/TestFiles.h"
#include "tests/minecraft/skins/SkinImages.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Gives the image as PNG bytes in memory, for the account's skin data and for files whose exact
// bytes are compared later. The buffer writes straight into the array, so there is nothing to
// flush before the return.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Collects the names in row order, so comparing the result checks the sorting along with the
// contents.
QStringList names(const SkinList &list)
{
    QStringList result;
    for (int row = 0; row < list.rowCount(); ++row)
        result.append(list.data(list.index(row), Qt::DisplayRole).toString());
    return result;
}

} // namespace

class SkinListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Sorting follows the user's language; the test reads English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        // The folder is named here but not made: missingFolderIsMade() depends on its absence, and
        // the tests that put files there first call mkpath.
        m_skins = QDir(m_dir->filePath("skins"));
        // A new account with no skin set; a test that needs one calls setAccountSkin() before it
        // makes the list.
        m_account = MinecraftAccount::Ptr(new MinecraftAccount());
    }

    // The lists are locals of the tests, so they are closed and have written their index before
    // the folder is removed here.
    void cleanup()
    {
        m_account.reset();
        m_dir.reset();
    }

    void listsValidSkinsAndWritesTheIndex()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("steve.png")));
        // One file fails by its size and the next by its format, so steve is the one row and the
        // one index entry that may remain.
        QVERIFY(SkinImages::save(SkinImages::unique(128, 128), m_skins.filePath("big.png")));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("photo.jpg"), "JPG"));
        auto list = makeList();
        QCOMPARE(names(*list), QStringList{"steve"});
        QVERIFY(list->isWatching());
        const QJsonArray entries = readIndex().value("skins").toArray();
        QCOMPARE(entries.size(), 1);
        // A skin the index did not know yet gets an entry with nothing but its name and the
        // classic model filled in.
        QCOMPARE(entries.at(0).toObject(),
                 (QJsonObject{{"name", "steve"}, {"capeId", ""}, {"url", ""}, {"model", "CLASSIC"}}));
        QCOMPARE(list->data(list->index(0), Qt::SizeHintRole).toSize(), QSize(100, 66));
        QCOMPARE(list->data(list->index(0), Qt::DecorationRole).value<QImage>().size(), QSize(36, 36));
        // With a single row, index(1) is an invalid index, and asking for its data has to give an
        // empty value instead of reading past the end.
        QVERIFY(!list->data(list->index(1), Qt::DisplayRole).isValid());
    }

    void missingFolderIsMade()
    {
        auto list = makeList();
        QVERIFY(m_skins.exists());
        QCOMPARE(list->rowCount(), 0);
    }

    void indexKeepsWhatGoesWithEachSkin()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("alex.png")));
        // Three kinds of entry: alex has its file, gone has none, and ../outside points out of the
        // folder. Only the first may become a row.
        writeIndex({QJsonObject{{"name", "alex"}, {"capeId", "c1"}, {"url", "https://t.example/a"}, {"model", "SLIM"}},
                    QJsonObject{{"name", "gone"}, {"model", "SLIM"}},
                    QJsonObject{{"name", "../outside"}, {"model", "SLIM"}}});
        // The file the third entry points to really exists, so the entry is left out for leading
        // outside and not for a missing file.
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_dir->filePath("outside.png")));
        auto list = makeList();
        QCOMPARE(names(*list), QStringList{"alex"});
        const SkinModel *alex = list->skinByName("alex");
        QVERIFY(alex);
        QCOMPARE(alex->capeId(), QString("c1"));
        QCOMPARE(alex->url(), QString("https://t.example/a"));
        QCOMPARE(alex->model(), SkinModel::SLIM);
        // Look-up by name is case-sensitive, even though the sorting puts upper and lower case
        // together.
        QVERIFY(!list->skinByName("Alex"));
        QCOMPARE(list->findSkinRow("gone"), -1);
    }

    void folderChangesAreFollowed()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("one.png")));
        auto list = makeList();
        QCOMPARE(names(*list), QStringList{"one"});
        QVERIFY(SkinImages::save(SkinImages::unique(64, 32), m_skins.filePath("two.png")));
        // The watcher reports through the event loop, so the new row is waited for rather than
        // expected at once.
        QTRY_COMPARE(names(*list), (QStringList{"one", "two"}));
        QTRY_VERIFY(!list->isDecoding()); // the new skin proved one and was written
        QVERIFY(QFile::remove(m_skins.filePath("one.png")));
        QTRY_COMPARE(names(*list), QStringList{"two"});
        // Still one and two: the wait for the decoding above made sure both were written, and the
        // entry of the removed file stays until something else writes the index.
        QCOMPARE(readIndex().value("skins").toArray().size(), 2); // the removal alone writes nothing
    }

    void sortsByNameAsPeopleRead()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        // By character code B would come before a and c. The locale set in initTestCase() makes
        // the expected order hold on any machine.
        for (const char *name : {"c", "B", "a"})
            QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath(QString("%1.png").arg(name))));
        auto list = makeList();
        QCOMPARE(names(*list), (QStringList{"a", "B", "c"}));
    }

    void importRefusesWhatIsNoSkin_data()
    {
        QTest::addColumn<QString>("file"); // in the temporary folder; "" for an empty path
        QTest::addColumn<QString>("error");
        const QString wrongImage = "Skin images must be 64x64 or 64x32 pixel PNG files.";
        QTest::newRow("empty path") << "" << "Path is empty.";
        QTest::newRow("missing") << "missing.png" << "File doesn't exist.";
        QTest::newRow("folder") << "folder" << "Not a file.";
        QTest::newRow("jpg") << "photo.jpg" << wrongImage;
        // Saved with the default format, so this is a proper 64x64 PNG whose name alone is wrong.
        // The bitmap in the last row is the reverse, a right name over wrong bytes.
        QTest::newRow("png named jpg") << "renamed.jpg" << wrongImage;
        QTest::newRow("100 x 100") << "square.png" << wrongImage;
        QTest::newRow("not an image") << "text.png" << wrongImage;
        QTest::newRow("BMP named png") << "bitmap.png" << wrongImage;
    }

    void importRefusesWhatIsNoSkin()
    {
        QFETCH(QString, file);
        QVERIFY(QDir().mkpath(m_dir->filePath("folder")));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_dir->filePath("photo.jpg"), "JPG"));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_dir->filePath("renamed.jpg")));
        QVERIFY(SkinImages::save(SkinImages::unique(100, 100), m_dir->filePath("square.png")));
        QVERIFY(TestFiles::write(m_dir->filePath("text.png"), "not a png"));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_dir->filePath("bitmap.png"), "BMP"));
        auto list = makeList();
        // filePath() turns an empty name into the path of the temporary folder, which would test a
        // folder and not an empty path, so an empty string is passed on directly.
        QTEST(list->addSkinFile(file.isEmpty() ? QString() : m_dir->filePath(file)), "error");
        QVERIFY(m_skins.entryList(QDir::Files).isEmpty());
    }

    void importNeverReplacesASkin()
    {
        const QString source = m_dir->filePath("skin.png");
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), source));
        auto list = makeList();
        // The same file three times takes skin.png, skin1.png and skin2.png in turn; each import
        // moves on to the next free number.
        QCOMPARE(list->addSkinFile(source), QString());
        QCOMPARE(list->addSkinFile(source), QString());
        QCOMPARE(list->addSkinFile(source), QString());
        QVERIFY(QFileInfo::exists(m_skins.filePath("skin.png")));
        QVERIFY(QFileInfo::exists(m_skins.filePath("skin1.png")));
        QVERIFY(QFileInfo::exists(m_skins.filePath("skin2.png")));
        QCOMPARE(list->addSkinFile(source, "Mine"), QString());
        QVERIFY(QFileInfo::exists(m_skins.filePath("Mine.png")));
        // A given name that leads out of the folder is refused outright, not shortened to its last
        // part, and nothing appears one level up.
        QCOMPARE(list->addSkinFile(source, "../Escaped"), QString("Unable to copy file"));
        QVERIFY(!QFileInfo::exists(m_dir->filePath("Escaped.png")));
        // The three numbered copies and Mine; the refused import adds no row.
        QTRY_COMPARE(list->rowCount(), 4);

        // Takes the remaining names up to skin256.png, so that with skin.png, skin1.png and
        // skin2.png no number in that range is free. The files need no image in them, since a name
        // is taken by any file. The import then has to report a failure instead of replacing one
        // of them.
        for (int number = 3; number <= 256; ++number)
            QVERIFY(TestFiles::write(m_skins.filePath(QString("skin%1.png").arg(number)), "x"));
        QCOMPARE(list->addSkinFile(source), QString("Unable to copy file"));
    }

    void renameMovesTheFile()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("old.png")));
        // Not an image, so it gets no row and old stays at row 0. The rename still has to respect
        // it: a name can be taken by a file the list does not show.
        QVERIFY(TestFiles::write(m_skins.filePath("taken.png"), "someone else's file"));
        auto list = makeList();
        const QModelIndex row = list->index(0);
        QVERIFY(!list->setData(row, "taken", Qt::EditRole));
        QVERIFY(!list->setData(row, "../escaped", Qt::EditRole));
        // Names are changed through the edit role; the same value under the display role changes
        // nothing.
        QVERIFY(!list->setData(row, "new", Qt::DisplayRole));
        QCOMPARE(row.data().toString(), QString("old"));
        QCOMPARE(TestFiles::read(m_skins.filePath("taken.png")), QByteArray("someone else's file"));
        // Keeping the name counts as a success, although a file of that name exists: it is the
        // skin's own.
        QVERIFY(list->setData(row, "old", Qt::EditRole)); // unchanged

        // Attached after the refused attempts, so the count covers the real rename alone.
        QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
        QVERIFY(list->setData(row, "new", Qt::EditRole));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(row.data().toString(), QString("new"));
        QVERIFY(QFileInfo::exists(m_skins.filePath("new.png")));
        QVERIFY(!QFileInfo::exists(m_skins.filePath("old.png")));
        // The index is read while the list is still open, so the rename itself has to write it,
        // not the closing.
        QCOMPARE(readIndex().value("skins").toArray().at(0).toObject().value("name").toString(), QString("new"));
    }

    void failedMoveKeepsThePath()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("old.png")));
        auto list = makeList();
        // No events are processed between here and the rename, so the watcher cannot have told the
        // list and the row is still there. The move then fails on disk.
        QVERIFY(QFile::remove(m_skins.filePath("old.png"))); // gone before the list noticed
        QVERIFY(!list->setData(list->index(0), "new", Qt::EditRole));
        // The path may change only once the file has moved; otherwise the row would point to a
        // file that was never made.
        QCOMPARE(list->skinByName("old")->path(), m_skins.absoluteFilePath("old.png"));
    }

    void eraseRemovesFileAndRow()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("a.png")));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("b.png")));
        auto list = makeList();
        // One rowsRemoved signal shows that the row was taken out as such; a reset of the whole
        // model would give none.
        QSignalSpy removed(list.get(), &QAbstractItemModel::rowsRemoved);
        QVERIFY(list->eraseSkin("a", false));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(names(*list), QStringList{"b"});
        QVERIFY(!QFileInfo::exists(m_skins.filePath("a.png")));
        QCOMPARE(readIndex().value("skins").toArray().size(), 1);
        // The name is unknown by now, and erasing it again reports false.
        QVERIFY(!list->eraseSkin("a", false));
    }

    void upsertUpdatesOrAdds()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("a.png")));
        auto list = makeList();
        // A separate model of the same file: the list has to recognise it as the row a and change
        // that row, not add a second one.
        SkinModel changed(m_skins.absoluteFilePath("a.png"));
        changed.setCapeId("cape-9");
        changed.changeVariant(SkinModel::SLIM);
        changed.setUrl("https://t.example/u");
        list->upsertSkin(changed);
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->skinByName("a")->capeId(), QString("cape-9"));
        // The arms differ between the models, so the shown picture has to be drawn again for the
        // slim one; true asks for slim arms.
        QCOMPARE(list->data(list->index(0), Qt::DecorationRole).value<QImage>(),
                 SkinModel::frontPreview(changed.texture(), true));
        QCOMPARE(readIndex().value("skins").toArray().at(0).toObject().value("model").toString(), QString("SLIM"));

        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("b.png")));
        // The file is new, so this time a row is added, and it lands after a in the sort order.
        list->upsertSkin(SkinModel(m_skins.absoluteFilePath("b.png")));
        QCOMPARE(list->findSkinRow("b"), 1);
    }

    void accountSkinWithKnownUrlTakesItsCapeAndModel()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("mine.png")));
        // The index says classic while the account says slim for the same url. The url makes the
        // match, and then the account's model and cape win over the index; no second file is
        // saved.
        writeIndex({QJsonObject{{"name", "mine"}, {"url", "https://t.example/texture/abc"}, {"model", "CLASSIC"}}});
        setAccountSkin("Steve", "https://t.example/texture/abc", "slim");
        auto list = makeList();
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->rowOfAccountSkin(), 0);
        QCOMPARE(list->skinByName("mine")->model(), SkinModel::SLIM);
        QCOMPARE(list->skinByName("mine")->capeId(), QString("cape-2"));
    }

    // Neither the account nor the imported file was given a url here. Two missing urls must not
    // count as a match, or an imported skin would show as the one being worn.
    void accountWithoutSkinWearsNoneOfTheImported()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("imported.png")));
        auto list = makeList();
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->rowOfAccountSkin(), -1);
    }

    void newAccountSkinIsSavedBesideTheOthers_data()
    {
        QTest::addColumn<QString>("player");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("playerFileTaken");
        QTest::addColumn<QString>("savedAs");
        QTest::newRow("player name") << "Steve" << "https://t.example/texture/abc" << false << "Steve.png";
        // The player's name is tried first. When that file exists, the last part of the texture's
        // url is used, here abc.
        QTest::newRow("player name taken") << "Steve" << "https://t.example/texture/abc" << true << "abc.png";
        // Decoded, the end of the url reads ../../evil, and again only the part after the last
        // slash may name the file.
        QTest::newRow("texture name with slashes")
            << "Steve" << "https://t.example/texture/..%2F..%2Fevil" << true << "evil.png";
    }

    void newAccountSkinIsSavedBesideTheOthers()
    {
        QFETCH(QString, player);
        QFETCH(QString, url);
        QFETCH(bool, playerFileTaken);
        QFETCH(QString, savedAs);
        QVERIFY(QDir().mkpath(m_skins.path()));
        // 64x32 against the account's 64x64, so the two can't be confused when the taken file is
        // compared at the end.
        const QByteArray taken = pngBytes(SkinImages::unique(64, 32));
        if (playerFileTaken)
            QVERIFY(TestFiles::write(m_skins.filePath(player + ".png"), taken));
        QImage skin = SkinImages::unique(64, 64);
        setAccountSkin(player, url, "CLASSIC", pngBytes(skin));
        auto list = makeList();
        const QString path = m_skins.absoluteFilePath(savedAs);
        QVERIFY2(QFileInfo::exists(path), qPrintable(m_skins.entryList().join(", ")));
        // Images are equal only if their formats are too, and the format a file loads in is the
        // reader's choice, so it is converted to that of the original first.
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_ARGB32), skin);
        if (playerFileTaken)
            QCOMPARE(TestFiles::read(m_skins.filePath(player + ".png")), taken);
        // The worn skin has to be the row just saved: for Steve.png the row is looked up as Steve.
        QCOMPARE(list->rowOfAccountSkin(), list->findSkinRow(QFileInfo(savedAs).completeBaseName()));
        const SkinModel *saved = list->skinByName(QFileInfo(savedAs).completeBaseName());
        QCOMPARE(saved->url(), url);
        QCOMPARE(saved->capeId(), QString("cape-2"));
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty()); // nothing outside the folder

        // Read again, the skin is known by its url and not saved a second time.
        const int files = m_skins.entryList(QDir::Files).size();
        // Closed first on purpose: a plain assignment would make the second list before the first
        // one is destroyed, and so before it wrote its index for the last time.
        list.reset();
        list = makeList();
        QCOMPARE(m_skins.entryList(QDir::Files).size(), files);
    }

    // The account's skin comes from the game services: bytes that are no skin, or that declare
    // an image larger than a skin can be, are neither decoded nor kept.
    void accountSkinThatIsNoSkinIsNotKept_data()
    {
        QTest::addColumn<QByteArray>("data");
        // A single colour compresses to few bytes, so the data looks harmless by its length and
        // gives its size away only in the image header.
        QImage huge(2048, 2048, QImage::Format_ARGB32);
        huge.fill(qRgba(1, 2, 3, 255));
        QTest::newRow("larger than a skin") << pngBytes(huge);
        QTest::newRow("not an image") << QByteArray("<html>not a skin</html>");
    }

    void accountSkinThatIsNoSkinIsNotKept()
    {
        QFETCH(QByteArray, data);
        QVERIFY(QDir().mkpath(m_skins.path()));
        setAccountSkin("Steve", "https://t.example/texture/abc", "CLASSIC", data);
        auto list = makeList();
        QCOMPARE(list->rowOfAccountSkin(), -1);
        // Looks for images alone, because the list may have written its index into the folder.
        QVERIFY2(m_skins.entryList({"*.png"}, QDir::Files).isEmpty(), qPrintable(m_skins.entryList().join(", ")));
    }

    void unreadableIndexIsKeptAside()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("a.png")));
        QVERIFY(TestFiles::write(m_skins.filePath("index.json"), "{\"skins\": [ broken"));
        // Has to be set before the list is made, as the message comes while the index is read. It
        // also makes the message a requirement: the test fails if it never appears.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Couldn't load skins json:"));
        auto list = makeList();
        QCOMPARE(names(*list), QStringList{"a"});
        // The broken text is kept byte for byte under another name, and a fresh index with the one
        // skin found takes its place.
        QCOMPARE(TestFiles::read(m_skins.filePath("index-old.json")), QByteArray("{\"skins\": [ broken"));
        QCOMPARE(readIndex().value("skins").toArray().size(), 1);
    }

    void dropImportsLocalFiles()
    {
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_dir->filePath("first.png")));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 32), m_dir->filePath("second.png")));
        auto list = makeList();
        QMimeData data;
        // The web address stands between two local files, so it has to be skipped without ending
        // the import of what follows.
        data.setUrls({QUrl::fromLocalFile(m_dir->filePath("first.png")), QUrl("https://skins.example/x.png"),
                      QUrl::fromLocalFile(m_dir->filePath("second.png"))});
        // An ignored drop is accepted but must import nothing. Had it, the copy below would find
        // the names taken and add first1 and second1, and the comparison of the names would fail.
        // A move is refused, since the source files stay where they are.
        QVERIFY(list->dropMimeData(&data, Qt::IgnoreAction, -1, -1, {}));
        QVERIFY(!list->dropMimeData(&data, Qt::MoveAction, -1, -1, {}));
        QVERIFY(list->dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
        QTRY_COMPARE(names(*list), (QStringList{"first", "second"}));
        QMimeData text;
        text.setText("first.png");
        QVERIFY(!list->dropMimeData(&text, Qt::CopyAction, -1, -1, {}));
        QCOMPARE(list->mimeTypes(), QStringList{"text/uri-list"});
        // The invalid index stands for the empty space around the rows, which has to accept drops
        // too.
        QVERIFY(list->flags({}).testFlag(Qt::ItemIsDropEnabled));
        QVERIFY(list->flags(list->index(0)).testFlag(Qt::ItemIsEditable));
    }

    // Decoding every image of the folder could hold the window for seconds: the rows come at
    // once with a blank image, and the images follow from a worker.
    void decodesImagesOffTheInterfaceThread_data()
    {
        QTest::addColumn<int>("skins");
        QTest::newRow("a few") << 3;
        QTest::newRow("more than one batch") << 70;
    }

    void decodesImagesOffTheInterfaceThread()
    {
        QFETCH(int, skins);
        QVERIFY(QDir().mkpath(m_skins.path()));
        QStringList expected;
        for (int i = 0; i < skins; ++i) {
            // Padded to three digits, as in skin007, so that the order by name is the order in
            // which the files are made and expected can be compared as it stands.
            expected.append(QString("skin%1").arg(i, 3, 10, QChar('0')));
            QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath(expected.last() + ".png")));
        }
        QVERIFY(SkinImages::save(SkinImages::unique(128, 128), m_skins.filePath("big.png")));
        writeIndex({QJsonObject{{"name", "skin000"}, {"capeId", "c1"}, {"url", "https://t.example/a"}, {"model", "SLIM"}}});
        // Not through makeList(), which would wait for the very decoding that is to be observed.
        // The model tester is attached by hand for the same reason, and checks the signals while
        // rows change and go.
        auto list = std::make_unique<SkinList>(nullptr, m_skins.path(), m_account);
        QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Nothing was decoded yet: an image can only come through the event loop.
        QCOMPARE(list->rowCount(), skins + 1);
        QVERIFY(list->isDecoding());
        QCOMPARE(list->skinByName("skin000")->capeId(), QString("c1"));
        for (int row = 0; row < list->rowCount(); ++row) {
            QVERIFY(!list->skinByName(list->index(row).data().toString())->hasValidImage());
            // A view draws this image right away, so it has to be a blank one and not a null one.
            QVERIFY(!list->data(list->index(row), Qt::DecorationRole).value<QImage>().isNull());
        }

        QTRY_VERIFY_WITH_TIMEOUT(!list->isDecoding(), 20000);
        QCOMPARE(names(*list), expected); // the one that is no skin left
        // The finished picture has to have slim arms, since the model read from the index is SLIM;
        // the worker must not fall back to the classic one.
        QCOMPARE(list->skinByName("skin000")->preview(),
                 SkinModel::frontPreview(SkinModel::normalizeTexture(SkinImages::unique(64, 64)), true));
        for (const QString &name : std::as_const(expected))
            QVERIFY2(list->skinByName(name)->hasValidImage(), qPrintable(name));
        const QJsonArray entries = readIndex().value("skins").toArray();
        QCOMPARE(entries.size(), skins);
        // skin000 sorts first, so its entry is at 0. Its cape came from the old index and has to
        // survive the rewriting after the decoding.
        QCOMPARE(entries.at(0).toObject().value("capeId").toString(), QString("c1"));
    }

    // An edit made while images are decoded (a downloaded skin's address, arm model and cape, a
    // rename, a deletion) is kept when the images come, in the rows and in the index.
    void editWhileDecodingIsKept_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("newFile"); // the edited skin came after the list was read
        // Every edit is run twice, giving eight rows: once on a skin the index knows and once on a
        // file that has just come and has no entry.
        for (const bool newFile : {false, true}) {
            const char *when = newFile ? ", on a file that just came" : ", when the list opens";
            for (const char *edit : {"address, model and cape", "rename", "delete", "model of the row"})
                QTest::newRow(qPrintable(QString(edit) + when)) << QString(edit) << newFile;
        }
    }

    void editWhileDecodingIsKept()
    {
        QFETCH(QString, edit);
        QFETCH(bool, newFile);
        QVERIFY(QDir().mkpath(m_skins.path()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("a.png")));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 32), m_skins.filePath("other.png")));
        // The second entry is a bystander: its url has to come through every edit of the other
        // skin unchanged.
        writeIndex({QJsonObject{{"name", "a"}, {"capeId", "c0"}, {"url", ""}, {"model", "CLASSIC"}},
                    QJsonObject{{"name", "other"}, {"capeId", ""}, {"url", "https://t.example/o"}, {"model", "SLIM"}}});
        auto list = std::make_unique<SkinList>(nullptr, m_skins.path(), m_account);
        QString name = "a";
        if (newFile) {
            QTRY_VERIFY(!list->isDecoding());
            // As a download does: the file comes, the watcher has the folder read again, and
            // the dialog gives the new skin its address.
            name = "downloaded";
            QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath(name + ".png")));
            // Called directly instead of waiting for the watcher, so that the decoding has only
            // just begun when the edit is made.
            list->update();
        }
        // The condition the whole test rests on; with the decoding already over, the edit would
        // prove nothing.
        QVERIFY(list->isDecoding());
        const QString path = m_skins.absoluteFilePath(name + ".png");
        QJsonObject kept; // the edited skin's entry in the end, empty when it is gone
        if (edit == "address, model and cape") {
            SkinModel skin(path, SkinModel::Reading::Later);
            skin.setUrl("https://t.example/new");
            skin.changeVariant(SkinModel::SLIM);
            skin.setCapeId("cape-2");
            list->upsertSkin(skin);
            kept = {{"name", name}, {"capeId", "cape-2"}, {"url", "https://t.example/new"}, {"model", "SLIM"}};
        } else if (edit == "rename") {
            const int row = list->findSkinRow(name);
            QVERIFY(row >= 0);
            QVERIFY(list->setData(list->index(row), "renamed", Qt::EditRole));
            // The cape depends on where the skin came from: a has c0 from the index, while the new
            // file has no entry and so no cape.
            kept = {{"name", "renamed"}, {"capeId", newFile ? "" : "c0"}, {"url", ""}, {"model", "CLASSIC"}};
        } else if (edit == "delete") {
            QVERIFY(list->eraseSkin(name, false));
        } else {
            // The row is changed through its pointer, which sends the list no signal. Until the
            // list closes, the index on disk still says CLASSIC.
            SkinModel *skin = list->skinByName(name);
            QVERIFY(skin);
            skin->changeVariant(SkinModel::SLIM); // saved when the list closes
            kept = {{"name", name}, {"capeId", newFile ? "" : "c0"}, {"url", ""}, {"model", "SLIM"}};
        }

        QTRY_VERIFY(!list->isDecoding());
        // Reading the folder again must not bring old values back from the index; for the edit
        // through the pointer the row is newer than the file.
        list->update(); // as the watcher does after the index was written
        QTRY_VERIFY(!list->isDecoding());
        // After a rename or a deletion the old name has to be gone. For a deletion kept is empty,
        // its name is undefined and equals no string, so the right side is false as wanted.
        QCOMPARE(list->findSkinRow(name) >= 0, kept.value("name") == name);
        QCOMPARE(list->skinByName("other")->url(), QString("https://t.example/o"));
        const QString finalName = kept.value("name").toString();
        if (!kept.isEmpty()) {
            const SkinModel *skin = list->skinByName(finalName);
            QVERIFY(skin);
            QVERIFY(skin->hasValidImage());
            QCOMPARE(skin->toJson(), kept);
            // The picture has to fit the model after the edit: an image decoded for classic arms
            // must not be left on a skin that became slim.
            QCOMPARE(skin->preview(), SkinModel::frontPreview(skin->texture(), skin->model() == SkinModel::SLIM));
        }
        // Closing writes what is still unsaved, so the index is read after it.
        list.reset();
        QJsonObject written;
        QStringList writtenNames;
        for (const QJsonValue &entry : readIndex().value("skins").toArray()) {
            writtenNames.append(entry.toObject().value("name").toString());
            if (writtenNames.last() == finalName)
                written = entry.toObject();
        }
        // For a deletion no entry matches the empty final name, so written stays empty and equals
        // the empty kept.
        QCOMPARE(written, kept);
        QVERIFY(writtenNames.contains("other"));
        QCOMPARE(writtenNames.contains(name), kept.value("name") == name);
    }

    // The row keeps its image until the file's new one is decoded.
    void fileReplacedShowsItsNewImage_data()
    {
        QTest::addColumn<bool>("folderRead");
        QTest::newRow("folder read again") << true;
        QTest::newRow("file changed") << false;
    }

    void fileReplacedShowsItsNewImage()
    {
        QFETCH(bool, folderRead);
        QVERIFY(QDir().mkpath(m_skins.path()));
        const QString path = m_skins.absoluteFilePath("a.png");
        QImage old = SkinImages::unique(64, 64);
        QVERIFY(SkinImages::save(old, path));
        auto list = makeList();
        // The list holds textures in normalised form, so the expected images go through the same
        // function before they are compared.
        const QImage oldTexture = SkinModel::normalizeTexture(old);
        QCOMPARE(list->skinByName("a")->texture(), oldTexture);
        QImage replacement = SkinImages::unique(64, 32);
        QVERIFY(SkinImages::save(replacement, path));
        // Two ways in for the same news: the folder read as a whole, or a notice about the one
        // file. Both have to end with the new image.
        if (folderRead)
            list->update();
        else
            list->fileChanged(path);
        // No events have run since the change, so the worker's result cannot be in yet. The old
        // texture is still there, and the row does not turn blank in between.
        QCOMPARE(list->skinByName("a")->texture(), oldTexture);
        QVERIFY(list->isDecoding());
        QTRY_VERIFY(!list->isDecoding());
        QCOMPARE(list->skinByName("a")->texture(), SkinModel::normalizeTexture(replacement));
    }

    // Every change in the folder reads it again: a file that proved no skin is not decoded
    // again (its row showing and going each time) until the file changes.
    void fileThatIsNoSkinWaitsUntilItChanges()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath("a.png")));
        QVERIFY(SkinImages::save(SkinImages::unique(128, 128), m_skins.filePath("big.png")));
        auto list = makeList();
        QCOMPARE(names(*list), QStringList{"a"});
        // big.png is still in the folder and unchanged, so this reading must neither show a row
        // for it nor start the worker.
        list->update();
        QCOMPARE(names(*list), QStringList{"a"});
        QVERIFY(!list->isDecoding());
        // A valid size this time. The file differs from the one that was refused, so it gets
        // another try.
        QVERIFY(SkinImages::save(SkinImages::unique(64, 32), m_skins.filePath("big.png")));
        list->update();
        QTRY_VERIFY(!list->isDecoding());
        QCOMPARE(names(*list), (QStringList{"a", "big"}));
    }

    // Closed with images still being decoded, the list waits for the worker and keeps the index.
    void closedWhileDecodingKeepsTheIndex()
    {
        QVERIFY(QDir().mkpath(m_skins.path()));
        // Enough images to keep the worker busy until the list is closed a few lines further down.
        for (int i = 0; i < 200; ++i)
            QVERIFY(SkinImages::save(SkinImages::unique(64, 64), m_skins.filePath(QString("skin%1.png").arg(i))));
        writeIndex({QJsonObject{{"name", "skin0"}, {"capeId", "c1"}, {"url", "https://t.example/a"}, {"model", "SLIM"}}});
        auto list = std::make_unique<SkinList>(nullptr, m_skins.path(), m_account);
        // As the dialog does once an upload is done: the skin learns its address.
        SkinModel *uploaded = list->skinByName("skin1");
        QVERIFY(uploaded);
        uploaded->setUrl("https://t.example/uploaded");
        QVERIFY(list->isDecoding());
        // Destroys the list in the middle of its work. What it writes now has to include the skins
        // whose images never came.
        list.reset();
        // Delivers whatever the worker may have queued for the list, which no longer exists and
        // must not be reached by it.
        QCoreApplication::processEvents();
        QHash<QString, QJsonObject> entries;
        for (const QJsonValue &entry : readIndex().value("skins").toArray())
            entries.insert(entry.toObject().value("name").toString(), entry.toObject());
        // One entry for each file: an image not decoded yet is no reason to take the skin for an
        // invalid one and drop its entry.
        QCOMPARE(entries.size(), 200);
        QCOMPARE(entries.value("skin0"),
                 (QJsonObject{{"name", "skin0"}, {"capeId", "c1"}, {"url", "https://t.example/a"}, {"model", "SLIM"}}));
        QCOMPARE(entries.value("skin1").value("url").toString(), QString("https://t.example/uploaded"));
        auto reopened = makeList();
        QCOMPARE(reopened->rowCount(), 200);
    }

private:
    // Once the images it found are decoded.
    std::unique_ptr<SkinList> makeList()
    {
        auto list = std::make_unique<SkinList>(nullptr, m_skins.path(), m_account);
        m_tester = std::make_unique<QAbstractItemModelTester>(list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (!QTest::qWaitFor([&list] { return !list->isDecoding(); }, 20000))
            qWarning() << "The skin images were not decoded in time";
        return list;
    }

    // Gives the account a skin and a worn cape, cape-2, which is why the tests expect that cape on
    // the account's skin. It has no effect on a list already made, so it is called before
    // makeList(). Without data the skin is a valid 64x64 image.
    void setAccountSkin(const QString &player, const QString &url, const QString &variant,
                        const QByteArray &data = pngBytes(SkinImages::unique(64, 64)))
    {
        AccountProfile &profile = m_account->accountData().profile;
        profile.id = "0123456789abcdef0123456789abcdef";
        profile.name = player;
        profile.skin = {"skin-1", url, variant, data};
        profile.capes.insert("cape-2", {"cape-2", "https://t.example/c", "Cape", {}});
        profile.currentCape = "cape-2";
    }

    // Text that is no JSON object gives an empty object, so a broken index shows up as a wrong
    // number of entries in the caller's comparison.
    QJsonObject readIndex() const
    {
        return QJsonDocument::fromJson(TestFiles::read(m_skins.filePath("index.json"))).object();
    }

    // The skins folder has to exist already. A failed write marks the test as failed but returns
    // from this helper only, so the calling test runs on.
    void writeIndex(const QJsonArray &entries) const
    {
        QVERIFY(TestFiles::write(m_skins.filePath("index.json"), QJsonDocument(QJsonObject{{"skins", entries}}).toJson()));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QDir m_skins;
    MinecraftAccount::Ptr m_account;
    // A member because it has to go on watching after makeList() has returned the list; the next
    // call replaces it.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

QTEST_GUILESS_MAIN(SkinListTest)
#include "SkinListTest.moc"
