#pragma once

#include <QComboBox>
#include <QStringList>

class QAbstractItemModel;

// A combo box whose popup lists its items as check boxes. The popup stays open while items are
// clicked; the closed box shows the checked texts joined by a separator, or a fixed text when
// none is checked. The checked state lives in a CheckComboModel between the box and the caller's
// model.
class CheckComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit CheckComboBox(QWidget *parent = nullptr);

    void attachSourceModel(QAbstractItemModel *model);
    void setNoneCheckedText(const QString &text) { m_noneCheckedText = text; }
    void setItemSeparator(const QString &separator) { m_separator = separator; }
    QStringList checkedTexts() const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void hidePopup() override;

public slots:
    void setCheckedItems(const QStringList &items);

signals:
    void checkedItemsChanged(const QStringList &items);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toggleCheckState(int index);
    void announceCheckedItems();

    QString m_noneCheckedText;
    QString m_separator = QStringLiteral(", ");
    // The last press landed on an item of the popup: that click toggles it, and the popup stays.
    bool m_containerPress = false;
};
