#pragma once

#include "core/QObjectPtr.h"
#include "ui/pages/BasePage.h"

#include <QPointer>
#include <QWidget>

class BaseInstance;
class LaunchTask;
class LogFormatProxyModel;
class LogModel;
class LogView;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

// The game log of the instance's latest launch, live while the game runs, coloured by level;
// the user follows or freezes it, searches, copies, uploads or clears it. It follows the
// instance to each new launch.
class LogPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    explicit LogPage(BaseInstance *instance, QWidget *parent = nullptr);

    QString id() const override { return QStringLiteral("console"); }
    QString displayName() const override { return tr("Minecraft Log"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("log")); }
    QString helpPage() const override { return QStringLiteral("Minecraft-Logs"); }
    void retranslate() override;

private slots:
    void on_btnPaste_clicked();
    void on_btnCopy_clicked();
    void on_btnClear_clicked();
    void on_btnBottom_clicked();
    void on_trackLogCheckbox_clicked(bool checked);
    void on_wrapCheckbox_clicked(bool checked);
    void on_colorCheckbox_clicked(bool checked);
    void on_findButton_clicked();
    void onInstanceLaunchTaskChanged(LaunchTask *task);

private:
    void setupForm();
    void attachLaunchTask(LaunchTask *task, bool initial);

    QCheckBox *m_trackLogCheckbox = nullptr;
    QCheckBox *m_wrapCheckbox = nullptr;
    QCheckBox *m_colorCheckbox = nullptr;
    QPushButton *m_btnCopy = nullptr;
    QPushButton *m_btnPaste = nullptr;
    QPushButton *m_btnClear = nullptr;
    LogView *m_text = nullptr;
    QLineEdit *m_searchBar = nullptr;
    QPushButton *m_findButton = nullptr;
    QPushButton *m_btnBottom = nullptr;

    BaseInstance *m_instance = nullptr; // not owned
    // The launch may go before the instance announces the next one: never used once destroyed.
    QPointer<LaunchTask> m_launchTask;
    LogFormatProxyModel *m_proxy = nullptr; // child
    shared_qobject_ptr<LogModel> m_model;   // shared with the launch
};
