#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QDialogButtonBox;
class QLineEdit;

// Asks for the name and uid of a new, empty custom component. While the user types a name the
// uid field proposes one made from it; OK needs a name and a usable uid the instance does not
// have yet.
class NewComponentDialog : public QDialog {
    Q_OBJECT

public:
    NewComponentDialog(const QString &name, const QString &uid, QWidget *parent = nullptr);
    ~NewComponentDialog() override;

    // The uids OK refuses: those the instance already has.
    void setUidBlacklist(const QStringList &uids);

    QString name() const;
    // The typed uid, else the proposed one; empty when there is neither.
    QString uid() const;

private slots:
    void updateDialogState();

private:
    void buildForm();

    QString m_initialPlaceholder;
    QStringList m_uidBlacklist;
    QLineEdit *m_nameBox = nullptr;
    QLineEdit *m_uidBox = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
