/*
 * Checks the dialog that reports a failed network job, both built directly and opened through
 * ask(). Built directly, it takes the job name and counts, then failed URLs through addFailure(),
 * and copies the selected ones to the clipboard. Opened through ask(), it is a child of the given
 * window, hands the user's choice to a callback and is then deleted. The tests find its widgets by
 * object name, so renaming one there breaks them here.
 */
#include "ui/dialogs/NetworkJobFailedDialog.h"

#include "net/NetJob.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// QTest runs each private slot as a test. A slot ending in _data fills a table for the slot
// without that suffix, which then runs once per row and reads its columns with QFETCH.
class NetworkJobFailedDialogTest : public QObject {
    Q_OBJECT

private slots:
    void countSentence_data()
    {
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("sentence");
        // The wording turns at half of the requests. With 3 of 10 failed the sentence counts
        // failures; with 5 it already counts successes, 10 - 5 = 5, and with 9 it gives 10 - 9 =
        // 1. When nothing succeeded there is a sentence of its own.
        QTest::newRow("fewer than half") << 3 << "Out of 10 requests, 3 have failed after 4 attempts";
        QTest::newRow("exactly half") << 5 << "Out of 10 requests, only 5 succeeded after 4 attempts";
        QTest::newRow("most") << 9 << "Out of 10 requests, only 1 succeeded after 4 attempts";
        QTest::newRow("all") << 10 << "All 10 requests have failed after 4 attempts";
    }

