/*
 * Turns a box size, a place and a spot on a texture into vertex and index buffers, and draws them.
 * boxVertices joins two strands: transformCubeVertices scales and moves the shared unit cube,
 * while boxTexCoords and faceTexCoords find the texture corners of its faces. The constructor
 * uploads the result once. draw then relies on the caller to have bound the shader program and the
 * texture, and applies the model matrix on top of the position already held in the vertices.
 */
#include "ui/dialogs/skins/BoxGeometry.h"

#include "ui/dialogs/skins/SkinOpenGLWindow.h"

#include <QOpenGLShaderProgram>

namespace opengl {

// For origin (0, 0) and an 8 x 8 x 8 box, top is (8, 0)-(16, 8), right starts at (0, 8), front at
// (8, 8), left at (16, 8) and back at (24, 8). The whole layout takes 2d + 2w = 32 by d + h = 16
// pixels.
BoxTexture boxTexCoords(QPoint origin, QVector3D box)
{
    const qreal u = origin.x();
    const qreal v = origin.y();
    const qreal w = box.x();
    const qreal h = box.y();
    const qreal d = box.z();
    BoxTexture out;
    out.top = QRectF(QPointF(u + d, v), QPointF(u + d + w, v + d));
    out.bottom = QRectF(QPointF(u + d + w, v), QPointF(u + d + 2 * w, v + d));
    out.right = QRectF(QPointF(u, v + d), QPointF(u + d, v + d + h));
    out.front = QRectF(QPointF(u + d, v + d), QPointF(u + d + w, v + d + h));
    out.left = QRectF(QPointF(u + d + w, v + d), QPointF(u + 2 * d + w, v + d + h));
    out.back = QRectF(QPointF(u + 2 * d + w, v + d), QPointF(u + 2 * d + 2 * w, v + d + h));
    return out;
}

std::array<QVector2D, 4> faceTexCoords(const QRectF &rect, QSize textureSize)
{
    // Neither side of textureSize may be zero. In a 64 x 64 texture the rectangle (8, 8)-(16, 16)
    // gives x from 0.125 to 0.25 and y from 0.75 to 0.875.
    const float width = float(textureSize.width());
    const float height = float(textureSize.height());
    const float x1 = float(rect.left()) / width;
    const float x2 = float(rect.right()) / width;
    const float y1 = 1.0f - float(rect.top()) / height;
    const float y2 = 1.0f - float(rect.bottom()) / height;
    return {QVector2D(x1, y2), QVector2D(x2, y2), QVector2D(x2, y1), QVector2D(x1, y1)};
}

std::array<QVector4D, 24> transformCubeVertices(QVector3D size, QVector3D position)
{
    // The scale is written last but reaches the corner first; the other way round the position
    // would be scaled too. With height 8 and y position 4, the corner at 0.5 lands on 4 + 4 = 8.
    QMatrix4x4 transform;
    transform.translate(position);
    transform.scale(size);
    std::array<QVector4D, 24> out;
    for (size_t i = 0; i < cubePositions.size(); ++i) {
        const auto &corner = cubePositions[i];
        out[i] = transform.map(QVector4D(corner[0], corner[1], corner[2], corner[3]));
    }
    return out;
}

std::array<Vertex, 24> boxVertices(QVector3D size, QVector3D position, QPoint uvOrigin, QVector3D uvBox,
                                   QSize textureSize)
{
    const BoxTexture faces = boxTexCoords(uvOrigin, uvBox);
    // The faces of cubePositions are +z (front), +x (the model's left), -z (back), -x (right),
    // -y (bottom) and +y (top); the bottom's rectangle is turned so that it is not mirrored.
    const QRectF faceRects[6] = {faces.front, faces.left, faces.back, faces.right, faces.bottom, faces.top};
    const std::array<QVector4D, 24> positions = transformCubeVertices(size, position);
    std::array<Vertex, 24> out;
    for (int face = 0; face < 6; ++face) {
        const auto c = faceTexCoords(faceRects[face], textureSize);
        // faceTexCoords goes round the rectangle, but the strip needs lower left, lower right,
        // upper left, upper right, so the last two corners swap. Face 4, the bottom, starts from
        // the upper left corner instead.
        const std::array<QVector2D, 4> order =
            face == 4 ? std::array<QVector2D, 4>{c[3], c[2], c[0], c[1]} : std::array<QVector2D, 4>{c[0], c[1], c[3], c[2]};
        for (int corner = 0; corner < 4; ++corner)
            out[size_t(face * 4 + corner)] = Vertex{positions[size_t(face * 4 + corner)], order[size_t(corner)]};
    }
    return out;
}

BoxGeometry::BoxGeometry()
{
    initializeOpenGLFunctions();
    m_vertexBuffer.create();
    m_indexBuffer.create();
}

BoxGeometry::BoxGeometry(QVector3D size, QVector3D position, QPoint uvOrigin, QVector3D uvBox, QSize textureSize)
    : BoxGeometry()
{
    m_size = size;
    m_position = position;
    const std::array<Vertex, 24> vertices = boxVertices(size, position, uvOrigin, uvBox, textureSize);
    // The vertex size is in bytes, the index size a count: upload itself multiplies the 34 indices
    // by two bytes.
    upload(vertices.data(), int(sizeof(vertices)), cubeStripIndices.data(), int(cubeStripIndices.size()));
}

BoxGeometry::~BoxGeometry()
{
    m_vertexBuffer.destroy();
    m_indexBuffer.destroy();
}

// The caller owns the quad. Its model matrix stays the identity unless it is set.
BoxGeometry *BoxGeometry::backgroundQuad()
{
    auto *quad = new BoxGeometry();
    const auto &vertices = SkinOpenGLWindow::backgroundVertices;
    const auto &indices = SkinOpenGLWindow::backgroundIndices;
    quad->upload(vertices.data(), int(sizeof(vertices)), indices.data(), int(indices.size()));
    return quad;
}

void BoxGeometry::upload(const void *vertices, int vertexBytes, const quint16 *indices, int indexCount)
{
    m_vertexBuffer.bind();
    m_vertexBuffer.allocate(vertices, vertexBytes);
    m_indexBuffer.bind();
    m_indexBuffer.allocate(indices, indexCount * int(sizeof(quint16)));
    m_indexCount = indexCount;
}

void BoxGeometry::draw(QOpenGLShaderProgram *program)
{
    program->setUniformValue("model_matrix", m_modelMatrix);
    m_vertexBuffer.bind();
    m_indexBuffer.bind();
    const int position = program->attributeLocation("a_position");
    program->enableAttributeArray(position);
    program->setAttributeBuffer(position, GL_FLOAT, 0, 4, int(sizeof(Vertex)));
    const int texCoord = program->attributeLocation("a_texcoord");
    program->enableAttributeArray(texCoord);
    // The texture coordinate starts at byte 16, behind the four position floats.
    program->setAttributeBuffer(texCoord, GL_FLOAT, int(sizeof(QVector4D)), 2, int(sizeof(Vertex)));
    glDrawElements(GL_TRIANGLE_STRIP, m_indexCount, GL_UNSIGNED_SHORT, nullptr);
}

} // namespace opengl
