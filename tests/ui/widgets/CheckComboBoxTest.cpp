/*
 * Exercises the check model on its own, then through the combo box that uses it. Tests fill a
 * standard item model from a list of texts, attach it, and change checks by model writes, setter
 * calls, activation signals or real mouse clicks. Results are read back as the list of checked
 * texts, whose order is the order of checking and not of rows. Signal spies count announcements,
 * and a recording style captures the painted label. The popup tests need a shown, exposed window,
 * since they open the list and watch its visibility.
 */
#include "ui/widgets/CheckComboBox.h"
#include "ui/widgets/CheckComboModel.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWheelEvent>

namespace {

// The parent owns the returned model, so callers never delete it. Items carry an icon and a
// tooltip on purpose: a test that expects those roles to be empty would prove nothing if the
// source lacked them.
QStandardItemModel *versionModel(QObject *parent, const QStringList &texts)
{
    auto *model = new QStandardItemModel(parent);
    for (const QString &text : texts) {
        auto *item = new QStandardItem(text);
        QPixmap icon(8, 8);
        icon.fill(Qt::red);
        item->setIcon(QIcon(icon));
        item->setToolTip(QStringLiteral("tip of ") + text);
        model->appendRow(item);
    }
    return model;
}

// Records the label text the box hands to its style when it paints.
class LabelRecordingStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        // The element test must come before the cast, because other elements arrive with other
        // option types and the static cast does not check.
        if (element == CE_ComboBoxLabel)
            labels.append(static_cast<const QStyleOptionComboBox *>(option)->currentText);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because the style's drawing function is const, yet has to append here.
    mutable QStringList labels;
};

} // namespace

class CheckComboBoxTest : public QObject {
    Q_OBJECT

private slots:
    void modelKeepsCheckOrderAndSharesEqualTexts()
    {
        QStandardItemModel *source = versionModel(this, {"a", "b", "a", "c"});
        CheckComboModel model;
        // Attached before the source is set, so the switch to the new source is checked for
        // correct model signals too, and violations show up as test failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSourceModel(source);
        QSignalSpy changed(&model, &CheckComboModel::checkStateChanged);
        QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);

