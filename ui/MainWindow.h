#pragma once

#include <QList>
#include <QMainWindow>
#include <QUrl>

class QAbstractItemModel;

// The launcher's main window. The instance view, its actions, menus and tool bars come with the
// main window itself; until then it lists the instances and reports what it cannot do yet.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // instances: the instance list model (not owned), shown as a plain list.
    explicit MainWindow(QAbstractItemModel *instances, QWidget *parent = nullptr);

    // Imports or installs what the files and links name. Importing is not built yet: each one
    // is reported in the status bar and the log.
    void openUrlOrFile(const QList<QUrl> &urls);
    // Warns about install locations known to cause trouble. No Linux location is one of them.
    void checkInstallLocation();
    bool isUpdateActionEnabled() const { return m_updateActionEnabled; }

public slots:
    // The update action works only while updates are allowed and an updater is present.
    void setUpdateActionEnabled(bool enabled);

signals:
    void isClosing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_updateActionEnabled = false;
};
