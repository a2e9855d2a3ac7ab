#pragma once

#include <QtGlobal>

#include <array>

// The 3D skin preview window.
class SkinOpenGLWindow {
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
};

static_assert(sizeof(SkinOpenGLWindow::backgroundVertices) == 4 * 24, "24 bytes per vertex");
