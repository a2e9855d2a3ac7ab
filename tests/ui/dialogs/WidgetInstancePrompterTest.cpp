/*
 * Answers the prompter's questions in place of a user and checks what the caller gets back. A
 * blocking question runs its own event loop inside the call, so the answer is queued beforehand:
 * BoxAnswer's timer fires in that loop, finds the active modal box, notes its texts and acts on
 * it. The blocked files question and the game files warning return at once; their tests look for
 * the visible window among the top-level widgets and then close it or destroy its parent.
 */
#include "ui/dialogs/modpacks/WidgetInstancePrompter.h"

#include "ui/dialogs/modpacks/BlockedModsDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <functional>
#include <memory>

using SimilarPackAction = InstancePrompter::SimilarPackAction;
// Lets the enum travel through the test data table, which stores its values as QVariant; the macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(SimilarPackAction)

namespace {

// Acts on the next modal message box once it runs; what it saw stays for the test to check.
struct BoxAnswer {
    // Must be constructed right before the blocking call. The lambda keeps a pointer to this
    // object, so the object has to stay where it is until the box has been answered.
    explicit BoxAnswer(std::function<void(QMessageBox &)> act)
    {
        QTimer::singleShot(0, &context, [this, act = std::move(act)] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // With no message box active, seen stays false, and the test fails on that instead of
            // on a null pointer.
            if (!box)
                return;
            // Everything is recorded before act() runs, because act() normally closes the box.
            seen = true;
            title = box->windowTitle();
            text = box->text();
            act(*box);
        });
    }

    // Receiver of the timer: if the answer is destroyed before the timer fires, the call is
    // dropped and never touches a dead object.
    QObject context;
    bool seen = false;
    QString title;
    QString text;
};

// The label must match exactly, including any & for a shortcut. An empty or unknown label ends in
// reject(), which closes the box; without that the blocking call would not return.
void clickButton(QMessageBox &box, const QString &label)
{
    for (QAbstractButton *button : box.buttons()) {
        if (button->text() == label) {
            button->click();
            return;
        }
    }
    box.reject();
}

// A button the box does not have leads to reject(), so the question still ends and the test can
// fail on its result.
void clickStandard(QMessageBox &box, QMessageBox::StandardButton which)
{
    if (QAbstractButton *button = box.button(which))
        button->click();
    else
        box.reject();
}

} // namespace

class WidgetInstancePrompterTest : public QObject {
    Q_OBJECT

private slots:
    void similarPackButtons_data()
    {
        QTest::addColumn<QString>("button"); // empty: the box is closed
        QTest::addColumn<SimilarPackAction>("action");
        QTest::newRow("update") << "Update existing instance" << SimilarPackAction::UpdateExisting;
        QTest::newRow("create") << "Create new instance" << SimilarPackAction::CreateNew;
        QTest::newRow("cancel") << "Cancel" << SimilarPackAction::Cancel;
        // A null string matches no label, so clickButton() rejects the box, as closing it would.
        QTest::newRow("closed") << QString() << SimilarPackAction::Cancel;
    }

    void similarPackButtons()
    {
        QFETCH(QString, button);
        QFETCH(SimilarPackAction, action);
        WidgetInstancePrompter prompter;
        // Capturing by reference is enough, since the lambda runs while askSimilarPackAction() is
        // still on the stack.
        BoxAnswer answer([&button](QMessageBox &box) { clickButton(box, button); });
        QCOMPARE(prompter.askSimilarPackAction("Title", "Text"), action);
        QVERIFY(answer.seen);
        QCOMPARE(answer.title, QStringLiteral("Title"));
        QCOMPARE(answer.text, QStringLiteral("Text"));
    }

