/*
 * Declares the widget implementation of the dialogs interface through which the main window asks
 * questions and shows messages. The window calls the overrides with a parent widget, and they
 * answer with values, not with dialogs. The one piece of state is the set of services given at
 * construction, which the instance dialogs share.
 */
#pragma once

#include "ui/mainwindow/MainWindowDialogs.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"

#include <QCoreApplication>

// The main window's boxes as message boxes.
class WidgetMainWindowDialogs : public MainWindowDialogs {
    // Translations are looked up under the context "MainWindow", not under this class's name.
    // Changing it would detach tr() texts from the entries translated there.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    // newInstance: what the new-instance dialog reads; without an instance list and icon list no
    // instance can be created.
    explicit WidgetMainWindowDialogs(const NewInstanceServices &newInstance = {}) : m_newInstance(newInstance) {}

    bool askQuestion(QWidget *parent, const QString &title, const QString &text) override;
    // True only for Yes. defaultButton is the one that Enter presses.
    bool askYesNo(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                  QMessageBox::StandardButton defaultButton) override;
    void showError(QWidget *parent, const QString &title, const QString &text) override;
    void showWarning(QWidget *parent, const QString &title, const QString &text) override;
    // Blocking::Yes waits until the box is closed; Blocking::No returns at once and the box
    // deletes itself on closing.
    void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                     Blocking blocking) override;
    void showAbout(QWidget *parent) override;
    void showSkinManager(QWidget *parent, const MinecraftAccount::Ptr &account) override;
    std::optional<NewInstanceChoice> askNewInstance(QWidget *parent, const NewInstanceRequest &request) override;
    std::optional<CopyInstanceChoice> askCopyInstance(QWidget *parent, BaseInstance &source) override;
    QString chooseImportTarget(QWidget *parent, const QString &path, LocalResourceType kind,
                               InstanceList &instances) override;

    std::optional<QString> askIcon(QWidget *parent, const QString &currentKey) override;
    std::optional<QString> askItem(QWidget *parent, const QString &title, const QString &label,
                                   const QStringList &items, int current, bool editable) override;
    std::optional<QString> askText(QWidget *parent, const QString &title, const QString &label,
                                   const QString &initial) override;
    void createShortcut(QWidget *parent, BaseInstance *instance) override;
    QString askSaveFile(QWidget *parent, const QString &caption, const QString &suggested,
                        const QString &filter) override;
    void exportInstance(QWidget *parent, BaseInstance *instance, ExportFormat format) override;
    void showNews(QWidget *parent, const QList<NewsEntry::Ptr> &entries, bool toggleArticleList) override;
    MinecraftAccount::Ptr signInMicrosoft(QWidget *parent) override;
    std::optional<QString> askOfflineName(QWidget *parent) override;

private:
    // Used beyond new instances: copying, importing, icon picking, shortcuts and exporting to Zip
    // take their icon list from here too.
    NewInstanceServices m_newInstance;
};
