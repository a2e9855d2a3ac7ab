#pragma once

#include "ui/pages/BasePage.h"

#include <QMainWindow>

class QEvent;
class QMenu;

// A page built as a main window: its view in the middle, its actions on a tool bar beside it.
// The tool bar holds what the page can do, so it is not for hiding: the window's context menu
// offers no toggle for it. A language change re-applies the page's texts.
class ToolBarPage : public QMainWindow, public BasePage {
    Q_OBJECT

public:
    explicit ToolBarPage(QWidget *parent = nullptr);

    QMenu *createPopupMenu() override;

protected:
    void changeEvent(QEvent *event) override;
};
