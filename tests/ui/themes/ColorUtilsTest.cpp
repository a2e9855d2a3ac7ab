/*
 * Checks the colour arithmetic that the themes build on: brightness, conversion to hue, chroma and
 * luma and back, mixing, lightening, darkening and tinting. Most tests are a pair of slots: the
 * one ending in _data fills a table, and Qt Test runs its partner once per row, where QFETCH reads
 * the columns by name. Results pass through floating point and integer channels, so most are
 * compared through two tolerance helpers. The tests share no state and can run in any order.
 */
#include "ui/themes/ColorUtils.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The bound is inclusive. A NaN on either side makes the comparison false, so a NaN result fails
// the test instead of slipping through.
bool near(double a, double b, double tolerance = 1e-6)
{
    return std::abs(a - b) <= tolerance;
}

// Two colours that differ by at most one step of 8 bits per channel.
bool sameColor(const QColor &a, const QColor &b)
{
    // Alpha is compared like the other channels, so a conversion that loses translucency fails,
    // while a channel of 127 against 128 passes as rounding.
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
           && std::abs(a.blue() - b.blue()) <= 1 && std::abs(a.alpha() - b.alpha()) <= 1;
}

} // namespace

class ColorUtilsTest : public QObject {
    Q_OBJECT

private slots:
    void lumaOf_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("luma");
        QTest::newRow("white") << QColor(Qt::white) << 1.0;
        QTest::newRow("black") << QColor(Qt::black) << 0.0;
        // With green full and the other channels at 0, the luma equals green's weight alone, so
        // this row pins that weight.
        QTest::newRow("pure green weighs most") << QColor(Qt::green) << 0.7152;
        // The white row shows that the weights add up to 1, so a grey's luma is its linearised
        // channel: 0.5 to the power 2.2 is about 0.218, where a plain weighted mean would give
        // 0.5.
        QTest::newRow("mid grey is gamma-linearised") << QColor::fromRgbF(0.5f, 0.5f, 0.5f) << std::pow(0.5, 2.2);
        // Extended colours reach beyond 0..1; brightness stops at white.
        QTest::newRow("channels above one clamp") << QColor::fromRgbF(1.5f, 1.5f, 1.5f) << 1.0;
        // fromRgbF keeps a channel outside 0..1 in the extended RGB format, so the negative value
        // does reach lumaOf. Without a clamp, std::pow(-0.5, 2.2) would be NaN.
        QTest::newRow("channels below zero clamp") << QColor::fromRgbF(-0.5f, -0.5f, -0.5f) << 0.0;
    }

    void lumaOf()
    {
        QFETCH(QColor, color);
        QFETCH(double, luma);
        // QColor holds 16-bit integers per channel, so 0.5 becomes 32768/65535 and the luma is off
        // by about 7e-6. That exceeds near's default tolerance, hence the wider one.
        QVERIFY2(near(ColorUtils::lumaOf(color), luma, 1e-4), qPrintable(QString::number(ColorUtils::lumaOf(color))));
    }

    void hsyRoundTrip_data()
    {
        QTest::addColumn<QColor>("color");
        // The greys have no hue, the six pure colours lie on the borders between hue sectors, and
        // the colour with a fourth number of 120 checks that alpha survives.
        for (const QColor &color : {QColor(Qt::black), QColor(Qt::white), QColor(128, 128, 128), QColor(Qt::red),
                                    QColor(Qt::green), QColor(Qt::blue), QColor(Qt::yellow), QColor(Qt::cyan),
                                    QColor(Qt::magenta), QColor(255, 111, 43), QColor(47, 163, 198, 120),
                                    QColor(8, 10, 13), QColor(200, 30, 180)})
            QTest::newRow(qPrintable(color.name(QColor::HexArgb))) << color;
    }

    // Every sector of the hue wheel converts back to the colour it came from.
    void hsyRoundTrip()
    {
        QFETCH(QColor, color);
        const HsyColor hsy = ColorUtils::hsyFromColor(color);
        // The way back has nothing but hsy to work from, so alpha has to travel in it too.
        const QColor back = ColorUtils::colorFromHsy(hsy);
        QVERIFY2(sameColor(back, color), qPrintable(back.name(QColor::HexArgb)));
        // A grey has no hue of its own, and the conversion settles on 0. QCOMPARE's tolerance for
        // doubles is relative, so against 0.0 it asks for an exact zero.
        if (color.red() == color.green() && color.green() == color.blue()) {
            QCOMPARE(hsy.hue, 0.0);
            QCOMPARE(hsy.chroma, 0.0);
        }
    }

    void hueIsTakenModuloOneTurn()
    {
        HsyColor hsy = ColorUtils::hsyFromColor(QColor(200, 30, 180));
        const QColor plain = ColorUtils::colorFromHsy(hsy);
        // Whole turns are taken off and added: a hue h becomes h - 2 here and h + 3 below, so
        // wrapping is tested from both directions.
        hsy.hue -= 2.0;
        QVERIFY(sameColor(ColorUtils::colorFromHsy(hsy), plain));
        hsy.hue += 5.0;
        QVERIFY(sameColor(ColorUtils::colorFromHsy(hsy), plain));
    }

    void mixed_data()
    {
        QTest::addColumn<double>("bias");
        QTest::addColumn<QColor>("expected");
        // The same two colours are built again in mixed(); change both places together, as the end
        // rows expect exactly a or b.
        const QColor a = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 1.0f);
        const QColor b = QColor::fromRgbF(1.0f, 0.0f, 0.2f, 0.0f);
        // Alpha is mixed like the colour channels. For the quarter row below, red is 0.2 + 0.8 *
        // 0.25 = 0.4 and alpha is 1.0 - 0.25 = 0.75.
        QTest::newRow("half") << 0.5 << QColor::fromRgbF(0.6f, 0.2f, 0.4f, 0.5f);
        QTest::newRow("quarter") << 0.25 << QColor::fromRgbF(0.4f, 0.3f, 0.5f, 0.75f);
        QTest::newRow("zero") << 0.0 << a;
        QTest::newRow("negative") << -1.0 << a;
        // NaN fails every ordered comparison, so range checks can let it through; this row fixes
        // the outcome as the first colour.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << a;
        QTest::newRow("one") << 1.0 << b;
        QTest::newRow("above one") << 1.2 << b;
    }

    void mixed()
    {
        QFETCH(double, bias);
        QFETCH(QColor, expected);
        const QColor a = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 1.0f);
        const QColor b = QColor::fromRgbF(1.0f, 0.0f, 0.2f, 0.0f);
        const QColor result = ColorUtils::mixed(a, b, bias);
        QVERIFY2(near(result.redF(), expected.redF(), 1e-3) && near(result.greenF(), expected.greenF(), 1e-3)
                     && near(result.blueF(), expected.blueF(), 1e-3) && near(result.alphaF(), expected.alphaF(), 1e-3),
                 qPrintable(result.name(QColor::HexArgb)));
    }

    void blackAndWhiteMixToMidGrey()
    {
        // Mixing works on the stored channel values, not on linear light, where the midpoint would
        // come out near 0.73.
        const QColor grey = ColorUtils::mixed(Qt::black, Qt::white, 0.5);
        QVERIFY(near(grey.redF(), 0.5, 1e-3) && near(grey.greenF(), 0.5, 1e-3) && near(grey.blueF(), 0.5, 1e-3));
    }

    void lightenAndDarken_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("lighten");
        QTest::addColumn<double>("amount");
        QTest::newRow("lighten a dark grey by 5%") << QColor(40, 40, 40) << true << 0.05;
        QTest::newRow("lighten a blue by a half") << QColor(20, 40, 160) << true << 0.5;
        QTest::newRow("darken a light grey by 45%") << QColor(210, 210, 210) << false << 0.45;
        QTest::newRow("darken an orange by a fifth") << QColor(255, 111, 43) << false << 0.2;
    }

    // Lightening moves the luma that share of the way to white, darkening that share to black.
    void lightenAndDarken()
    {
        QFETCH(QColor, color);
        QFETCH(bool, lighten);
        QFETCH(double, amount);
        const double before = ColorUtils::lumaOf(color);
        const QColor result = lighten ? ColorUtils::lightened(color, amount, 1.0) : ColorUtils::darkened(color, amount, 1.0);
        // The share applies to the luma, not to the channels. Grey 210 has a luma of about 0.652,
        // so darkening by 0.45 should leave 0.652 * 0.55, about 0.359.
        const double expected = lighten ? before + (1.0 - before) * amount : before * (1.0 - amount);
        // The result is rounded to 8 bits per channel.
        QVERIFY2(near(ColorUtils::lumaOf(result), expected, 0.01),
                 qPrintable(QStringLiteral("%1 instead of %2").arg(ColorUtils::lumaOf(result)).arg(expected)));
    }

    void tintForContrast_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("color");
        QTest::newRow("red on white text") << QColor(Qt::white) << QColor(Qt::red);
        QTest::newRow("green on white text") << QColor(Qt::white) << QColor(Qt::green);
        QTest::newRow("purple on light text") << QColor(238, 241, 245) << QColor("purple");
        QTest::newRow("orange on black text") << QColor(Qt::black) << QColor("orange");
    }

    // The tint keeps the colour's hue family but moves its brightness towards the base's, so
    // that it reads as a tint of the text colour: the log colours of dark themes.
    void tintForContrast()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, color);
        const QColor tint = ColorUtils::tintForContrast(base, color, 0.5);
        const double baseLuma = ColorUtils::lumaOf(base);
        QVERIFY2(std::abs(ColorUtils::lumaOf(tint) - baseLuma) < std::abs(ColorUtils::lumaOf(color) - baseLuma),
                 qPrintable(tint.name()));
        // The base itself would pass the brightness check above, so it is ruled out here.
        QVERIFY(tint != base);
        const double hueBefore = ColorUtils::hsyFromColor(color).hue;
        const double hueAfter = ColorUtils::hsyFromColor(tint).hue;
        // Hue is circular: 0.98 and 0.02 differ by 0.96 as plain numbers, but std::remainder turns
        // that into -0.04, which is within the limit.
        QVERIFY2(std::abs(std::remainder(hueAfter - hueBefore, 1.0)) < 0.05, qPrintable(tint.name()));
    }

    void tintForContrastOfNaNIsTheBase()
    {
        // The comparison is exact, as the base must come back untouched and not merely close.
        QCOMPARE(ColorUtils::tintForContrast(Qt::white, Qt::red, std::numeric_limits<double>::quiet_NaN()),
                 QColor(Qt::white));
    }
};

// QColor needs no window system, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(ColorUtilsTest)
#include "ColorUtilsTest.moc"
