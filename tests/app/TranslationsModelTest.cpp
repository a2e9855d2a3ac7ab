/*
 * Checks how TranslationsModel builds its rows from a built-in language, a language index and
 * local files, how applying a language changes translated texts and the default locale, and how
 * downloads bring in missing files. Each test creates its own TranslationsFixture, fills the
 * folder or the loopback server, and then builds the model, whose constructor reads the folder and
 * fetches the index if there is none. Translators and the default locale belong to the whole
 * process, so tests must not leave them changed for the next one. Row order and the automatic
 * choice of a language depend on the system locale, which main() fixes before the application
 * object exists.
 */
#include "app/translations/POTranslator.h"
#include "app/translations/TranslationsModel.h"
#include "core/settings/INISettingsObject.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"

#include <QAbstractItemModelTester>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace {

QByteArray fixture(const QString &key)
{
    // QM_FIXTURE_DIR must be defined by the build as a string literal, because it is joined to the
    // file name at compile time.
    return TestFiles::read(QStringLiteral(QM_FIXTURE_DIR "/zlr_%1.qm").arg(key));
}

// The hash and size come from the content, so a server reply with the same bytes matches the index
// and other bytes do not. The counts give the completeness: 5 translated and 5 untranslated make
// 50.0%.
QJsonObject entry(const QString &file, const QByteArray &content, int translated = 10, int untranslated = 0,
                  int fuzzy = 0)
{
    return {{"file", file},
            {"sha1", QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex())},
            {"size", int(content.size())},
            {"translated", translated},
            {"untranslated", untranslated},
            {"fuzzy", fuzzy}};
}

// Version and type can be changed so that tests can build an index the model must refuse.
QByteArray indexJson(const QJsonObject &languages, int version = 2, const QString &type = "ZLR-TRANSLATION-INDEX")
{
    return QJsonDocument(QJsonObject{{"file_type", type}, {"version", version}, {"languages", languages}}).toJson();
}

} // namespace

// Everything one model needs: its folder, settings, a download cache and the loopback server.
struct TranslationsFixture {
    // Declared first because settings and cache take their paths from it; being destroyed last,
    // the folder outlives the objects that use it.
    QTemporaryDir dir;
    INISettingsObject settings;
    QNetworkAccessManager network;
    HttpMetaCache cache;
    // Holds pointers to the settings, network manager and cache above, so it is declared after
    // them and destroyed before them.
    TestServices services;
    TestHttpServer server;

    TranslationsFixture() : settings(dir.filePath("global.cfg")), cache(dir.filePath("metacache"))
    {
        // Language starts empty, which stands for no choice made yet.
        settings.registerSettingKey("Language", QString());
        settings.registerSettingKey("UseSystemLocale", false);
        settings.registerSettingKey("NumberOfConcurrentDownloads", 6);
        cache.registerBase("translations", folder());
        cache.loadFile();
        // The model's constructor receives just a folder and an address, so these services have to
        // be set before a model is built.
        services.settings = &settings;
        services.networkManager = &network;
        services.cache = &cache;
    }

    QString folder() const { return dir.filePath("translations"); }
    bool write(const QString &name, const QByteArray &content) const
    {
        return TestFiles::write(folder() + '/' + name, content);
    }
    std::unique_ptr<TranslationsModel> model()
    {
        // The address ends in a slash and the names from the index are appended to it: fr.qm is
        // requested as /fr.qm. The model uses the fixture's services, so it must be destroyed
        // before the fixture.
        return std::make_unique<TranslationsModel>(folder(), server.url("/").toString());
    }
};

class TranslationsModelTest : public QObject {
    Q_OBJECT

private:
    // Returns the language keys in row order. Tests that are not about the order sort the result,
    // so that they do not depend on the locale.
    static QStringList keys(const TranslationsModel &model)
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.append(model.index(row, 0).data(Qt::UserRole).toString());
        return result;
    }

