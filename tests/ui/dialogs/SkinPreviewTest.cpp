/*
 * Checks the arithmetic behind the skin preview without showing a window: the vertices and texture
 * coordinates of the boxes, which parts are drawn in which order, the camera's matrices, the
 * reaction to mouse and wheel, and the background picture. Scene and geometry functions are called
 * directly and compared with figures in model units or texture pixels. For camera and input a
 * preview window is constructed but not shown; events are sent to it synchronously, so its angles
 * and distance can be read right after each one.
 */
#include "ui/dialogs/skins/BoxGeometry.h"
#include "ui/dialogs/skins/Scene.h"
#include "ui/dialogs/skins/SkinOpenGLWindow.h"
#include "ui/dialogs/skins/SkinProvider.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

using opengl::Scene;
using opengl::ScenePart;

namespace {

// Enough to construct a preview window: the tests that use it only ask for matrices, angles and
// distance, and nothing is rendered.
class NoSkin : public SkinProvider {
public:
    SkinModel *selectedSkin() override { return nullptr; }
    QHash<QString, QImage> capeImages() override { return {}; }
};

// Finds a part by group and horizontal centre, so that a row need not rely on its place in the
// list. The first match wins; -1 means there is none and is no valid index for parts().
int partIndex(ScenePart::Group group, float x)
{
    const QList<ScenePart> &parts = Scene::parts();
    // qFuzzyCompare() is relative and fails when one side is 0, however small the other is. Adding
    // 100 to both sides keeps the comparison away from zero.
    for (int i = 0; i < parts.size(); ++i)
        if (parts.at(i).group == group && qFuzzyCompare(parts.at(i).position.x() + 100, x + 100))
            return i;
    return -1;
}

// The division by w needs a point in front of the camera. The results run from -1 to 1 inside the
// view, with y upwards.
QPointF toNdc(const QMatrix4x4 &mvp, const QVector3D &point)
{
    const QVector4D clip = mvp.map(QVector4D(point, 1));
    return {clip.x() / clip.w(), clip.y() / clip.w()};
}

// The depth the model shader gives a point: w - z over w.
float shaderDepth(const QMatrix4x4 &mvp, const QVector3D &point)
{
    // The result equals 1 - z / w, so a larger z / w gives a smaller depth: 0.9 becomes 0.1 and
    // 0.2 becomes 0.8. The projection must therefore give nearer points the larger z / w.
    const QVector4D clip = mvp.map(QVector4D(point, 1));
    return (clip.w() - clip.z()) / clip.w();
}

} // namespace

