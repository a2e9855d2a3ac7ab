/*
 * Holds the player model as a fixed table of boxes and draws the ones that the current settings
 * call for. Scene builds a BoxGeometry for each table row up front, so switching the arm model,
 * cape or wings just changes which indexes drawOrder returns. m_boxes and parts() share those
 * indexes and must keep the same order. The skin and cape textures live as long as the scene;
 * reloadTexture replaces their contents in place.
 */
#include "ui/dialogs/skins/Scene.h"

#include "ui/dialogs/skins/BoxGeometry.h"

#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>

namespace opengl {

namespace {

using Group = ScenePart::Group;

const QSize skinSize(64, 64);
const QSize capeSize(64, 32);

QMatrix4x4 capeMatrix()
{
    // Rotations reach the vertices last one first, and turn about the model's origin because the
    // vertices already hold the position. The half turn carries the cape's centre from z 2.5 to
    // -2.5, behind the body; the tilt then swings its lower end further away.
    QMatrix4x4 matrix;
    matrix.rotate(10.8f, 1, 0, 0);
    matrix.rotate(180, 0, 1, 0);
    return matrix;
}

// The second wing is the first one mirrored across the body's middle.
QMatrix4x4 wingMatrix(bool mirrored)
{
    QMatrix4x4 matrix;
    // Written first, so applied last: the finished wing is reflected, with its tilt and spread.
    if (mirrored)
        matrix.scale(-1, 1, 1);
    matrix.rotate(15, 1, 0, 0);
    matrix.rotate(15, 0, 0, 1);
    matrix.rotate(1, 1, 0, 0);
    return matrix;
}

QList<ScenePart> makeParts()
{
    // size is what is drawn, box what is read from the texture. The head overlay is 9 units wide
    // yet takes 8 pixels, so it sits half a unit outside the head.
    const auto skin = [](Group group, QVector3D size, QVector3D position, QPoint uv, QVector3D box) {
        return ScenePart{group, size, position, uv, box, skinSize, QMatrix4x4()};
    };
    return {
        skin(Group::Base, {8, 8, 8}, {0, 4, 0}, {0, 0}, {8, 8, 8}),
        skin(Group::Base, {8, 12, 4}, {0, -6, 0}, {16, 16}, {8, 12, 4}),
        skin(Group::Base, {4, 12, 4}, {-1.9f, -18, -0.1f}, {0, 16}, {4, 12, 4}),
        skin(Group::Base, {4, 12, 4}, {1.9f, -18, -0.1f}, {16, 48}, {4, 12, 4}),
        skin(Group::Overlay, {9, 9, 9}, {0, 4, 0}, {32, 0}, {8, 8, 8}),
        skin(Group::Overlay, {8.5f, 12.5f, 4.5f}, {0, -6, 0}, {16, 32}, {8, 12, 4}),
        skin(Group::Overlay, {4.5f, 12.5f, 4.5f}, {-1.9f, -18, -0.1f}, {0, 32}, {4, 12, 4}),
        skin(Group::Overlay, {4.5f, 12.5f, 4.5f}, {1.9f, -18, -0.1f}, {0, 48}, {4, 12, 4}),
        skin(Group::ClassicArms, {4, 12, 4}, {-6, -6, 0}, {40, 16}, {4, 12, 4}),
        skin(Group::ClassicArms, {4, 12, 4}, {6, -6, 0}, {32, 48}, {4, 12, 4}),
        skin(Group::ClassicSleeves, {4.5f, 12.5f, 4.5f}, {-6, -6, 0}, {40, 32}, {4, 12, 4}),
        skin(Group::ClassicSleeves, {4.5f, 12.5f, 4.5f}, {6, -6, 0}, {48, 48}, {4, 12, 4}),
        skin(Group::SlimArms, {3, 12, 4}, {-5.5f, -6, 0}, {40, 16}, {3, 12, 4}),
        skin(Group::SlimArms, {3, 12, 4}, {5.5f, -6, 0}, {32, 48}, {3, 12, 4}),
        skin(Group::SlimSleeves, {3.5f, 12.5f, 4.5f}, {-5.5f, -6, 0}, {40, 32}, {3, 12, 4}),
        skin(Group::SlimSleeves, {3.5f, 12.5f, 4.5f}, {5.5f, -6, 0}, {48, 48}, {3, 12, 4}),
        ScenePart{Group::Cape, {10, 16, 1}, {0, -8, 2.5f}, {0, 0}, {10, 16, 1}, capeSize, capeMatrix()},
        ScenePart{Group::Elytra, {12, 22, 4}, {0, -13, -2}, {22, 0}, {10, 20, 2}, capeSize, wingMatrix(false)},
        ScenePart{Group::Elytra, {12, 22, 4}, {0, -13, -2}, {22, 0}, {10, 20, 2}, capeSize, wingMatrix(true)},
    };
}

// The result is never null: for a null image it is a texture object without contents, which draw
// recognises by isCreated.
QOpenGLTexture *makeTexture(const QImage &image)
{
    auto *texture = new QOpenGLTexture(QOpenGLTexture::Target2D);
    reloadTexture(texture, image);
    return texture;
}

} // namespace

void reloadTexture(QOpenGLTexture *texture, const QImage &image)
{
    if (!texture)
        return;
    if (texture->isCreated() && texture->isBound())
        texture->release();
    // A texture whose storage is allocated cannot change its size, so the old one goes before the
    // new image is set.
    texture->destroy();
    if (image.isNull())
        return;
    texture->create();
    texture->setSize(image.width(), image.height());
    texture->setData(image);
    texture->setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);
}

