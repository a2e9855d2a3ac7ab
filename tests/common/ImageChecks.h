#pragma once

#include <QImage>

// Looks at pictures the code under test drew. Header only: the tests that include it link Qt Gui.
namespace ImageChecks {

// Whether anything at all was drawn: one pixel that is not fully transparent.
inline bool hasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 0)
                return true;
        }
    }
    return false;
}

} // namespace ImageChecks
