#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QTextBrowser;

// A question whose body is a long, scrollable list (rich text), with an optional check box
// below it; OK accepts, Cancel rejects. The caller runs it, goes on only when it was accepted,
// and then reads optionChecked().
class ScrollMessageBox : public QDialog {
    Q_OBJECT

public:
    // optionText: the check box's text; empty: no check box.
    ScrollMessageBox(QWidget *parent, const QString &title, const QString &text, const QString &body,
                     const QString &optionText = QString());

    bool optionChecked() const;

private:
    void buildForm();

    QLabel *m_label = nullptr;
    QTextBrowser *m_textBrowser = nullptr;
    QCheckBox *m_optionCheckBox = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
