/*
 * Renders the skin preview with real OpenGL and reads single pixels back, so geometry, texture
 * mapping and background are checked as they reach the screen. A small painted skin gives each
 * tested region its own colour; a test projects a point of the model through the preview's own
 * matrices and compares the grabbed pixel with the colour painted there. The preview is driven
 * directly, then through the whole dialog, and at last with its shader resource taken away.
 * Painting happens in the event loop, so the tests wait for swapped frames, or for the window to
 * hide, before they look.
 */
#include "minecraft/skins/SkinList.h"
#include "minecraft/skins/SkinModel.h"
#include "tests/common/TestServices.h"
#include "ui/dialogs/skins/Scene.h"
#include "ui/dialogs/skins/SkinManageDialog.h"
#include "ui/dialogs/skins/SkinOpenGLWindow.h"
#include "ui/dialogs/skins/SkinProvider.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QListView>
#include <QNetworkAccessManager>
#include <QRadioButton>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QColor face(220, 20, 30);
const QColor shirt(20, 160, 40);

const QColor sleeve(30, 40, 210);

// A skin whose face, shirt front and right arm front are plain colours, the rest transparent.
QImage testSkin()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Right and bottom are exclusive: fill(8, 8, 16, 16, face) paints columns and rows 8 to 15, an
    // 8 by 8 square.
    const auto fill = [&image](int left, int top, int right, int bottom, const QColor &colour) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                image.setPixelColor(x, y, colour);
    };
    fill(8, 8, 16, 16, face);
    fill(20, 20, 28, 32, shirt);
    fill(44, 20, 48, 32, sleeve);
    return image;
}

class OneSkin : public SkinProvider {
public:
    explicit OneSkin(const QString &path)
    {
        // SkinModel is built from a path, so the picture has to be on disk before the next line
        // runs.
        testSkin().save(path, "PNG");
        m_skin = SkinModel(path);
    }

    // The pointer leads into this object, so the provider must outlive the preview using it; the
    // tests declare it first for that reason.
    SkinModel *selectedSkin() override { return &m_skin; }
    QHash<QString, QImage> capeImages() override { return {}; }

private:
    SkinModel m_skin;
};

// Rendering may round colours, so a channel may be off by up to 7: red 20 matches 27 but not 28.
// Alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8;
}

} // namespace

