/*
 * Checks how the import page of the new-instance dialog turns an address into an offer, that is,
 * an enabled OK button with a suggested name. The validator is tried alone on a temporary folder;
 * the other tests open a whole dialog, give the page an address by setUrl() or by key presses, and
 * read the outcome back from the dialog. Tests of curseforge links put a canned reply on the
 * bench's server before the address goes in, then poll, because the answer comes back through the
 * event loop.
 */
#include "ui/pages/modplatform/ImportPage.h"

#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/modplatform/UrlValidator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QThread>

namespace {

// Enough of a ZIP archive for its type to be told from its content.
const QByteArray importPageTestZip = QByteArray("PK\x03\x04", 4) + QByteArray(26, '\0');

// The dialog with its import page shown.
struct ShownImportPage {
    // Declared before the dialog so that it outlives it: members are destroyed in reverse order,
    // and the dialog is built on the bench's services.
    NewInstanceBench bench;
    std::unique_ptr<NewInstanceDialog> dialog;
    // Belongs to the dialog and is null until open() has built one.
    ImportPage *page = nullptr;

    // Has to succeed before anything else here is used, since offered() dereferences the dialog.
    // It fails when the bench cannot be set up or the page cannot be selected, so tests wrap it in
    // QVERIFY.
    bool open()
    {
        if (!bench.setUp())
            return false;
        dialog = std::make_unique<NewInstanceDialog>(bench.services(), QString());
        page = dialog->importPage();
        return dialog->container()->selectPage(QStringLiteral("import"));
    }
    bool offered() const { return NewInstanceBench::okButton(*dialog)->isEnabled(); }
};

// CurseForge's record of the file "Sky.zip".
QByteArray skyRecord()
{
    return QJsonDocument(QJsonObject{{"data", QJsonObject{{"fileName", "Sky.zip"},
                                                          {"downloadUrl", "http://127.0.0.1:1/Sky.zip"}}}})
        .toJson();
}

} // namespace

// A slot with the suffix _data fills a table for the slot of the same name, which Qt Test then
// runs once for each row.
class ImportPageTest : public QObject {
    Q_OBJECT

private slots:
    void validatorStates_data()
    {
        QTest::addColumn<QString>("input"); // %1: a folder holding "x.zip"
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("existing file") << "%1/x.zip" << true;
        // Acceptable as text only: the row "folder" of localFiles_data() expects no offer for one.
        QTest::newRow("existing folder") << "%1" << true;
        QTest::newRow("missing file") << "%1/gone.zip" << false;
        QTest::newRow("web address") << "https://example.org/pack.zip" << true;
        QTest::newRow("curseforge link") << "curseforge://install?addonId=1&fileId=2" << true;
        QTest::newRow("bare words") << "my pack" << false;
        QTest::newRow("empty") << "" << false;
    }

