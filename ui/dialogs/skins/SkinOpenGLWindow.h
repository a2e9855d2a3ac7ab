#pragma once

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QOpenGLWindow>
#include <QPointF>
#include <QtGlobal>

#include <array>

class QOpenGLShaderProgram;
class QOpenGLTexture;
class SkinModel;
class SkinProvider;

namespace opengl {
class BoxGeometry;
class Scene;
} // namespace opengl

// The 3D skin preview: the provider's selected skin on a player model with its cape or elytra,
// over a checkerboard in the dialog's colour. Dragging with the left button turns the camera
// around the model, the wheel moves it nearer or farther. Runs on an OpenGL 2.0 context.
class SkinOpenGLWindow : public QOpenGLWindow, protected QOpenGLFunctions {
    Q_OBJECT

public:
    // The background quad: position x, y, z, w then texture u, v; 24 bytes per vertex, drawn as
    // one triangle strip through the same box geometry as the body parts.
    static constexpr std::array<std::array<float, 6>, 4> backgroundVertices = {{
        {-1.0f, -1.0f, -0.5f, 1.0f, 0.0f, 0.0f},
        {1.0f, -1.0f, -0.5f, 1.0f, 1.0f, 0.0f},
        {-1.0f, 1.0f, -0.5f, 1.0f, 0.0f, 1.0f},
        {1.0f, 1.0f, -0.5f, 1.0f, 1.0f, 1.0f},
    }};
    static constexpr std::array<quint16, 5> backgroundIndices = {0, 1, 2, 3, 3};

    // provider is not owned and must outlive the window.
    SkinOpenGLWindow(SkinProvider *provider, const QColor &background);
    ~SkinOpenGLWindow() override;

    // Shows the skin's texture and arm model; nothing before the scene exists.
    void showSkin(SkinModel *skin);
    // Null until the first frame was prepared, and when the shaders could not be built.
    opengl::Scene *scene() const { return m_scene; }

    float yaw() const { return m_yaw; }
    float pitch() const { return m_pitch; }
    float distance() const { return m_distance; }
    QMatrix4x4 projection() const { return m_projection; }
    // The camera's view from its yaw, pitch and distance, looking at the model's middle.
    QMatrix4x4 view() const;

    // An infinite perspective with a 45° vertical field, near plane 15 and reversed depth.
    static QMatrix4x4 perspective(int width, int height);
    // 32 x 32 texels in two tints of the colour, alternating like a chessboard.
    static QImage makeBackgroundImage(const QColor &colour);

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool buildShaderPrograms();
    // The program from the vertex shader and the shared fragment shader; null when it failed.
    QOpenGLShaderProgram *buildProgram(const QString &vertexShader);

    QOpenGLShaderProgram *m_modelProgram = nullptr;      // owned
    QOpenGLShaderProgram *m_backgroundProgram = nullptr; // owned
    opengl::Scene *m_scene = nullptr;                    // owned
    opengl::BoxGeometry *m_background = nullptr;         // owned
    QOpenGLTexture *m_backgroundTexture = nullptr;       // owned
    QMatrix4x4 m_projection;
    QPointF m_mousePosition;
    bool m_pressed = false;
    float m_distance = 48;
    float m_yaw = 90;
    float m_pitch = 0;
    bool m_firstFrame = true;
    bool m_shadersFailed = false;
    QColor m_backgroundColour;
    SkinProvider *m_provider; // not owned
};

static_assert(sizeof(SkinOpenGLWindow::backgroundVertices) == 4 * 24, "24 bytes per vertex");