// Draws a real frame with whatever OpenGL the machine has (Mesa's software renderer on a virtual
// display in CI) and looks at a few pixels of it.
class SkinPreviewGlTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QOpenGLContext probe;
        // A skip in initTestCase() skips the remaining tests too, so a machine without OpenGL
        // reports no failures.
        if (!probe.create())
            QSKIP("No OpenGL context can be made here");
    }

    void drawsTheModelOverTheCheckerboard()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        OneSkin provider(dir.filePath("skin.png"));
        const QColor background(40, 40, 48);
        SkinOpenGLWindow preview(&provider, background);
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        // The format has to be set before show(), because it is read when the native window is
        // created.
        format.setDepthBufferSize(24);
        preview.setFormat(format);
        preview.resize(240, 320);
        QSignalSpy swapped(&preview, &QOpenGLWindow::frameSwapped);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // An exposed window need not have painted yet; two swaps prove that frames really came
        // out.
        QTRY_VERIFY_WITH_TIMEOUT(swapped.count() >= 2, 5000);
        QVERIFY(preview.scene());

        const QImage frame = preview.grabFramebuffer();
        QVERIFY(!frame.isNull());
        // The view is applied first and the projection second, hence this order of the product.
        const QMatrix4x4 mvp = preview.projection() * preview.view();
        const auto pixelOf = [&frame, &mvp](const QVector3D &point) {
            const QVector4D clip = mvp.map(QVector4D(point, 1));
            const float x = (clip.x() / clip.w() + 1) / 2 * float(frame.width());
            // Clip coordinates run from -1 to 1 with y upwards, image rows run downwards, so y is
            // mirrored. In a 240 by 320 frame the centre (0, 0) becomes pixel (120, 160). The
            // frame's own size is used because it differs from the window's on scaled displays.
            const float y = (1 - clip.y() / clip.w()) / 2 * float(frame.height());
            return frame.pixelColor(int(x), int(y));
        };
        // The middle of the head's front face, which spans y 0 to 8 at z = 4; the shirt point
        // below is the middle of the body's front at z = 2.
        QVERIFY2(near(pixelOf({0, 4, 4}), face), qPrintable(pixelOf({0, 4, 4}).name()));
        QVERIFY2(near(pixelOf({0, -6, 2}), shirt), qPrintable(pixelOf({0, -6, 2}).name()));

        // Beside the model: the checkerboard, two tints near the dialog's colour, never the
        // clear colour.
        const QColor corner = frame.pixelColor(2, 2);
        QVERIFY2(!near(corner, Qt::blue) && !near(corner, face), qPrintable(corner.name()));
        QVERIFY(qAbs(corner.lightness() - background.lightness()) < 60);
        // At a width of 240 the step is 7, so columns 2 and 9 are compared; with 32 tiles across,
        // they lie in neighbouring tiles.
        QVERIFY(frame.pixelColor(2, 2) != frame.pixelColor(2 + frame.width() / 32, 2));
    }

    // The dialog's choices reach the scene it shows: here the arm model of the selected skin.
    void dialogDrivesThePreview()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QNetworkAccessManager network;
        TestServices services;
        services.networkManager = &network;
        auto account = makeShared<MinecraftAccount>();
        AccountProfile &profile = account->accountData().profile;
        profile.id = "0123456789abcdef0123456789abcdef";
        profile.name = "Steve_42";
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        testSkin().save(&buffer, "PNG");
        profile.skin = {"s", "https://textures.example/worn", "CLASSIC", png};

        SkinManageDialog dialog(nullptr, account, dir.filePath("skins"), SkinManageDialog::Prompts());
        QVERIFY(dialog.glPreview());
        dialog.resize(700, 500);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        SkinOpenGLWindow *preview = dialog.glPreview();
        QTRY_VERIFY_WITH_TIMEOUT(preview->scene(), 5000);
        // Connected only once the scene exists, so the frame counted next was swapped after that.
        QSignalSpy swapped(preview, &QOpenGLWindow::frameSwapped);
        QTRY_VERIFY_WITH_TIMEOUT(swapped.count() >= 1, 5000);

        // The outer edge of the classic right arm; a slim arm is narrower and leaves it empty.
        const QVector3D armEdge(-7.6f, -6, 2);
        // The classic arm spans x -8 to -4 and the slim one -7 to -4. Even the slim sleeve ends at
        // -7.25, so -7.6 lies on the classic arm alone.
        QVERIFY2(near(pixelAt(*preview, armEdge), sleeve), qPrintable(pixelAt(*preview, armEdge).name()));
        dialog.findChild<QRadioButton *>("alexBtn")->setChecked(true);
        QCOMPARE(dialog.selectedSkin()->model(), SkinModel::SLIM);
        // Earlier frames still show the wide arm; clearing the count makes the wait below end on a
        // frame swapped after the change.
        swapped.clear();
        QTRY_VERIFY_WITH_TIMEOUT(swapped.count() >= 1, 5000);
        QVERIFY2(!near(pixelAt(*preview, armEdge), sleeve), qPrintable(pixelAt(*preview, armEdge).name()));
        // The slim arm must still be there: x = -5.5 is its middle.
        QVERIFY(near(pixelAt(*preview, {-5.5f, -6, 1.6f}), sleeve));
    }

    // Without its shaders the preview closes and draws nothing, instead of drawing with no program.
    void withoutShadersNothingIsDrawn()
    {
        // Resources are registered for the whole process, so the shaders are missing for any
        // window until Q_INIT_RESOURCE brings them back.
        Q_CLEANUP_RESOURCE(skin_shaders);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        OneSkin provider(dir.filePath("skin.png"));
        SkinOpenGLWindow preview(&provider, Qt::gray);
        preview.resize(120, 160);
        QSignalSpy swapped(&preview, &QOpenGLWindow::frameSwapped);
        preview.show();
        QTRY_VERIFY_WITH_TIMEOUT(!preview.isVisible(), 5000);
        Q_INIT_RESOURCE(skin_shaders);
        QVERIFY(!preview.scene());
    }

private:
    // Grabs a new frame on each call, so the result follows the preview's current state; the
    // projection to a pixel is the one used in drawsTheModelOverTheCheckerboard().
    static QColor pixelAt(SkinOpenGLWindow &preview, const QVector3D &point)
    {
        const QImage frame = preview.grabFramebuffer();
        const QVector4D clip = (preview.projection() * preview.view()).map(QVector4D(point, 1));
        const float x = (clip.x() / clip.w() + 1) / 2 * float(frame.width());
        const float y = (1 - clip.y() / clip.w()) / 2 * float(frame.height());
        return frame.pixelColor(int(x), int(y));
    }
};

QTEST_MAIN(SkinPreviewGlTest)
#include "SkinPreviewGlTest.moc"
