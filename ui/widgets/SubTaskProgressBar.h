#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;

// One subtask's row in the progress dialog: a status text, a details text and a bar. The dialog
// sets all three; the row has no behaviour of its own.
class SubTaskProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit SubTaskProgressBar(QWidget *parent = nullptr);
    ~SubTaskProgressBar() override;

    QLabel *statusLabel() const;
    QLabel *statusDetailsLabel() const;
    QProgressBar *progressBar() const;

private:
    struct Ui;
    std::unique_ptr<Ui> ui;
};
