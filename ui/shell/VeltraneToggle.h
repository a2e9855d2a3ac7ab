#pragma once

#include <QCheckBox>

class QVariantAnimation;

// A painted switch with a title and a description. Checked state and toggled are the check box's
// own; the knob slides to the new state on every change, also one made with signals blocked.
class VeltraneToggle : public QCheckBox {
public:
    VeltraneToggle(const QString &title, const QString &description, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString description() const { return m_description; }
    // 0 at the off end of the track, 1 at the on end.
    double knobProgress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Every change of the checked state passes here, whether or not signals are blocked.
    void checkStateSet() override;
    // A click changes the state without passing checkStateSet.
    void nextCheckState() override;
    // The whole card is the switch, not only the check box's own (undrawn) indicator.
    bool hitButton(const QPoint &pos) const override;

private:
    void slideKnob();

    QString m_title;
    QString m_description;
    QVariantAnimation *m_knobAnimation; // owned
    double m_progress = 0.0;
};
