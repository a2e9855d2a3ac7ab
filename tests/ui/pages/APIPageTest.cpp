/*
 * Drives the settings page for network services as a user would and checks what ends up in the
 * settings. A test puts values in the settings, makes the page, which shows them, types or clicks
 * in fields found by object name, then calls apply() and reads the stored values back. That order
 * matters, because apply() is the step that checks and stores the entries. The fixture with the
 * settings is new for each test row, so no value carries over.
 */
#include "ui/pages/global/network/APIPage.h"

#include "net/services/PasteUpload.h"
#include "tests/ui/pages/SettingsPageFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

// The settings the page works with and their defaults. A paste type of 3 is the first item of the
// combo box and also what the page falls back to for an unknown type.
const SettingsPageFixture::Keys serviceKeys{
    {"PastebinType", 3},
    {"PastebinCustomAPIBase", QString()},
    {"MetaURLOverride", QString()},
    {"MetaRefreshOnLaunch", true},
    {"ResourceURLOverride", QString()},
    {"LegacyFMLLibsURLOverride", QString()},
    {"UserAgentOverride", QString()},
    {"MSAClientIDOverride", QString()},
    {"ModrinthToken", QString()},
    {"FlameKeyOverride", QString()},
    {"FallbackMRBlockedMods", true},
    {"TechnicClientID", QString()},
};

} // namespace

class APIPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SettingsPageFixture> m_env;

    // The page takes over the stored values when it is made, so a test sets the values it wants
    // shown before this call.
    std::unique_ptr<APIPage> makePage() { return m_env->makePage<APIPage>(); }

