#pragma once

#include <QColor>

// A colour in hue, chroma and luma, on gamma-linearised channels: a channel c in 0..1 stands for
// c raised to 2.2. Blending and lightening in this space keep the perceived brightness under
// control, which RGB arithmetic does not.
struct HsyColor {
    double hue = 0;    // one turn is 0..1; values outside are taken modulo 1
    double chroma = 0; // 0..1
    double luma = 0;   // 0..1
    double alpha = 1;  // 0..1
};

// Colour arithmetic of the themes: disabled palettes, readable log colours, derived backgrounds.
// Pure functions; any thread.
namespace ColorUtils {

// Perceived brightness, 0 for black and 1 for white; channels are clamped to 0..1 first.
double lumaOf(const QColor &color);
HsyColor hsyFromColor(const QColor &color);
QColor colorFromHsy(const HsyColor &color);
// a moved towards b by bias, channel by channel with alpha; bias at or below 0 (or NaN) gives a,
// at or above 1 gives b.
QColor mixed(const QColor &a, const QColor &b, double bias);
// lumaAmount moves the luma that share of the way to white; chromaGain below 1 adds chroma.
QColor lightened(const QColor &color, double lumaAmount, double chromaGain);
// lumaAmount moves the luma that share of the way to black; chromaGain below 1 takes chroma away.
QColor darkened(const QColor &color, double lumaAmount, double chromaGain);
// colour moved towards base until its contrast against base reaches a target that grows with
// amount (cubed), found by a bisection of twelve steps; a NaN amount gives base.
QColor tintForContrast(const QColor &base, const QColor &color, double amount);

} // namespace ColorUtils
