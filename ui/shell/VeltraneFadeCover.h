#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// Fades a widget in under a cover of its backdrop's colour that clears away. The widget paints
// as it always does: an opacity effect would paint it into an offscreen picture instead, and Qt
// then leaves the backdrop under the widget's opaque children (scroll views) unpainted, so the
// fade showed stale screen content through them (bands of old pixels, worst at 150 %). The
// cover takes no mouse or keyboard input and deletes itself when it has cleared.
class VeltraneFadeCover : public QWidget {
    Q_OBJECT

public:
    // Lays a cover over target, as opaque as the target is to start hidden (1 - startOpacity),
    // clearing over durationMs once delayMs have passed. A cover the target already had goes.
    static VeltraneFadeCover *fadeIn(QWidget *target, double startOpacity, int delayMs, int durationMs);

    // How much of the cover still shows, 0 to 1.
    double coverOpacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VeltraneFadeCover(QWidget *target, double opacity);
    void start(int durationMs);

    QColor m_color;
    double m_opacity;
};