const QList<ScenePart> &Scene::parts()
{
    static const QList<ScenePart> table = makeParts();
    return table;
}

// Wings replace the cape, and neither shows unless capeVisible is set. Classic arms with a cape
// give 0-3, 8, 9, 4-7, 10, 11, 16.
QList<int> Scene::drawOrder(bool slim, bool capeVisible, bool elytraVisible)
{
    const Group arms = slim ? Group::SlimArms : Group::ClassicArms;
    const Group sleeves = slim ? Group::SlimSleeves : Group::ClassicSleeves;
    QList<Group> groups{Group::Base, arms, Group::Overlay, sleeves};
    if (capeVisible)
        groups.append(elytraVisible ? Group::Elytra : Group::Cape);
    QList<int> order;
    for (const Group group : groups)
        for (int i = 0; i < parts().size(); ++i)
            if (parts().at(i).group == group)
                order.append(i);
    return order;
}

Scene::Scene(const QImage &skin, bool slim, const QImage &cape)
    : m_slim(slim), m_capeVisible(!cape.isNull())
{
    initializeOpenGLFunctions();
    for (const ScenePart &part : parts()) {
        auto *box = new BoxGeometry(part.size, part.position, part.uvOrigin, part.uvBox, part.textureSize);
        box->setModelMatrix(part.modelMatrix);
        m_boxes.append(box);
    }
    // The constructor mirrors the images itself, whereas setSkin and setCape upload what they are
    // given: their callers must mirror first.
    m_skinTexture = makeTexture(skin.mirrored());
    m_capeTexture = makeTexture(cape.mirrored());
}

Scene::~Scene()
{
    qDeleteAll(m_boxes);
    delete m_skinTexture;
    delete m_capeTexture;
}

void Scene::setSkin(const QImage &skin)
{
    reloadTexture(m_skinTexture, skin);
}

void Scene::setCape(const QImage &cape)
{
    reloadTexture(m_capeTexture, cape);
}

void Scene::draw(QOpenGLShaderProgram *program)
{
    QOpenGLTexture *bound = nullptr;
    for (const int index : drawOrder(m_slim, m_capeVisible, m_elytraVisible)) {
        QOpenGLTexture *texture = parts().at(index).usesCape() ? m_capeTexture : m_skinTexture;
        // Without an image there is nothing to show: an empty texture would draw black boxes.
        if (!texture->isCreated())
            continue;
        // Neighbouring parts mostly share a texture, so it is bound again just when it changes.
        // The sampler reads unit 0, which must be the active unit here.
        if (texture != bound) {
            if (bound)
                bound->release();
            texture->bind();
            program->setUniformValue("texture", 0);
            bound = texture;
        }
        m_boxes.at(index)->draw(program);
    }
    if (bound)
        bound->release();
}

} // namespace opengl
