#pragma once

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <QtGlobal>

#include <array>

class QOpenGLShaderProgram;

namespace opengl {

// The unit cube centred on the origin: x, y, z, w (always 1) of four corners per face, faces in
// the order +z, +x, -z, -x, -y, +y. Each body part combines them with its own texture coordinates.
inline constexpr std::array<std::array<float, 4>, 24> cubePositions = {{
    {-0.5f, -0.5f, 0.5f, 1.0f}, {0.5f, -0.5f, 0.5f, 1.0f}, {-0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f},
    {0.5f, -0.5f, 0.5f, 1.0f}, {0.5f, -0.5f, -0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, -0.5f, 1.0f},
    {0.5f, -0.5f, -0.5f, 1.0f}, {-0.5f, -0.5f, -0.5f, 1.0f}, {0.5f, 0.5f, -0.5f, 1.0f}, {-0.5f, 0.5f, -0.5f, 1.0f},
    {-0.5f, -0.5f, -0.5f, 1.0f}, {-0.5f, -0.5f, 0.5f, 1.0f}, {-0.5f, 0.5f, -0.5f, 1.0f}, {-0.5f, 0.5f, 0.5f, 1.0f},
    {-0.5f, -0.5f, -0.5f, 1.0f}, {0.5f, -0.5f, -0.5f, 1.0f}, {-0.5f, -0.5f, 0.5f, 1.0f}, {0.5f, -0.5f, 0.5f, 1.0f},
    {-0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, {-0.5f, 0.5f, -0.5f, 1.0f}, {0.5f, 0.5f, -0.5f, 1.0f},
}};

// The six faces as one triangle strip; the last index of a face and the first of the next are
// repeated, which makes degenerate triangles that join the faces.
inline constexpr std::array<quint16, 34> cubeStripIndices = {
    0,  1,  2,  3,  3,  4,  4,  5,  6,  7,  7,  8,  8,  9,  10, 11, 11,
    12, 12, 13, 14, 15, 15, 16, 16, 17, 18, 19, 19, 20, 20, 21, 22, 23,
};

static_assert(sizeof(cubePositions) == 24 * 4 * sizeof(float), "vertex buffers take the table as bytes");

// One corner as the vertex buffer holds it: 24 bytes, position then texture coordinate.
struct Vertex {
    QVector4D position;
    QVector2D texCoord;
};
static_assert(sizeof(Vertex) == 24, "the shaders read the buffer with a stride of 24 bytes");

// Where one box of a player texture lies: the usual unfolded-box layout, in texture pixels.
struct BoxTexture {
    QRectF top, bottom, right, front, left, back;
};

// The six face rectangles of a w x h x d box whose unfolded texture starts at origin.
BoxTexture boxTexCoords(QPoint origin, QVector3D box);
// A rectangle's corners as texture coordinates, lower left first, anticlockwise. Textures are
// uploaded mirrored vertically, hence the y flip.
std::array<QVector2D, 4> faceTexCoords(const QRectF &rect, QSize textureSize);
// The unit cube scaled to size and moved to position.
std::array<QVector4D, 24> transformCubeVertices(QVector3D size, QVector3D position);
// The 24 corners of a box with their texture coordinates, in cubePositions order.
std::array<Vertex, 24> boxVertices(QVector3D size, QVector3D position, QPoint uvOrigin, QVector3D uvBox,
                                   QSize textureSize);

// One textured box of the player model (or the background quad), with its own buffers. Needs a
// current OpenGL context when made, drawn and destroyed.
class BoxGeometry : protected QOpenGLFunctions {
public:
    BoxGeometry(QVector3D size, QVector3D position, QPoint uvOrigin, QVector3D uvBox, QSize textureSize);
    virtual ~BoxGeometry();

    BoxGeometry(const BoxGeometry &) = delete;
    BoxGeometry &operator=(const BoxGeometry &) = delete;

    // The quad that fills the viewport, for the background texture.
    static BoxGeometry *backgroundQuad();

    void draw(QOpenGLShaderProgram *program);
    void setModelMatrix(const QMatrix4x4 &matrix) { m_modelMatrix = matrix; }
    QMatrix4x4 modelMatrix() const { return m_modelMatrix; }

private:
    BoxGeometry();
    void upload(const void *vertices, int vertexBytes, const quint16 *indices, int indexCount);

    QOpenGLBuffer m_vertexBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer m_indexBuffer{QOpenGLBuffer::IndexBuffer};
    QVector3D m_size;
    QVector3D m_position;
    QMatrix4x4 m_modelMatrix;
    int m_indexCount = 0;
};

} // namespace opengl
