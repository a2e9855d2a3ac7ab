#pragma once

#include <QScrollArea>

// The scroll area a page's form, or a dialog's form of options, scrolls in. Moving the focus with
// Tab scrolls the focused control into view as any scroll area does, and with it the title of the
// group it sits in, where both fit: Qt keeps only a small margin above the control, which left the
// group's title cut off at the top after tabbing back up a scrolled page.
// A wheel turned over the page scrolls it, also where a spin box or a list passes under the
// pointer: such a control takes the wheel only once the user has chosen it (clicked or tabbed
// into it), so scrolling a page of settings does not change the values it passes over.
class PageScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit PageScrollArea(QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showWithTitle(QWidget *focused);
};
