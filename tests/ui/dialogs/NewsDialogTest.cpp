/*
 * Checks the news window: its article list, the title link, the content view, the list toggle, the
 * stored size and the way the main window opens it. Articles go in as NewsEntry pointers; choosing
 * a row sets the title label at once, while the content is prepared on a worker and appears later,
 * so it is waited for. Several tests feed it oversized or hostile HTML and check that the window
 * stays responsive and shows just the harmless part. Each run starts with fresh settings in its
 * own temporary folder.
 */
#include "ui/dialogs/NewsDialog.h"

#include "core/settings/INISettingsObject.h"
#include "tests/common/HostileTexts.h"
#include "tests/common/TestServices.h"
#include "tests/ui/DocumentLinks.h"
#include "tests/ui/ShownTextStall.h"
#include "ui/dialogs/WidgetMainWindowDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Plain values for the test tables. entriesOf() turns them into new shared entries for each
// dialog, so rows share no state.
struct Article {
    QString title;
    QString content;
    QString link;
};

QList<NewsEntry::Ptr> entriesOf(const QList<Article> &articles)
{
    QList<NewsEntry::Ptr> entries;
    for (const Article &article : articles) {
        auto entry = std::make_shared<NewsEntry>();
        entry->title = article.title;
        entry->content = article.content;
        entry->link = article.link;
        entries.append(entry);
    }
    return entries;
}

QStringList listedTitles(NewsDialog &dialog)
{
    QStringList titles;
    auto *list = dialog.findChild<QListWidget *>("articleListWidget");
    for (int row = 0; row < list->count(); ++row)
        titles.append(list->item(row)->text());
    return titles;
}

} // namespace

// Lets a list of articles be a column of a test table; it has to come before the addColumn and
// QFETCH that use the type.
Q_DECLARE_METATYPE(QList<Article>)

class NewsDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each table row, so a size stored by one of them cannot reach the
    // next.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        m_settings = std::make_unique<INISettingsObject>(m_dir->filePath("global.cfg"));
        m_settings->registerSettingKey("NewsGeometry", QString());
        m_services.settings = m_settings.get();
    }

    // The settings go before the next init() replaces the folder that holds their file.
    void cleanup() { m_settings.reset(); }

    // What each row shows once chosen: its title as a link and its content through the safe view.
    void showsArticles_data()
    {
        QTest::addColumn<QList<Article>>("articles");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("labels");  // the title label with each row chosen, in order
        QTest::addColumn<QStringList>("contents"); // the browser's plain text with each row chosen

        // With no article to choose, the label keeps the text it was designed with and the browser
        // stays empty. The loop over further rows does not run.
        QTest::newRow("no entries") << QList<Article>() << QStringList() << QStringList{"Placeholder"}
                                    << QStringList{""};
        QTest::newRow("two articles")
            << QList<Article>{{"One", "<p>first</p>", "https://news.example/1"},
                              {"Two", "<p>second</p>", "https://news.example/2"}}
            << QStringList{"One", "Two"}
            << QStringList{"<a href=\"https://news.example/1\">One</a>", "<a href=\"https://news.example/2\">Two</a>"}
            << QStringList{"first", "second"};
        // Articles are found by their title, so two with the same one cannot be told apart: both
        // rows show the later article and its link.
        QTest::newRow("duplicate titles show the later article")
            << QList<Article>{{"Same", "<p>earlier</p>", "https://news.example/1"},
                              {"Same", "<p>later</p>", "https://news.example/2"}}
            << QStringList{"Same", "Same"}
            << QStringList{"<a href=\"https://news.example/2\">Same</a>", "<a href=\"https://news.example/2\">Same</a>"}
            << QStringList{"later", "later"};
        // The list shows the title as it is, being plain text. The label is rich text, so the
        // title and link are escaped there: a quote becomes &quot; and cannot end the href
        // attribute early.
        QTest::newRow("hostile title and link stay text")
            << QList<Article>{{"<img src=x>\"Hi\"", "x", "https://e.org/\"onmouseover=\"x"}}
            << QStringList{"<img src=x>\"Hi\""}
            << QStringList{"<a href=\"https://e.org/&quot;onmouseover=&quot;x\">&lt;img src=x&gt;&quot;Hi&quot;</a>"}
            << QStringList{"x"};
        // The script goes with its text, the image goes, and the link and bold tags leave their
        // words, which gives "linkbold".
        QTest::newRow("hostile content keeps its words only")
            << QList<Article>{{"Post", "<script>alert(1)</script><img src='file:///etc/passwd'>"
                                       "<a href='javascript:run()'>link</a><b>bold</b>", ""}}
            << QStringList{"Post"} << QStringList{"<a href=\"\">Post</a>"} << QStringList{"linkbold"};
    }

    void showsArticles()
    {
        QFETCH(QList<Article>, articles);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, contents);
        NewsDialog dialog(entriesOf(articles));
        auto *list = dialog.findChild<QListWidget *>("articleListWidget");
        auto *label = dialog.findChild<QLabel *>("articleTitleLabel");
        auto *browser = dialog.findChild<ProjectDescriptionPage *>("currentArticleContentBrowser");

        QCOMPARE(listedTitles(dialog), titles);
        QCOMPARE(label->text(), labels.first());
        // The content is made into a document on a worker and shown a moment later.
        QTRY_COMPARE(browser->toPlainText(), contents.first());
        // Row 0 was checked above, as it is chosen when the dialog opens.
        for (int row = 1; row < titles.size(); ++row) {
            list->setCurrentRow(row);
            QCOMPARE(label->text(), labels[row]);
            QTRY_COMPARE(browser->toPlainText(), contents[row]);
        }
        // Looks at the markup of the article shown last, because a link target or image source
        // would not show in the plain text.
        for (const char *name : {"javascript", "passwd", "img"})
            QVERIFY2(!browser->toHtml().contains(name), qPrintable(browser->toHtml()));
    }

    // An article of tens of thousands of nested tags opens at once, with its words.
    void deepContentShowsQuickly()
    {
        const int depth = 40000;
        // Comes to 40000 * 3 + 4 + 40000 * 4 = 280004 characters, nested 40000 deep around a
        // single word.
        const QString content = QString("<b>").repeated(depth) + "deep" + QString("</b>").repeated(depth);
        QElapsedTimer timer;
        timer.start();
        NewsDialog dialog(entriesOf({{"Deep", content, ""}}));
        // Times the constructor alone; the document itself arrives later and is waited for below.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        auto *view = dialog.findChild<ProjectDescriptionPage *>("currentArticleContentBrowser");
        QTRY_VERIFY(view->toPlainText().startsWith(QStringLiteral("deep")));
        // Nested past the bound: the reader is told the text is cut.
        QVERIFY(view->toPlainText().contains(QStringLiteral("Only the beginning of this text is shown here.")));
    }

    // However an article is shaped, the window keeps turning while it is shown and when the
    // dialog is widened; what passes a bound is shown cut, with a link to the article.
    void hostileArticleNeitherStallsShowingNorResizing_data()
    {
        QTest::addColumn<QString>("content");
        for (const HostileTexts::Text &text : HostileTexts::all(300 * 1024, QStringLiteral("https://127.0.0.1:9")))
            QTest::newRow(qPrintable(text.name)) << text.text;
    }

    void hostileArticleNeitherStallsShowingNorResizing()
    {
        QFETCH(QString, content);
        StallMeter meter;
        NewsDialog dialog(entriesOf({{"Long", content, "https://news.example/long"}}));
        auto *browser = dialog.findChild<ProjectDescriptionPage *>("currentArticleContentBrowser");
        const qint64 longest = stallShowingAndWidening(meter, dialog, *browser);
        // A negative result means the article did not appear. It is checked first because it would
        // also pass the limit of 500 ms.
        QVERIFY2(longest >= 0, "the article was not shown");
        QVERIFY2(longest < 500, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longest)));
        QVERIFY(browser->toPlainText().contains(HostileTexts::firstLine));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("Only the beginning of this text is shown here.")));
        QVERIFY(linksOf(browser->document()).contains(QStringLiteral("https://news.example/long")));
    }

    void toggleHidesAndRestoresTheList()
    {
        NewsDialog dialog(entriesOf({{"One", "a", ""}}));
        // The dialog has to be shown first, since isVisible() is false for a child of a hidden
        // window.
        dialog.show();
        auto *list = dialog.findChild<QListWidget *>("articleListWidget");
        auto *toggle = dialog.findChild<QPushButton *>("toggleListButton");
        QVERIFY(list->isVisible());

        toggle->click();
        QVERIFY(!list->isVisible());
        // The button names what the next click will do, not the present state.
        QCOMPARE(toggle->text(), QStringLiteral("Show article list"));
        toggle->click();
        QVERIFY(list->isVisible());
        QCOMPARE(toggle->text(), QStringLiteral("Hide article list"));
    }

    // Closing keeps the size for the next dialog (one within the screen, so it comes back as it
    // was); a broken stored value keeps the default size.
    void keepsItsGeometry()
    {
        // Three dialogs in turn: the first stores a size 60 by 40 smaller than the default when
        // closed, the second has to come up with it, and the third meets a value it cannot read.
        // The inner scopes destroy each dialog before the next one is built.
        QSize defaultSize;
        {
            NewsDialog dialog({});
            defaultSize = dialog.size();
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.resize(defaultSize - QSize(60, 40));
            dialog.findChild<QPushButton *>("closeButton")->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QVERIFY(!m_settings->value("NewsGeometry").toString().isEmpty());
        {
            NewsDialog dialog({});
            QCOMPARE(dialog.size(), defaultSize - QSize(60, 40));
        }
        m_settings->setValue("NewsGeometry", QStringLiteral("not geometry"));
        NewsDialog dialog({});
        QCOMPARE(dialog.size(), defaultSize);
    }

    // The main window's news button opens the window with its list switched from how it opens.
    void mainWindowOpensIt_data()
    {
        QTest::addColumn<bool>("toggled");
        QTest::newRow("list toggled") << true;
        QTest::newRow("as it opens") << false;
    }

    void mainWindowOpensIt()
    {
        QFETCH(bool, toggled);
        WidgetMainWindowDialogs dialogs;
        QStringList seen;
        // Queued first because showNews() returns after the window has been closed. The timer runs
        // while it is open, notes the titles and the state of the list, and accepts it to let
        // showNews() go on. If no window is found, the list stays empty and the comparison fails.
        QTimer::singleShot(0, this, [&seen] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *news = qobject_cast<NewsDialog *>(widget);
                if (!news || !news->isVisible())
                    continue;
                seen = listedTitles(*news);
                seen.append(news->findChild<QListWidget *>("articleListWidget")->isHidden() ? "hidden" : "shown");
                news->accept();
            }
        });
        dialogs.showNews(nullptr, entriesOf({{"One", "a", ""}}), toggled);
        // The list is shown when the window opens by itself, so toggled means hidden.
        QCOMPARE(seen, (QStringList{"One", toggled ? "hidden" : "shown"}));
    }

private:
    // Declared before the settings, so that at the end the folder is removed after the object that
    // writes into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<INISettingsObject> m_settings;
    TestServices m_services;
};

QTEST_MAIN(NewsDialogTest)
#include "NewsDialogTest.moc"
