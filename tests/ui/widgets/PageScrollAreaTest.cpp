#include "ui/widgets/PageScrollArea.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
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
};

QTEST_MAIN(PageScrollAreaTest)
#include "PageScrollAreaTest.moc"
