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
    // Text can be copied and links followed; callers showing outside text make it plain text.
    box->setTextInteractionFlags(Qt::TextBrowserInteraction);
    if (checkBox)
        box->setCheckBox(checkBox);
    return box;
}

} // namespace SelectableMessageBox
