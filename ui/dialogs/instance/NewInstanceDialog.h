#pragma once

#include "core/QObjectPtr.h"
#include "ui/pages/BasePageProvider.h"

#include <QDialog>
#include <QMap>
#include <QString>

class BasePage;
class IconList;
class ImportPage;
class InstanceList;
class InstanceTask;
class PageContainer;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QToolButton;
class SettingsObject;

// What the new-instance dialog and its pages read: none of it is owned.
struct NewInstanceServices {
    SettingsObject *settings = nullptr;
    InstanceList *instances = nullptr;
    IconList *icons = nullptr;
    // The CurseForge web service links are looked up at; empty: its public address.
    QString flameApiBaseUrl;
};

// The window in which the user creates an instance: name, group, location and icon above, one
// page per source of instances below. The shown page offers a creation task whenever its choice
// changes; the dialog keeps the last one and hands it to its caller, who runs it. Nothing is
// written while the dialog is open, apart from an icon the user adds through the icon picker.
class NewInstanceDialog : public QDialog, public BasePageProvider {
    Q_OBJECT

public:
    // url: a file or web link to import, or a "modrinth" link naming a pack; empty for none.
    // extraInfo: further fields of that link ("pack_id", ...).
    NewInstanceDialog(const NewInstanceServices &services, const QString &initialGroup,
                      const QString &url = {}, const QMap<QString, QString> &extraInfo = {},
                      QWidget *parent = nullptr);
    ~NewInstanceDialog() override;

    QList<BasePage *> getPages() override;
    QString dialogTitle() override;

    // A page's offer: the task (null withdraws the offer) and the name it suggests.
    void offerTask(const QString &name, const shared_qobject_ptr<InstanceTask> &task);
    void offerTaskWithVersion(const QString &name, const QString &version,
                              const shared_qobject_ptr<InstanceTask> &task);
    // "default" shows the dialog's own icon key.
    void applySuggestedIcon(const QString &key);
    // A pack's logo: the image file and the plain file name it is to get in the icons folder. It
    // is imported only when the dialog is accepted or the icon picker opens.
    void applySuggestedIconFile(const QString &path, const QString &name);

    // The parent for the questions of an offered task: the window the dialog was opened from,
    // as the dialog and its pages are gone by the time the task runs. May be null.
    QWidget *promptParent() const { return parentWidget(); }

    // The held task, handed over; the dialog holds none afterwards.
    shared_qobject_ptr<InstanceTask> extractTask();
    QString enteredName() const;
    QString suggestedName() const { return m_suggestedName.trimmed(); }
    QString suggestedVersion() const { return m_suggestedVersion; }
    // The typed name, or the suggested one while nothing is typed.
    QString instName() const;
    QString instGroup() const;
    QString iconKey() const { return m_iconKey; }
    // The canonical path of the chosen instance folder.
    QString instDir() const;

    const NewInstanceServices &services() const { return m_services; }
    PageContainer *container() const { return m_container; }
    ImportPage *importPage() const { return m_importPage; }
    QDialogButtonBox *buttonBox() const { return m_buttons; }

public slots:
    void accept() override;
    void reject() override;
    void on_iconButton_clicked();
    void on_instNameTextBox_textChanged(const QString &text);
    void selectedPageChanged(BasePage *previous, BasePage *selected);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createForm();
    void fillGroups(const QString &initialGroup);
    void placeContainer();
    void openLink(const QString &url, const QMap<QString, QString> &extraInfo);
    void restoreSize();
    void refreshInstanceDirs();
    void updateDialogState();
    void storeGeometry();
    void importIconNow();
    void closeCurrentPage();
    void dropPendingIcon();

    NewInstanceServices m_services;
    QToolButton *m_iconButton = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QComboBox *m_groupBox = nullptr;
    QComboBox *m_dirBox = nullptr;
    PageContainer *m_container = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    ImportPage *m_importPage = nullptr; // owned by the container

    QString m_iconKey = QStringLiteral("default");
    shared_qobject_ptr<InstanceTask> m_task;
    bool m_pendingIcon = false;
    QString m_pendingIconPath;
    QString m_pendingIconName;
    QString m_suggestedName;
    QString m_suggestedVersion;
    bool m_nameEdited = false;
    bool m_selectAllDone = false;
    QString m_searchTerm;
};
