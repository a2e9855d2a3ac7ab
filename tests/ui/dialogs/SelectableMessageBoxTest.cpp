/*
 * Checks message boxes from two sources, the shared helper and the launch dialogs: they must carry
 * the requested parts, show foreign text literally and be wide enough for their title. The boxes
 * are not run modally; each test holds its box in a unique_ptr and inspects its properties and
 * child labels directly.
 */
#include "ui/WidgetLaunchDialogs.h"
#include "ui/dialogs/SelectableMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

// Holds markup with a link, so a box that interpreted it would show something other than this
// string.
const QString outsideText = QStringLiteral("Really <a href=\"https://example.invalid\">delete</a>?");

} // namespace

class SelectableMessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void buildsTheBoxAsAsked_data()
    {
        QTest::addColumn<bool>("withCheckBox");
        QTest::newRow("with check box") << true;
        QTest::newRow("without check box") << false;
    }

    void buildsTheBoxAsAsked()
    {
        QFETCH(bool, withCheckBox);
        QWidget parent;
        // The box takes ownership of a check box it is given, so it is not deleted here.
        auto *checkBox = withCheckBox ? new QCheckBox("Don't ask again") : nullptr;
        // Declared after the parent, so the box is destroyed first and leaves the parent's list of
        // children. In the other order both would delete it.
        const std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
            &parent, "Delete", outsideText, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
            checkBox));
        QCOMPARE(box->parentWidget(), &parent);
        QCOMPARE(box->windowTitle(), QStringLiteral("Delete"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        QCOMPARE(box->checkBox(), checkBox);
        // create() only builds the box; showing it is left to the caller.
        QVERIFY(!box->isVisible());
        // The text can be selected and copied.
        const Qt::TextInteractionFlags flags = box->textInteractionFlags();
        QVERIFY(flags.testFlag(Qt::TextSelectableByMouse));
        QVERIFY(flags.testFlag(Qt::TextSelectableByKeyboard));
    }

    // Box texts carry server replies, manifest entries and file names: their markup is shown as
    // it is written and no link in them is live, in every box the program opens.
    void outsideTextStaysText_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("a box of the helper") << "helper";
        QTest::newRow("a launch warning") << "launch";
    }

    void outsideTextStaysText()
    {
        QFETCH(QString, opener);
        QWidget parent;
        std::unique_ptr<QMessageBox> box;
        if (opener == QLatin1String("helper")) {
            box.reset(SelectableMessageBox::create(&parent, "Delete", outsideText));
        } else {
            WidgetLaunchDialogs dialogs([](const QString &) {});
            dialogs.setParentWidget(&parent);
            dialogs.show(LaunchDialogs::Kind::Warning, "Launch", outsideText);
            // show() leaves the box behind as a child of the parent. Taking it into the unique_ptr
            // puts both openers under the same checks and cleanup.
            box.reset(parent.findChild<QMessageBox *>());
        }
        QVERIFY(box);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QVERIFY(!box->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
        // The box's own format is not enough: the label that displays the text is looked up by its
        // unchanged string and has to be plain as well.
        const QList<QLabel *> labels = box->findChildren<QLabel *>();
        const auto shown = std::find_if(labels.cbegin(), labels.cend(),
                                        [](const QLabel *label) { return label->text() == outsideText; });
        QVERIFY(shown != labels.cend());
        QCOMPARE((*shown)->textFormat(), Qt::PlainText);
    }

    // The desktop shows a box's title with the program's name and version after it: a box with a
    // short answer is still wide enough for the whole of it, so the title is not cut.
    void shortAnswerKeepsItsWholeTitle()
    {
        const QString name = QGuiApplication::applicationDisplayName();
        // The display name is global to the application. The guard puts it back even when a failed
        // check leaves the test early.
        const auto restore = qScopeGuard([name] { QGuiApplication::setApplicationDisplayName(name); });
        QGuiApplication::setApplicationDisplayName("Veltrane Client 1.0.0-main");
        const std::unique_ptr<QMessageBox> box(
            SelectableMessageBox::create(nullptr, "Update checker", "'Lumen' is up-to-date! :)"));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        // Measures the full title as a desktop would compose it: 14 characters of title, a spaced
        // dash of 3 and 26 of display name, 43 in all, in the font used for window titles.
        const int title = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                              .horizontalAdvance(QString::fromUtf8("Update checker \u2014 Veltrane Client 1.0.0-main"));
        QVERIFY2(box->width() >= title, qPrintable(QStringLiteral("%1 px for a title of %2 px").arg(box->width()).arg(title)));
    }
};

QTEST_MAIN(SelectableMessageBoxTest)
#include "SelectableMessageBoxTest.moc"
