#include "ui/dialogs/SelectableMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>

#include <algorithm>

namespace SelectableMessageBox {

namespace {

// The box sizes itself to its title as given, but the desktop shows the title followed by the
// program's name and version: beside a short answer ("'Lumen' is up-to-date! :)") the title bar
// is too narrow for that, and the window manager cuts the title in the middle. The text takes at
// least the room of the whole title (its icon and margins leave room for the title bar's buttons),
// within half the screen.
void fitWholeTitle(QMessageBox &box, const QString &title)
{
    const QString name = QGuiApplication::applicationDisplayName();
    const QString shown = name.isEmpty() ? title : title + QStringLiteral(" \u2014 ") + name;
    int width = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(shown);
    if (const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() / 2);
    // A minimum width replaces the label's own minimum, its text's width: given to a text wider
    // than the title it would let the box cut that text. Only a short text needs the room.
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (label && width > QFontMetrics(label->font()).size(0, label->text()).width())
        label->setMinimumWidth(width);
}

} // namespace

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
    fitWholeTitle(*box, title);
    return box;
}

} // namespace SelectableMessageBox