class SkinPreviewTest : public QObject {
    Q_OBJECT

private slots:
    void facesShowTheirSkinRectangleUpright_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<QRectF>("texels");  // expected rectangle of the front face, in texture pixels
        QTest::addColumn<QRectF>("face");    // x and y extent of the front face in model units
        QTest::addColumn<float>("z");
        // Head, body and hat are addressed by their fixed places 0, 1 and 4 in Scene::parts();
        // reordering that list breaks these rows.
        QTest::newRow("head") << 0 << QRectF(8, 8, 8, 8) << QRectF(-4, 0, 8, 8) << 4.0f;
        QTest::newRow("body") << 1 << QRectF(20, 20, 8, 12) << QRectF(-4, -12, 8, 12) << 2.0f;
        // The slim arm is 3 wide and centred on x = -5.5, hence its extent from -7 to -4.
        QTest::newRow("slim right arm") << partIndex(ScenePart::Group::SlimArms, -5.5f) << QRectF(44, 20, 3, 12)
                                        << QRectF(-7, -12, 3, 12) << 2.0f;
        // The hat is half a unit larger than the head on each side, 9 instead of 8, yet it still
        // takes 8 by 8 texture pixels.
        QTest::newRow("hat") << 4 << QRectF(40, 8, 8, 8) << QRectF(-4.5, -0.5, 9, 9) << 4.5f;
    }

    void facesShowTheirSkinRectangleUpright()
    {
        QFETCH(int, part);
        QFETCH(QRectF, texels);
        QFETCH(QRectF, face);
        QFETCH(float, z);
        const ScenePart &p = Scene::parts().at(part);
        // The front face comes first in the result, so vertices 0 to 3 are the ones checked below.
        const auto vertices = opengl::boxVertices(p.size, p.position, p.uvOrigin, p.uvBox, p.textureSize);
        // The front face's four corners: lower left, lower right, upper left, upper right as seen
        // from the front; the texture is uploaded upside down, so its top row is at v = 1.
        const QVector2D texelsAt[4] = {{float(texels.left()), float(texels.bottom())},
                                       {float(texels.right()), float(texels.bottom())},
                                       {float(texels.left()), float(texels.top())},
                                       {float(texels.right()), float(texels.top())}};
        // QRectF calls the smaller y its top, while y points up in the model. So top() is the
        // lower edge here: for the head top() is 0 and bottom() is 8.
        const QVector2D cornersAt[4] = {{float(face.left()), float(face.top())},
                                        {float(face.right()), float(face.top())},
                                        {float(face.left()), float(face.bottom())},
                                        {float(face.right()), float(face.bottom())}};
        for (int corner = 0; corner < 4; ++corner) {
            const opengl::Vertex &vertex = vertices[size_t(corner)];
            QCOMPARE(vertex.position.toVector2D(), cornersAt[corner]);
            QCOMPARE(vertex.position.z(), z);
            QCOMPARE(vertex.position.w(), 1.0f);
            // Skin pixels count rows from the top, v counts from the bottom. The head's lower left
            // corner at pixel (8, 16) becomes (0.125, 0.75), its upper left at (8, 8) becomes
            // (0.125, 0.875).
            const QVector2D expected(texelsAt[corner].x() / 64, 1 - texelsAt[corner].y() / 64);
            QCOMPARE(vertex.texCoord, expected);
        }
    }

    void armModelChoosesTheArms_data()
    {
        QTest::addColumn<bool>("slim");
        QTest::addColumn<float>("armX");
        QTest::addColumn<float>("armWidth");
        // Both models touch the body at x = 4: 6 - 4 / 2 for the classic arm and 5.5 - 3 / 2 for
        // the slim one.
        QTest::newRow("classic") << false << 6.0f << 4.0f;
        QTest::newRow("slim") << true << 5.5f << 3.0f;
    }

    void armModelChoosesTheArms()
    {
        QFETCH(bool, slim);
        QFETCH(float, armX);
        QFETCH(float, armWidth);
        const QList<int> order = Scene::drawOrder(slim, false, false);
        QList<float> armsAt;
        for (const int index : order) {
            const ScenePart &part = Scene::parts().at(index);
            // The body is centred at y = -6 as well, but at x = 0; the second condition leaves it
            // out.
            const bool arm = part.position.y() == -6 && part.position.x() != 0;
            if (!arm)
                continue;
            armsAt.append(part.position.x());
            const bool sleeve = part.group == ScenePart::Group::ClassicSleeves || part.group == ScenePart::Group::SlimSleeves;
            // A sleeve is a quarter unit wider than its arm on either side, 4.5 around 4 or 3.5
            // around 3.
            QCOMPARE(part.size.x(), sleeve ? armWidth + 0.5f : armWidth);
        }
        QCOMPARE(armsAt, (QList<float>{-armX, armX, -armX, armX})); // arms, then their sleeves
        // Every solid part comes before any overlay, so the overlay's holes show the skin beneath.
        const auto firstOverlay = std::find_if(order.cbegin(), order.cend(), [](int index) {
            const auto group = Scene::parts().at(index).group;
            return group == ScenePart::Group::Overlay;
        });
        for (auto it = firstOverlay; it != order.cend(); ++it) {
            const auto group = Scene::parts().at(*it).group;
            QVERIFY(group != ScenePart::Group::Base && group != ScenePart::Group::ClassicArms
                    && group != ScenePart::Group::SlimArms);
        }
    }

    void capeOrWingsOnlyWithACape_data()
    {
        QTest::addColumn<bool>("capeVisible");
        QTest::addColumn<bool>("elytra");
        QTest::addColumn<int>("capes");
        QTest::addColumn<int>("wings");
        QTest::newRow("cape") << true << false << 1 << 0;
        QTest::newRow("elytra") << true << true << 0 << 2;
        // The missing cape image overrules the choice of elytra, so neither cape nor wings are
        // drawn.
        QTest::newRow("no cape image, elytra chosen") << false << true << 0 << 0;
        QTest::newRow("no cape image") << false << false << 0 << 0;
    }

    void capeOrWingsOnlyWithACape()
    {
        QFETCH(bool, capeVisible);
        QFETCH(bool, elytra);
        int capes = 0;
        int wings = 0;
        for (const int index : Scene::drawOrder(false, capeVisible, elytra)) {
            // The comparison adds 1 or 0, so each total is the number of drawn parts in that
            // group.
            capes += Scene::parts().at(index).group == ScenePart::Group::Cape;
            wings += Scene::parts().at(index).group == ScenePart::Group::Elytra;
        }
        // QTEST compares the total with the column of that name in the current row.
        QTEST(capes, "capes");
        QTEST(wings, "wings");
    }

    void cameraLooksAtTheModelsMiddle_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("square") << QSize(300, 300);
        QTest::newRow("tall") << QSize(300, 500);
        // A window may briefly have no height; the projection must still come out usable instead
        // of dividing by zero.
        QTest::newRow("no height") << QSize(300, 0);
    }

    void cameraLooksAtTheModelsMiddle()
    {
        QFETCH(QSize, window);
        NoSkin provider;
        SkinOpenGLWindow preview(&provider, Qt::white);
        // The projection takes the size as arguments, so the window is not resized; the view is
        // that of an untouched preview.
        const QMatrix4x4 mvp = SkinOpenGLWindow::perspective(window.width(), window.height()) * preview.view();
        // The camera aims at (0, -8, 0), which must land in the centre whatever the window's
        // shape.
        const QPointF middle = toNdc(mvp, {0, -8, 0});
        QVERIFY(qAbs(middle.x()) < 1e-5 && qAbs(middle.y()) < 1e-5);
        // From the start the camera faces the player's front: the head is above the middle and the
        // player's right arm (at -x) is on the viewer's left.
        QVERIFY(toNdc(mvp, {0, 8, 0}).y() > 0.3);
        QVERIFY(toNdc(mvp, {-6, -6, 0}).x() < 0);
        // Horizontal spread follows the window's shape: the same offset spans the same pixels.
        const QPointF right = toNdc(mvp, {4, -8, 0});
        // Both points lie 4 units from the middle, one to the right and one upwards.
        const QPointF up = toNdc(mvp, {0, -4, 0});
        // A height of 0 is counted as one pixel, so that the comparison below still has a scale.
        const int height = window.height() == 0 ? 1 : window.height();
        // Multiplying by width and height turns both offsets into the same pixel scale. In a 300
        // by 500 window an upward 0.15 gives 75, so the sideways offset has to be 0.25.
        QVERIFY(qAbs(right.x() * window.width() - up.y() * height) < 1e-3 * window.width());
        // The face is nearer than the back of the head, and both lie inside the depth range.
        const float front = shaderDepth(mvp, {0, 4, 4});
        const float back = shaderDepth(mvp, {0, 4, -4});
        QVERIFY(front < back);
        QVERIFY(front > 0 && back < 1);
    }

    void dragTurnsAndWheelZooms()
    {
        NoSkin provider;
        SkinOpenGLWindow preview(&provider, Qt::white);
        // Drags are measured from the last position, so the press has to come first to give the
        // starting point.
        press(preview, {100, 100});
        move(preview, {110, 100}, Qt::LeftButton);
        QCOMPARE(preview.yaw(), 95.0f); // 10 pixels right: 5 degrees
        move(preview, {110, 120}, Qt::LeftButton);
        // 20 pixels down at half a degree each; the sideways position is unchanged, so the yaw
        // stays at 95.
        QCOMPARE(preview.pitch(), 10.0f);
        // 526 pixels from 110 to 636 are 263 degrees, and 95 + 263 = 358.
        move(preview, {636, 120}, Qt::LeftButton); // to 358
        QCOMPARE(preview.yaw(), 358.0f);
        move(preview, {646, 120}, Qt::LeftButton);
        // 358 + 5 = 363, which wraps to 3.
        QCOMPARE(preview.yaw(), 3.0f); // past a full turn it starts over
        move(preview, {600, 120}, Qt::NoButton); // the button came up outside the window
        // Without a new press this must not resume the drag, although the left button is reported
        // as held; 100 pixels would otherwise add 50 degrees.
        move(preview, {700, 120}, Qt::LeftButton);
        QCOMPARE(preview.yaw(), 3.0f);

        // One notch is 120 and moves the camera by 0.01 per unit, here 1.2 closer.
        wheel(preview, 120);
        QCOMPARE(preview.distance(), 46.8f);
        // This would take 1000 off the distance, far below zero, so the lower limit applies.
        wheel(preview, 100000);
        QCOMPARE(preview.distance(), 16.0f); // no nearer than this
        // 100000 * 0.01 adds 1000 to the 16 reached before; the zoom starts again from the limit,
        // not from the unclamped value.
        wheel(preview, -100000);
        QCOMPARE(preview.distance(), 1016.0f);
    }

    void backgroundIsACheckerboardOfTheColour_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << QColor(30, 30, 40) << true;
        QTest::newRow("light") << QColor(240, 240, 235) << false;
    }

    void backgroundIsACheckerboardOfTheColour()
    {
        QFETCH(QColor, colour);
        QFETCH(bool, dark);
        const QImage image = SkinOpenGLWindow::makeBackgroundImage(colour);
        // One pixel is one tile, so the pattern alternates from pixel to pixel.
        QCOMPARE(image.size(), QSize(32, 32));
        const QColor first = image.pixelColor(0, 0);
        const QColor second = image.pixelColor(1, 0);
        QVERIFY(first != second);
        QCOMPARE(image.pixelColor(1, 1), first);
        QCOMPARE(image.pixelColor(0, 1), second);
        // 31 + 31 is even, as is 0 + 0, so the opposite corner has the first tint again.
        QCOMPARE(image.pixelColor(31, 31), first);
        // The tints stay on the colour's side: lighter than a dark colour, darker than a light one.
        for (const QColor &tint : {first, second})
            QVERIFY(dark ? tint.lightness() > colour.lightness() : tint.lightness() < colour.lightness());
    }

private:
    // sendEvent() returns after the window has handled the event, so the caller can check the
    // effect on its next line.
    static void press(QWindow &window, QPointF at)
    {
        QMouseEvent event(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }

    // A move has no button of its own; those held down are passed separately, and that is what
    // tells a drag from a plain move.
    static void move(QWindow &window, QPointF to, Qt::MouseButtons buttons)
    {
        QMouseEvent event(QEvent::MouseMove, to, to, Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }

    // The delta goes in as the vertical angle, in eighths of a degree; the pixel delta stays
    // empty, as with an ordinary mouse wheel.
    static void wheel(QWindow &window, int delta)
    {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window, &event);
    }
};

QTEST_MAIN(SkinPreviewTest)
#include "SkinPreviewTest.moc"
