/*
 * Shows a folder's PNG files as a grid of thumbnails and lets the user open, copy, rename, delete
 * and upload them. A file system model feeds a filter model, which feeds the list, so an index
 * from the view must be mapped to the source before the file system model can use it. The
 * constructor builds the form, but the list gets its model only in opened. Most actions start from
 * selectedPaths; uploads run as tasks whose signals bring the result back to the page.
 */
#include "ui/pages/instance/ScreenshotsPage.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "net/NetJob.h"
#include "core/tasks/SequentialTask.h"
#include "ui/DesktopShell.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/pages/instance/screenshots/CenteredEditingDelegate.h"
#include "ui/pages/instance/screenshots/FilterModel.h"
#include "ui/pages/instance/screenshots/ScreenshotsFSModel.h"
#include "ui/widgets/BarScrollArea.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

namespace {

// Where the image host shows an album to people; the id is the host's, so it is encoded.
QString albumAddress(const QString &albumId)
{
    // An id such as "a/b" becomes "a%2Fb", so it stays a single path segment.
    return QStringLiteral("https://imgur.com/a/") + QString::fromLatin1(QUrl::toPercentEncoding(albumId));
}

// Blocks until the user answers; any result other than Yes counts as a refusal.
bool askInBox(QWidget *parent, const QString &title, const QString &text, QMessageBox::StandardButton defaultButton)
{
    const std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
        parent, title, text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, defaultButton));
    return box->exec() == QMessageBox::Yes;
}

} // namespace

ScreenshotsPage::ScreenshotsPage(const QString &folder, QWidget *parent)
    : ToolBarPage(parent), m_model(std::make_shared<ScreenshotsFSModel>()),
      m_filterModel(std::make_shared<FilterModel>()), m_folder(folder)
{
    m_filterModel->setSourceModel(m_model.get());
    m_model->setFilter(QDir::Files);
    // The model is read-only by default, which would block renaming and removing.
    m_model->setReadOnly(false);
    m_model->setNameFilters({QStringLiteral("*.png")});
    // Files that do not match the filter are hidden instead of shown greyed out.
    m_model->setNameFilterDisables(false);
    // Column 3 is the modification time.
    m_model->sort(3, Qt::DescendingOrder);
    // A failure is only remembered here; opened tries again.
    m_valid = FS::makeFolder(m_folder);

    buildForm();
    connect(m_filterModel.get(), &FilterModel::renameFailed, this, [this](const QString &from, const QString &to) {
        reportFailure(tr("Rename failed"), tr("Could not rename %1 to %2.").arg(from, to));
    });
}

ScreenshotsPage::~ScreenshotsPage()
{
    // Nothing is reported for a page that is going away.
    if (m_uploadTask) {
        // Disconnecting comes first because abort can emit signals at once, and their handlers
        // would then run on a page that is half destroyed.
        m_uploadTask->disconnect(this);
        if (m_uploadTask->isRunning())
            m_uploadTask->abort();
    }
    // The list is a child widget and outlives the members that hold the models, so it is detached
    // before they go.
    m_listView->setModel(nullptr);
}

void ScreenshotsPage::buildForm()
{
    setObjectName(QStringLiteral("ScreenshotsPage"));
    resize(800, 600);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *layout = new QHBoxLayout(central);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_listView = new QListView(central);
    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setDropIndicatorShown(false);
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->setMovement(QListView::Snap);
    layout->addWidget(m_listView);
    setCentralWidget(central);

    m_toolBar = new WideBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Beside the list, scrolling when the page is shorter than the bar's buttons.
    layout->addWidget(new BarScrollArea(m_toolBar, central));
    // The object name matters here: connectSlotsByName uses it to find the action's slot.
    const auto action = [this](const char *name) {
        auto *made = new QAction(this);
        made->setObjectName(QString::fromLatin1(name));
        m_toolBar->appendAction(made);
        return made;
    };
    m_actionUpload = action("actionUpload");
    m_actionCopyImage = action("actionCopy_Image");
    m_actionCopyFiles = action("actionCopy_File_s");
    m_actionDelete = action("actionDelete");
    m_actionRename = action("actionRename");
    m_actionViewFolder = action("actionView_Folder");
    m_toolBar->placeSpacerBefore(m_actionViewFolder);
    // Needs the toolbar and all the actions, so it cannot move further up.
    retranslate();

    m_listView->setIconSize(QSize(128, 128));
    // Around a 128 by 128 icon this leaves 64 pixels across and 32 down, the latter for the file
    // name.
    m_listView->setGridSize(QSize(192, 160));
    m_listView->setSpacing(9);
    m_listView->setLayoutMode(QListView::Batched);
    m_listView->setViewMode(QListView::IconMode);
    m_listView->setResizeMode(QListView::Adjust);
    m_listView->installEventFilter(this);
    // No click or key opens the name editor by itself; editing starts only from the rename
    // handler.
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setItemDelegate(new CenteredEditingDelegate(this));
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_listView, &QWidget::customContextMenuRequested, this, &ScreenshotsPage::showContextMenu);
    connect(m_listView, &QAbstractItemView::activated, this, &ScreenshotsPage::onItemActivated);
    // Connects children to slots named on_<object name>_<signal>, so "actionDelete" reaches
    // on_actionDelete_triggered. It must run after the actions exist, and renaming an action or
    // its slot alone breaks the link.
    QMetaObject::connectSlotsByName(this);
}

