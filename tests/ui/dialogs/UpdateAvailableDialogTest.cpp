/*
 * Checks what the update dialog returns for each way of leaving it, how it shows Markdown release
 * notes, and that awkwardly shaped notes do not block the window. The notes appear some time after
 * construction, so the tests wait for that before reading the document. For opened links the test
 * object itself is the handler: an https address passed to the desktop ends in m_opened instead of
 * a browser, and that list is emptied before each row.
 */
#include "ui/dialogs/UpdateAvailableDialog.h"

#include "tests/common/HostileTexts.h"
#include "tests/ui/ShownTextStall.h"

#include <QDesktopServices>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class UpdateAvailableDialogTest : public QObject {
    Q_OBJECT

public slots:
    // QDesktopServices calls this by name through the meta-object, so it has to remain a slot
    // taking one QUrl.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    // Qt Test runs this before each data row too, so links opened by one row are not counted in
    // the next.
    void init() { m_opened.clear(); }

    // The button pressed is what running the dialog returns; closing the window is Rejected.
    void resultOfEachButton_data()
    {
        QTest::addColumn<QString>("button"); // empty: the window is closed
        QTest::addColumn<int>("result");
        QTest::newRow("install") << "installButton" << 10;
        QTest::newRow("remind me later") << "delayButton" << 11;
        QTest::newRow("skip") << "skipButton" << 12;
        // 0 is QDialog::Rejected; the other three are the dialog's own codes, written as numbers
        // so that a changed value is noticed.
        QTest::newRow("window closed") << "" << 0;
    }

    void resultOfEachButton()
    {
        QFETCH(QString, button);
        UpdateAvailableDialog dialog("1.0.0", "1.1.0", "Notes");
        // exec() blocks until the dialog closes, so the click is queued beforehand and runs once
        // the dialog's event loop turns. The name is captured by value.
        QTimer::singleShot(0, &dialog, [&dialog, button] {
            if (button.isEmpty())
                dialog.close();
            else
                dialog.findChild<QPushButton *>(button)->click();
        });
        QTEST(dialog.exec(), "result");
    }

    // Release notes come from the publisher: formatting shows, web links open in the browser,
    // anything else is dropped.
    void releaseNotes_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("listItems");
        QTest::addColumn<QStringList>("links");

        QTest::newRow("empty") << "" << "" << 0 << QStringList();
        // Markdown and inline HTML are mixed here: two list items and one paragraph give three
        // lines, and the blank line between them is not expected in the text.
        QTest::newRow("list and inline link")
            << "- one\n- two\n\nSee <a href=\"https://example.org/notes\">the notes</a>." << "one\ntwo\nSee the notes."
            << 2 << QStringList{"https://example.org/notes"};
        // The words of both links stay while their targets go; the script disappears together with
        // its content.
        QTest::newRow("hostile link and script")
            << "[run](file:///bin/sh) <a href=\"javascript:x()\">js</a><script>alert(1)</script>" << "run js" << 0
            << QStringList();
    }

    void releaseNotes()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, text);
        QFETCH(int, listItems);
        QFETCH(QStringList, links);
        UpdateAvailableDialog dialog("1.0.0", "1.1.0", markdown);
        auto *notes = dialog.findChild<ProjectDescriptionPage *>("releaseNotes");
        QSignalSpy shown(notes, &ProjectDescriptionPage::descriptionShown);
        // The signal comes from the event loop after construction, so a spy made now still catches
        // it; wait() returns false if it does not come in time.
        QVERIFY(shown.wait());

        QCOMPARE(plainLines(notes), text);
        int items = 0;
        QStringList anchors;
        // Each block is a paragraph or a list item, and its fragments are runs of text in one
        // format; the link target is part of that format.
        for (QTextBlock block = notes->document()->begin(); block.isValid(); block = block.next()) {
            if (block.textList())
                ++items;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isAnchor() && !format.anchorHref().isEmpty())
                    anchors.append(format.anchorHref());
            }
        }
        QCOMPARE(items, listItems);
        // A link broken into several fragments is met once per fragment but counts as one.
        anchors.removeDuplicates();
        QCOMPARE(anchors, links);

        // The handler applies to the whole process, so it is removed again once the clicks are
        // done.
        QDesktopServices::setUrlHandler("https", this, "openUrl");
        for (const QString &link : links)
            emit notes->anchorClicked(QUrl(link));
        emit notes->anchorClicked(QUrl("file:///bin/sh"));
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(m_opened.size(), links.size());
    }

    // However the notes are shaped, the window keeps turning while they are shown and when the
    // dialog is widened; what passes a bound is shown cut.
    void hostileNotesNeitherStallShowingNorResizing_data()
    {
        QTest::addColumn<QString>("notes");
        for (const HostileTexts::Text &text : HostileTexts::all(300 * 1024, QStringLiteral("https://127.0.0.1:9"))) {
            // The dialog reads its notes as Markdown, so texts in other formats make no row.
            if (text.format == RemoteText::Format::Markdown)
                QTest::newRow(qPrintable(text.name)) << text.text;
        }
    }

    void hostileNotesNeitherStallShowingNorResizing()
    {
        QFETCH(QString, notes);
        StallMeter meter;
        UpdateAvailableDialog dialog("1.0.0", "1.1.0", notes);
        auto *view = dialog.findChild<ProjectDescriptionPage *>("releaseNotes");
        const qint64 longest = stallShowingAndWidening(meter, dialog, *view);
        // A negative result stands for notes that never appeared; without this check it would pass
        // the limit below.
        QVERIFY2(longest >= 0, "the notes were not shown");
        QVERIFY2(longest < 500, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longest)));
        QVERIFY(view->toPlainText().contains(HostileTexts::firstLine));
        // The notice is expected in every row, so each text has to exceed a bound; the line above
        // checks that the beginning survives the cut.
        QVERIFY(view->toPlainText().contains(QStringLiteral("Only the beginning of this text is shown here.")));
    }

private:
    // Joins the trimmed paragraphs with line breaks and leaves empty ones out, so spacing between
    // blocks does not affect the comparison.
    static QString plainLines(QTextBrowser *notes)
    {
        QStringList lines;
        for (QTextBlock block = notes->document()->begin(); block.isValid(); block = block.next()) {
            if (!block.text().trimmed().isEmpty())
                lines.append(block.text().trimmed());
        }
        return lines.join('\n');
    }

    QList<QUrl> m_opened;
};

QTEST_MAIN(UpdateAvailableDialogTest)
#include "UpdateAvailableDialogTest.moc"