    void validatorStates()
    {
        QFETCH(QString, input);
        QFETCH(bool, acceptable);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("x.zip")), importPageTestZip));
        // Only rows with the marker go through arg(), which warns about text without one.
        // "%1/x.zip" becomes the path of the file just written; "my pack" stays as it is.
        QString text = input.contains(QLatin1String("%1")) ? input.arg(dir.path()) : input;
        int position = 0;
        const QValidator::State state = UrlValidator().validate(text, position);
        // Input that does not pass has to be Intermediate, not Invalid: a line edit refuses a key
        // press that makes its text Invalid, so an address could not be typed through its
        // unfinished stages.
        QCOMPARE(state, acceptable ? QValidator::Acceptable : QValidator::Intermediate);
    }

    void localFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // empty: a folder
        QTest::addColumn<QString>("name");       // empty: nothing offered
        // Only the last ending is cut off, so the dot inside the name survives.
        QTest::newRow("zip") << "My Pack.final.zip" << importPageTestZip << "My Pack.final";
        // The ending is enough for this type: the content is no archive, and the pack is still
        // offered.
        QTest::newRow("mrpack") << "pack.mrpack" << QByteArray("not checked") << "pack";
        QTest::newRow("upper-case MRPACK holding a zip") << "X.MRPACK" << importPageTestZip << "X";
        QTest::newRow("text file") << "notes.txt" << QByteArray("hello") << "";
        // The empty content makes localFiles() create a folder of this name instead of a file.
        QTest::newRow("folder") << "packs" << QByteArray() << "";
    }

    void localFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        ShownImportPage shown;
        QVERIFY(shown.open());
        const QString path = shown.bench.path(file);
        // The file or folder has to exist before its path reaches the page, because the checks
        // below do not wait.
        QVERIFY(content.isEmpty() ? QDir().mkpath(path) : TestFiles::write(path, content));
        shown.page->setUrl(path);
        // Read without polling, so the page must have decided about a local path by the time
        // setUrl() returns.
        QCOMPARE(shown.offered(), !name.isEmpty());
        QCOMPARE(shown.dialog->suggestedName(), name);
        // Only the task writes, once it runs.
        QCOMPARE(QDir(shown.bench.path(QStringLiteral("instances")))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{});
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        // The name is the last part of the path, with "%20" decoded to a space and ".zip" removed.
        QTest::newRow("direct download") << "https://example.org/dl/Sky%20Pack.zip"
                                         << "Sky Pack";
        // The expected name is not the last part of this path, "42": such a link gets a name of
        // its own.
        QTest::newRow("client link")
            << "https://www.curseforge.com/minecraft/modpacks/sky/download/42?client=y"
            << "file";
        // The path ends in a slash, which leaves nothing to take a name from.
        QTest::newRow("no file name") << "https://example.org/dl/"
                                      << "";
    }

    void webAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        ShownImportPage shown;
        QVERIFY(shown.open());
        shown.page->setUrl(address);
        QCOMPARE(shown.dialog->suggestedName(), name);
        // An unnamed offer needs a typed name.
        QCOMPARE(shown.offered(), !name.isEmpty());
    }

    void curseForgeLink_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("name");  // empty: nothing offered
        QTest::addColumn<QString>("error"); // the start of the box's text; empty: no box
        const auto record = [](const QJsonObject &data) {
            return QJsonDocument(QJsonObject{{"data", data}}).toJson();
        };
        // The display name wins over the file name: "Sky 1.0", not "Sky-1.0".
        QTest::newRow("pack") << 200
                              << record({{"fileName", "Sky-1.0.zip"},
                                         {"displayName", "Sky 1.0"},
                                         {"downloadUrl", "http://127.0.0.1:1/files/Sky-1.0.zip"}})
                              << "Sky 1.0"
                              << "";
        QTest::newRow("name from the address")
            << 200
            << record({{"fileName", "Sky-1.0.zip"}, {"downloadUrl", "http://127.0.0.1:1/files/Sky-1.0.zip"}})
            << "Sky-1.0"
            << "";
        // A file named with a capital ending is expected to be refused with a message, not
        // offered.
        QTest::newRow("upper-case ZIP")
            << 200 << record({{"fileName", "Sky.ZIP"}, {"downloadUrl", "http://127.0.0.1:1/a"}}) << ""
            << "This url isn't a valid modpack !";
        // A default QJsonValue is a JSON null, so the record is there but gives no address to
        // download from.
        QTest::newRow("blocked") << 200 << record({{"fileName", "Sky.zip"}, {"downloadUrl", QJsonValue()}})
                                 << ""
                                 << "The modpack Sky.zip is blocked for third-parties!";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << ""
                                  << "Document";
        QTest::newRow("server error") << 500 << QByteArray() << ""
                                      << "";
    }

    void curseForgeLink()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        QFETCH(QString, error);
        ShownImportPage shown;
        QVERIFY(shown.open());
        TestHttpServer &server = shown.bench.profile.meta().server();
        // Registered before the link is entered, as the lookup may follow at once. The link's
        // addonId=12 and fileId=345 become the two numbers in this path.
        server.on(QStringLiteral("/cf/mods/12/files/345"), TestHttpReply::withStatus(status, reply));
        shown.page->setUrl(QStringLiteral("curseforge://install?addonId=12&fileId=345"));
        // Waiting for the request first tells a link that was never looked up from a reply that
        // was misread.
        QTRY_VERIFY(server.hits(QStringLiteral("/cf/mods/12/files/345")) > 0);
        if (!name.isEmpty()) {
            QTRY_COMPARE(shown.dialog->suggestedName(), name);
            QVERIFY(shown.offered());
            QVERIFY(!shown.page->findChild<QMessageBox *>());
            return;
        }
        // Reached only by rows without a name. Such a row passes only if an error box appears,
        // whatever text it expects.
        QMessageBox *box = nullptr;
        // The box is found as a child of the page, and it is polled for because it opens only
        // after the reply has been read.
        QTRY_VERIFY((box = shown.page->findChild<QMessageBox *>()));
        QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
        QVERIFY2(box->text().contains(error), qPrintable(box->text()));
        QVERIFY(!shown.offered());
    }

    // The file's record is read on a worker (which logs its size), and offered from there.
    void curseForgeRecordIsReadOffTheInterfaceThread()
    {
        ShownImportPage shown;
        QVERIFY(shown.open());
        TestHttpServer &server = shown.bench.profile.meta().server();
        server.on(QStringLiteral("/cf/mods/12/files/345"), TestHttpReply::ok(skyRecord()));
        // Capturing starts before the link is entered, so the worker's line cannot be missed.
        LogCapture log;
        shown.page->setUrl(QStringLiteral("curseforge://install?addonId=12&fileId=345"));
        // Once the name is shown the record has been read, so the captured log can be searched
        // without further waiting.
        QTRY_COMPARE(shown.dialog->suggestedName(), QStringLiteral("Sky"));
        const QList<QThread *> readers = log.threadsLogging(QStringLiteral("Returned CurseForge file record of"));
        QCOMPARE(readers.size(), 1);
        // Qt Test runs the slots on the thread of the application object, so the current thread
        // here is the interface thread.
        QVERIFY(readers.first() != QThread::currentThread());
    }

    void curseForgeLinkIsLookedUpOnceTypingStops()
    {
        ShownImportPage shown;
        QVERIFY(shown.open());
        TestHttpServer &server = shown.bench.profile.meta().server();
        server.on(QStringLiteral("/cf/mods/12/files/345"), TestHttpReply::ok(skyRecord()));
        // Keys are sent one character at a time, so the text passes through "fileId=3" and
        // "fileId=34", each a complete link to another file.
        QTest::keyClicks(shown.page->addressEdit(),
                         QStringLiteral("curseforge://install?addonId=12&fileId=345"));
        QTRY_COMPARE(shown.dialog->suggestedName(), QStringLiteral("Sky"));
        // Every partial link with both ids ("fileId=", "fileId=3", ...) would have been one more.
        int lookups = 0;
        // Counts requests for any file below "/cf/", because a lookup made too early would ask for
        // file 3 or 34 and not for 345.
        for (const TestHttpRequest &request : server.requests())
            lookups += request.path.startsWith(QLatin1String("/cf/")) ? 1 : 0;
        QCOMPARE(lookups, 1);
    }
};

// The .moc file has to be included below because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(ImportPageTest)
#include "ImportPageTest.moc"
