#pragma once

#include <QDir>
#include <QString>

// Restores the working folder when the scope ends, so that a test that changes it (or runs
// code that does) leaves the process where it found it.
class WorkingFolderScope {
public:
    WorkingFolderScope() : m_previous(QDir::currentPath()) {}
    // Enters path at once.
    explicit WorkingFolderScope(const QString &path) : WorkingFolderScope() { m_entered = QDir::setCurrent(path); }
    ~WorkingFolderScope() { QDir::setCurrent(m_previous); }
    WorkingFolderScope(const WorkingFolderScope &) = delete;
    WorkingFolderScope &operator=(const WorkingFolderScope &) = delete;

    // Whether the path given at construction was entered.
    bool entered() const { return m_entered; }

private:
    QString m_previous;
    bool m_entered = false;
};
