#pragma once

#include <QString>

class BasePage;

// What a window that shows pages offers to its pages.
class BasePageContainer {
public:
    virtual ~BasePageContainer() = default;

    // True when some page became the selected one: the page of that id, or the first listed page
    // when that one is absent or not listed.
    virtual bool selectPage(const QString &pageId) = 0;
    // The shown page; null when none.
    virtual BasePage *selectedPage() const = 0;
    // The page of that id, listed or not; null when there is none.
    virtual BasePage *getPage(const QString &pageId)
    {
        Q_UNUSED(pageId)
        return nullptr;
    }
    // Asks every page again whether it wants to be listed.
    virtual void refreshContainer() = 0;
    // True when the window holding the pages applied them and closed.
    virtual bool requestClose() = 0;
};
