#include "ui/widgets/PageScrollArea.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <QVBoxLayout>

namespace {

// A page of three groups in a view shorter than each of the last two: "First" with 3 boxes,
// "Second" with 6 fields, "Tall" with 14 boxes. Each group opens with two lines of text between
// its title and its first control, as the settings pages' groups do.
struct GroupedForm {
    GroupedForm()
    {
        auto *contents = new QWidget;
        auto *layout = new QVBoxLayout(contents);
        addGroup(layout, QStringLiteral("First"), 3, false);
        addGroup(layout, QStringLiteral("Second"), 6, true);
        addGroup(layout, QStringLiteral("Tall"), 14, false);
        area.setWidgetResizable(true);
        area.setWidget(contents);
        area.resize(320, 220);
    }

    void addGroup(QVBoxLayout *layout, const QString &title, int controls, bool fields)
    {
        auto *group = new QGroupBox(title);
        auto *inner = new QVBoxLayout(group);
        inner->addWidget(new QLabel(QStringLiteral("What the %1 controls do,\nin two lines.").arg(title)));
        for (int i = 0; i < controls; ++i) {
            QWidget *control =
                fields ? static_cast<QWidget *>(new QLineEdit) : new QCheckBox(title + QString::number(i));
            inner->addWidget(control);
            this->controls.append(control);
        }
        groups.insert(title, group);
        layout->addWidget(group);
    }

    // The control's or group's top and bottom in the view's coordinates.
    int top(const QWidget *widget) const { return widget->mapTo(area.viewport(), QPoint(0, 0)).y(); }
    bool wholeInView(const QWidget *widget) const
    {
        return top(widget) >= 0 && top(widget) + widget->height() <= area.viewport()->height();
    }

    PageScrollArea area;
    QList<QWidget *> controls; // in focus order
    QHash<QString, QGroupBox *> groups;
};

// Whether the view shows drawn text in the band where the group's title is, at the top of the group.
bool groupTitleDrawn(const GroupedForm &page, const QGroupBox *group)
{
    const QImage shot = page.area.viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const QRect band(group->mapTo(page.area.viewport(), QPoint(0, 0)),
                     QSize(group->width(), group->fontMetrics().height()));
    const QRect pixels = QRectF(QPointF(band.topLeft()) * ratio, QSizeF(band.size()) * ratio).toRect();
    if (!shot.rect().contains(pixels))
        return false;
    const QRgb background = shot.pixel(pixels.topLeft());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (qGray(shot.pixel(x, y)) + 60 < qGray(background))
                return true;
    return false;
}

} // namespace

class PageScrollAreaTest : public QObject {
    Q_OBJECT

private slots:
    // The focus starts on a control and moves with Tab (positive) or Shift+Tab (negative) steps;
    // the control then focused is in view, and so is the named group's title where it fits.
    void tabShowsTheControlWithItsGroupTitle_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("focused");
        QTest::addColumn<QString>("titleShown"); // empty: no title fits with the control
        QTest::newRow("back up to the first box") << 0 << QList<int>{22, -22} << 0 << "First";
        QTest::newRow("back up to the first field") << 0 << QList<int>{12, -9} << 3 << "Second";
        QTest::newRow("back up a group taller than the view") << 0 << QList<int>{22, -2} << 20 << "";
    }

    void tabShowsTheControlWithItsGroupTitle()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, steps);
        QFETCH(int, focused);
        QFETCH(QString, titleShown);
        GroupedForm page;
        page.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.area));
        page.controls.at(start)->setFocus(Qt::OtherFocusReason);
        QVERIFY(page.controls.at(start)->hasFocus());
        for (int step : steps) {
            for (int i = 0; i < qAbs(step); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                                step < 0 ? Qt::ShiftModifier : Qt::NoModifier);
        }
        QWidget *control = page.controls.at(focused);
        QVERIFY(control->hasFocus());
        QVERIFY2(page.wholeInView(control), qPrintable(QStringLiteral("control at %1 in a view of %2")
                                                           .arg(page.top(control))
                                                           .arg(page.area.viewport()->height())));
        if (titleShown.isEmpty())
            return;
        const QGroupBox *group = page.groups.value(titleShown);
        QVERIFY2(groupTitleDrawn(page, group), qPrintable(QStringLiteral("title of %1 at %2, scrolled to %3")
                                                              .arg(titleShown)
                                                              .arg(page.top(group))
                                                              .arg(page.area.verticalScrollBar()->value())));
    }

    // A wheel turned over a spin box or a list the user has not chosen scrolls the page and leaves
    // the value alone; one the user has chosen takes the wheel as before.
    void wheelChangesOnlyAChosenControl_data()
    {
        QTest::addColumn<bool>("list");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("spin box passed over") << false << false;
        QTest::newRow("spin box chosen") << false << true;
        QTest::newRow("list passed over") << true << false;
        QTest::newRow("list chosen") << true << true;
    }

    void wheelChangesOnlyAChosenControl()
    {
        QFETCH(bool, list);
        QFETCH(bool, chosen);
        PageScrollArea area;
        auto *contents = new QWidget;
        auto *layout = new QVBoxLayout(contents);
        auto *other = new QLineEdit;
        layout->addWidget(other);
        auto *spin = new QSpinBox;
        spin->setRange(0, 100);
        spin->setValue(50);
        auto *combo = new QComboBox;
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        combo->setCurrentIndex(1);
        layout->addWidget(spin);
        layout->addWidget(combo);
        for (int i = 0; i < 30; ++i)
            layout->addWidget(new QCheckBox(QStringLiteral("Option %1").arg(i)));
        area.setWidgetResizable(true);
        area.setWidget(contents);
        area.resize(320, 220);
        area.show();
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        QWidget *control = list ? static_cast<QWidget *>(combo) : spin;
        (chosen ? control : other)->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY((chosen ? control : other)->hasFocus());
        const auto value = [&] { return list ? combo->currentIndex() : spin->value(); };
        const int before = value();

        // Turned over the spin box's arrows or the list's middle, handed to the window as the
        // windowing system does: the window gives it to what lies under the pointer.
        const QPoint over = list ? control->rect().center() : QPoint(control->width() - 4, control->height() / 2);
        const QPointF at = control->mapTo(&area, over);
        QWheelEvent wheel(at, area.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area.windowHandle(), &wheel);

        if (chosen) {
            QVERIFY2(value() != before, "the chosen control did not take the wheel");
            QCOMPARE(area.verticalScrollBar()->value(), 0);
        } else {
            QCOMPARE(value(), before);
            QVERIFY2(area.verticalScrollBar()->value() > 0, "the page did not scroll");
            QVERIFY(!control->hasFocus());
        }
    }
};

QTEST_MAIN(PageScrollAreaTest)
#include "PageScrollAreaTest.moc"
