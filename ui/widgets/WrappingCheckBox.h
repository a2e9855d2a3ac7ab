#pragma once

#include <QCheckBox>
#include <QStringList>

// A check box whose text goes on over more lines where its row is narrower than the text, as a
// word-wrapped label's does: a long option then needs no more room sideways than its longest
// word, and a form of them fits a small screen without scrolling sideways. The style still draws
// the box, the lines and the focus frame; only the breaks between the lines are ours.
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit WrappingCheckBox(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // The text with line breaks where it would pass the width of a check box that wide.
    QString wrappedText(int width) const;
    // The size the style gives this check box around that text in place of its own; an empty
    // text gives the room taken by all but the text.
    QSize sizeAround(const QString &text) const;
};