void ScreenshotsPage::retranslate()
{
    m_toolBar->setWindowTitle(tr("Actions"));
    m_actionUpload->setText(tr("Upload"));
    m_actionDelete->setText(tr("Delete"));
    m_actionRename->setText(tr("Rename"));
    m_actionViewFolder->setText(tr("View Folder"));
    m_actionCopyImage->setText(tr("Copy Image"));
    m_actionCopyImage->setToolTip(tr("Copy Image"));
    m_actionCopyFiles->setText(tr("Copy File(s)"));
    m_actionCopyFiles->setToolTip(tr("Copy File(s)"));
}

// Binds the list to the folder on the first opening that succeeds. Until then every opening tries
// again, so a folder that could not be made earlier gets another chance.
void ScreenshotsPage::opened()
{
    if (!m_valid) {
        m_valid = FS::makeFolder(m_folder);
        if (!m_valid)
            return;
    }
    // Binding twice would connect the selection handler a second time.
    if (m_bound)
        return;
    const QModelIndex root = m_model->setRootPath(QFileInfo(m_folder).absoluteFilePath());
    if (!root.isValid()) {
        // m_bound stays false here, so the next opening repeats the attempt.
        m_listView->setModel(nullptr);
        return;
    }
    m_bound = true;
    m_listView->setModel(m_filterModel.get());
    // The selection model exists only once setModel has run, so this connection cannot be made in
    // buildForm.
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ScreenshotsPage::onCurrentSelectionChanged);
    // Nothing has changed yet to trigger the handler, so it is called once to set the buttons'
    // first state.
    onCurrentSelectionChanged(m_listView->selectionModel()->selection());
    // The root is a source index while the list shows the filter model, hence the mapping.
    m_listView->setRootIndex(m_filterModel->mapFromSource(root));
}

// Enables the actions by what the whole selection permits; the argument, which holds only the
// change, is ignored. With three files of which one is read-only, Upload and Copy File(s) stay on
// while Delete and Rename go off.
void ScreenshotsPage::onCurrentSelectionChanged(const QItemSelection &)
{
    const QModelIndexList selected =
        m_listView->selectionModel() ? m_listView->selectionModel()->selectedIndexes() : QModelIndexList();
    // Starting from false for an empty selection keeps the file actions off when the loop has
    // nothing to check.
    bool allReadable = !selected.isEmpty();
    bool allWritable = !selected.isEmpty();
    for (const QModelIndex &index : selected) {
        if (!index.isValid())
            break;
        const QFileInfo info = m_model->fileInfo(m_filterModel->mapToSource(index));
        allReadable = allReadable && info.isReadable();
        allWritable = allWritable && info.isWritable();
    }
    m_actionUpload->setEnabled(allReadable);
    m_actionCopyFiles->setEnabled(allReadable);
    m_actionCopyImage->setEnabled(allReadable && selected.size() == 1);
    m_actionDelete->setEnabled(allWritable);
    m_actionRename->setEnabled(allWritable);
    m_actionViewFolder->setEnabled(true);
}

// Handles the copy, delete and rename keys before the list sees them; returning true stops the
// list from handling them as well. The slots are called directly, past the actions' enabled state,
// so each has to cope with an empty selection itself.
bool ScreenshotsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_listView || event->type() != QEvent::KeyPress)
        return ToolBarPage::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Copy)) {
        on_actionCopy_File_s_triggered();
        return true;
    }
    if (key->key() == Qt::Key_Delete) {
        on_actionDelete_triggered();
        return true;
    }
    if (key->key() == Qt::Key_F2) {
        on_actionRename_triggered();
        return true;
    }
    return ToolBarPage::eventFilter(watched, event);
}

QMenu *ScreenshotsPage::makeContextMenu()
{
    QMenu *menu = m_toolBar->createContextMenu(this, tr("Context menu"));
    // The action leaves only this menu; the toolbar keeps it.
    if (m_listView->selectionModel() && m_listView->selectionModel()->selectedIndexes().size() > 1)
        menu->removeAction(m_actionCopyImage);
    return menu;
}

