#pragma once

#include <QMainWindow>

class QAbstractItemModel;

// The launcher's own log, in a window of its own.
class ViewLogWindow : public QMainWindow {
    Q_OBJECT

public:
    // log: the launcher's log model (not owned).
    explicit ViewLogWindow(QAbstractItemModel *log, QWidget *parent = nullptr);

signals:
    void isClosing();

protected:
    void closeEvent(QCloseEvent *event) override;
};
