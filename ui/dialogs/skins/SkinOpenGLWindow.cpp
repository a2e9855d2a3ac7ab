/*
 * Draws a player model over a checkered background with OpenGL and lets the mouse orbit and zoom
 * the camera. Qt calls initializeGL once the context exists, and that builds the programs, the
 * background and a scene from the skin the provider has selected; later changes arrive through
 * showSkin. The mouse handlers only alter yaw, pitch or distance and request a repaint, and
 * paintGL turns those values into a fresh view matrix for each frame. GL objects are created and
 * destroyed only while the context is current.
 */
#include "ui/dialogs/skins/SkinOpenGLWindow.h"

#include "minecraft/skins/SkinModel.h"
#include "ui/dialogs/skins/BoxGeometry.h"
#include "ui/dialogs/skins/Scene.h"
#include "ui/dialogs/skins/SkinProvider.h"
#include "ui/themes/ColorUtils.h"

#include <QDebug>
#include <QMouseEvent>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr float degreesToRadians = 0.017453292f;
// The camera looks at this point and orbits it, so its -8 must match the height offset of the eye
// in view().
const QVector3D modelCentre(0, -8, 0);

} // namespace

// Creates no GL objects, as there is no context yet. The provider is not owned and must be valid
// when initializeGL asks it for the skin.
SkinOpenGLWindow::SkinOpenGLWindow(SkinProvider *provider, const QColor &background)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), m_backgroundColour(background), m_provider(provider)
{
}

SkinOpenGLWindow::~SkinOpenGLWindow()
{
    // The buffers, textures and programs belong to the context: it must be current while they go.
    if (!context())
        return;
    // Members that were never built, as after a shader failure, are still null here, and deleting
    // null does nothing.
    makeCurrent();
    delete m_scene;
    delete m_background;
    delete m_backgroundTexture;
    for (QOpenGLShaderProgram *program : {m_modelProgram, m_backgroundProgram}) {
        if (!program)
            continue;
        if (program->isLinked())
            program->release();
        program->removeAllShaders();
        delete program;
    }
    doneCurrent();
}

QMatrix4x4 SkinOpenGLWindow::perspective(int width, int height)
{
    // The cotangent of half a 45 degree field of view, about 2.414. An 800 by 400 window has
    // aspect 2, so x is scaled by 1.207 and y by 2.414, which keeps the model's proportions. A
    // height of 0 counts as 1 to avoid dividing by zero.
    const float f = std::cos(qDegreesToRadians(22.5f)) / std::sin(qDegreesToRadians(22.5f));
    const float aspect = float(width) / float(height == 0 ? 1 : height);
    QMatrix4x4 projection;
    projection(0, 0) = f / aspect;
    projection(1, 1) = f;
    projection(2, 2) = 0;
    projection(3, 2) = -1;
    projection(2, 3) = 15;
    projection(3, 3) = 0;
    return projection;
}

QMatrix4x4 SkinOpenGLWindow::view() const
{
    const float yaw = m_yaw * degreesToRadians;
    const float pitch = m_pitch * degreesToRadians;
    // Spherical coordinates around the model centre: yaw 0 and pitch 0 put the eye at (distance,
    // -8, 0), yaw 90 at (0, -8, distance).
    const QVector3D eye(std::cos(yaw) * std::cos(pitch) * m_distance, std::sin(pitch) * m_distance - 8,
                        std::sin(yaw) * std::cos(pitch) * m_distance);
    QMatrix4x4 view;
    view.lookAt(eye, modelCentre, QVector3D(0, 1, 0));
    return view;
}

QImage SkinOpenGLWindow::makeBackgroundImage(const QColor &colour)
{
    QColor first;
    QColor second;
    // Dark colours get two lighter shades and light ones two darker shades, so the checks stay
    // near the given colour.
    if (ColorUtils::lumaOf(colour) < 0.5) {
        first = ColorUtils::lightened(colour, 0.05, 1);
        second = ColorUtils::lightened(ColorUtils::lightened(colour, 0.05, 1), 0.05, 1);
    } else {
        first = ColorUtils::darkened(colour, 0.45, 1);
        second = ColorUtils::darkened(ColorUtils::darkened(colour, 0.2, 1), 0.45, 1);
    }
    QImage image(32, 32, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, (x + y) % 2 == 0 ? first : second);
    return image;
}

QOpenGLShaderProgram *SkinOpenGLWindow::buildProgram(const QString &vertexShader)
{
    auto *program = new QOpenGLShaderProgram();
    // The chain stops at the first step that fails, so the log printed below belongs to that step.
    // The caller owns the returned program; null means failure.
    const bool built = program->addCacheableShaderFromSourceFile(QOpenGLShader::Vertex, vertexShader)
                       && program->addCacheableShaderFromSourceFile(QOpenGLShader::Fragment,
                                                                    QStringLiteral(":/shaders/fshader.glsl"))
                       && program->link() && program->bind();
    if (!built) {
        qWarning().noquote() << "The skin preview cannot use" << vertexShader << ":" << program->log();
        delete program;
        return nullptr;
    }
    program->release();
    return program;
}

