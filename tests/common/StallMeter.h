#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The longest time the interface thread went without turning to its timers: a 10 ms timer
// notes the longest gap between two of its ticks.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            note();
            ++m_ticks;
        });
        m_clock.start();
        m_timer.start();
    }

    // Including the gap still open.
    qint64 longestMs()
    {
        note();
        return m_longest;
    }

    qint64 ticks() const { return m_ticks; }

private:
    void note() { m_longest = std::max(m_longest, m_clock.restart()); }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    qint64 m_ticks = 0;
};
