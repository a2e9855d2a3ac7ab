#pragma once

#include "core/files/FileSystem.h"
#include "minecraft/instances/tasks/InstanceCopyTask.h"

#include <QDialog>
#include <QString>

#include <functional>

class BaseInstance;
class IconList;
class InstanceList;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The form in which the user describes a copy of one instance: name, group and icon, which parts
// of the game folder go along, and whether files are copied, linked or cloned. Which link and
// clone modes it offers follows the file system that holds the source instance. It changes
// nothing; the caller hands the choice to an InstanceCopyTask.
class CopyInstanceDialog : public QDialog {
    Q_OBJECT

public:
    // The file-system type name the system reports for a folder ("btrfs", "vfat", ...).
    using FileSystemNamer = std::function<QString(const QString &folder)>;

    // instances: the groups offered; icons: the icons shown and picked. Neither is owned; both
    // may be null. namer: empty asks the system.
    CopyInstanceDialog(BaseInstance &source, const InstanceList *instances, IconList *icons,
                       QWidget *parent = nullptr, const FileSystemNamer &namer = {});
    ~CopyInstanceDialog() override;

    QString instName() const;
    QString instGroup() const;
    QString iconKey() const { return m_iconKey; }
    const InstanceCopyOptions &getChosenOptions() const { return m_options; }

    bool cloneSupported() const { return m_cloneSupported; }
    bool linkSupported() const { return m_linkSupported; }

    // Whether all eight copy options (saves to screenshots) are on.
    static bool allCopyOptionsSet(const InstanceCopyOptions &options);

private slots:
    void help();
    void on_iconButton_clicked();
    void on_instNameTextBox_textChanged(const QString &text);
    void on_selectAllCheckbox_stateChanged(int state);
    void on_copySavesCheckbox_stateChanged(int state);
    void on_symbolicLinksCheckbox_stateChanged(int state);
    void on_hardLinksCheckbox_stateChanged(int state);
    void on_recursiveLinkCheckbox_stateChanged(int state);
    void on_dontLinkSavesCheckbox_stateChanged(int state);
    void on_useCloneCheckbox_stateChanged(int state);

private:
    struct CopyOption {
        QCheckBox *box;
        bool InstanceCopyOptions::*field;
    };

    void buildForm();
    QCheckBox *addCheckBox(const char *objectName, const QString &text, QWidget *parent);
    void connectSlots();
    void fillFromOptions();
    void updateSelectAllCheckbox();
    void updateUseCloneCheckbox();
    void updateLinkOptions();

    BaseInstance &m_source; // not owned
    IconList *m_icons;      // not owned
    QString m_iconKey;
    InstanceCopyOptions m_options;
    bool m_cloneSupported = false;
    bool m_linkSupported = true;

    QToolButton *m_iconButton = nullptr;
    QLineEdit *m_nameBox = nullptr;
    QComboBox *m_groupBox = nullptr;
    QList<CopyOption> m_copyOptions;
    QCheckBox *m_selectAll = nullptr;
    QCheckBox *m_symbolicLinks = nullptr;
    QCheckBox *m_recursiveLink = nullptr;
    QCheckBox *m_hardLinks = nullptr;
    QCheckBox *m_dontLinkSaves = nullptr;
    QCheckBox *m_useClone = nullptr;
    QLabel *m_cloneSupportedLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