    void countSentence()
    {
        QFETCH(int, failed);
        QFETCH(QString, sentence);
        // The numbers are attempts, requests and failures, in that order. The sentence comes from
        // them alone, as no failure is added to the table here.
        NetworkJobFailedDialog dialog(QStringLiteral("Mod download"), 4, 10, failed);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("failLabel"))->text(),
                 QStringLiteral("A network operation has failed: Mod download"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("requestCountLabel"))->text(), sentence);
    }

    void copiesSelectedUrls_data()
    {
        QTest::addColumn<QList<int>>("selectedRows");
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<QString>("clipboard");
        // Rows count from 0 but the URLs from 1, so rows 0 and 2 give the URLs ending in 1 and 3,
        // joined by one newline.
        QTest::newRow("two rows, copy key")
            << QList<int>{0, 2} << false << "https://a.test/1\nhttps://a.test/3";
        QTest::newRow("one row, button") << QList<int>{1} << true << "https://a.test/2";
        QTest::newRow("no selection leaves the clipboard") << QList<int>{} << true << "untouched";
    }

    void copiesSelectedUrls()
    {
        QFETCH(QList<int>, selectedRows);
        QFETCH(bool, byButton);
        QFETCH(QString, clipboard);
        // The clipboard outlives a row of the table, so a known text goes in first. It also shows
        // whether copying with no selection wrote anything.
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        NetworkJobFailedDialog dialog(QStringLiteral("Mod download"), 3, 5, 3);
        for (int i = 1; i <= 3; ++i)
            dialog.addFailure(QStringLiteral("https://a.test/%1").arg(i), QStringLiteral("Error %1").arg(i));
        auto *table = dialog.findChild<QTreeWidget *>(QStringLiteral("detailsTable"));
        QCOMPARE(table->topLevelItemCount(), 3);
        QCOMPARE(table->topLevelItem(2)->text(1), QStringLiteral("Error 3"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Drops a selection the dialog may have made itself, so that just the rows of this case
        // are copied.
        table->clearSelection();
        for (int row : selectedRows)
            table->topLevelItem(row)->setSelected(true);
        if (byButton) {
            QPushButton *copy = dialog.findChild<QPushButton *>(QStringLiteral("copyUrlButton"));
            QVERIFY(copy);
            copy->click();
            QVERIFY(dialog.isVisible()); // copying does not close the dialog
        } else {
            table->setFocus();
            QTest::keySequence(&dialog, QKeySequence::Copy);
        }
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
    }

    void askAnswersOnceAndGoesAway_data()
    {
        QTest::addColumn<QDialogButtonBox::StandardButton>("button");
        QTest::addColumn<bool>("retry");
        QTest::newRow("retry") << QDialogButtonBox::Retry << true;
        QTest::newRow("abort") << QDialogButtonBox::Abort << false;
    }

    // ask() returns while the dialog is still open and the answer comes through the callback. The
    // answers are gathered in a list rather than a single flag, so a second answer would show up
    // as a longer list.
    void askAnswersOnceAndGoesAway()
    {
        QFETCH(QDialogButtonBox::StandardButton, button);
        QFETCH(bool, retry);
        QWidget window;
        window.show();
        NetJobRetryQuestion question{QStringLiteral("Icons"),
                                     3,
                                     1,
                                     2,
                                     {{QStringLiteral("https://a.test/x"), QStringLiteral("Not found")},
                                      {QStringLiteral("https://a.test/y"), QStringLiteral("Timed out")}}};
        QList<bool> answers;
        NetworkJobFailedDialog::ask(
            question, [&answers](bool answer) { answers << answer; }, &window);
        // ask() returns no pointer to the dialog, so it is looked up among the window's children.
        // The QPointer turns null once the dialog is deleted, which lets the test watch for that.
        QPointer<NetworkJobFailedDialog> dialog = window.findChild<NetworkJobFailedDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("requestCountLabel"))->text(),
                 QStringLiteral("Out of 3 requests, only 1 succeeded after 3 attempts"));
        auto *table = dialog->findChild<QTreeWidget *>(QStringLiteral("detailsTable"));
        QCOMPARE(table->topLevelItemCount(), 2);
        QCOMPARE(table->currentItem(), table->topLevelItem(0));
        QVERIFY(answers.isEmpty()); // nothing waits for the answer
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("dialogButtonBox"))->button(button)->click();
        QCOMPARE(answers, QList<bool>{retry});
        // Deletion can need another turn of the event loop, so this is retried until it holds or
        // times out.
        QTRY_VERIFY(dialog.isNull());
    }

    // A job that failed for want of disk room is not called a network failure, and names the
    // disk; the user may free room and retry.
    void titleFollowsTheCause_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("failSentence");
        QTest::newRow("network") << QString() << "Network error" << "A network operation has failed: Icons";
        QTest::newRow("full disk") << "/home (/dev/sda2)" << "Not enough disk space"
                                   << "The disk at /home (/dev/sda2) has no room left for: Icons";
    }

    // Both rows ask the same question except for diskWithoutRoom. Empty, it leaves the network
    // wording; set, it changes the title and puts the disk into the sentence. Retry answers true
    // either way.
    void titleFollowsTheCause()
    {
        QFETCH(QString, disk);
        QFETCH(QString, title);
        QFETCH(QString, failSentence);
        QWidget window;
        window.show();
        NetJobRetryQuestion question{QStringLiteral("Icons"), 3, 0, 1, {{QStringLiteral("https://a.test/x"), QStringLiteral("No space left on device")}}};
        question.diskWithoutRoom = disk;
        QList<bool> answers;
        NetworkJobFailedDialog::ask(
            question, [&answers](bool answer) { answers << answer; }, &window);
        QPointer<NetworkJobFailedDialog> dialog = window.findChild<NetworkJobFailedDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("failLabel"))->text(), failSentence);
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("dialogButtonBox"))->button(QDialogButtonBox::Retry)->click();
        QCOMPARE(answers, QList<bool>{true});
    }

    // The job the question is about was aborted: the dialog goes without an answer; closing
    // it again after it went does nothing.
    void closingAsksNothingAndGoesAway()
    {
        QWidget window;
        window.show();
        NetJobRetryQuestion question{QStringLiteral("Icons"), 3, 0, 1, {{QStringLiteral("https://a.test/x"), QStringLiteral("Timed out")}}};
        QList<bool> answers;
        const std::function<void()> close = NetworkJobFailedDialog::ask(
            question, [&answers](bool answer) { answers << answer; }, &window);
        QPointer<NetworkJobFailedDialog> dialog = window.findChild<NetworkJobFailedDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        close();
        QVERIFY(dialog.isNull() || !dialog->isVisible());
        // Waits for the deletion, so the second close() meets a destroyed dialog and not merely a
        // hidden one.
        QTRY_VERIFY(dialog.isNull());
        close();
        QVERIFY(answers.isEmpty());
    }
};

QTEST_MAIN(NetworkJobFailedDialogTest)
#include "NetworkJobFailedDialogTest.moc"
