#pragma once

#include <QIcon>
#include <QToolButton>

class QLabel;

// A tool button whose face is a word-wrapping label holding either a text or a scaled icon,
// whichever was set last (a label shows one of the two).
class LabeledToolButton : public QToolButton {
    Q_OBJECT

public:
    explicit LabeledToolButton(QWidget *parent = nullptr);

    void setText(const QString &text);
    void setIcon(const QIcon &icon);
    QString text() const;
    QSize sizeHint() const override;

public slots:
    void updateIconPixmap();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_label;
    QIcon m_icon;
};
