#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class BasePageContainer;

// A page of a paged window (the settings dialog, an instance's window, the launcher log window).
// Every page object is also a QWidget: a container reaches the widget by a dynamic cast.
//
// Only the container (or the window showing a page on its own) opens and closes a page: opening
// sets isOpened and then calls opened(), closing clears it and then calls closed().
class BasePage {
public:
    virtual ~BasePage() = default;

    // Stable id, used to select and look up pages.
    virtual QString id() const = 0;
    // Translated name shown in the list and the header.
    virtual QString displayName() const = 0;
    virtual QIcon icon() const = 0;
    // Stores the page's edits; false refuses (the window then stays open).
    virtual bool apply() { return true; }
    // Whether the container lists the page; asked again on refreshContainer().
    virtual bool shouldDisplay() const { return true; }
    // Help page id for the container's help action; empty: no help.
    virtual QString helpPage() const { return {}; }
    // After the page became the shown page.
    virtual void opened() {}
    // When the page stops being the shown page.
    virtual void closed() {}
    virtual void setParentContainer(BasePageContainer *parentContainer) { container = parentContainer; }
    // Re-applies translated texts after a language change.
    virtual void retranslate() {}

    // Index of the page's widget in its container's page stack; set by the container.
    int stackIndex = -1;
    // Position in the container's page list (provider order); set by the container.
    int listIndex = -1;
    // Installed by the container: called with the page's own id and a text the header shows
    // after the page's name. Empty until a container adopts the page.
    std::function<void(const QString &pageId, const QString &extraInfo)> updateExtraInfo;
    BasePageContainer *container = nullptr; // not owned
    // True while the page is the shown page of its container.
    bool isOpened = false;
};
