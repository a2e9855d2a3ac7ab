/*
 * Checks how a project page turns Markdown or HTML into a document and how the images of that
 * document are fetched, sized and cached, with a local HTTP server answering. setDescription()
 * finishes later, so its result is waited for, while setHtml() fills the document at once. Image
 * tests then paint the viewport with grab() and poll imageSizes() while the event loop lets the
 * download end. A fixture is declared before the page, so the page is destroyed while the server,
 * cache and settings still exist.
 */
#include "ui/widgets/projects/ProjectDescriptionPage.h"
#include "ui/widgets/projects/VariableSizedImageObject.h"

#include "core/settings/INISettingsObject.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/HostileTexts.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"
#include "tests/minecraft/mod/ModJars.h"
#include "tests/ui/DocumentLinks.h"
#include "tests/ui/ShownTextStall.h"

#include <QAbstractTextDocumentLayout>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextTable>

namespace {

// Sizes of the images of the document in order; an image not placed yet counts as invalid.
QList<QSize> imageSizes(QTextDocument *doc)
{
    QList<QSize> sizes;
    // The layout's own handler for image objects is asked, so the size includes any capping to the
    // text width, such as 600 by 450 for an image asked for at 1000.
    auto *handler = doc->documentLayout()->handlerForObject(QTextFormat::ImageObject);
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            // QSize() is (-1, -1), which keeps an image still waiting apart from one that failed,
            // whose size is (0, 0). Polling for (0, 0) therefore cannot succeed before the outcome
            // is known.
            sizes.append(format.hasProperty(QTextFormat::UserProperty + 1)
                    ? handler->intrinsicSize(doc, it.fragment().position(), format).toSize()
                    : QSize());
        }
    }
    return sizes;
}

// Member order matters: settings and cache take their paths from dir, so dir is built first and
// removed last. services is given the addresses of settings, network and cache and is declared
// after them, so it is destroyed before they are.
struct PageFixture {
    QTemporaryDir dir;
    INISettingsObject settings{dir.filePath("global.cfg")};
    QNetworkAccessManager network;
    HttpMetaCache cache{dir.filePath("metacache")};
    TestServices services;
    TestHttpServer server;

    PageFixture()
    {
        settings.registerSettingKey("NumberOfConcurrentDownloads", 6);
        cache.registerBase("PackImages", dir.filePath("pack-images"));
        cache.registerBase("ModImages", dir.filePath("mod-images"));
        cache.loadFile();
        services.settings = &settings;
        services.networkManager = &network;
        services.cache = &cache;
    }

    // Rebuilds the path under which a fetched image is stored: the SHA-1 of the encoded URL as 40
    // hex digits, under images/ in the folder of the cache base. The folder argument is the
    // directory name, such as pack-images, not the base name PackImages. If the page names its
    // files differently, this has to change with it.
    QString cachedFile(const QString &folder, const QUrl &url) const
    {
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex());
        return dir.filePath(folder + "/images/" + digest);
    }
};

} // namespace

