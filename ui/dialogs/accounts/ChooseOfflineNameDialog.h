#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRegularExpressionValidator;

// Asks for the player name of an offline launch or an offline account. OK takes a name the game
// accepts (3 to 16 letters, digits or underscores), and the edit refuses keystrokes that can
// never make one; with "Allow invalid usernames" ticked the edit takes anything and OK any name
// that is not empty.
class ChooseOfflineNameDialog : public QDialog {
    Q_OBJECT

public:
    explicit ChooseOfflineNameDialog(const QString &message, QWidget *parent = nullptr);

    void setUsername(const QString &name);
    QString username() const;

private slots:
    void on_usernameTextBox_textEdited(const QString &newText);
    void on_allowInvalidUsernames_checkStateChanged(Qt::CheckState checkState);

private:
    void buildForm();
    void retranslateUi();
    void updateAcceptAllowed(const QString &text);

    QLabel *m_label = nullptr;
    QLineEdit *m_usernameTextBox = nullptr;
    QCheckBox *m_allowInvalidUsernames = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QRegularExpressionValidator *m_validator = nullptr; // owned (child)
};
