#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QPixmap>

// A small animated stage on the Home page: a standing figure wearing the account's face, with
// floating embers. Every frame is a function of the elapsed time, so a pause loses nothing.
class VeltraneAvatarStage : public QFrame {
public:
    explicit VeltraneAvatarStage(QWidget *parent = nullptr);

    // A null picture draws the figure's own face.
    void setAvatar(const QPixmap &avatar);
    QPixmap avatar() const { return m_avatar; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintFigure(QPainter &painter) const;
    void paintEmbers(QPainter &painter, double t) const;

    QPixmap m_avatar;
    QElapsedTimer m_clock;
};
