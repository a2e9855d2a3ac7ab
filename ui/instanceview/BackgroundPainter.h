#pragma once

#include <QObject>

#include <functional>

class QPainter;
class QRect;

// What the instance view draws behind its cells: the background cat. The cat packs bring the
// real painter and install its maker here; while none is installed the view draws no background.
class BackgroundPainter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Makes a painter of the chosen image as a child of the parent.
    using Factory = std::function<BackgroundPainter *(QObject *parent)>;
    // GUI thread only; an empty factory removes it.
    static void setFactory(Factory factory);
    // Null while no factory is installed or the factory makes none.
    static BackgroundPainter *create(QObject *parent);

    // Paints the current frame into the viewport, under everything else.
    virtual void drawInto(QPainter *painter, const QRect &viewport) = 0;

signals:
    // A new frame of an animated image is ready.
    void updateFrame();
};
