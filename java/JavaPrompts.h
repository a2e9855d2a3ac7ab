#pragma once

#include <QString>

// How the Java checks speak to the user. The interface supplies message boxes parented to the
// window that asked; tests record what would be shown.
class JavaPrompts {
public:
    enum class Kind { Information, Warning };

    virtual ~JavaPrompts() = default;

    // Shows the message and returns once the user has closed it.
    virtual void showModal(Kind kind, const QString &title, const QString &text) = 0;
    // Shows the message and returns at once; it stays until the user closes it.
    virtual void show(Kind kind, const QString &title, const QString &text) = 0;
};