        QVERIFY(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable);
        QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        // Checking an already checked row still succeeds and still signals, but adds no second "a"
        // to the list.
        QVERIFY(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.checkedTexts(), (QStringList{"b", "a"}));
        // Row 2 was never written; it reads as checked because it has the same text as row 0.
        // Check state belongs to the text, not the row.
        QCOMPARE(model.index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.index(3, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Three writes give three signals of either kind: the repeated write counts, and the two
        // rows sharing "a" do not add an extra one.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(dataChanged.count(), 3);

        // Unchecking the second "a" unchecks the first as well.
        QVERIFY(model.setData(model.index(2, 0), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(model.checkedTexts(), QStringList{"b"});
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    void modelShowsOnlyTextAndCheck()
    {
        QStandardItemModel *source = versionModel(this, {"a"});
        CheckComboModel model;
        model.setSourceModel(source);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("a"));
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
        QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
        // Edits pass through to the source item, unlike check states, which this model keeps as a
        // list of texts.
        QVERIFY(model.setData(model.index(0, 0), QStringLiteral("renamed"), Qt::EditRole));
        QCOMPARE(source->item(0)->text(), QStringLiteral("renamed"));
    }

    void labelShowsCheckedTextsInCheckOrder_data()
    {
        QTest::addColumn<QStringList>("toCheck");
        QTest::addColumn<QString>("noneText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing checked, default") << QStringList{} << QString() << QString();
        QTest::newRow("nothing checked, set text") << QStringList{} << "All Versions" << "All Versions";
        QTest::newRow("order of checking") << QStringList{"b", "a"} << "All Versions" << "b, a";
    }

    void labelShowsCheckedTextsInCheckOrder()
    {
        QFETCH(QStringList, toCheck);
        QFETCH(QString, noneText);
        QFETCH(QString, expected);
        LabelRecordingStyle style; // outlives the box that uses it
        CheckComboBox box;
        box.setStyle(&style);
        box.resize(200, 30);
        box.attachSourceModel(versionModel(&box, {"a", "b", "c"}));
        box.setNoneCheckedText(noneText);
        // One call per text fixes the order of checking. Earlier checks survive later calls, so
        // "b" then "a" yields "b, a", where row order would give "a, b".
        for (const QString &text : toCheck)
            box.setCheckedItems({text});
        QCOMPARE(box.checkedTexts(), toCheck);

        // Grabbing renders the box without showing it, which sends the label through the recording
        // style. Only the last entry is compared, as painting may happen more than once.
        box.grab();
        QVERIFY(!style.labels.isEmpty());
        QCOMPARE(style.labels.last(), expected);
    }

    void setCheckedItemsMatchesWithoutCase()
    {
        CheckComboBox box;
        box.attachSourceModel(versionModel(&box, {"Alpha", "Beta"}));
        QSignalSpy announced(&box, &CheckComboBox::checkedItemsChanged);
        // "unknown" matches no row and is dropped, while "beta" is stored in the model's own
        // spelling, "Beta".
        box.setCheckedItems({"beta", "unknown"});
        QCOMPARE(box.checkedTexts(), QStringList{"Beta"});
        box.setCheckedItems({"BETA", "alpha"});
        QCOMPARE(box.checkedTexts(), (QStringList{"Beta", "Alpha"}));
        QCOMPARE(announced.last().first().toStringList(), (QStringList{"Beta", "Alpha"}));
    }

    void activationTogglesAndAnnouncesTwice()
    {
        CheckComboBox box;
        box.attachSourceModel(versionModel(&box, {"a", "b"}));
        QSignalSpy announced(&box, &CheckComboBox::checkedItemsChanged);
        // Emitting the signal directly stands in for the user picking row 1.
        emit box.activated(1);
        // One toggle announces twice with the same list, so receivers must cope with a repeat.
        QCOMPARE(announced.count(), 2);
        QCOMPARE(announced.at(0).first().toStringList(), QStringList{"b"});
        QCOMPARE(announced.at(1).first().toStringList(), QStringList{"b"});
        emit box.activated(1);
        QCOMPARE(box.checkedTexts(), QStringList{});
    }

    void secondAttachTogglesOncePerClick()
    {
        CheckComboBox box;
        box.attachSourceModel(versionModel(&box, {"a"}));
        // If the first attach left its connection in place, one activation would toggle row 1
        // twice and leave "b" unchecked.
        box.attachSourceModel(versionModel(&box, {"a", "b"}));
        emit box.activated(1);
        QCOMPARE(box.checkedTexts(), QStringList{"b"});
    }

    void sourceRowChangesAnnounceUnchangedList()
    {
        CheckComboBox box;
        QStandardItemModel *source = versionModel(&box, {"a", "b"});
        box.attachSourceModel(source);
        box.setCheckedItems({"a"});
        // Created after the check is set, so the count covers the row changes alone: one append
        // and one removal.
        QSignalSpy announced(&box, &CheckComboBox::checkedItemsChanged);
        source->appendRow(new QStandardItem(QStringLiteral("c")));
        source->removeRow(0);
        QCOMPARE(announced.count(), 2);
        // A checked text stays even after its item has gone.
        QCOMPARE(announced.at(1).first().toStringList(), QStringList{"a"});
    }

    void wheelOnClosedBoxKeepsCurrentItem()
    {
        CheckComboBox box;
        box.attachSourceModel(versionModel(&box, {"a", "b", "c"}));
        // Starting on the middle row leaves room to move either way, so a wheel step that got
        // through would change the index.
        box.setCurrentIndex(1);
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &wheel);
        QCOMPARE(box.currentIndex(), 1);
    }

    void keysOpenAndClosePopup_data()
    {
        QTest::addColumn<int>("closeKey");
        QTest::addColumn<bool>("consumed");
        QTest::newRow("return") << int(Qt::Key_Return) << true;
        QTest::newRow("enter") << int(Qt::Key_Enter) << true;
        // Escape is reported as not consumed, yet the popup must still close. The filter is called
        // directly, so no other handler sees the key and the closing has to start inside it.
        QTest::newRow("escape") << int(Qt::Key_Escape) << false;
    }

    void keysOpenAndClosePopup()
    {
        QFETCH(int, closeKey);
        QFETCH(bool, consumed);
        CheckComboBox box;
        box.attachSourceModel(versionModel(&box, {"a", "b"}));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QVERIFY(box.eventFilter(&box, &down));
        // Polls instead of checking once, since visibility may change only after events are
        // processed.
        QTRY_VERIFY(box.view()->isVisible());

        QKeyEvent close(QEvent::KeyPress, closeKey, Qt::NoModifier);
        QCOMPARE(box.eventFilter(box.view(), &close), consumed);
        QTRY_VERIFY(!box.view()->isVisible());
    }

    void clickOnItemKeepsPopupOpen()
    {
        CheckComboBox box;
        box.attachSourceModel(versionModel(&box, {"a", "b"}));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.showPopup();
        QTRY_VERIFY(box.view()->isVisible());
        QSignalSpy announced(&box, &CheckComboBox::checkedItemsChanged);

        const QRect itemRect = box.view()->visualRect(box.model()->index(1, 0));
        // Item views take mouse input on their viewport, and the item rectangle is in viewport
        // coordinates too.
        QTest::mouseClick(box.view()->viewport(), Qt::LeftButton, {}, itemRect.center());
        QTRY_COMPARE(box.checkedTexts(), QStringList{"b"});
        QVERIFY(box.view()->isVisible());
        QCOMPARE(announced.last().first().toStringList(), QStringList{"b"});

        // A press outside the list clears the flag, so the popup may close again.
        QMouseEvent outside(QEvent::MouseButtonPress, QPointF(-50, -50), box.view()->mapToGlobal(QPointF(-50, -50)),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        box.eventFilter(box.view()->window(), &outside);
        box.hidePopup();
        QTRY_VERIFY(!box.view()->isVisible());
    }
};

// Creates the application object widgets need, then runs the private slots, feeding a test the
// rows of its matching "_data" slot. The moc include below is required because the Q_OBJECT class
// is defined in a source file.
QTEST_MAIN(CheckComboBoxTest)
#include "CheckComboBoxTest.moc"