class ProjectDescriptionPageTest : public QObject {
    Q_OBJECT

private slots:
    // Descriptions are written in GitHub's Markdown; they reach the reader as formatting, through
    // the safe view, not as the pipes and tildes they were typed with.
    void gitHubMarkdownShowsFormatted_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("shown"); // the document's plain text
        QTest::addColumn<QString>("form");  // "table", "struck", "link": what must be in the document
        // The delimiter row sets the alignment and is no row of its own, so two rows of two cells
        // remain. In plain text each cell stands on its own line.
        QTest::newRow("table") << "| Mod | Side |\n|---|:-:|\n| Quick Stacks | both |"
                               << "Mod\nSide\nQuick Stacks\nboth" << "table";
        QTest::newRow("strikethrough") << "~~old~~ new" << "old new" << "struck";
        // The visible text equals what was typed, so only the anchor shows that the address became
        // a link.
        QTest::newRow("bare web address") << "see https://example.org/wiki" << "see https://example.org/wiki"
                                          << "link";
    }

    void gitHubMarkdownShowsFormatted()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, shown);
        QFETCH(QString, form);
        ProjectDescriptionPage page;
        // Connected before the text is set, so the signal cannot be missed; wait() returns false
        // if it does not come in time.
        QSignalSpy made(&page, &ProjectDescriptionPage::descriptionShown);
        page.setDescription({.text = markdown, .format = RemoteText::Format::Markdown});
        QVERIFY(made.wait());
        QTextDocument *doc = page.document();
        // A table sits between blocks of the surrounding document, and trimmed() drops the line
        // breaks these leave at both ends.
        QCOMPARE(doc->toPlainText().trimmed(), shown);
        int tables = 0;
        // QTextTable derives from QTextFrame, so tables turn up among the child frames of the
        // root. One of another shape than 2 by 2 is not counted.
        for (QTextFrame *frame : doc->rootFrame()->childFrames()) {
            if (auto *table = qobject_cast<QTextTable *>(frame))
                tables += table->rows() == 2 && table->columns() == 2;
        }
        bool struck = false;
        QString anchor;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                struck |= it.fragment().charFormat().fontStrikeOut();
                if (it.fragment().charFormat().isAnchor())
                    anchor = it.fragment().charFormat().anchorHref();
            }
        }
        // Each row checks all three forms, so a struck text that also produced a table or a link
        // fails.
        QCOMPARE(tables, form == "table" ? 1 : 0);
        QCOMPARE(struck, form == "struck");
        QCOMPARE(anchor, form == "link" ? QStringLiteral("https://example.org/wiki") : QString());
    }

    // Whatever a description holds, the window keeps turning while it is shown and when its view
    // is widened: the text is bounded and made into a document on a worker, and what passes a
    // bound is shown cut, with a link to the project's page.
    void hostileTextNeitherStallsShowingNorResizing_data()
    {
        QTest::addColumn<QString>("text");
        // The enum travels as an int and is cast back when the description is set.
        QTest::addColumn<int>("format");
        for (const HostileTexts::Text &text : HostileTexts::all(300 * 1024, QStringLiteral("IMAGES")))
            QTest::newRow(qPrintable(text.name)) << text.text << int(text.format);
    }

    void hostileTextNeitherStallsShowingNorResizing()
    {
        QFETCH(QString, text);
        QFETCH(int, format);
        PageFixture fixture;
        fixture.server.on("/i.png", TestHttpReply::ok(ModJars::png(40, 30)));
        // Each row runs its own server, so the address that replaces IMAGES is known only here and
        // not when the rows are built.
        text.replace(QStringLiteral("IMAGES"), fixture.server.url("").toString().chopped(1));
        ProjectDescriptionPage page;
        page.setCacheBase("PackImages");
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        StallMeter meter;
        page.setDescription({.leadHtml = QStringLiteral("<h1>Pack</h1>"),
                             .text = text,
                             .format = RemoteText::Format(format),
                             .pageUrl = QStringLiteral("https://example.org/pack")});
        const qint64 longest = stallShowingAndWidening(meter, page, page);
        // A negative result has to be ruled out first, since it would pass the 500 ms limit below.
        QVERIFY2(longest >= 0, "the text was not shown");
        QVERIFY2(longest < 500, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longest)));

        const QString shownText = page.toPlainText();
        QVERIFY(shownText.startsWith(QStringLiteral("Pack")));
        QVERIFY(shownText.contains(HostileTexts::firstLine));
        // Each of the texts is expected to pass a bound, so the notice has to be there in every
        // row, while the first line survives the cut.
        QVERIFY2(shownText.contains(QStringLiteral("Only the beginning of this text is shown here.")),
                 qPrintable(shownText.right(200)));
        QVERIFY(linksOf(page.document()).contains(QStringLiteral("https://example.org/pack")));
    }

    // A text longer than the view is laid out once, at the width it is then shown at: the view
    // does not narrow for a scroll bar once the text is in it, which would lay the top of the
    // text (a whole table) out again before the window could turn.
    void longTextIsShownAtTheWidthItWasLaidOutFor()
    {
        ProjectDescriptionPage page;
        page.resize(400, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Taken while the page is still empty: a scroll bar that appeared with the text would make
        // the viewport narrower than this.
        const int width = page.viewport()->width();
        QSignalSpy shown(&page, &ProjectDescriptionPage::descriptionShown);
        page.setDescription({.text = QStringLiteral("| mod | side |\n|---|---|\n") +
                                     QStringLiteral("| Quick Stacks | both |\n").repeated(100),
                             .format = RemoteText::Format::Markdown});
        QVERIFY(shown.wait());
        // Makes sure that the 100 rows overflow the page, which is 300 pixels high; a text that
        // fits needs no scroll bar and would prove nothing about the width.
        QVERIFY(page.document()->size().height() > page.viewport()->height());
        QCOMPARE(page.viewport()->width(), width);
    }

    // The document is made elsewhere and put in the view's place: its images are still the
    // view's to fetch and size.
    void imagesOfAShownDescriptionAreFetched()
    {
        PageFixture fixture;
        fixture.server.on("/image.png", TestHttpReply::ok(ModJars::png(40, 30)));
        ProjectDescriptionPage page;
        page.setCacheBase("PackImages");
        page.show();
        QSignalSpy shown(&page, &ProjectDescriptionPage::descriptionShown);
        page.setDescriptionHtml(QStringLiteral("<p>a</p><img src=\"%1\">").arg(fixture.server.url("/image.png").toString()));
        QVERIFY(shown.wait());
        // grab() renders the viewport on the spot, so the image is painted without waiting for the
        // window's own paint event.
        page.viewport()->grab();
        // Polls with the event loop running. Comparing whole lists also requires that the document
        // holds exactly one image.
        QTRY_COMPARE(imageSizes(page.document()), QList<QSize>{QSize(40, 30)});
    }

    void imagesAreSizedAsAsked_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QSize>("expected");
        // The served image is 400 by 300, so a side left out follows from that ratio: width 200
        // gives 200 * 300 / 400 = 150, and height 150 gives 150 * 400 / 300 = 200.
        QTest::newRow("width only") << "width=\"200\"" << QSize(200, 150);
        QTest::newRow("height only") << "height=\"150\"" << QSize(200, 150);
        // With both sides given they are taken as they are, even though the picture is distorted.
        QTest::newRow("both, other ratio") << "width=\"100\" height=\"100\"" << QSize(100, 100);
        QTest::newRow("none") << "" << QSize(400, 300);
        // Limited to the text width of 600 that the test sets, and the height follows the new
        // width: 600 * 300 / 400 = 450, not the 750 that belongs to 1000.
        QTest::newRow("wider than the text") << "width=\"1000\"" << QSize(600, 450);
    }

    void imagesAreSizedAsAsked()
    {
        QFETCH(QString, attributes);
        QFETCH(QSize, expected);
        PageFixture fixture;
        fixture.server.on("/image.png", TestHttpReply::ok(ModJars::png(400, 300)));
        ProjectDescriptionPage page;
        page.setCacheBase("PackImages");
        // The default margin would take some pixels off the 600 on each side, and the widest image
        // would come out smaller than expected.
        page.document()->setDocumentMargin(0);
        page.setHtml(QStringLiteral("<p>before</p><img src=\"%1\" %2><p>after</p>")
                         .arg(fixture.server.url("/image.png").toString(), attributes));
        // Fixed wrapping keeps the text width at 600, whatever a frame or a scroll bar takes from
        // the 700 of the window.
        page.setLineWrapMode(QTextEdit::FixedPixelWidth);
        page.setLineWrapColumnOrWidth(600);
        page.resize(700, 600);
        page.show();
        page.viewport()->grab();
        QTRY_COMPARE(imageSizes(page.document()), QList<QSize>{expected});
        // Sizing the image and painting it again must share one download.
        QCOMPARE(fixture.server.hits("/image.png"), 1);
        QVERIFY(QFileInfo::exists(fixture.cachedFile("pack-images", fixture.server.url("/image.png"))));
    }

    void badImagesStayEmptyAndAreNotFetchedAgain_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::newRow("not found") << TestHttpReply::withStatus(404);
        QTest::newRow("not an image") << TestHttpReply::ok("<html>no picture here</html>");
        // The length is derived from the page's own limit, so the reply stays oversized when that
        // limit changes.
        QTest::newRow("oversized") << TestHttpReply::ok(QByteArray(VariableSizedImageObject::maxImageBytes + 4096, 'x'));
    }

    void badImagesStayEmptyAndAreNotFetchedAgain()
    {
        QFETCH(TestHttpReply, reply);
        PageFixture fixture;
        fixture.server.on("/bad.png", reply);
        ProjectDescriptionPage page;
        page.setCacheBase("PackImages");
        page.setHtml(QStringLiteral("<img src=\"%1\">").arg(fixture.server.url("/bad.png").toString()));
        page.show();
        page.viewport()->grab();
        // Once the size is (0, 0) the reply has been judged, so the paints that follow find an
        // image that is already settled.
        QTRY_COMPARE(imageSizes(page.document()), QList<QSize>{QSize(0, 0)});
        page.viewport()->grab();
        page.viewport()->grab();
        QCOMPARE(fixture.server.hits("/bad.png"), 1);
    }

    void onlyWebAddressesAreFetched()
    {
        PageFixture fixture;
        // A real PNG of 40 by 30, so that reading it would show as that size; with a missing file
        // the empty size would say nothing about the kind of address.
        QFile secret(fixture.dir.filePath("secret.png"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write(ModJars::png(40, 30));
        secret.close();
        ProjectDescriptionPage page;
        page.setHtml(QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(secret.fileName()).toString()));
        page.show();
        page.viewport()->grab();
        QTRY_COMPARE(imageSizes(page.document()), QList<QSize>{QSize(0, 0)});
    }

    void flushDropsLateResults()
    {
        PageFixture fixture;
        // The server holds this answer back until releaseStalled(), which keeps the download open
        // while the content is replaced.
        fixture.server.on("/slow.png", TestHttpReply::ok(ModJars::png(400, 300)).stalled());
        ProjectDescriptionPage page;
        page.setCacheBase("PackImages");
        page.setHtml(QStringLiteral("<img src=\"%1\">").arg(fixture.server.url("/slow.png").toString()));
        page.show();
        page.viewport()->grab();
        // The request must have reached the server before the content changes, or there would be
        // no late result to drop.
        QTRY_COMPARE(fixture.server.hits("/slow.png"), 1);

        page.setHtml(QStringLiteral("<p>new content</p>"));
        page.flush();
        // Taken after flush(), so that anything the late image adds to the document shows as a
        // difference in the HTML.
        const QString newContent = page.document()->toHtml();
        // Capturing begins before the release, so the log line of the download cannot be missed.
        LogCapture log;
        fixture.server.releaseStalled();
        // The download's end is logged before its result is weighed: from then on a late image
        // would already be in the document. The file alone appears before that.
        QTRY_VERIFY(log.messages().join('\n').contains("Loaded resource at:"));
        QVERIFY(QFileInfo::exists(fixture.cachedFile("pack-images", fixture.server.url("/slow.png"))));
        QCOMPARE(page.document()->toHtml(), newContent);
    }

    void cacheBaseDecidesFolder()
    {
        PageFixture fixture;
        fixture.server.on("/shared.png", TestHttpReply::ok(ModJars::png(20, 10)));
        const QUrl url = fixture.server.url("/shared.png");
        // A new page for each base but the same address: the file names are equal, and the folder
        // alone tells the two copies apart.
        for (const QString &base : {QStringLiteral("PackImages"), QStringLiteral("ModImages")}) {
            ProjectDescriptionPage page;
            page.setCacheBase(base);
            page.setHtml(QStringLiteral("<img src=\"%1\">").arg(url.toString()));
            page.show();
            page.viewport()->grab();
            QTRY_COMPARE(imageSizes(page.document()), QList<QSize>{QSize(20, 10)});
        }
        // Checked after both passes, so the first copy must still be there once the second page
        // has stored its own.
        QVERIFY(QFileInfo::exists(fixture.cachedFile("pack-images", url)));
        QVERIFY(QFileInfo::exists(fixture.cachedFile("mod-images", url)));
    }
};

QTEST_MAIN(ProjectDescriptionPageTest)
#include "ProjectDescriptionPageTest.moc"
