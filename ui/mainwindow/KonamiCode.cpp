/*
 * Follows the sequence with a single counter, the position of the next expected key.
 */
#include "ui/mainwindow/KonamiCode.h"

#include <array>

namespace {

constexpr std::array<int, 10> konamiSequence = {Qt::Key_Up,   Qt::Key_Up,    Qt::Key_Down, Qt::Key_Down,
                                                Qt::Key_Left, Qt::Key_Right, Qt::Key_Left, Qt::Key_Right,
                                                Qt::Key_B,    Qt::Key_A};

} // namespace

void KonamiCode::input(int key)
{
    if (key != konamiSequence[std::size_t(m_progress)]) {
        m_progress = 0;
        return;
    }
    if (++m_progress == int(konamiSequence.size())) {
        // Reset before the signal, so the next key starts a new round whatever the slots do.
        m_progress = 0;
        emit triggered();
    }
}
