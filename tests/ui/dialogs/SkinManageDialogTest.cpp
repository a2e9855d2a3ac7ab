/*
 * Exercises the skin dialog against a fake server, a temporary skin folder and scripted prompts,
 * so no real user, account or network is involved. Before each test init() builds the environment;
 * the test then adjusts replies, answers or the cape id, and open() builds the account and the
 * dialog from them, which is why such settings come before it. The prompts record messages and
 * questions and run tasks to their end before returning, so a click can usually be followed
 * directly by checks. Outcomes are read from three places: the recorded prompts, the requests sent
 * since opening and the files on disk.
 */
#include "ui/dialogs/skins/SkinManageDialog.h"

#include "core/tasks/Task.h"
#include "minecraft/skins/SkinList.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TrashScope.h"
#include "tests/minecraft/auth/LoginTestEnvironment.h"
#include "tests/minecraft/skins/SkinImages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace {

// Stands both in the account's profile and in the folder's index, and is what the worn skin is
// compared by.
const QString wornSkinUrl = QStringLiteral("https://textures.example/texture/worn");

// One call of the message prompt, kept so that tests can count the messages and compare their
// wording.
struct Message {
    QString title;
    QString text;
    // Passed on by the dialog as it is: the tests expect false for a refused import and true for a
    // failed upload.
    bool blocking;
};

} // namespace

class SkinManageDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Set once, before any dialog is built; the tests rely on the flat preview being used.
    void initTestCase() { qputenv("VELTRANECLIENT_DISABLE_GLVULKAN", "1"); }

    // Qt Test calls this before each test function and again for each data row, so no files,
    // requests or answers carry over.
    void init()
    {
        m_env = std::make_unique<LoginTestEnvironment>();
        QVERIFY(m_env->isValid());
        m_folder = m_env->dir.filePath("skins");
        QVERIFY(QDir().mkpath(m_folder));
        // A second skin that the account does not wear, for the tests that select, delete or
        // rename one.
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), QDir(m_folder).filePath("spare.png")));
        m_messages.clear();
        m_confirmations.clear();
        m_confirmAnswers.clear();
        m_capeId = "cape-1";
        m_requestsBefore = 0;
        // By default all three profile addresses succeed. A test that needs a failure registers
        // its own reply for the path afterwards.
        for (const char *path : {"/minecraft/profile/skins", "/minecraft/profile/skins/active",
                                 "/minecraft/profile/capes/active"})
            m_env->fake.server().on(path, TestHttpReply::ok("{}"));
    }

    // The dialog goes first because it was given the account, the folder and prompts that refer to
    // this object. The environment with the folder and the server goes last.
    void cleanup()
    {
        m_dialog.reset();
        m_account.reset();
        m_env.reset();
    }

    void opensOnTheWornSkinWithItsCapeAndAFlatPreview_data()
    {
        QTest::addColumn<QString>("kept"); // the worn skin's file in the folder before, or empty
        QTest::newRow("saved from the account") << "";
        // Its row comes first and its image later, from the worker.
        QTest::newRow("kept in the folder") << "worn";
    }

    void opensOnTheWornSkinWithItsCapeAndAFlatPreview()
    {
        QFETCH(QString, kept);
        // The index entry has the worn skin's address, so the dialog must select this entry under
        // its kept name. Its capeId is empty while the account wears cape-1, so the combo box
        // check below shows that the account's cape is the one offered.
        if (!kept.isEmpty()) {
            QVERIFY(SkinImages::save(SkinImages::unique(64, 64), QDir(m_folder).filePath(kept + ".png")));
            const QJsonObject entry{{"name", kept}, {"capeId", ""}, {"url", wornSkinUrl}, {"model", "CLASSIC"}};
            QVERIFY(TestFiles::write(QDir(m_folder).filePath("index.json"),
                                     QJsonDocument(QJsonObject{{"skins", QJsonArray{entry}}}).toJson()));
        }
        open();
        QVERIFY(!m_dialog->glPreview());
        QCOMPARE(m_dialog->selectedSkin()->url(), wornSkinUrl);
        if (!kept.isEmpty())
            QCOMPARE(m_dialog->selectedSkin()->name(), kept);
        QCOMPARE(child<QComboBox>("capeCombo")->currentData().toString(), QString("cape-1"));
        QVERIFY(!child<QLabel>("flatPreview")->pixmap().isNull());
        QVERIFY(!child<QLabel>("capeImage")->pixmap().isNull());
        // Opening also stores the cape's image in the folder, named after its id.
        QVERIFY(QFileInfo::exists(QDir(m_folder).filePath("capes/cape-1.png")));
    }

    void capeIdNeverLeadsOutOfTheCapesFolder()
    {
        // Joined carelessly, skins/capes/../../escape.png would end up as escape.png beside the
        // skins folder, and one level less would put it inside that folder. Both places are
        // checked, and the capes folder must stay empty.
        m_capeId = "../../escape";
        open();
        QVERIFY(!QFileInfo::exists(m_env->dir.filePath("escape.png")));
        QVERIFY(!QFileInfo::exists(QDir(m_folder).filePath("escape.png")));
        QVERIFY(QDir(QDir(m_folder).filePath("capes")).entryList(QDir::Files).isEmpty());
        // The cape is still offered and shown from the profile's image.
        auto *capes = child<QComboBox>("capeCombo");
        // Row 0 stands for no cape, so the account's only cape is at row 1.
        QCOMPARE(capes->findData(m_capeId), 1);
        QVERIFY(m_dialog->capeImages().contains(m_capeId));
    }

    void fileImport_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("taken");
        QTest::newRow("64x64") << SkinImages::unique(64, 64) << QByteArray("PNG") << true;
        QTest::newRow("64x32") << SkinImages::unique(64, 32) << QByteArray("PNG") << true;
        QTest::newRow("128x128") << SkinImages::unique(128, 128) << QByteArray("PNG") << false;
        // The file is still called new.png but holds BMP data, so the content has to decide and
        // not the name.
        QTest::newRow("not a PNG") << SkinImages::unique(64, 64) << QByteArray("BMP") << false;
    }

    void fileImport()
    {
        QFETCH(QImage, image);
        QFETCH(QByteArray, format);
        QFETCH(bool, taken);
        const QString file = m_env->dir.filePath("new.png");
        QVERIFY(image.save(file, format.constData()));
        m_chosenFile = file;
        open();
        // Listed after opening, because the dialog may itself save the worn skin into the folder.
        const QStringList before = skinFiles();
        child<QPushButton>("fileBtn")->click();
        if (taken) {
            QVERIFY(m_messages.isEmpty());
            // The skin is expected under the file's base name, and the retry leaves time for its
            // row to appear.
            QTRY_VERIFY(m_dialog->skinList()->findSkinRow("new") >= 0);
            return;
        }
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().title, QString("Selected file is not a valid skin"));
        QCOMPARE(m_messages.first().text, QString("Skin images must be 64x64 or 64x32 pixel PNG files."));
        QVERIFY(!m_messages.first().blocking);
        // A refused file must leave no copy behind.
        QCOMPARE(skinFiles(), before);
    }

    void addressImport_data()
    {
        QTest::addColumn<QString>("typed"); // "@" stands for the test server
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<QString>("title"); // empty: imported
        QTest::addColumn<QString>("text");
        const TestHttpReply skin = TestHttpReply::ok(SkinImages::encoded(SkinImages::unique(64, 64)));
        QTest::newRow("skin") << "@/texture/ab12" << skin << "" << "";
        QTest::newRow("address ending in a slash") << "@/skins/" << skin << "" << "";
        QTest::newRow("too large") << "@/big.png" << TestHttpReply::ok(SkinImages::encoded(SkinImages::unique(128, 128)))
                                   << "URL is not a valid skin" << "Skin images must be 64x64 or 64x32 pixel PNG files.";
        QTest::newRow("missing") << "@/gone.png" << TestHttpReply::withStatus(404) << "URL is not a valid skin"
                                 << "Unable to download the skin: '@/gone.png'.";
        // The bracket of the IPv6 host is never closed, so QUrl finds the address invalid.
        QTest::newRow("not an address") << "http://[::1" << skin << "Invalid url" << "Invalid url";
    }

    void addressImport()
    {
        QFETCH(QString, typed);
        QFETCH(TestHttpReply, reply);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // The server's root address ends in a slash and so do the typed paths begin with one;
        // dropping the last character keeps "@/big.png" from getting two.
        const QString base = m_env->fake.server().url("/").toString().chopped(1);
        typed.replace("@", base);
        // The expected message quotes the full address, so the same replacement is needed there.
        text.replace("@", base);
        m_env->fake.server().on(QUrl(typed).path(), reply);
        open();
        const QStringList before = skinFiles();
        child<QLineEdit>("urlLine")->setText(typed);
        child<QPushButton>("urlBtn")->click();
        if (title.isEmpty()) {
            // value(0) gives an empty Message when the list has no entries, so building the
            // failure text cannot read out of range.
            QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
            QVERIFY(child<QLineEdit>("urlLine")->text().isEmpty());
            // Exactly one file is added, also for the address ending in a slash, which offers no
            // file name to save under.
            QCOMPARE(skinFiles().size(), before.size() + 1);
            return;
        }
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().title, title);
        QCOMPARE(m_messages.first().text, text);
        QCOMPARE(skinFiles(), before);
    }

    void playerImport_data()
    {
        QTest::addColumn<QString>("player");
        QTest::addColumn<QByteArray>("lookup");
        QTest::addColumn<QString>("reason"); // empty: imported
        QTest::newRow("found") << "Alex_1" << QByteArray(R"({"id":"fedcba9876543210fedcba9876543210"})") << "";
        QTest::newRow("empty id") << "Nobody" << QByteArray(R"({"id":""})") << "user id is empty";
        // The reason expected here is about the name itself, not about the result of a lookup.
        QTest::newRow("not a player name") << "../x" << QByteArray() << "it is not a player name";
    }

    void playerImport()
    {
        QFETCH(QString, player);
        QFETCH(QByteArray, lookup);
        QFETCH(QString, reason);
        TestHttpServer &server = m_env->fake.server();
        // The import follows a chain: the name leads to an id, the id to a session profile, and
        // the profile to the address of the texture. Each reply supplies what the next request
        // needs.
        server.on("/minecraft/profile/lookup/name/" + player, TestHttpReply::ok(lookup));
        server.on("/session/minecraft/profile/fedcba9876543210fedcba9876543210",
                  TestHttpReply::ok(sessionProfile(server.url("/texture/alex").toString())));
        server.on("/texture/alex", TestHttpReply::ok(SkinImages::encoded(SkinImages::unique(64, 64))));
        open();
        const QStringList before = skinFiles();
        child<QLineEdit>("urlLine")->setText(player);
        child<QPushButton>("userBtn")->click();
        if (!reason.isEmpty()) {
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages.first().title, QString("Username not found"));
            QCOMPARE(m_messages.first().text,
                     QString("Unable to find the skin for '%1'\n because: %2.").arg(player, reason));
            QCOMPARE(skinFiles(), before);
            return;
        }
        const SkinModel *imported = m_dialog->skinList()->skinByName(player);
        QVERIFY(imported);
        // The model comes from the metadata that sessionProfile() writes, not from the image.
        QCOMPARE(imported->model(), SkinModel::SLIM);
        QCOMPARE(imported->url(), server.url("/texture/alex").toString());
    }

    void noCapeThenOkUploadsAndHidesTheCape()
    {
        open();
        // Selected before the combo box is changed, since the cape choice is checked on the
        // selected skin.
        select("spare");
        child<QComboBox>("capeCombo")->setCurrentIndex(0);
        QCOMPARE(m_dialog->selectedSkin()->capeId(), QString());
        m_dialog->accept();
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        const QList<TestHttpRequest> sent = sentRequests();
        // Guards the at() calls below. It is a lower bound because the refresh may send further
        // requests after its first one.
        QVERIFY(sent.size() >= 3);
        QCOMPARE(sent.at(0).method + " " + sent.at(0).path.toUtf8(), QByteArray("POST /minecraft/profile/skins"));
        // The upload goes out before the refresh, so it carries the token the stored account
        // already had.
        QCOMPARE(sent.at(0).header("Authorization"), QByteArray("Bearer old game"));
        QCOMPARE(sent.at(1).method + " " + sent.at(1).path.toUtf8(),
                 QByteArray("DELETE /minecraft/profile/capes/active"));
        QCOMPARE(sent.at(2).path, QString("/consumers/oauth2/v2.0/token")); // then the account is refreshed
    }

    void wornCapeIsNotSentAgain()
    {
        open();
        m_dialog->accept();
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        // The path serves both for wearing and for hiding a cape, so zero hits means that neither
        // was asked for; the skin itself is still uploaded.
        QCOMPARE(m_env->fake.server().hits("/minecraft/profile/capes/active"), 0);
        QCOMPARE(m_env->fake.server().hits("/minecraft/profile/skins"), 1);
    }

    void failedUploadIsReportedAndRejects()
    {
        // Replaces the successful reply that init() registered for this path.
        m_env->fake.server().on("/minecraft/profile/skins", TestHttpReply::withStatus(400, "{}"));
        open();
        m_dialog->accept();
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().title, QString("Skin Upload"));
        QCOMPARE(m_messages.first().text, QString("Failed to upload skin!"));
        QVERIFY(m_messages.first().blocking);
    }

    void okWithoutASkinRejectsWithoutRequests()
    {
        // The folder still holds spare.png, but with no worn skin the dialog must not select
        // anything by itself.
        open(false);
        QVERIFY(!m_dialog->selectedSkin());
        m_dialog->accept();
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        QVERIFY(sentRequests().isEmpty());
        QVERIFY(m_messages.isEmpty());
    }

    void resetDeletesTheSkinAndRefreshes()
    {
        open();
        child<QPushButton>("resetBtn")->click();
        // Resetting closes the dialog as accepted, with no further click on OK.
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        const QList<TestHttpRequest> sent = sentRequests();
        QVERIFY(sent.size() >= 2);
        QCOMPARE(sent.at(0).method + " " + sent.at(0).path.toUtf8(), QByteArray("DELETE /minecraft/profile/skins/active"));
        QCOMPARE(sent.at(1).path, QString("/consumers/oauth2/v2.0/token"));
    }

    // Delete asks first; a skin goes to the user's trash, and where there is none it is
    // deleted only when the user agrees to lose it for good.
    void deleteKey_data()
    {
        QTest::addColumn<bool>("worn");
        QTest::addColumn<bool>("trash");
        // Given to the confirm prompt in order: first for the deletion, then for losing the file
        // for good.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("questions");
        // An agreeing answer is ready but must stay unused: a worn skin is refused before any
        // question is asked.
        QTest::newRow("worn skin") << true << true << QList<bool>{true} << false << 0;
        QTest::newRow("confirmed, to the trash") << false << true << QList<bool>{true} << true << 1;
        QTest::newRow("declined") << false << true << QList<bool>{false} << false << 1;
        QTest::newRow("no trash, deleting confirmed") << false << false << QList<bool>{true, true} << true << 2;
        QTest::newRow("no trash, deleting declined") << false << false << QList<bool>{true, false} << false << 2;
    }

    void deleteKey()
    {
        QFETCH(bool, worn);
        QFETCH(bool, trash);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, deleted);
        QFETCH(int, questions);
        // Set up before the dialog opens and kept until the test ends, so the deletion happens
        // inside it.
        const TrashScope trashScope(m_env->dir.path(), trash ? TrashScope::Trash::Present : TrashScope::Trash::Missing);
        m_confirmAnswers = answers;
        open();
        // The test does not choose the name under which the worn skin is saved, so its key is read
        // from the model row.
        const QString key = worn ? m_dialog->skinList()->index(m_dialog->skinList()->rowOfAccountSkin())
                                       .data(Qt::UserRole).toString()
                                 : QString("spare");
        // Fetched before the key press, because a deleted skin can no longer be looked up by its
        // key.
        const QString path = m_dialog->skinList()->skinByName(key)->path();
        select(key);
        QTest::keyClick(child<QListView>("listView"), Qt::Key_Delete);
        QCOMPARE(QFileInfo::exists(path), !deleted);
        QCOMPARE(m_dialog->skinList()->findSkinRow(key) < 0, deleted);
        QCOMPARE(m_confirmations.size(), questions);
        if (worn) {
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages.first().title, QString("Delete error"));
            QCOMPARE(m_messages.first().text, QString("Can not delete skin that is in use."));
            return;
        }
        QCOMPARE(m_confirmations.first(), QString("You are about to delete \"spare\".\nAre you sure?"));
        if (questions == 2)
            QCOMPARE(m_confirmations.last(), QString("\"spare\" cannot be moved to the trash.\nDelete it permanently?"));
        // Only a deletion with a trash present leaves the file there. A permanent one must not,
        // and neither may a declined one.
        QCOMPARE(QFileInfo::exists(trashScope.filesFolder() + "/spare.png"), deleted && trash);
    }

    void f2StartsRenaming()
    {
        open();
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        select("spare");
        auto *view = child<QListView>("listView");
        QTest::keyClick(view, Qt::Key_F2);
        // The name editor is a line edit inside the view's viewport, so finding one there shows
        // that renaming has begun.
        QTRY_VERIFY(view->viewport()->findChild<QLineEdit *>());
    }

