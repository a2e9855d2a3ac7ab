#pragma once

#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QPoint>
#include <QSize>
#include <QVector3D>

class QOpenGLShaderProgram;
class QOpenGLTexture;

namespace opengl {

class BoxGeometry;

// One box of the player model: where it stands, in model units (position is its centre), and
// where its unfolded texture lies, in texture pixels.
struct ScenePart {
    enum class Group { Base, Overlay, ClassicArms, ClassicSleeves, SlimArms, SlimSleeves, Cape, Elytra };

    Group group;
    QVector3D size;
    QVector3D position;
    QPoint uvOrigin;
    QVector3D uvBox;
    QSize textureSize;
    QMatrix4x4 modelMatrix;

    // Cape and elytra use the cape texture; every other part the skin.
    bool usesCape() const { return group == Group::Cape || group == Group::Elytra; }
};

// Uploads image as the texture's contents, with nearest filtering so skin pixels stay sharp. A
// null texture is left alone; a null image leaves the texture empty, and empty textures are not
// drawn.
void reloadTexture(QOpenGLTexture *texture, const QImage &image);

// The player model: skin and overlay boxes for both arm models, the cape and the elytra wings,
// with the skin and cape textures. Needs a current OpenGL context when made, drawn and destroyed.
class Scene : protected QOpenGLFunctions {
public:
    Scene(const QImage &skin, bool slim, const QImage &cape);
    virtual ~Scene();

    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Every box of the model, in the order the scene makes them.
    static const QList<ScenePart> &parts();
    // Indexes into parts() in drawing order: the solid parts before their overlays, so the
    // overlay's transparent texels show the layer beneath; then the cape or the wings.
    static QList<int> drawOrder(bool slim, bool capeVisible, bool elytraVisible);

    void draw(QOpenGLShaderProgram *program);
    void setSkin(const QImage &skin);
    void setCape(const QImage &cape);
    void setSlim(bool slim) { m_slim = slim; }
    void setCapeVisible(bool visible) { m_capeVisible = visible; }
    void setElytraVisible(bool visible) { m_elytraVisible = visible; }

private:
    QList<BoxGeometry *> m_boxes; // owned, parallel to parts()
    QOpenGLTexture *m_skinTexture = nullptr; // owned
    QOpenGLTexture *m_capeTexture = nullptr; // owned
    bool m_slim = false;
    bool m_capeVisible = false;
    bool m_elytraVisible = false;
};

} // namespace opengl