private slots:
    void cleanup()
    {
        // applyLanguage() sets the default locale of the process; without this reset the next test
        // would start with the last language applied.
        QLocale::setDefault(QLocale::c());
    }

    void localFilesMakeRows()
    {
        TranslationsFixture f;
        QVERIFY(f.write("index_v2.json", indexJson({{"de_DE", entry("de.qm", "x")}})));
        // German has both a compiled and a text file; the text file must win, as the PO check
        // below shows.
        QVERIFY(f.write("zlr_de_DE.qm", fixture("de_DE")));
        QVERIFY(f.write("de_DE.po", "msgid \"a\"\nmsgstr \"b\"\n"));
        QVERIFY(f.write("zlr_it_IT.qm", fixture("de_DE"))); // no such language in the index
        // A text file makes a row even without an index entry, unlike the compiled Italian file
        // above. Being empty, it has 0 messages in total, which is shown as 100.0%.
        QVERIFY(f.write("nl_NL.po", ""));
        QVERIFY(f.write("notes.txt", "x"));
        auto model = f.model();
        // The tester checks the model's structure and signals, and reports violations as failures
        // of this test.
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        QStringList sorted = keys(*model);
        sorted.sort();
        QCOMPARE(sorted, QStringList({"de_DE", "en_US", "nl_NL"}));
        QCOMPARE(model->findLanguage("de_DE")->localFileType, Language::FileType::PO);
        const Language *dutch = model->findLanguage("nl_NL");
        QCOMPARE(dutch->localFileType, Language::FileType::PO);
        QCOMPARE(dutch->total, 0u);
        // The row is looked up by key because its position depends on the sorting by locale.
        const int dutchRow = int(keys(*model).indexOf("nl_NL"));
        QCOMPARE(model->index(dutchRow, 1).data().toString(), QStringLiteral("100.0%"));
        QCOMPARE(model->index(dutchRow, 0).data().toString(), QStringLiteral("Nederlands"));
    }

    void changedIndexUpdatesTheCompleteness()
    {
        TranslationsFixture f;
        f.settings.setValue("Language", "en_US");
        QVERIFY(f.write("index_v2.json", indexJson({{"de_DE", entry("de.qm", "x", 5, 5)}})));
        auto model = f.model();
        const int row = int(keys(*model).indexOf("de_DE"));
        QCOMPARE(model->index(row, 1).data().toString(), QStringLiteral("50.0%"));
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

        QVERIFY(f.write("index_v2.json", indexJson({{"de_DE", entry("de.qm", "x", 10, 0)}})));
        // Calls the slot by name, as a change in the folder would, instead of waiting for a file
        // watcher. Model and test share a thread, so the call is direct and the new values are
        // there when it returns.
        QVERIFY(QMetaObject::invokeMethod(model.get(), "translationDirChanged", Q_ARG(QString, f.folder())));

        QCOMPARE(model->index(row, 1).data().toString(), QStringLiteral("100.0%"));
        // A view repaints only the cells the model names.
        const bool completenessNamed = std::any_of(changed.cbegin(), changed.cend(), [row](const QList<QVariant> &args) {
            // A signal names a rectangle of cells; it counts if that covers this row and column 1.
            // One that covers only column 0 would leave the old percentage on screen.
            const QModelIndex from = args.at(0).toModelIndex();
            const QModelIndex to = args.at(1).toModelIndex();
            return from.row() <= row && row <= to.row() && from.column() <= 1 && 1 <= to.column();
        });
        QVERIFY(completenessNamed);
    }

    void indexReading_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("error"); // empty: no error logged
        const QJsonObject two{{"fr_FR", entry("fr.qm", "x")}, {"es_ES", entry("es.qm", "x")}};
        QTest::newRow("version 2") << indexJson(two) << QStringList{"en_US", "es_ES", "fr_FR"} << "";
        QTest::newRow("version 1") << indexJson(two, 1) << QStringList{"en_US", "es_ES", "fr_FR"} << "";
        // An unknown version or file type rejects the whole index, so just the built-in language
        // remains.
        QTest::newRow("version 3") << indexJson(two, 3) << QStringList{"en_US"}
                                   << "index file is of unknown format version 3";
        QTest::newRow("other file type") << indexJson(two, 2, "SOMETHING") << QStringList{"en_US"}
                                         << "index file is of unknown file type SOMETHING";
        // The index claims 1 translated and 99 untranslated messages; the test then expects a
        // total of 0, so these counts must not reach the built-in row.
        QTest::newRow("built-in member ignored")
            << indexJson({{"en_US", entry("en.qm", "x", 1, 99)}}) << QStringList{"en_US"} << "";
        // Keys with path separators or spaces are dropped one by one, and the valid key after them
        // is still read. A key becomes part of a local file name, so it must not lead out of the
        // folder.
        QTest::newRow("key that is no file name")
            << indexJson({{"../../evil", entry("e.qm", "x")}, {"a b", entry("e.qm", "x")}, {"fr_FR", entry("fr.qm", "x")}})
            << QStringList{"en_US", "fr_FR"} << "";
        // QJsonObject keeps its keys sorted, so the walk goes aa, bb, cc. It keeps aa, fails at bb
        // and never reaches cc.
        QTest::newRow("member without sha1 stops the walk")
            << indexJson({{"aa", entry("a.qm", "x")}, {"bb", QJsonObject{{"file", "b.qm"}, {"size", 1}}},
                      {"cc", entry("c.qm", "x")}})
            << QStringList{"aa", "en_US"} << "'sha1' is missing";
        QTest::newRow("not json") << QByteArray("{") << QStringList{"en_US"} << "Document: Error parsing JSON";
    }

    void indexReading()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);
        TranslationsFixture f;
        QVERIFY(f.write("index_v2.json", document));
        // Must be set before the model is built, since the constructor reads the index and logs
        // the error. An expected message that does not come also fails the test. The text is
        // escaped because it is matched inside a pattern.
        if (!error.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Translations Download Failed:.*" + QRegularExpression::escape(error)));
        auto model = f.model();
        QStringList sorted = keys(*model);
        sorted.sort();
        QCOMPARE(sorted, expected);
        // The built-in row must be intact in every case, including those where the index could not
        // be read.
        QVERIFY(model->findLanguage("en_US")->updated);
        QCOMPARE(model->findLanguage("en_US")->total, 0u);
    }

    void unknownLanguageSelectsTheBuiltIn()
    {
        TranslationsFixture f;
        QVERIFY(f.write("index_v2.json", indexJson({})));
        auto model = f.model();
        // Returns true although the key is unknown: falling back to the built-in language counts
        // as success.
        QVERIFY(model->applyLanguage("xx_YY"));
        QCOMPARE(model->selectedLanguage(), QStringLiteral("en_US"));
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        // With no translator installed, the source text comes back unchanged.
        QCOMPARE(QCoreApplication::translate("Test", "Hello"), QStringLiteral("Hello"));
        QCOMPARE(model->currentLanguageIndex().data(Qt::UserRole).toString(), QStringLiteral("en_US"));
    }

    void appliedLanguagesTranslate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("compiled") << "zlr_de_DE.qm" << fixture("de_DE") << "Hallo";
        // msgctxt has to equal the context given to translate(), here Test, for the message to be
        // found.
        QTest::newRow("text") << "de_DE.po" << QByteArray("msgctxt \"Test\"\nmsgid \"Hello\"\nmsgstr \"Servus\"\n")
                              << "Servus";
    }

    void appliedLanguagesTranslate()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TranslationsFixture f;
        // The index describes the same content as the local file, for the compiled and the text
        // case alike.
        QVERIFY(f.write("index_v2.json", indexJson({{"de_DE", entry("de.qm", content)}})));
        QVERIFY(f.write(file, content));
        {
            // The scope ends the model's life while German is applied again, so the check after it
            // shows that the destructor removes the translators, not that a switch to English did.
            auto model = f.model();
            QVERIFY(model->applyLanguage("de_DE"));
            QCOMPARE(QCoreApplication::translate("Test", "Hello"), expected);
            QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
            // Going back to English must remove the German translator, not just add another one.
            QVERIFY(model->applyLanguage("en_US"));
            QCOMPARE(QCoreApplication::translate("Test", "Hello"), QStringLiteral("Hello"));
            QVERIFY(model->applyLanguage("de_DE"));
        }
        // The translators go with the model.
        QCOMPARE(QCoreApplication::translate("Test", "Hello"), QStringLiteral("Hello"));
    }

    void systemLanguagesComeFirst()
    {
        TranslationsFixture f;
        QVERIFY(f.write("index_v2.json", indexJson({{"fr_FR", entry("f", "x")}, {"de", entry("d", "x")},
                                                {"de_AT", entry("a", "x")}, {"da_DK", entry("k", "x")}})));
        auto model = f.model();
        const QStringList rows = keys(*model);
        // With the system locale de_AT, both German entries lead. Their order between themselves
        // is left open, hence the comparison as sets.
        QCOMPARE(QSet<QString>(rows.begin(), rows.begin() + 2), QSet<QString>({"de", "de_AT"}));
        // The others are sorted by their native names, not by key; by key da_DK would come before
        // en_US.
        QCOMPARE(rows.mid(2), QStringList({"en_US", "da_DK", "fr_FR"})); // American English, dansk, français
    }

    void downloadsTheIndexAndTheChosenLanguage()
    {
        TranslationsFixture f;
        const QByteArray french = fixture("fr_FR");
        // The replies are registered before the model is built, because its constructor already
        // sends the request for the index.
        f.server.on("/index_v2.json", TestHttpReply::ok(indexJson({{"fr_FR", entry("fr.qm", french)}})));
        f.server.on("/fr.qm", TestHttpReply::ok(french));
        f.settings.setValue("Language", "fr_FR");

        auto model = f.model(); // no index yet: fetched at once
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_VERIFY(model->findLanguage("fr_FR"));
        // The file is stored under the language key, zlr_fr_FR.qm, although the index and the
        // server call it fr.qm.
        QTRY_COMPARE(TestFiles::read(f.folder() + "/zlr_fr_FR.qm"), french);
        QCOMPARE(f.server.hits("/fr.qm"), 1);
        // Nothing in the test applies French: the Language setting alone makes the model load the
        // file once it has arrived.
        QTRY_COMPARE(QCoreApplication::translate("Test", "Hello"), QStringLiteral("Bonjour"));
        // Removes the French translator before the test ends.
        QVERIFY(model->applyLanguage("en_US"));
    }

    void noLanguageSetPicksTheSystemOne()
    {
        TranslationsFixture f;
        f.server.on("/index_v2.json", TestHttpReply::ok(indexJson({{"de", entry("de.qm", fixture("de_DE"))}})));
        f.server.on("/de.qm", TestHttpReply::ok(fixture("de_DE")));
        auto model = f.model();
        // Called before the index has arrived, so the choice can only be made later. The index
        // offers no de_AT, so the plain de is picked, stored in the settings and downloaded.
        model->applyLanguage(QString());
        QTRY_COMPARE(f.settings.value("Language").toString(), QStringLiteral("de"));
        QTRY_COMPARE(QCoreApplication::translate("Test", "Hello"), QStringLiteral("Hallo"));
        QVERIFY(model->applyLanguage("en_US"));
    }

    void badDownloadsChangeNothing_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        // The server answers with success here, but the body does not have the hash the index
        // gives.
        QTest::newRow("wrong sha1") << TestHttpReply::ok("not the indexed file");
        QTest::newRow("not found") << TestHttpReply::withStatus(404);
    }

    void badDownloadsChangeNothing()
    {
        QFETCH(TestHttpReply, reply);
        TranslationsFixture f;
        const QByteArray french = fixture("fr_FR");
        QVERIFY(f.write("index_v2.json", indexJson({{"fr_FR", entry("fr.qm", french)}})));
        f.server.on("/fr.qm", reply);
        f.server.on("/index_v2.json", TestHttpReply::withStatus(404));
        auto model = f.model();
        LogCapture capture;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Translations Download Failed:"));
        model->refreshLanguage("fr_FR");
        // The failure line is the download's end: nothing may have been written by then.
        QTRY_VERIFY(capture.messages(QtCriticalMsg).join('\n').contains("Translations Download Failed:"));
        QVERIFY(!QFileInfo::exists(f.folder() + "/zlr_fr_FR.qm"));
        // The row must still say that there is no local file, so that the failed download is not
        // taken for an installed language.
        QCOMPARE(model->findLanguage("fr_FR")->localFileType, Language::FileType::None);
    }

    void queuedDownloadKeepsOnlyTheLatest()
    {
        TranslationsFixture f;
        QJsonObject languages;
        for (const QString key : {"aa", "bb", "cc"}) {
            // The content of each file is its own key, so the hash in the index and the server's
            // reply agree.
            languages.insert(key, entry(key + ".qm", key.toLatin1()));
            f.server.on("/" + key + ".qm", TestHttpReply::ok(key.toLatin1()));
        }
        QVERIFY(f.write("index_v2.json", indexJson(languages)));
        auto model = f.model();
        // aa starts at once and bb has to wait; cc then takes the place of bb, since just one
        // waiting download is kept.
        model->refreshLanguage("aa");
        model->refreshLanguage("bb");
        model->refreshLanguage("cc");
        // Waiting for cc first makes the counts below meaningful: the queue has moved past the
        // place where bb would have been fetched.
        QTRY_COMPARE(f.server.hits("/cc.qm"), 1);
        QCOMPARE(f.server.hits("/aa.qm"), 1);
        QCOMPARE(f.server.hits("/bb.qm"), 0);
    }

    void builtinLanguageIsNeverDownloaded()
    {
        TranslationsFixture f;
        QVERIFY(f.write("index_v2.json", indexJson({})));
        auto model = f.model();
        QTest::ignoreMessage(QtWarningMsg, "Cannot update builtin language \"en_US\"");
        model->refreshLanguage("en_US");
        QTest::ignoreMessage(QtWarningMsg, "Cannot update invalid language \"zz\"");
        model->refreshLanguage("zz");
        // A request that must not happen cannot be waited for, so a stray one gets 50 ms to reach
        // the server.
        QTest::qWait(50);
        QVERIFY(f.server.requests().isEmpty());
    }

    // A build without the address fetches nothing and has nothing to complain about.
    void emptyAddressFetchesNothing()
    {
        TranslationsFixture f;
        QVERIFY(f.write("index_v2.json", indexJson({{"fr_FR", entry("fr.qm", fixture("fr_FR"))}})));
        f.server.on("/ping", TestHttpReply::ok("pong"));
        // Starts before the model is built, so that messages from its constructor are caught as
        // well.
        LogCapture capture;
        // Built directly because the fixture's model() passes the server's address. The index on
        // disk still lists French, so refreshLanguage() is asked for a known language.
        TranslationsModel model(f.folder(), QString());
        model.downloadIndex();
        model.refreshLanguage("fr_FR");

        // Started after the model's downloads would have been, and ended by a round trip.
        NetJob::Ptr control(new NetJob(QStringLiteral("control"), &f.network));
        control->addRequest(Net::Request::makeByteArrayDownload(f.server.url("/ping")).first);
        // The spy is connected before start(), so the end of the job cannot be missed.
        QSignalSpy ended(control.get(), &Task::finished);
        control->start();
        QVERIFY(ended.wait());

        // Warnings count too: a missing address is a valid setup and must stay silent.
        const QStringList alarming = capture.messages(QtWarningMsg) + capture.messages(QtCriticalMsg);
        QVERIFY2(alarming.isEmpty(), qPrintable(alarming.join('\n')));
    }

    void headers()
    {
        TranslationsFixture f;
        QVERIFY(f.write("index_v2.json", indexJson({})));
        auto model = f.model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Language"));
        // The titles belong to the columns and are given for the vertical orientation as well.
        QCOMPARE(model->headerData(1, Qt::Vertical).toString(), QStringLiteral("Completeness"));
        QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("The native language name."));
        // An empty index leaves a single row, so row 0 is the built-in language, whose counts are
        // all 0.
        QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("en_US:\n0 translated\n0 fuzzy\n0 total"));
    }
};

int main(int argc, char *argv[])
{
    // The system locale orders the rows: a fixed one makes the order known.
    qputenv("LC_ALL", "de_AT.UTF-8");
    // Both variables are set before the application object is created, so that Qt meets the fixed
    // locale from the start. QTEST_MAIN would leave no place for this, hence the separate main().
    qputenv("LANG", "de_AT.UTF-8");
    QCoreApplication app(argc, argv);
    TranslationsModelTest test;
    // qExec() returns 0 when no test failed, which becomes the exit code of the program.
    return QTest::qExec(&test, argc, argv);
}

#include "TranslationsModelTest.moc"
