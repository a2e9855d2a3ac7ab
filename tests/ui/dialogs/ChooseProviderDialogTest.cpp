/*
 * Answers the provider dialog as a user would and compares the dialog result and the Choice record
 * with the expected ones. Each row of the first test may pick a provider and untick the check box,
 * then ends the dialog by a button, the Return key or closing the window. The second test opens
 * the dialog at several font sizes and measures the label and the buttons. Both wait until the
 * window is exposed, since key handling, visibility and final sizes depend on a shown window.
 */
#include "ui/dialogs/ChooseProviderDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using ModPlatform::ResourceProvider;

namespace {

// Matches the visible text exactly, not the object name, and returns null if no radio button
// carries it.
QRadioButton *providerButton(ChooseProviderDialog &dialog, const QString &name)
{
    for (QRadioButton *button : dialog.findChildren<QRadioButton *>())
        if (button->text() == name)
            return button;
    return nullptr;
}

} // namespace

class ChooseProviderDialogTest : public QObject {
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("provider"); // empty: left as it opened
        QTest::addColumn<bool>("untickTryOthers");
        QTest::addColumn<QString>("action"); // a button's object name, "return" or "close"
        // Qt Test requires the streamed type to equal the column type, hence the int() casts
        // around the dialog codes in the rows.
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("skipAll");
        QTest::addColumn<bool>("confirmAll");
        QTest::addColumn<bool>("tryOthers");
        QTest::addColumn<int>("chosen");
        QTest::newRow("return confirms Modrinth for this one")
            << QString() << false << "return" << int(QDialog::Accepted) << false << false << true << 0;
        QTest::newRow("skip all") << QString() << false << "skipAllButton" << int(QDialog::Rejected) << true
                                  << false << false << 0;
        // CurseForge is picked but the dialog is rejected, so the record must not carry the pick:
        // the provider stays 0 and tryOthers false, although the box was left ticked.
        QTest::newRow("skip this mod") << "CurseForge" << false << "skipOneButton" << int(QDialog::Rejected)
                                       << false << false << false << 0;
        QTest::newRow("window closed")
            << "CurseForge" << false << "close" << int(QDialog::Rejected) << false << false << false << 0;
        // Changes both inputs before confirming, so a record that ignored either would differ:
        // provider 1 instead of 0, tryOthers false instead of true.
        QTest::newRow("confirm all CurseForge without others")
            << "CurseForge" << true << "confirmAllButton" << int(QDialog::Accepted) << false << true << false
            << 1;
        QTest::newRow("confirm CurseForge") << "CurseForge" << false << "confirmOneButton"
                                            << int(QDialog::Accepted) << false << false << true << 1;
    }

    void answers()
    {
        QFETCH(QString, provider);
        QFETCH(bool, untickTryOthers);
        QFETCH(QString, action);
        QFETCH(int, result);
        QFETCH(bool, skipAll);
        QFETCH(bool, confirmAll);
        QFETCH(bool, tryOthers);
        QFETCH(int, chosen);

        ChooseProviderDialog dialog;
        dialog.setExplanation(QStringLiteral("<b>a.jar</b> has no metadata"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The rows with an empty provider rely on this preselection; they expect 0 on confirming
        // without a pick.
        QVERIFY(providerButton(dialog, QStringLiteral("Modrinth"))->isChecked());
        if (!provider.isEmpty())
            providerButton(dialog, provider)->click();
        // click() toggles, so it unticks only because the box opens ticked.
        if (untickTryOthers)
            dialog.findChild<QCheckBox *>(QStringLiteral("tryOthersCheckbox"))->click();

        // Return is sent to the dialog itself, which passes it on to its default button. Any word
        // other than these two is taken as the object name of a push button.
        if (action == QLatin1String("return"))
            QTest::keyClick(&dialog, Qt::Key_Return);
        else if (action == QLatin1String("close"))
            dialog.close();
        else
            dialog.findChild<QPushButton *>(action)->click();

        // The dialog was opened with show() rather than exec(), so the answer is complete as soon
        // as the click or key returns, and the result can be read directly.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        const ChooseProviderDialog::Choice choice = dialog.choice();
        QCOMPARE(choice.skipAll, skipAll);
        QCOMPARE(choice.confirmAll, confirmAll);
        QCOMPARE(choice.tryOthers, tryOthers);
        QCOMPARE(int(choice.chosenProvider), chosen);
    }

    // A long explanation at a large font: the dialog grows until the wrapped text and the
    // choices below it have the room they ask for.
    void fitsItsTexts_data()
    {
        QTest::addColumn<qreal>("fontScale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("font half as big again") << 1.5;
        QTest::newRow("font twice as big") << 2.0;
    }

    void fitsItsTexts()
    {
        QFETCH(qreal, fontScale);
        ChooseProviderDialog dialog;
        QFont font = dialog.font();
        // Font and text are both set before show(), so the size the dialog opens with already has
        // to allow for them.
        font.setPointSizeF(font.pointSizeF() * fontScale);
        dialog.setFont(font);
        dialog.setExplanation(
            QStringLiteral("The resource 'Some Mod With A Long Name' does not have a metadata yet. We need to generate "
                           "it in order to track relevant information on how to update this mod. To do this, please "
                           "select a mod provider which we can use to check for updates for this mod."));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const auto *label = dialog.findChild<QLabel *>(QStringLiteral("explanationLabel"));
        QVERIFY(label);
        // The needed height is asked for at the label's actual width, because wrapped text takes
        // more lines the narrower the label is.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
        // QAbstractButton covers the radio buttons, the check box and the push buttons in one
        // pass.
        for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
            QVERIFY2(button->height() >= button->sizeHint().height() && button->width() >= button->sizeHint().width(),
                     qPrintable(button->text()));
        }
    }
};

QTEST_MAIN(ChooseProviderDialogTest)
#include "ChooseProviderDialogTest.moc"
