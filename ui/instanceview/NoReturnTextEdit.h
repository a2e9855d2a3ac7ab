#pragma once

#include <QTextEdit>

// The in-place editor of an instance name: the name may wrap over several lines while it is
// edited, but Return and Enter end the edit instead of starting a new line, and Tab never lands
// in the name.
class NoReturnTextEdit : public QTextEdit {
    Q_OBJECT

public:
    using QTextEdit::QTextEdit;

signals:
    // Return or Enter was pressed: the edit is over and should be committed.
    void editingDone();

protected:
    bool event(QEvent *event) override;
};
