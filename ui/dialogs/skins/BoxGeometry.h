#pragma once

#include <QtGlobal>

#include <array>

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

} // namespace opengl
