#include "ui/dialogs/SelectableMessageBox.h"

#include <QCheckBox>

namespace SelectableMessageBox {

QMessageBox *create(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon,
                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                    QCheckBox *checkBox)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(title);
    box->setText(text);
    box->setStandardButtons(buttons);
    box->setDefaultButton(defaultButton);
    box->setIcon(icon);
    // Boxes show outside text (server replies, manifest entries, file names, log lines): it is
    // plain text, so no markup of theirs shows and no link of theirs is live. It can be copied.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (checkBox)
        box->setCheckBox(checkBox);
    return box;
}

} // namespace SelectableMessageBox
