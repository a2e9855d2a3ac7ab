#pragma once

#include <QComboBox>

// A combo box that ends the chosen name with "…" where the box is narrower than the name,
// instead of cutting it off in the middle of a letter.
class ElidingComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};