void ScreenshotsPage::showContextMenu(const QPoint &position)
{
    QMenu *menu = makeContextMenu();
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_listView->mapToGlobal(position));
}

void ScreenshotsPage::onItemActivated(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    DesktopShell::openLocalPath(m_model->fileInfo(m_filterModel->mapToSource(index)));
}

void ScreenshotsPage::on_actionView_Folder_triggered()
{
    DesktopShell::openLocalPath(QFileInfo(m_folder), true);
}

// Gives the selected files as paths, which stay usable when rows move. Before the list is bound
// there is no selection model and the result is empty, so callers need only the one test.
QStringList ScreenshotsPage::selectedPaths() const
{
    QStringList paths;
    if (!m_listView->selectionModel())
        return paths;
    for (const QModelIndex &index : m_listView->selectionModel()->selectedIndexes())
        paths.append(m_model->filePath(m_filterModel->mapToSource(index)));
    return paths;
}

void ScreenshotsPage::on_actionCopy_Image_triggered()
{
    const QStringList paths = selectedPaths();
    if (paths.isEmpty())
        return;
    // One path is enough, as the action is enabled for exactly one file.
    QApplication::clipboard()->setImage(QImage(paths.first()));
}

void ScreenshotsPage::on_actionCopy_File_s_triggered()
{
    const QStringList paths = selectedPaths();
    if (paths.isEmpty())
        return;
    // Proper file URLs: names with spaces or letters outside the local encoding survive.
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    auto *data = new QMimeData;
    data->setUrls(urls);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// Asks once for the whole selection, then handles the files one by one.
void ScreenshotsPage::on_actionDelete_triggered()
{
    const QStringList paths = selectedPaths();
    if (paths.isEmpty())
        return;
    const QString text =
        paths.size() == 1
            ? tr("You are about to delete the selected screenshot.\nThis may be permanent and it will be gone from the "
                 "folder.\n\nAre you sure?")
            : tr("You are about to delete %1 screenshots.\nThis may be permanent and they will be gone from the "
                 "folder.\n\nAre you sure?")
                  .arg(paths.size());
    // A set m_confirmation answers in place of the message box.
    const bool yes = m_confirmation ? m_confirmation(tr("Confirm Deletion"), text)
                                    : askInBox(this, tr("Confirm Deletion"), text, QMessageBox::NoButton);
    if (!yes)
        return;
    // Paths, not indexes: every removal changes the rows after it.
    QStringList failed;
    // Each file goes to the trash if possible and is otherwise removed for good through the model.
    // A failure does not stop the loop: if two of five files resist, the other three are gone and
    // one message names the two.
    for (const QString &path : paths) {
        if (FS::trashPath(path))
            continue;
        if (!m_model->remove(m_model->index(path)))
            failed.append(QFileInfo(path).fileName());
    }
    if (!failed.isEmpty())
        reportFailure(tr("Delete failed"), tr("Could not delete these screenshots:\n%1").arg(failed.join('\n')));
}

// Opens the name editor on the first selected file only, however many are selected. A failed
// rename comes back through the filter model's renameFailed signal.
void ScreenshotsPage::on_actionRename_triggered()
{
    if (!m_listView->selectionModel())
        return;
    const QModelIndexList selected = m_listView->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    m_listView->edit(selected.first());
}

// Uploads the selection after a confirmation that names the host. One file is sent alone and
// yields its own link; several are sent first and then gathered in an album, whose link is the one
// reported.
void ScreenshotsPage::on_actionUpload_triggered()
{
    const QStringList paths = selectedPaths();
    if (paths.isEmpty())
        return;
    const ImgurAPI::Endpoint endpoint = ImgurAPI::defaultEndpoint();
    const QString host = QUrl(endpoint.apiBase).host();
    const QString text =
        paths.size() == 1
            ? tr("You are about to upload the selected screenshot to %1.\nYou should double-check for personal "
                 "information.\n\nAre you sure?")
                  .arg(host)
            : tr("You are about to upload %1 screenshots to %2.\nYou should double-check for personal "
                 "information.\n\nAre you sure?")
                  .arg(QString::number(paths.size()), host);
    const QString title = QStringLiteral("Confirm Upload");
    // No is the default button, so pressing Enter by reflex uploads nothing.
    const bool yes = m_confirmation ? m_confirmation(title, text) : askInBox(this, title, text, QMessageBox::No);
    if (!yes)
        return;

    QNetworkAccessManager *network = AppServices::instance() ? AppServices::instance()->network() : nullptr;
    if (paths.size() == 1) {
        NetJob::Ptr job(new NetJob(QStringLiteral("Screenshot Upload"), network));
        // The link is read through its pointer only in the success callback, after the upload has
        // run.
        auto [request, link] = ImgurAPI::makeUpload(std::make_shared<ScreenShot>(QFileInfo(paths.first())), endpoint);
        job->addRequest(request);
        // Copied into named captures: clang before 16 cannot capture a structured binding.
        runUpload(job, [this, uploaded = link] { uploadFinished(*uploaded, false); });
        return;
    }

    NetJob::Ptr uploads(new NetJob(QStringLiteral("Screenshot Upload"), network));
    QList<ScreenShot::Ptr> screenshots;
    for (const QString &path : paths) {
        // The uploads and the album request share these same objects, not copies.
        screenshots.append(std::make_shared<ScreenShot>(QFileInfo(path)));
        uploads->addRequest(ImgurAPI::makeUpload(screenshots.last(), endpoint).first);
    }
    NetJob::Ptr albumJob(new NetJob(QStringLiteral("Imgur Album Creation"), network));
    auto [albumRequest, album] = ImgurAPI::makeAlbum(screenshots, endpoint);
    albumJob->addRequest(albumRequest);
    // Order matters, as the album is made of images already uploaded: for three files, one job
    // with three requests runs first, then the job with the single album request.
    SequentialTask::Ptr sequence(new SequentialTask());
    sequence->queueSubtask(uploads);
    sequence->queueSubtask(albumJob);
    runUpload(sequence, [this, created = album] {
        // The task can succeed without yielding an album id; no address can be built then, so this
        // is reported as a failure.
        if (created->id.isEmpty()) {
            reportFailure(tr("Failed to upload screenshots!"), tr("Unknown error"));
            return;
        }
        uploadFinished(albumAddress(created->id), true);
    });
}

// Runs an upload behind a progress dialog and reports how it ended. The handlers are connected
// before the dialog gets the task, so that even a task ending at once is noticed.
void ScreenshotsPage::runUpload(const Task::Ptr &task, std::function<void()> whenSucceeded)
{
    auto *dialog = new ProgressDialog(this);
    dialog->showSkipButton(ProgressDialog::tr("Abort"));
    connect(task.get(), &Task::failed, this, [this](const QString &reason) {
        auto *box = SelectableMessageBox::create(this, tr("Failed to upload screenshots!"), reason,
                                                 QMessageBox::Critical, QMessageBox::Ok);
        showBox(box);
    });
    connect(task.get(), &Task::succeeded, this, std::move(whenSucceeded));
    // Drops the page's hold on the task and the dialog. The dialog goes through deleteLater
    // because it may still be handling the same task's signals.
    connect(task.get(), &Task::finished, this, [this, dialog] {
        m_uploadRunning = false;
        m_uploadTask.reset();
        dialog->deleteLater();
    });
    // The callers' pointers are local, so this member keeps the task alive while it runs. It is
    // set before the dialog opens; set afterwards, it could bring back a task that has already
    // finished.
    m_uploadTask = task;
    m_uploadRunning = true;
    dialog->openForTask(task.get());
}

// Puts the plain link in the clipboard and shows it in a message box.
void ScreenshotsPage::uploadFinished(const QString &link, bool album)
{
    qDebug() << "ImgurUpload link" << link;
    QApplication::clipboard()->setText(link);
    const QString text = album
                             ? tr("The <a href=\"%1\">link  to the uploaded album</a> has been placed in your clipboard.")
                             : tr("The <a href=\"%1\">link  to the uploaded screenshot</a> has been placed in your "
                                  "clipboard.");
    // The link lands inside an HTML attribute, so characters such as quotes are escaped here,
    // while the clipboard got it unescaped.
    auto *box = SelectableMessageBox::create(this, tr("Upload finished"), text.arg(link.toHtmlEscaped()),
                                             QMessageBox::Information, QMessageBox::Ok);
    box->setTextFormat(Qt::RichText);
    // The link is the host's: it opens only through the http(s) opener.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        // The label emits linkActivated only when it does not open links itself.
        label->setOpenExternalLinks(false);
        connect(label, &QLabel::linkActivated, box, [](const QString &url) { DesktopShell::openWebUrl(QUrl(url)); });
    }
    showBox(box);
}

void ScreenshotsPage::reportFailure(const QString &title, const QString &text)
{
    showBox(SelectableMessageBox::create(this, title, text, QMessageBox::Warning, QMessageBox::Ok));
}

// Does not wait for an answer: open returns at once and the box deletes itself when closed, so
// callers must finish setting it up before passing it in.
void ScreenshotsPage::showBox(QMessageBox *box)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
