#pragma once

#include <QMessageBox>
#include <QString>

class QCheckBox;
class QWidget;

// The message boxes of the program, every one: their text is plain text, which can be selected
// and copied.
namespace SelectableMessageBox {

// A new box for the caller to run (exec) or show, and delete. parent may be null.
QMessageBox *create(QWidget *parent, const QString &title, const QString &text,
                    QMessageBox::Icon icon = QMessageBox::NoIcon,
                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, QCheckBox *checkBox = nullptr);

} // namespace SelectableMessageBox
