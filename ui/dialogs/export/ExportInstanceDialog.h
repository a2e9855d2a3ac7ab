#pragma once

#include "ui/widgets/views/FastFileIconProvider.h"

#include <QDialog>

#include <functional>

class BaseInstance;
class FileIgnoreProxy;
class IconList;
class QDialogButtonBox;
class QFileSystemModel;
class QTreeView;

// Exports a whole instance folder as a zip, leaving out what the user unchecked in the tree
// (kept in the instance's ".packignore") and the files never exported.
class ExportInstanceDialog : public QDialog {
    Q_OBJECT

public:
    // icons: the instance icon list, whose icon of the instance is copied into the folder first.
    ExportInstanceDialog(BaseInstance *instance, IconList *icons, QWidget *parent);

    void done(int result) override;

    // Asks for the output file (caption, start path, filter); the file dialog unless replaced.
    std::function<QString(const QString &, const QString &, const QString &)> askSaveFile;

    FileIgnoreProxy *proxy() const { return m_proxy; }
    QTreeView *tree() const { return m_tree; }

public slots:
    void rowsInserted(const QModelIndex &parent, int first, int last);

private:
    void exportToZip();
    void copyInstanceIcon();

    BaseInstance *m_instance;
    IconList *m_iconList;
    FastFileIconProvider m_icons;
    QFileSystemModel *m_files = nullptr;
    FileIgnoreProxy *m_proxy = nullptr;
    QTreeView *m_tree = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