bool SkinOpenGLWindow::buildShaderPrograms()
{
    m_modelProgram = buildProgram(QStringLiteral(":/shaders/vshader_skin_model.glsl"));
    m_backgroundProgram = buildProgram(QStringLiteral(":/shaders/vshader_skin_background.glsl"));
    // Both programs are tried even if the first fails, so each failure is logged. One may exist
    // without the other, and the destructor handles that.
    return m_modelProgram && m_backgroundProgram;
}

void SkinOpenGLWindow::initializeGL()
{
    // Resolves the GL entry points, so it has to precede every gl call in this class.
    initializeOpenGLFunctions();
    glClearColor(0, 0, 1, 1);
    // Without its shaders the preview draws nothing and closes. Not at once: closing takes the
    // context away while the window is still in the middle of preparing its first frame.
    if (!buildShaderPrograms()) {
        m_shadersFailed = true;
        QMetaObject::invokeMethod(this, &QWindow::close, Qt::QueuedConnection);
        return;
    }

    m_backgroundTexture = new QOpenGLTexture(makeBackgroundImage(m_backgroundColour));
    m_backgroundTexture->setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);

    QImage skinImage;
    QImage capeImage;
    bool slim = false;
    if (SkinModel *skin = m_provider->selectedSkin()) {
        skinImage = skin->texture();
        slim = skin->model() == SkinModel::SLIM;
        // An unknown cape id yields a null image.
        capeImage = m_provider->capeImages().value(skin->capeId());
    }
    m_scene = new opengl::Scene(skinImage, slim, capeImage);
    m_background = opengl::BoxGeometry::backgroundQuad();
    glEnable(GL_TEXTURE_2D);
}

void SkinOpenGLWindow::resizeGL(int width, int height)
{
    m_projection = perspective(width, height);
}

void SkinOpenGLWindow::paintGL()
{
    if (m_shadersFailed || !m_scene)
        return;
    const qreal ratio = devicePixelRatio();
    // The window size is in logical pixels but the viewport needs device pixels: a width of 400 at
    // ratio 1.5 becomes 600.
    if (ratio != 1.0)
        glViewport(0, 0, int(width() * ratio), int(height() * ratio));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    m_backgroundProgram->bind();
    glDisable(GL_DEPTH_TEST);
    // With depth test and depth writes off, the background leaves no depth behind that could hide
    // the model. Writes must be on again before the next frame, because glClear skips the depth
    // buffer while the mask is false.
    glDepthMask(GL_FALSE);
    m_backgroundTexture->bind();
    m_backgroundProgram->setUniformValue("texture", 0);
    m_background->draw(m_backgroundProgram);
    m_backgroundTexture->release();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    m_backgroundProgram->release();

    m_modelProgram->bind();
    // The view applies first and the projection second. Uniforms are set on the bound program,
    // hence after bind().
    m_modelProgram->setUniformValue("mvp_matrix", m_projection * view());
    m_scene->draw(m_modelProgram);
    m_modelProgram->release();

    // The first frame may be drawn before the window has its final size.
    if (m_firstFrame) {
        // Cleared before the request, so only one extra frame follows instead of an endless
        // repaint.
        m_firstFrame = false;
        update();
    }
}

void SkinOpenGLWindow::showSkin(SkinModel *skin)
{
    // A skin chosen before the scene exists is not lost: initializeGL reads the current selection
    // itself.
    if (!skin || !m_scene)
        return;
    makeCurrent();
    m_scene->setSlim(skin->model() == SkinModel::SLIM);
    m_scene->setSkin(skin->texture().mirrored());
    doneCurrent();
    update();
}

void SkinOpenGLWindow::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    m_mousePosition = event->position().toPoint();
}

void SkinOpenGLWindow::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
}

void SkinOpenGLWindow::mouseMoveEvent(QMouseEvent *event)
{
    // A drag needs a press seen by this window and the left button still held. Moving without that
    // button ends it, which covers a release that never arrived here.
    if (!(event->buttons() & Qt::LeftButton)) {
        m_pressed = false;
        return;
    }
    if (!m_pressed)
        return;
    const QPoint position = event->position().toPoint();
    const int dx = int(position.x() - m_mousePosition.x());
    const int dy = int(position.y() - m_mousePosition.y());
    // Half a degree per pixel. Yaw wraps at a full turn: 359 plus a move of 8 pixels gives 363,
    // stored as 3.
    m_yaw += 0.5f * float(dx);
    m_pitch += 0.5f * float(dy);
    if (m_yaw > 360)
        m_yaw -= 360;
    else if (m_yaw < 0)
        m_yaw += 360;
    m_mousePosition = position;
    update();
}

void SkinOpenGLWindow::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch of 120 moves the camera 1.2 units closer, but never nearer than 16.
    m_distance = std::max(16.0f, m_distance - 0.01f * float(event->angleDelta().y()));
    update();
}
