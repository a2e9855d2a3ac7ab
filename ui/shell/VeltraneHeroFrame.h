#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QPixmap>

// The Home page's hero card: a painted night landscape with a slowly pulsing glow. The landscape
// is painted once per size; the 30 repaints a second only add the glow and the border.
class VeltraneHeroFrame : public QFrame {
public:
    explicit VeltraneHeroFrame(QWidget *parent = nullptr);

    // The landscape at the current size; null until the next paint after a resize.
    QPixmap backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildBackdrop();

    QPixmap m_backdrop;
    QElapsedTimer m_clock;
};
