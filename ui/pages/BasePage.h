#pragma once

#include <QString>

// A page of a paged window or dialog (the settings dialog, an instance window). Pages are
// widgets as well; the container shows them and asks them to apply their changes.
class BasePage {
public:
    virtual ~BasePage() = default;

    virtual QString id() const = 0;
    virtual QString displayName() const = 0;
    // Writes the page's pending changes; false when the page refuses (invalid input).
    virtual bool apply() { return true; }
    virtual void opened() {}
    virtual void closed() {}
};
