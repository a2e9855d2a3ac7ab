/*
 * Paints the checked texts in place of the current item and keeps the popup open while rows are
 * clicked. A click on a row arrives as QComboBox::activated and toggles that row through the proxy
 * model, whose signal makes the box announce the new list. The event filter sees a press before
 * the popup does and records whether it hit a row; hidePopup reads that record. Until
 * attachSourceModel has put the proxy in place, checkedTexts is empty.
 */
#include "ui/widgets/CheckComboBox.h"

#include "ui/widgets/CheckComboModel.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

CheckComboBox::CheckComboBox(QWidget *parent) : QComboBox(parent)
{
    view()->installEventFilter(this);
    view()->window()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    installEventFilter(this);
}

void CheckComboBox::attachSourceModel(QAbstractItemModel *sourceModel)
{
    auto *proxy = new CheckComboModel(this);
    proxy->setSourceModel(sourceModel);
    // This comes before setModel: afterwards model() would already be the new proxy, and its
    // signals would be cut instead.
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    setModel(proxy);
    // Attaching again must not toggle twice per click.
    connect(this, &QComboBox::activated, this, &CheckComboBox::toggleCheckState, Qt::UniqueConnection);
    connect(proxy, &CheckComboModel::checkStateChanged, this, &CheckComboBox::announceCheckedItems);
    connect(proxy, &QAbstractItemModel::rowsInserted, this, &CheckComboBox::announceCheckedItems);
    connect(proxy, &QAbstractItemModel::rowsRemoved, this, &CheckComboBox::announceCheckedItems);
}

QStringList CheckComboBox::checkedTexts() const
{
    const auto *proxy = qobject_cast<const CheckComboModel *>(model());
    return proxy ? proxy->checkedTexts() : QStringList();
}

void CheckComboBox::setCheckedItems(const QStringList &items)
{
    for (const QString &text : items) {
        // The match ignores case and gives -1 for an unknown text, which is skipped. "fabric"
        // finds the row "Fabric", and the proxy then stores the row's own spelling.
        const int row = findText(text, Qt::MatchFixedString);
        if (row >= 0)
            setItemData(row, Qt::Checked, Qt::CheckStateRole);
    }
}

void CheckComboBox::toggleCheckState(int index)
{
    const QVariant state = itemData(index, Qt::CheckStateRole);
    if (state.isValid())
        setItemData(index, state.toInt() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    announceCheckedItems();
}

void CheckComboBox::announceCheckedItems()
{
    emit checkedItemsChanged(checkedTexts());
}

void CheckComboBox::hidePopup()
{
    // Choosing a row asks the popup to close; the request is dropped while the last press was on a
    // row.
    if (!m_containerPress)
        QComboBox::hidePopup();
}

void CheckComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(palette().color(QPalette::Text));

    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QStringList checked = checkedTexts();
    option.currentText = checked.isEmpty() ? m_noneCheckedText : checked.join(m_separator);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool CheckComboBox::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // The watched objects differ in their coordinates; the global position serves all of them.
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        const QPoint viewportPos = view()->viewport()->mapFromGlobal(global);
        const QPoint viewPos = view()->mapFromGlobal(global);
        // indexAt expects viewport coordinates, the rectangle test those of the view. A press
        // anywhere else clears the flag, so the popup can close again.
        m_containerPress = view()->indexAt(viewportPos).isValid() && view()->rect().contains(viewPos);
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Left to QComboBox, these keys would step to another row and activate it, which toggles
        // its check.
        if (watched == this && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            showPopup();
            return true;
        }
        if (key == Qt::Key_Enter || key == Qt::Key_Return || key == Qt::Key_Escape) {
            // The base version is called directly, since the override would refuse after a click
            // on a row. Enter and Return stop here; Escape travels on.
            QComboBox::hidePopup();
            return key != Qt::Key_Escape;
        }
        break;
    }
    case QEvent::Wheel:
        // Turning the wheel over the box would activate, and so toggle, one row after another.
        if (watched == this)
            return true;
        break;
    default:
        break;
    }
    return QComboBox::eventFilter(watched, event);
}
