#include "ui/dialogs/modpacks/WidgetInstancePrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <functional>

using SimilarPackAction = InstancePrompter::SimilarPackAction;
Q_DECLARE_METATYPE(SimilarPackAction)

namespace {

// Acts on the next modal message box once it runs; what it saw stays for the test to check.
struct BoxAnswer {
    explicit BoxAnswer(std::function<void(QMessageBox &)> act)
    {
        QTimer::singleShot(0, &context, [this, act = std::move(act)] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            title = box->windowTitle();
            text = box->text();
            act(*box);
        });
    }

    QObject context;
    bool seen = false;
    QString title;
    QString text;
};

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
        QTest::newRow("closed") << QString() << SimilarPackAction::Cancel;
    }

    void similarPackButtons()
    {
        QFETCH(QString, button);
        QFETCH(SimilarPackAction, action);
        WidgetInstancePrompter prompter;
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
            if (QCheckBox *check = box.checkBox()) {
                checkBoxText = check->text();
                check->setChecked(remember);
            }
            clickStandard(box, yes ? QMessageBox::Yes : QMessageBox::No);
        });
        const auto result = prompter.askFolderRename("Rename instance folder", "Text");
        QVERIFY(answer.seen);
        QCOMPARE(checkBoxText, QStringLiteral("&Remember my choice"));
        QCOMPARE(result.rename, yes);
        QCOMPARE(result.remember, remember);
    }

    // The blocked files question is the dialog that looks for them: going on or not is the
    // user's answer, and the files it found are marked in the caller's list.
    void blockedFilesAnswer_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("continue") << true;
        QTest::newRow("cancel") << false;
    }

    void blockedFilesAnswer()
    {
        QFETCH(bool, accept);
        WidgetInstancePrompter prompter;
        QList<BlockedMod> files;
        BlockedMod file;
        file.name = QStringLiteral("blocked.jar");
        file.websiteUrl = QStringLiteral("https://example.org/blocked");
        files.append(file);
        QString title;
        QObject context;
        QTimer::singleShot(0, &context, [&title, accept] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            accept ? dialog->accept() : dialog->reject();
        });
        QCOMPARE(prompter.findBlockedFiles("Blocked mods found", "Text", files, "sha1"), accept);
        QCOMPARE(title, QStringLiteral("Blocked mods found"));
        QCOMPARE(files.size(), 1);
    }

    // Enter on the linked-instances warning must not go ahead.
    void linkedInstancesDefaultIsNo()
    {
        WidgetInstancePrompter prompter;
        BoxAnswer answer([](QMessageBox &box) {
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
        prompter.showGameFilesWarning("Error", "Could not download game files: Aborted");
        QMessageBox *shown = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                shown = box;
        }
        QVERIFY(shown);
        QVERIFY(!shown->isModal());
        QCOMPARE(shown->text(), QStringLiteral("Could not download game files: Aborted"));
        shown->close();
    }

    // The warning comes while the creation's progress dialog is the active window; that dialog
    // and the new-instance dialog close right after, and the warning must still be there.
    void gameFilesWarningOutlivesTheProgressDialog()
    {
        QWidget mainWindow;
        mainWindow.show();
        auto *newInstance = new QDialog(&mainWindow);
        newInstance->show();
        auto *progress = new QDialog(newInstance);
        progress->show();
        QApplication::setActiveWindow(progress);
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
        QCOMPARE(shown->parentWidget(), &mainWindow);
        shown->close();
    }
};

QTEST_MAIN(WidgetInstancePrompterTest)
#include "WidgetInstancePrompterTest.moc"
