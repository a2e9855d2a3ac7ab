#pragma once

#include <QObject>
#include <QPixmap>

#include <functional>

class QMovie;
class QPainter;
class QRect;

// Draws the background cat into the instance grid's viewport, behind the cells, in the lower
// right corner, scaled by the setting "CatFit" and faded by "CatOpacity". Animated images play;
// each new frame is announced through updateFrame.
class CatPainter : public QObject {
    Q_OBJECT

public:
    // A path that is empty or names no readable image draws nothing.
    CatPainter(const QString &path, QObject *parent);

    // Paints the current frame; the view calls it first in every paint of its viewport.
    void drawInto(QPainter *painter, const QRect &viewport);

    // Where the view learns the chosen cat's image for today: the theme registry's, installed
    // by the application. Without one the view's cat draws nothing. GUI thread only; an empty
    // source removes it.
    using ImageSource = std::function<QString()>;
    static void setImageSource(ImageSource source);
    static QString chosenImage();

signals:
    void updateFrame();

private:
    QMovie *m_movie = nullptr; // a child; null when the image is no movie
    QPixmap m_image;
};
