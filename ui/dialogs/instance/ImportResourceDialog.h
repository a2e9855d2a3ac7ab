#pragma once

#include "minecraft/resources/LocalResourceUtils.h"

#include <QDialog>
#include <QItemSelection>
#include <QString>

class IconList;
class InstanceList;
class InstanceProxyModel;
class QDialogButtonBox;
class QLabel;
class QListView;

// Asks into which instance a resource file goes. OK is open before anything is chosen, so an
// accepted dialog may carry an empty id, which names no instance: the caller refuses it.
class ImportResourceDialog : public QDialog {
    Q_OBJECT

public:
    // instances and icons are not owned and outlive the dialog.
    ImportResourceDialog(const QString &filePath, LocalResourceType type, InstanceList &instances, IconList *icons,
                         QWidget *parent = nullptr);
    ~ImportResourceDialog() override;

    QListView *instanceView() const { return m_instanceView; }

    // The id of the chosen instance; empty until one is chosen.
    QString chosenInstanceId;

private slots:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void activated(const QModelIndex &index);

private:
    void buildForm();

    InstanceProxyModel *m_proxyModel = nullptr; // child
    QLabel *m_label = nullptr;
    QLabel *m_filePathLabel = nullptr;
    QListView *m_instanceView = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
