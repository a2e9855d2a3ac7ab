#pragma once

#include <QString>

// Holds a path prefix in the application's registry of paths being written while it lives, so
// folder scanners and clean-ups of what killed writes left pass over what is being written now.
// Does nothing while no application runs.
class SavePathHold {
public:
    explicit SavePathHold(QString prefix);
    ~SavePathHold();

    SavePathHold(const SavePathHold &) = delete;
    SavePathHold &operator=(const SavePathHold &) = delete;

private:
    QString m_prefix;
    bool m_registered = false;
};