private:
    // The account wears a skin the folder keeps (with cape-1) unless told otherwise.
    void open(bool wearsSkin = true)
    {
        // The id comes from m_capeId, so a test that needs another one sets it before calling
        // open().
        const QJsonObject cape{{"id", m_capeId}, {"state", "ACTIVE"}, {"url", "https://textures.example/cape"},
                               {"alias", "Migrator"}};
        QJsonObject profile{{"id", "0123456789abcdef0123456789abcdef"}, {"name", "Steve_42"}, {"capes", QJsonArray{cape}}};
        if (wearsSkin)
            profile.insert("skin", QJsonObject{{"id", "s"}, {"url", wornSkinUrl}, {"variant", "CLASSIC"}});
        m_account = MinecraftAccount::loadFromJson(LoginTestEnvironment::storedAccount(profile));
        QVERIFY(m_account);
        AccountProfile &data = m_account->accountData().profile;
        // The profile gives addresses only. The image bytes are put into the account here, as if
        // they had been fetched earlier.
        if (wearsSkin)
            data.skin.data = SkinImages::encoded(SkinImages::unique(64, 64));
        data.capes[m_capeId].data = SkinImages::encoded(SkinImages::unique(64, 32));
        data.currentCape = m_capeId;

        // These stand in for the file chooser, the message boxes and the progress dialog, none of
        // which could be answered in an unattended run.
        SkinManageDialog::Prompts prompts;
        prompts.chooseSkinFile = [this](QWidget *) { return m_chosenFile; };
        prompts.message = [this](QWidget *, const QString &title, const QString &text, QMessageBox::Icon,
                                 bool blocking) { m_messages.append({title, text, blocking}); };
        prompts.confirm = [this](QWidget *, const QString &, const QString &text) {
            m_confirmations.append(text);
            // With no answers left the reply is no. The check for emptiness comes first because
            // takeFirst() needs an element.
            return !m_confirmAnswers.isEmpty() && m_confirmAnswers.takeFirst();
        };
        // Blocks until the task is finished, for ten seconds at most, while events keep running
        // for its network replies. A timeout counts as failure, just as an unsuccessful task does.
        prompts.runTask = [](QWidget *, Task *task) {
            task->start();
            return QTest::qWaitFor([task] { return task->isFinished(); }, 10000) && task->wasSuccessful();
        };
        m_dialog = std::make_unique<SkinManageDialog>(nullptr, m_account, m_folder, prompts);
        // The rows come at once, their images from a worker; the worn skin shows once its image is in.
        QTRY_VERIFY(!m_dialog->skinList()->isDecoding());
        // Requests made while opening are counted here, so that sentRequests() leaves them out.
        m_requestsBefore = int(m_env->fake.server().requests().size());
    }

    // A missing widget stops the whole program with its name. QVERIFY would not compile here,
    // since it returns without a value, and a null result would crash later with less to go on.
    template <typename T>
    T *child(const char *name) const
    {
        T *found = m_dialog->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }

    // Takes the skin's key, not its row, as rows can shift. A failed check returns from this
    // method only; the calling test goes on with the failure recorded.
    void select(const QString &key)
    {
        const int row = m_dialog->skinList()->findSkinRow(key);
        QVERIFY(row >= 0);
        child<QListView>("listView")->setCurrentIndex(m_dialog->skinList()->index(row));
    }

    // The requests since open() finished, oldest first, so index 0 is the first one a test's
    // action caused.
    QList<TestHttpRequest> sentRequests() const { return m_env->fake.server().requests().mid(m_requestsBefore); }

    // Sorted by name, so two listings can be compared whole. The filter leaves out index.json and
    // the capes folder.
    QStringList skinFiles() const { return QDir(m_folder).entryList({"*.png"}, QDir::Files, QDir::Name); }

    // Builds the profile in its nested form: the texture JSON is encoded as Base64 and placed as a
    // string in the "textures" property of the outer JSON. The model is always slim.
    static QByteArray sessionProfile(const QString &skinUrl)
    {
        const QJsonObject textures{
            {"textures", QJsonObject{{"SKIN", QJsonObject{{"url", skinUrl}, {"metadata", QJsonObject{{"model", "slim"}}}}}}}};
        const QString value = QString::fromLatin1(QJsonDocument(textures).toJson(QJsonDocument::Compact).toBase64());
        return QJsonDocument(QJsonObject{{"id", "fedcba9876543210fedcba9876543210"},
                                         {"name", "Alex_1"},
                                         {"properties", QJsonArray{QJsonObject{{"name", "textures"}, {"value", value}}}}})
            .toJson(QJsonDocument::Compact);
    }

    // Has to outlive the dialog and the account; cleanup() keeps to that order.
    std::unique_ptr<LoginTestEnvironment> m_env;
    MinecraftAccount::Ptr m_account;
    std::unique_ptr<SkinManageDialog> m_dialog;
    QString m_folder;
    // What the scripted file chooser returns, so it has to be set before the import button is
    // clicked.
    QString m_chosenFile;
    QString m_capeId;
    QList<Message> m_messages;
    QStringList m_confirmations;
    // Used up from the front, one for each question asked.
    QList<bool> m_confirmAnswers;
    // The number of requests the server had seen when open() finished, or 0 before that.
    int m_requestsBefore = 0;
};

// Provides the main() and the application object. The generated moc code follows because it needs
// the class declared above.
QTEST_MAIN(SkinManageDialogTest)
#include "SkinManageDialogTest.moc"
