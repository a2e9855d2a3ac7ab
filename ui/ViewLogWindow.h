#pragma once

#include <QMainWindow>

class OtherLogsPage;

// The launcher's own log files, in a window of their own: one log page, opened when the window
// is made and closed when it closes. The window is always top-level.
class ViewLogWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window it is opened from only tells where it first appears; it has no parent.
    explicit ViewLogWindow(QWidget *openedFrom = nullptr);

    OtherLogsPage *page() const { return m_page; }

signals:
    void isClosing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    OtherLogsPage *m_page = nullptr; // central widget
};
