/*
 * Checks the small painted controls of the shell by the pixels they draw and the state they
 * expose. pixelAt renders a widget into an image and near compares one of its colours with the
 * expected one, with describe giving the colour found when a check fails. Animated values are
 * waited for with the QTRY macros, whereas what must happen at once, such as a reversal starting
 * from the current position, is compared directly. The window header and the hero backdrop are
 * tested inside a shown window, because they depend on window states and prompt resizing.
 */
#include "ui/shell/VeltraneAvatarStage.h"
#include "ui/shell/VeltraneHeroFrame.h"
#include "ui/shell/VeltraneHoverMotion.h"
#include "ui/shell/VeltraneToggle.h"
#include "ui/shell/VeltraneWindowHeader.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

QColor pixelAt(QWidget &widget, QPointF point)
{
    // grab() renders the widget even when it is not on screen. The image is in device pixels, so
    // the logical point is scaled: at a ratio of 1.5, (272, 29) is read at (408, 43).
    const QImage image = widget.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(point.x() * ratio), int(point.y() * ratio));
}

// Channels within a small distance: antialiasing and rounding move edges by a shade.
bool near(const QColor &actual, const QColor &expected, int tolerance = 6)
{
    // The limit is inclusive and applies to each channel on its own: with 6, a red of 241 still
    // matches 247 and 240 does not. Alpha is not compared.
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QString describe(const QColor &colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

const QColor knobColour(247, 248, 250);

} // namespace

class ShellControlsTest : public QObject {
    Q_OBJECT

private slots:
    void toggleKnobRestsAtTheCheckedEnd_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("clicked by the user") << true;
        QTest::newRow("set with signals blocked") << false;
    }

    void toggleKnobRestsAtTheCheckedEnd()
    {
        QFETCH(bool, byClick);
        VeltraneToggle toggle(QStringLiteral("Fullbright"), QStringLiteral("Brighter client-side rendering"));
        // The test points depend on this width: the track starts at 300 - 58 = 242, which puts the
        // knob's centre at 254 when off and at 272 when on.
        toggle.resize(300, 58);
        // Knob centres: track x + 4 + 8 off, track x + 22 + 8 on, track x = w - 58.
        const QPointF offCentre(254, 29);
        const QPointF onCentre(272, 29);
        QVERIFY2(near(pixelAt(toggle, offCentre), knobColour), qPrintable(describe(pixelAt(toggle, offCentre))));
        QVERIFY(!near(pixelAt(toggle, onCentre), knobColour));

        QSignalSpy toggled(&toggle, &QCheckBox::toggled);
        if (byClick) {
            // The painted knob sits far from where a check box keeps its indicator.
            QTest::mouseClick(&toggle, Qt::LeftButton, {}, onCentre.toPoint());
        } else {
            // With signals blocked, toggled never reaches anyone, yet the knob must still travel
            // to the other end. Its movement therefore cannot hang on that signal.
            const QSignalBlocker blocker(&toggle);
            toggle.setChecked(true);
        }
        QVERIFY(toggle.isChecked());
        QCOMPARE(toggled.size(), byClick ? 1 : 0);
        // The knob slides over, so the pixels are read only once it has arrived; before that
        // neither end shows its final colour.
        QTRY_COMPARE(toggle.knobProgress(), 1.0);
        QVERIFY2(near(pixelAt(toggle, onCentre), knobColour), qPrintable(describe(pixelAt(toggle, onCentre))));
        QVERIFY2(near(pixelAt(toggle, offCentre), QColor(255, 109, 43)), qPrintable(describe(pixelAt(toggle, offCentre))));
    }

    void toggleTurnedBackMidwayReversesFromWhereItIs()
    {
        VeltraneToggle toggle(QStringLiteral("Keystrokes"), QStringLiteral("Show movement input HUD"));
        toggle.setChecked(true);
        // The switch has to be turned back while the knob is under way, or there would be no
        // midway position to reverse from.
        QTRY_VERIFY(toggle.knobProgress() > 0.2);
        const double reached = toggle.knobProgress();
        toggle.setChecked(false);
        // Compared without waiting: turning back must not make the knob jump to either end first.
        QCOMPARE(toggle.knobProgress(), reached);
        QTRY_COMPARE(toggle.knobProgress(), 0.0);
    }

    void hoverRaisesAndLowersTheShadow()
    {
        QWidget card;
        auto *motion = new VeltraneHoverMotion(&card);
        QGraphicsDropShadowEffect *shadow = motion->shadow();
        QCOMPARE(card.graphicsEffect(), shadow);
        QCOMPARE(shadow->blurRadius(), 7.0);

        QEvent enter(QEvent::Enter);
        // sendEvent calls the handler before it returns, so the colour can be compared at once,
        // while the blur radius grows over time.
        QCoreApplication::sendEvent(&card, &enter);
        QCOMPARE(shadow->color(), QColor(255, 111, 57, 110));
        QTRY_VERIFY(shadow->blurRadius() > 12);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&card, &leave);
        QCOMPARE(shadow->color(), QColor(0, 0, 0, 60));
        // From the blur reached, not from the far end.
        QVERIFY(shadow->blurRadius() > 12);
        QTRY_COMPARE(shadow->blurRadius(), 7.0);
    }

    void hoverAfterTheShadowWasReplacedDoesNothing()
    {
        QWidget card;
        new VeltraneHoverMotion(&card);
        // A widget has one graphics effect and deletes the old one when another is set, so the
        // shadow is gone by now. The Enter event below must not touch it or put a new one in
        // place.
        card.setGraphicsEffect(new QGraphicsOpacityEffect(&card));
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&card, &enter);
        QVERIFY(qobject_cast<QGraphicsOpacityEffect *>(card.graphicsEffect()));
    }

    void headerDoubleClickTogglesMaximised_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("left") << Qt::LeftButton << true;
        QTest::newRow("right") << Qt::RightButton << false;
    }

    void headerDoubleClickTogglesMaximised()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, maximised);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *header = new VeltraneWindowHeader(&window);
        layout->addWidget(header);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseDClick(header, button);
        QTRY_COMPARE(window.isMaximized(), maximised);
        if (!maximised)
            return;
        // The same gesture has to restore the window, so only the left button row, which maximised
        // it, gets this far.
        QTest::mouseDClick(header, button);
        QTRY_VERIFY(!window.isMaximized());
    }

    void avatarStageDrawsTheFace_data()
    {
        QTest::addColumn<bool>("withAvatar");
        QTest::newRow("drawn face") << false;
        QTest::newRow("account's face") << true;
    }

    void avatarStageDrawsTheFace()
    {
        QFETCH(bool, withAvatar);
        VeltraneAvatarStage stage;
        // A two-pixel face: red left, blue right. Drawn unsmoothed, a point 40 % across the head
        // is pure red; smoothing would mix in the blue.
        QImage face(2, 1, QImage::Format_RGB32);
        face.setPixelColor(0, 0, Qt::red);
        face.setPixelColor(1, 0, Qt::blue);
        if (withAvatar)
            stage.setAvatar(QPixmap::fromImage(face));
        // In the stage's 170 x 180 drawing space; the figure bobs by at most 3.1 up or down.
        const auto stagePoint = [&stage](double x, double y) {
            // Scales from drawing units to the stage's real size: on a stage 340 wide and 360
            // high, both coordinates would double.
            return QPointF(x * stage.width() / 170.0, y * stage.height() / 180.0);
        };
        // The x comes to 58 + 0.4 * 55 = 80, inside the left half of the head, where the two-pixel
        // avatar is red.
        const QColor cheek = pixelAt(stage, stagePoint(58 + 0.4 * 55, 40));
        const QColor expected = withAvatar ? QColor(Qt::red) : QColor(235, 192, 161);
        QVERIFY2(near(cheek, expected, 2), qPrintable(describe(cheek)));
    }

    void heroBackdropFollowsTheSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("card") << QSize(640, 300);
        QTest::newRow("resized") << QSize(820, 310);
        QTest::newRow("no width") << QSize(0, 300);
    }

    void heroBackdropFollowsTheSize()
    {
        QFETCH(QSize, size);
        // Shown, so that every resize reaches the card at once.
        QWidget host;
        host.resize(900, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto *hero = new VeltraneHeroFrame(&host);
        hero->resize(500, 300);
        hero->show();
        // The backdrop is made when the frame is painted, so one grab is needed before its size
        // can be checked.
        hero->grab();
        QCOMPARE(hero->backdrop().size(), QSize(500, 300));
        hero->resize(size);
        // A resize drops the old backdrop straight away and the next paint builds one in the new
        // size. A stale one would be drawn at the wrong size.
        QVERIFY(hero->backdrop().isNull());
        const QImage image = hero->grab().toImage();
        // With a width of 0 there is nothing to paint, so the backdrop must stay null instead of
        // being built from an empty size.
        if (size.isEmpty()) {
            QVERIFY(hero->backdrop().isNull());
            return;
        }
        QCOMPARE(hero->backdrop().size(), size);
        // Outside the rounded corner the base colour shows.
        QVERIFY2(near(image.pixelColor(0, 0), QColor(8, 10, 13), 12), qPrintable(describe(image.pixelColor(0, 0))));
        // The sky is painted inside.
        QVERIFY(!near(image.pixelColor(size.width() / 2, 20), QColor(8, 10, 13), 2));
    }
};

QTEST_MAIN(ShellControlsTest)
#include "ShellControlsTest.moc"
