/*
 * Checks what a PageDialog does when it is accepted, closed by its frame, cancelled or refused by
 * a page, and also its help button and its stored size. Each test builds the dialog on a
 * FakePageProvider whose pages write to the shared m_journal, so one list comparison covers both
 * the order and the number of the page calls. The setting "PagedGeometry" tells whether the window
 * geometry was saved. init must run before a dialog is made, since it supplies fresh settings.
 */
#include "ui/dialogs/PageDialog.h"

#include "core/settings/INISettingsObject.h"
#include "tests/common/TestServices.h"
#include "tests/ui/pages/FakePage.h"
#include "ui/pages/PageContainer.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class PageDialogTest : public QObject {
    Q_OBJECT

public slots:
    // Must stay a slot, as QDesktopServices calls it by name, but not a private one, as Qt Test
    // would take that for a test function.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    void init()
    {
        // A new folder and settings file for each test, so that a geometry saved by one cannot
        // size the dialog of the next.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        m_settings = std::make_unique<INISettingsObject>(m_dir->filePath("global.cfg"));
        m_settings->registerSettingKey("PagedGeometry", QString());
        m_services.settings = m_settings.get();
        m_journal.clear();
        m_opened.clear();
    }

    // The settings go while their folder still exists: the next init replaces m_dir, which removes
    // the old folder, before it makes new settings.
    void cleanup() { m_settings.reset(); }

    void okAppliesEveryPageOnceAndCloses()
    {
        FakePageProvider provider({"a", "b"}, &m_journal);
        PageDialog dialog(&provider, "b");
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Fake pages"));
        QSignalSpy applied(&dialog, &PageDialog::applied);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        button(dialog, QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(applied.size(), 1);
        // Page "a" is applied although only "b" was opened. The dialog is still alive here, so
        // "close:b" comes from closing it and not from its destructor.
        QCOMPARE(m_journal, (QStringList{"open:b", "apply:a", "apply:b", "close:b"}));
        QVERIFY(!m_settings->value("PagedGeometry").toString().isEmpty());
    }

    void frameCloseAppliesEveryPageOnce()
    {
        FakePageProvider provider({"a", "b"}, &m_journal);
        PageDialog dialog(&provider);
        QSignalSpy applied(&dialog, &PageDialog::applied);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // close() sends the same close event as the window frame's button and returns whether the
        // dialog accepted it.
        QVERIFY(dialog.close());
        QCOMPARE(applied.size(), 1);
        QCOMPARE(m_journal, (QStringList{"open:a", "apply:a", "apply:b", "close:a"}));
        QVERIFY(!m_settings->value("PagedGeometry").toString().isEmpty());
    }

    void cancelClosesWithoutApplying()
    {
        FakePageProvider provider({"a", "b"}, &m_journal);
        {
            PageDialog dialog(&provider);
            QSignalSpy applied(&dialog, &PageDialog::applied);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            button(dialog, QDialogButtonBox::Cancel)->click();
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(applied.size(), 0);
            QVERIFY(m_settings->value("PagedGeometry").toString().isEmpty());
        }
        // Nothing applied; the shown page is still closed once, when the dialog goes.
        QCOMPARE(m_journal, (QStringList{"open:a", "close:a"}));
    }

    void refusingPageKeepsTheDialogOpen()
    {
        FakePageProvider provider({"a", "b", "c"}, &m_journal);
        PageDialog dialog(&provider);
        provider.made["b"]->refuses = true;
        QSignalSpy applied(&dialog, &PageDialog::applied);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        button(dialog, QDialogButtonBox::Ok)->click();
        // The second attempt, after OK, goes through the close event; false means that the dialog
        // turned it down.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QCOMPARE(applied.size(), 0);
        QVERIFY(provider.made["a"]->isOpened);
        // Two attempts, each stopping at the refusing "b": "c" is never applied, and without a
        // "close:a" the shown page stays in use.
        QCOMPARE(m_journal, (QStringList{"open:a", "apply:a", "apply:b", "apply:a", "apply:b"}));
        QVERIFY(m_settings->value("PagedGeometry").toString().isEmpty());
    }

    void helpOpensTheShownPagesHelp()
    {
        // Sends https addresses to openUrl instead of a browser. The handler holds for the whole
        // process, so it is removed before the first comparison, which would leave the function on
        // failure.
        QDesktopServices::setUrlHandler("https", this, "openUrl");
        FakePageProvider provider({"a"}, &m_journal);
        PageDialog dialog(&provider);
        provider.made["a"]->help = "Launcher-Logs";
        dialog.container()->setHelpUrlTemplate("https://help.example.org/%1");
        button(dialog, QDialogButtonBox::Help)->click();
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(m_opened, QList<QUrl>{QUrl("https://help.example.org/Launcher-Logs")});
        QVERIFY(!m_journal.contains("apply:a"));
    }

    void reopenedDialogHasTheLastSize()
    {
        FakePageProvider provider({"a"}, &m_journal);
        const QSize size(712, 523);
        {
            PageDialog dialog(&provider);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.resize(size);
            // OK saves the geometry, so the click waits until the dialog reports 712 x 523.
            QTRY_COMPARE(dialog.size(), size);
            button(dialog, QDialogButtonBox::Ok)->click();
        }
        PageDialog reopened(&provider);
        // This dialog is not shown, so the size must already be restored when its constructor
        // ends.
        QCOMPARE(reopened.size(), size);
    }

private:
    // Finds the button by its standard role, so the tests don't depend on its text.
    static QPushButton *button(const PageDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        return dialog.findChild<QDialogButtonBox *>()->button(which);
    }

    TestServices m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<INISettingsObject> m_settings;
    QStringList m_journal;
    QList<QUrl> m_opened;
};

QTEST_MAIN(PageDialogTest)
#include "PageDialogTest.moc"