    void folderRenameAnswer_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("remember");
        QTest::newRow("yes") << true << false;
        QTest::newRow("no, remembered") << false << true;
    }

    void folderRenameAnswer()
    {
        QFETCH(bool, yes);
        QFETCH(bool, remember);
        WidgetInstancePrompter prompter;
        QString checkBoxText;
        BoxAnswer answer([&](QMessageBox &box) {
            // Without a check box checkBoxText stays empty, and the comparison below fails.
            if (QCheckBox *check = box.checkBox()) {
                checkBoxText = check->text();
                check->setChecked(remember);
            }
            // Comes last because the click ends the question; the check box has to be set by then.
            clickStandard(box, yes ? QMessageBox::Yes : QMessageBox::No);
        });
        const auto result = prompter.askFolderRename("Rename instance folder", "Text");
        QVERIFY(answer.seen);
        QCOMPARE(checkBoxText, QStringLiteral("&Remember my choice"));
        QCOMPARE(result.rename, yes);
        QCOMPARE(result.remember, remember);
    }

    // The blocked files question is the dialog that looks for them, opened without waiting: it
    // answers once, when it is closed, with the user's choice and the list as it left it; the
    // window it opened over taking it along unanswered counts as a refusal.
    void blockedFilesAnswer_data()
    {
        QTest::addColumn<QString>("close"); // "accept", "reject", or "window" (its window goes)
        QTest::addColumn<bool>("accepted");
        QTest::newRow("continue") << "accept" << true;
        QTest::newRow("cancel") << "reject" << false;
        QTest::newRow("window closed") << "window" << false;
    }

    void blockedFilesAnswer()
    {
        QFETCH(QString, close);
        QFETCH(bool, accepted);
        // Held by pointer so that the test can destroy the window while the question is open.
        auto window = std::make_unique<QWidget>();
        window->show();
        QApplication::setActiveWindow(window.get());
        // Activation may arrive late, and the question is expected to open over the active window,
        // so wait for it first.
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
        BlockedMod file;
        file.name = QStringLiteral("veltrane-test-nowhere.jar");
        file.websiteUrl = QStringLiteral("https://example.org/blocked");
        file.targetFolder = QStringLiteral("mods");
        const BlockedFilesQuestion question{QStringLiteral("Blocked mods found"), QStringLiteral("Text"), {file},
                                            QStringLiteral("sha1")};
        int answers = 0;
        // Starts as the opposite of what is expected, so a callback that never ran cannot pass for
        // a right answer.
        bool answeredAccepted = !accepted;
        QList<BlockedMod> answeredFiles;
        WidgetInstancePrompter prompter;
        prompter.askBlockedFiles(question, [&](bool ok, const QList<BlockedMod> &files) {
            ++answers;
            answeredAccepted = ok;
            answeredFiles = files;
        });
        // The call has already returned, and nobody has answered yet.
        QCOMPARE(answers, 0);
        BlockedModsDialog *dialog = nullptr;
        // A dialog with a parent is still a window of its own and is listed here; hidden ones left
        // by an earlier row are passed over.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<BlockedModsDialog *>(widget); found && found->isVisible())
                dialog = found;
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), question.title);
        QCOMPARE(dialog->parentWidget(), window.get());
        // Becomes null when the dialog is deleted, which the plain pointer would not show.
        const QPointer<BlockedModsDialog> watched(dialog);
        if (close == QLatin1String("window"))
            window.reset();
        else
            close == QLatin1String("accept") ? dialog->accept() : dialog->reject();
        QCOMPARE(answers, 1);
        QCOMPARE(answeredAccepted, accepted);
        QCOMPARE(answeredFiles.size(), 1);
        QCOMPARE(answeredFiles.first().name, file.name);
        // Deleting the closed dialog answers nothing more.
        QTRY_VERIFY(!watched);
        QCOMPARE(answers, 1);
    }

    // Enter on the linked-instances warning must not go ahead.
    void linkedInstancesDefaultIsNo()
    {
        WidgetInstancePrompter prompter;
        BoxAnswer answer([](QMessageBox &box) {
            // The default button is the one Enter presses, so clicking it stands in for the key.
            if (QPushButton *button = box.defaultButton())
                button->click();
            else
                box.reject();
        });
        QVERIFY(!prompter.confirmLinkedInstancesChange("There are linked instances", "Text"));
        QVERIFY(answer.seen);
    }

    void gameFilesWarningDoesNotWait()
    {
        WidgetInstancePrompter prompter;
        // No answer is queued here: if the warning blocked, this call would not return and the
        // test would hang.
        prompter.showGameFilesWarning("Error", "Could not download game files: Aborted");
        QMessageBox *shown = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                shown = box;
        }
        QVERIFY(shown);
        QVERIFY(!shown->isModal());
        QCOMPARE(shown->text(), QStringLiteral("Could not download game files: Aborted"));
        // Closed so that the next test's search for a visible message box cannot find this one.
        shown->close();
    }

    // The warning comes while the creation's progress dialog is the active window; that dialog
    // and the new-instance dialog close right after, and the warning must still be there.
    void gameFilesWarningOutlivesTheProgressDialog()
    {
        QWidget mainWindow;
        mainWindow.show();
        // Builds a chain of owners, with the main window holding this dialog and this dialog
        // holding the progress dialog, so that deleting it removes both.
        auto *newInstance = new QDialog(&mainWindow);
        newInstance->show();
        auto *progress = new QDialog(newInstance);
        progress->show();
        QApplication::setActiveWindow(progress);
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(progress));

        WidgetInstancePrompter prompter;
        prompter.showGameFilesWarning("Error", "Could not download game files: offline");
        delete newInstance; // takes the progress dialog along

        QMessageBox *shown = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                shown = box;
        }
        QVERIFY(shown);
        QCOMPARE(shown->text(), QStringLiteral("Could not download game files: offline"));
        // The warning must hang on the window that stays: as a child of either dialog it would
        // have been deleted with them.
        QCOMPARE(shown->parentWidget(), &mainWindow);
        shown->close();
    }
};

QTEST_MAIN(WidgetInstancePrompterTest)
#include "WidgetInstancePrompterTest.moc"