private slots:
    // Runs before each data row too, so each starts again from the defaults above.
    void init() { m_env = std::make_unique<SettingsPageFixture>(serviceKeys); }
    void cleanup() { m_env.reset(); }

    // Server addresses are stored with a final slash, and upgraded to https unless they name
    // this machine.
    void normalizesServerAddress_data()
    {
        // The field is the object name of the line edit, and the key is the setting it is stored
        // under.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("http elsewhere") << "metaURL" << "MetaURLOverride" << "http://meta.example/v1"
                                        << "https://meta.example/v1/";
        QTest::newRow("localhost keeps http") << "resourceURL" << "ResourceURLOverride" << "http://localhost:8080"
                                              << "http://localhost:8080/";
        QTest::newRow("loopback keeps http") << "legacyFMLLibsURL" << "LegacyFMLLibsURLOverride"
                                             << "http://127.0.0.1/libs" << "http://127.0.0.1/libs/";
        QTest::newRow("IPv6 loopback keeps http") << "metaURL" << "MetaURLOverride" << "http://[::1]:9"
                                                  << "http://[::1]:9/";
        QTest::newRow("https with slash unchanged") << "metaURL" << "MetaURLOverride"
                                                    << "https://meta.example/v1/" << "https://meta.example/v1/";
        QTest::newRow("empty") << "resourceURL" << "ResourceURLOverride" << QString() << QString();
    }

    void normalizesServerAddress()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Starts from another address, so the row with empty input shows that clearing a field is
        // stored too and does not just leave the old value.
        m_env->settings->setValue(key, "https://before.example/");
        const auto page = makePage();
        auto *edit = page->findChild<QLineEdit *>(field);
        edit->clear();
        // Sends single key presses, since setText() would get past the field's validator.
        QTest::keyClicks(edit, typed);
        // The text is still as typed here: the slash and the https are added by apply() and do not
        // disturb the typing.
        QCOMPARE(edit->text(), typed);
        QVERIFY(page->apply());
        QCOMPARE(m_env->stored(key).toString(), stored);
    }

    // What a field refuses while typing never gets in.
    void refusesWhileTyping_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("other scheme") << "metaURL" << "ftp://host/" << false;
        QTest::newRow("upper-case scheme") << "baseURLEntry" << "HTTPS://host" << false;
        QTest::newRow("https address") << "resourceURL" << "https://host/x" << true;
        // The first digit of the third group is the version: 4 in "41ff" here, 1 in "11ff" in the
        // last row. Only lower-case version 4 ids without braces get in.
        QTest::newRow("version 4 id") << "msaClientID" << "c36a9fb6-4f2a-41ff-90bd-ae7cc92031eb" << true;
        QTest::newRow("upper-case id") << "msaClientID" << "C36A9FB6-4F2A-41FF-90BD-AE7CC92031EB" << false;
        QTest::newRow("id in braces") << "msaClientID" << "{c36a9fb6-4f2a-41ff-90bd-ae7cc92031eb}" << false;
        QTest::newRow("version 1 id") << "msaClientID" << "c36a9fb6-4f2a-11ff-90bd-ae7cc92031eb" << false;
    }

    void refusesWhileTyping()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        const auto page = makePage();
        auto *edit = page->findChild<QLineEdit *>(field);
        QTest::keyClicks(edit, typed);
        // A refused key leaves no trace in the text, so a single one is enough to make it differ
        // from what was typed.
        QCOMPARE(edit->text() == typed, accepted);
    }

    // A half-typed entry keeps the dialog open with the reason, and nothing is stored.
    void refusesIncompleteEntry_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // Each of these is the start of a valid entry, so the field lets it be typed and only
        // apply() can turn it down.
        QTest::newRow("address without host") << "metaURL" << "https://";
        QTest::newRow("paste base half typed") << "baseURLEntry" << "htt";
        QTest::newRow("id half typed") << "msaClientID" << "c36a9fb6-4f2a";
    }

    void refusesIncompleteEntry()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        const auto page = makePage();
        // A valid change beside the bad one. It must not be stored either, which shows that the
        // page checks all entries before it writes any.
        page->findChild<QLineEdit *>("userAgentLineEdit")->setText("Agent/1");
        QTest::keyClicks(page->findChild<QLineEdit *>(field), typed);
        QVERIFY(!page->apply());
        // The fixture records the message boxes. The count is checked first, as a mismatch ends
        // the test before the box is read below.
        QCOMPARE(m_env->boxes.size(), 1);
        QCOMPARE(m_env->boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(m_env->stored("UserAgentOverride").toString(), QString());
        QCOMPARE(m_env->stored("MetaURLOverride").toString(), QString());
    }

    // Unlike the server addresses, this one gets no final slash and keeps http for a host
    // elsewhere.
    void storesPasteBaseAsTyped()
    {
        const auto page = makePage();
        QTest::keyClicks(page->findChild<QLineEdit *>("baseURLEntry"), "http://paste.example");
        QVERIFY(page->apply());
        QCOMPARE(m_env->stored("PastebinCustomAPIBase").toString(), "http://paste.example");
    }

    void showsStoredPasteType_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("placeholderType");
        QTest::addColumn<bool>("baseKept");
        // The stored number is the type of the service and not its place in the list: type 1 is at
        // index 3 and type 0 at index 1. Type 9 does not exist, so the page shows index 0, which
        // is type 3, and drops the custom address.
        QTest::newRow("hastebin is the fourth item") << 1 << 3 << 1 << true;
        QTest::newRow("file host is the second item") << 0 << 1 << 0 << true;
        QTest::newRow("unknown type") << 9 << 0 << 3 << false;
    }

    void showsStoredPasteType()
    {
        QFETCH(int, stored);
        QFETCH(int, index);
        QFETCH(int, placeholderType);
        QFETCH(bool, baseKept);
        m_env->settings->setValue("PastebinType", stored);
        m_env->settings->setValue("PastebinCustomAPIBase", "https://mine.example");
        const auto page = makePage();
        QCOMPARE(page->findChild<QComboBox *>("pasteTypeComboBox")->currentIndex(), index);
        auto *base = page->findChild<QLineEdit *>("baseURLEntry");
        // The hint in the empty field is the default address of the selected service, looked up by
        // type and not by index.
        QCOMPARE(base->placeholderText(), PasteUpload::serviceTable.value(placeholderType).defaultBase);
        QCOMPARE(base->text().isEmpty(), !baseKept);
        QVERIFY(page->apply());
        // Applying without a change keeps a known type, while the unknown 9 is replaced by 3 and
        // its address by an empty one.
        QCOMPARE(m_env->stored("PastebinType").toInt(), baseKept ? stored : 3);
        QCOMPARE(m_env->stored("PastebinCustomAPIBase").toString(), baseKept ? "https://mine.example" : "");
    }

    // The note asks to look at the address after the service changed under it.
    void pasteNoteFollowsTypeAndEdits()
    {
        m_env->settings->setValue("PastebinCustomAPIBase", "https://mine.example");
        const auto page = makePage();
        auto *types = page->findChild<QComboBox *>("pasteTypeComboBox");
        auto *note = page->findChild<QLabel *>("baseURLNote");
        auto *base = page->findChild<QLineEdit *>("baseURLEntry");
        // Asks isHidden() because the page is never shown here, and isVisible() would be false
        // whatever the note's own state.
        QVERIFY(note->isHidden());
        types->setCurrentIndex(2);
        QVERIFY(!note->isHidden());
        // Back to the type the address was loaded with, so there is nothing left to check.
        types->setCurrentIndex(0);
        QVERIFY(note->isHidden());
        types->setCurrentIndex(1);
        // Typing in the field ties the address to the type selected now, index 1, and the note
        // goes away.
        QTest::keyClicks(base, "/");
        QVERIFY(note->isHidden());
        types->setCurrentIndex(0);
        QVERIFY(!note->isHidden()); // the edited type is the reference now
        types->setCurrentIndex(1);
        QVERIFY(note->isHidden());
        base->clear();
        types->setCurrentIndex(2);
        QVERIFY(note->isHidden()); // nothing to look at
    }

    void storesFallbackAsCheckState_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<int>("stored");
        // The stored numbers are those of Qt::CheckState, 0 for unchecked and 2 for checked.
        QTest::newRow("unchecked") << true << 0;
        QTest::newRow("checked") << false << 2;
    }

    void storesFallbackAsCheckState()
    {
        QFETCH(bool, before);
        QFETCH(int, stored);
        m_env->settings->setValue("FallbackMRBlockedMods", before);
        const auto page = makePage();
        auto *box = page->findChild<QCheckBox *>("FallbackMRBlockedMods");
        QCOMPARE(box->isChecked(), before);
        // Each row starts from the opposite state, so the click is a real change that apply() has
        // to write.
        box->click();
        QVERIFY(page->apply());
        QCOMPARE(m_env->stored("FallbackMRBlockedMods").toInt(), stored);
        // Read as a bool, 0 is false and 2 is true, so code that treats the setting as a plain
        // switch still gets the right answer.
        QCOMPARE(m_env->stored("FallbackMRBlockedMods").toBool(), !before);
    }

    // Secrets echo as dots and land in a file only the user can read.
    void keepsSecretsPrivate()
    {
        const auto page = makePage();
        auto *token = page->findChild<QLineEdit *>("modrinthToken");
        auto *key = page->findChild<QLineEdit *>("flameKey");
        QCOMPARE(token->echoMode(), QLineEdit::Password);
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        token->setText("mrp_secret");
        key->setText("$2a$10$key");
        QVERIFY(page->apply());
        QCOMPARE(m_env->stored("ModrinthToken").toString(), "mrp_secret");
        QCOMPARE(m_env->stored("FlameKeyOverride").toString(), "$2a$10$key");
        // Qt reports the rights of the file's owner and of the current user separately, and both
        // may be set for the same person.
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser;
        // With those bits masked out nothing may remain: no access for the group or others, and no
        // right to execute.
        QCOMPARE(QFile::permissions(m_env->settingsPath()) & ~owner, QFileDevice::Permissions());
    }

    // Apply writes only what the user changed: a value edited elsewhere meanwhile survives.
    void leavesUntouchedValues()
    {
        const auto page = makePage();
        // Changed after the page was made, so the page still holds the old empty value. Writing
        // all fields back would wipe out this one.
        m_env->settings->setValue("TechnicClientID", "set-elsewhere");
        page->findChild<QLineEdit *>("userAgentLineEdit")->setText("Agent/2");
        QVERIFY(page->apply());
        QCOMPARE(m_env->stored("TechnicClientID").toString(), "set-elsewhere");
        QCOMPARE(m_env->stored("UserAgentOverride").toString(), "Agent/2");
    }
};

// The widgets need the QApplication that this main function creates.
QTEST_MAIN(APIPageTest)
#include "APIPageTest.moc"
