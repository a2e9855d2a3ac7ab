#pragma once

#include <QList>
#include <QString>

class BasePage;

// Creates the pages of one window, in order, and names the window.
class BasePageProvider {
public:
    // New pages on every call, in display order; the caller takes them over.
    virtual QList<BasePage *> getPages() = 0;
    virtual QString dialogTitle() = 0;

protected:
    // Providers are never deleted through this interface.
    ~BasePageProvider() = default;
};
