#include "ui/themes/ColorUtils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double colorGamma = 2.2;
constexpr double redWeight = 0.2126;
constexpr double greenWeight = 0.7152;
constexpr double blueWeight = 0.0722;
// The bisection of tintForContrast stops after this many halvings: finer steps no longer
// change an 8-bit colour.
constexpr int contrastSearchSteps = 12;

double unitClamp(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

double linearised(double channel)
{
    return std::pow(unitClamp(channel), colorGamma);
}

double gammaEncoded(double channel)
{
    return std::pow(unitClamp(channel), 1.0 / colorGamma);
}

double contrastRatio(double lumaA, double lumaB)
{
    return (std::max(lumaA, lumaB) + 0.05) / (std::min(lumaA, lumaB) + 0.05);
}

} // namespace

namespace ColorUtils {

double lumaOf(const QColor &color)
{
    return redWeight * linearised(color.redF()) + greenWeight * linearised(color.greenF())
           + blueWeight * linearised(color.blueF());
}

HsyColor hsyFromColor(const QColor &color)
{
    const double r = linearised(color.redF());
    const double g = linearised(color.greenF());
    const double b = linearised(color.blueF());
    HsyColor hsy;
    hsy.alpha = color.alphaF();
    hsy.luma = redWeight * r + greenWeight * g + blueWeight * b;

    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    if (high == low)
        return hsy; // a grey: no hue, no chroma
    const double d = 6.0 * (high - low);
    if (r == high)
        hsy.hue = (g - b) / d;
    else if (g == high)
        hsy.hue = (b - r) / d + 1.0 / 3.0;
    else
        hsy.hue = (r - g) / d + 2.0 / 3.0;
    hsy.chroma = std::max((high - hsy.luma) / (1.0 - hsy.luma), (hsy.luma - low) / hsy.luma);
    return hsy;
}

QColor colorFromHsy(const HsyColor &color)
{
    double h = std::fmod(color.hue, 1.0);
    if (h < 0)
        h += 1.0;
    const double c = unitClamp(color.chroma);
    const double y = unitClamp(color.luma);
    const double s = 6.0 * h;
    const int sector = std::clamp(int(s), 0, 5);

    // t: the position inside the sector; m: the luma of the pure hue there.
    double t = 0;
    double m = 0;
    switch (sector) {
    case 0: t = s; m = redWeight + greenWeight * t; break;
    case 1: t = 2.0 - s; m = greenWeight + redWeight * t; break;
    case 2: t = s - 2.0; m = greenWeight + blueWeight * t; break;
    case 3: t = 4.0 - s; m = blueWeight + greenWeight * t; break;
    case 4: t = s - 4.0; m = blueWeight + redWeight * t; break;
    default: t = 6.0 - s; m = redWeight + blueWeight * t; break;
    }

    double p = 0;
    double o = 0;
    double n = 0;
    if (y <= m) {
        p = y + y * c * (1.0 - m) / m;
        o = y + y * c * (t - m) / m;
        n = y - y * c;
    } else {
        p = y + (1.0 - y) * c;
        o = y + (1.0 - y) * c * (t - m) / (1.0 - m);
        n = y - (1.0 - y) * c * m / (1.0 - m);
    }
    p = gammaEncoded(p);
    o = gammaEncoded(o);
    n = gammaEncoded(n);

    const double alpha = unitClamp(color.alpha);
    switch (sector) {
    case 0: return QColor::fromRgbF(float(p), float(o), float(n), float(alpha));
    case 1: return QColor::fromRgbF(float(o), float(p), float(n), float(alpha));
    case 2: return QColor::fromRgbF(float(n), float(p), float(o), float(alpha));
    case 3: return QColor::fromRgbF(float(n), float(o), float(p), float(alpha));
    case 4: return QColor::fromRgbF(float(o), float(n), float(p), float(alpha));
    default: return QColor::fromRgbF(float(p), float(n), float(o), float(alpha));
    }
}

QColor mixed(const QColor &a, const QColor &b, double bias)
{
    if (!(bias > 0)) // also a NaN
        return a;
    if (bias >= 1)
        return b;
    const auto channel = [bias](double from, double to) { return float(from + (to - from) * bias); };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()), channel(a.alphaF(), b.alphaF()));
}

QColor lightened(const QColor &color, double lumaAmount, double chromaGain)
{
    HsyColor hsy = hsyFromColor(color);
    hsy.luma = 1.0 - unitClamp((1.0 - hsy.luma) * (1.0 - lumaAmount));
    hsy.chroma = 1.0 - unitClamp((1.0 - hsy.chroma) * chromaGain);
    return colorFromHsy(hsy);
}

QColor darkened(const QColor &color, double lumaAmount, double chromaGain)
{
    HsyColor hsy = hsyFromColor(color);
    hsy.luma = unitClamp(hsy.luma * (1.0 - lumaAmount));
    hsy.chroma = unitClamp(hsy.chroma * chromaGain);
    return colorFromHsy(hsy);
}

QColor tintForContrast(const QColor &base, const QColor &color, double amount)
{
    if (std::isnan(amount))
        return base;
    const double baseLuma = lumaOf(base);
    const double initialRatio = contrastRatio(baseLuma, lumaOf(color));
    const double targetRatio = 1.0 + (initialRatio + 1.0) * amount * amount * amount;

    double lower = 0;
    double upper = 1;
    QColor result;
    for (int step = 0; step < contrastSearchSteps; ++step) {
        const double a = (lower + upper) / 2.0;
        HsyColor hsy = hsyFromColor(mixed(base, color, std::pow(a, 0.3)));
        hsy.luma = baseLuma + (hsy.luma - baseLuma) * a;
        result = colorFromHsy(hsy);
        if (contrastRatio(baseLuma, lumaOf(result)) > targetRatio)
            upper = a;
        else
            lower = a;
    }
    return result;
}

} // namespace ColorUtils
