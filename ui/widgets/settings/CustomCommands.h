#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

// The four user commands around a launch (pre-load, pre-launch, wrapper, post-exit). The
// override switch shows only when one instance's settings are edited.
class CustomCommands : public QWidget {
    Q_OBJECT

public:
    explicit CustomCommands(QWidget *parent = nullptr);

    void setCommands(bool instanceLevel, bool overridden, const QString &preLoad, const QString &preLaunch,
        const QString &wrapper, const QString &postExit);
    bool isOverridden() const;
    QString preLoadCommand() const;
    QString preLaunchCommand() const;
    QString wrapperCommand() const;
    QString postExitCommand() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    QCheckBox *m_overrideCheckBox = nullptr;
    QWidget *m_commandsWidget = nullptr;
    QLineEdit *m_preLoad = nullptr;
    QLineEdit *m_preLaunch = nullptr;
    QLineEdit *m_wrapper = nullptr;
    QLineEdit *m_postExit = nullptr;
    QList<QLabel *> m_labels;
    QLabel *m_description = nullptr;
};
