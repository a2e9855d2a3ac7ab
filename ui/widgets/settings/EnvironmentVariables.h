#pragma once

#include <QMap>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QTreeWidget;

// Extra environment variables of a launch as editable name/value rows. The override switch
// shows only when one instance's settings are edited.
class EnvironmentVariables : public QWidget {
    Q_OBJECT

public:
    explicit EnvironmentVariables(QWidget *parent = nullptr);

    void setVariables(bool instanceLevel, bool overridden, const QMap<QString, QVariant> &variables);
    bool isOverridden() const;
    QMap<QString, QVariant> variables() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    void addRow();
    void removeSelectedRows();

    QCheckBox *m_overrideCheckBox = nullptr;
    QWidget *m_settingsWidget = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_clear = nullptr;
    QTreeWidget *m_list = nullptr;
};
