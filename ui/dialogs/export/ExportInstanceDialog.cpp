/*
 * Shows an instance's folder as a tree in which the user marks what to leave out, then packs the
 * rest into a zip. The constructor puts a FileIgnoreProxy between the file system model and the
 * view; the same proxy later decides which files exportToZip() collects. The buttons lead through
 * done(), which saves the exclusions and either closes the dialog or starts the export. From then
 * on exportToZip() decides whether the dialog closes.
 */
#include "ui/dialogs/export/ExportInstanceDialog.h"

#include "core/archive/ArchiveOperations.h"
#include "core/archive/ExportToZipTask.h"
#include "core/files/FileSystem.h"
#include "minecraft/instances/BaseInstance.h"
#include "ui/dialogs/export/FileIgnoreProxy.h"
#include "ui/dialogs/export/ExportProgress.h"
#include "ui/icons/IconEntry.h"
#include "ui/icons/IconList.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

ExportInstanceDialog::ExportInstanceDialog(BaseInstance *instance, IconList *icons, QWidget *parent)
    : QDialog(parent), m_instance(instance), m_iconList(icons)
{
    askSaveFile = [this](const QString &caption, const QString &start, const QString &filter) {
        return QFileDialog::getSaveFileName(this, caption, start, filter);
    };
    setObjectName(QStringLiteral("ExportInstanceDialog"));
    resize(720, 625);
    setWindowTitle(tr("Export Instance"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("treeView"));
    m_tree->setAlternatingRowColors(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setSortingEnabled(true);
    m_tree->header()->setStretchLastSection(false);
    layout->addWidget(m_tree);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);

    const QString root = instance->instanceRoot();
    m_files = new QFileSystemModel(this);
    m_files->setIconProvider(&m_icons);
    m_proxy = new FileIgnoreProxy(root, this);
    // The proxy works with paths relative to the instance root: with root "/a/inst" and game
    // folder "/a/inst/game" it is given "game".
    m_proxy->installStandardIgnores(QDir(root).relativeFilePath(instance->gameFolder()));
    m_proxy->setSourceModel(m_files);
    // Until the user's exclusions are read, the tree would show them ticked and OK would
    // export them.
    m_tree->setEnabled(false);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    // Connected before loadBlockedPaths() so the signal cannot be missed however soon the read
    // ends; otherwise the tree and OK would stay disabled.
    connect(m_proxy, &FileIgnoreProxy::blockedPathsRead, this, [this] {
        m_tree->setEnabled(true);
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
    });
    m_proxy->loadBlockedPaths(FS::joinPaths(root, QStringLiteral(".packignore")));
    m_tree->setModel(m_proxy);
    // The view takes only indexes of its own model, so the source index of the root must be mapped
    // through the proxy.
    m_tree->setRootIndex(m_proxy->mapFromSource(m_files->index(root)));
    m_tree->sortByColumn(0, Qt::AscendingOrder);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &ExportInstanceDialog::rowsInserted);
    m_files->setFilter(QDir::Filters(0x6507));
    m_files->setRootPath(root);
    // The call for all columns must come first: after the one for column 0 it would overwrite that
    // column's Stretch.
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
}

// QFileSystemModel fills folders in as they are read, so rows turn up after the constructor has
// ended and are expanded here on arrival. A row opens when its node in the blocked paths has
// children, which brings an exclusion deeper down into view; a node without children stays closed.
void ExportInstanceDialog::rowsInserted(const QModelIndex &parent, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_proxy->index(row, 0, parent);
        const auto *files = qobject_cast<const QFileSystemModel *>(m_proxy->sourceModel());
        if (!files)
            continue;
        const QString path = m_proxy->relativePath(files->filePath(m_proxy->mapToSource(index)));
        const auto *node = m_proxy->blockedPaths().node(path);
        // Rows at the top level of the model have an invalid parent and are left alone.
        if (node && !node->children.empty() && index.parent().isValid())
            m_tree->expand(index);
    }
}

// QDialog's accept() and reject() both call done(), so the exclusions are saved on cancel as well
// as on OK.
void ExportInstanceDialog::done(int result)
{
    m_proxy->saveBlockedPaths(FS::joinPaths(m_instance->instanceRoot(), QStringLiteral(".packignore")));
    if (result == QDialog::Accepted)
        exportToZip();
    else
        QDialog::done(result);
}

// Ends by calling QDialog::done() by its full name: a plain done(Accepted) would come back to the
// override and start another export. Without an output path, or when the files cannot be listed,
// the dialog closes as rejected.
void ExportInstanceDialog::exportToZip()
{
    const QString name = m_instance->instanceName();
    const QString output = askSaveFile(tr("Export %1").arg(name),
                                       FS::joinPaths(QDir::homePath(), FS::cleanFileName(name, QLatin1Char('-')) +
                                                                           QStringLiteral(".zip")),
                                       QStringLiteral("Zip (*.zip)"));
    if (output.isEmpty()) {
        QDialog::done(QDialog::Rejected);
        return;
    }
    // After the file dialog, so that cancelling there leaves the folder untouched, and before the
    // files are collected, so that the icon is among them.
    copyInstanceIcon();

    const QString root = m_instance->instanceRoot();
    QFileInfoList files;
    FileIgnoreProxy *proxy = m_proxy;
    ZLRZip::FileListOptions options;
    options.includeHidden = true;
    options.confineTo = QDir(root).canonicalPath();
    if (!ZLRZip::collectFileList(root, QString(), &files,
                                 [proxy](const QFileInfo &file) { return proxy->isExcluded(file); }, options)) {
        QMessageBox::warning(this, tr("Error"), tr("Unable to export instance"), QMessageBox::Ok);
        QDialog::done(QDialog::Rejected);
        return;
    }
    auto task = std::make_unique<ZLRZip::ExportToZipTask>(output, QDir(root), files, QString(), true);
    // A failed export keeps the dialog open, so the user can read the error and try again.
    if (ExportProgress::run(this, std::move(task))) {
        ExportProgress::showWritten(this, output);
        QDialog::done(QDialog::Accepted);
    }
}

// The icon travels with the instance. A file of the same name already in the folder is the
// user's own and is not replaced.
void ExportInstanceDialog::copyInstanceIcon()
{
    if (!m_iconList)
        return;
    const QString key = m_instance->iconName();
    const IconEntry *icon = m_iconList->entry(key);
    if (!icon || icon->type() == IconSource::BuiltIn)
        return;
    const QString root = m_instance->instanceRoot();
    // An icon backed by a file is copied under that file's own name, not under the icon key.
    if (const QString file = icon->filePath(); !file.isEmpty()) {
        const QString target = FS::joinPaths(root, QFileInfo(file).fileName());
        if (!QFileInfo::exists(target))
            QFile::copy(file, target);
        return;
    }
    const QIcon image = icon->icon();
    const QList<QSize> sizes = image.availableSizes();
    if (sizes.isEmpty())
        return;
    // Compares by area: of 16x16, 64x64 and 32x32 (256, 4096 and 1024 pixels) it keeps 64x64. On a
    // tie the earlier size stays.
    QSize largest = sizes.first();
    for (const QSize &size : sizes) {
        if (size.width() * size.height() > largest.width() * largest.height())
            largest = size;
    }
    // The key comes from the instance's settings: it must name a file in the folder itself.
    const auto target = FS::confinedPath(root, key + QStringLiteral(".png"));
    // Without a confined target the icon is skipped and the export goes on. save() takes the image
    // format from the ".png" suffix.
    if (target && !QFileInfo::exists(*target))
        image.pixmap(largest).save(*target);
}
