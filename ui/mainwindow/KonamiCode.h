#pragma once

#include <QObject>

// Watches key presses for a hidden sequence of ten keys (eight arrows, then B and A) and reports
// each time it is completed.
class KonamiCode : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // One pressed key; a key off the sequence starts it over without counting as its first key.
    void input(int key);

signals:
    void triggered();

private:
    int m_progress = 0;
};
