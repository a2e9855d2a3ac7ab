/*
 * Drives an instance's notes page through its editor and compares the stored setting at each step.
 * Each data row seeds the setting, opens a page, types at the end and applies, then opens a second
 * page on the same instance, so one pass covers loading, saving and loading what was saved.
 */
#include "ui/pages/instance/NotesPage.h"

#include "core/settings/SettingsObject.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"

#include <QTest>
#include <QTextEdit>

class NotesPageTest : public QObject {
    Q_OBJECT

private slots:
    // What is typed is what is stored and shown again, markup and all.
    void notesKeepTheirText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed"); // appended to what the editor shows
        QTest::newRow("empty") << "" << "";
        QTest::newRow("plain lines") << "first\nsecond" << "\nthird";
        // Read as rich text, the tags would vanish and &amp; would come back as a bare ampersand,
        // so the first comparison would fail.
        QTest::newRow("looks like HTML") << "<b>bold</b> &amp; <i>italic</i>" << "\n<p>new</p>";
        QTest::newRow("looks like a document") << "<html><body><h1>Title</h1></body></html>" << "";
    }

    void notesKeepTheirText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        QVERIFY(fixture.writeInstance("instances", "pack", "name=Pack\n"));
        const QString root = fixture.instanceRoot("instances", "pack");
        TestInstance instance(&fixture.global(), fixture.openSettings(root), root);
        instance.settingsObject()->setValue("notes", stored);

        NotesPage page(&instance);
        QCOMPARE(page.editor()->toPlainText(), stored);
        // insertPlainText() writes at the cursor, which starts at the top of a fresh editor, while
        // the expected text is stored + typed.
        page.editor()->moveCursor(QTextCursor::End);
        page.editor()->insertPlainText(typed);
        // Edits wait for the container's apply.
        QCOMPARE(instance.notesText(), stored);
        QVERIFY(page.apply());
        QCOMPARE(instance.notesText(), stored + typed);

        NotesPage again(&instance);
        QCOMPARE(again.editor()->toPlainText(), stored + typed);
        QVERIFY(again.apply());
        QCOMPARE(instance.notesText(), stored + typed);
    }
};

QTEST_MAIN(NotesPageTest)
#include "NotesPageTest.moc"
