#pragma once

#include <QScrollArea>

// The scroll area a page's form, or a dialog's form of options, scrolls in. Moving the focus with
// Tab scrolls the focused control into view as any scroll area does, and with it the title of the
// group it sits in, where both fit: Qt keeps only a small margin above the control, which left the
// group's title cut off at the top after tabbing back up a scrolled page.
class PageScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit PageScrollArea(QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void showWithTitle(QWidget *focused);
};
