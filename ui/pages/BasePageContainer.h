#pragma once

#include <QString>

// A window that shows pages and can be asked to show one of them.
class BasePageContainer {
public:
    virtual ~BasePageContainer() = default;

    // False when the container has no page of that id.
    virtual bool selectPage(const QString &pageId) = 0;
    // Asks every page to apply its changes; false at the first that refuses.
    virtual bool applyPages() = 0;
};
