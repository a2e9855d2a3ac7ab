/*
 * Lets the user pick, import, rename and delete skins, choose a model and cape, and upload the
 * result to the account. The selected skin is remembered by key, not by pointer or row, since the
 * list can change while a prompt or task runs; selectedSkin and the row lookups resolve it afresh.
 * Changes of selection, model and cape write to the skin in the list and refresh the preview,
 * which is either an OpenGL window or a flat label. Network work and questions go through
 * m_prompts, so they can be replaced. accept sends the upload, then the cape, then an account
 * refresh.
 */
#include "ui/dialogs/skins/SkinManageDialog.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "core/tasks/SequentialTask.h"
#include "minecraft/skins/SkinDownloadTask.h"
#include "minecraft/skins/SkinList.h"
#include "minecraft/skins/SkinRequests.h"
#include "net/NetJob.h"
#include "ui/DesktopShell.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/dialogs/skins/Scene.h"
#include "ui/dialogs/skins/SkinOpenGLWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeDatabase>
#include <QOpenGLContext>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include <memory>

namespace {

bool openGLDisabled()
{
    // A variable with some content switches OpenGL off, whatever the content is: even "0" does.
    const QByteArray variable = (BuildInfo::current().environmentName + QStringLiteral("_DISABLE_GLVULKAN")).toLocal8Bit();
    if (!qEnvironmentVariableIsEmpty(variable.constData()))
        return true;
    // The probe shows whether a context can be made at all, and is gone again when the method
    // returns.
    QOpenGLContext probe;
    return !probe.create();
}

} // namespace

SkinManageDialog::SkinManageDialog(QWidget *parent, MinecraftAccount::Ptr account)
    : SkinManageDialog(parent, std::move(account), AppServices::stringSetting(QStringLiteral("SkinsDir")),
                       dialogPrompts())
{
}

// The order matters. The form and the preview must exist before signals are connected, because the
// slots use both without checking every widget. The capes are loaded before the first skin is
// selected, because selecting looks up the skin's cape row.
SkinManageDialog::SkinManageDialog(QWidget *parent, MinecraftAccount::Ptr account, const QString &skinsFolder,
                                   Prompts prompts)
    : QDialog(parent), m_account(std::move(account)), m_prompts(std::move(prompts)), m_skinsFolder(skinsFolder)
{
    m_skinList = new SkinList(this, m_skinsFolder, m_account);
    buildForm();
    choosePreview();
    setWindowModality(Qt::WindowModal);

    m_listView->installEventFilter(this);
    m_listView->setAcceptDrops(true);
    m_listView->setDropIndicatorShown(true);
    m_listView->viewport()->setAcceptDrops(true);
    m_listView->setDragDropMode(QAbstractItemView::DropOnly);
    m_listView->setDefaultDropAction(Qt::CopyAction);
    // connectForm connects to the view's selection model, which setModel replaces: the model has
    // to be set before it.
    m_listView->setModel(m_skinList);
    connectForm();

    loadCapes();
    // With the slots connected, this selection runs selectionChanged and fills the preview, model
    // and cape for the skin the account wears.
    m_listView->setCurrentIndex(m_skinList->index(m_skinList->rowOfAccountSkin()));

    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    // choosePreview has set exactly one of the two. The container takes ownership of the window
    // and belongs to the dialog.
    QWidget *preview = m_glWindow ? QWidget::createWindowContainer(m_glWindow, this) : m_flatPreview;
    m_skinLayout->insertWidget(0, preview);
}

SkinManageDialog::~SkinManageDialog()
{
    // Deletes the window while the dialog's own members still exist, ahead of the child widgets,
    // which go in the base class destructor. With the flat preview the pointer is null and nothing
    // happens.
    delete m_glWindow;
}

SkinManageDialog::Prompts SkinManageDialog::dialogPrompts()
{
    Prompts prompts;
    prompts.chooseSkinFile = [](QWidget *parent) {
        const QString filter = QMimeDatabase().mimeTypeForName(QStringLiteral("image/png")).filterString();
        return QFileDialog::getOpenFileName(parent, tr("Select Skin Texture"), QString(), filter);
    };
    prompts.message = [](QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon,
                         bool blocking) {
        QMessageBox *box = SelectableMessageBox::create(parent, title, text, icon);
        // A blocking message returns after the user closes it, which accept needs before it closes
        // the dialog. The other kind returns at once and deletes itself on closing.
        if (blocking) {
            box->exec();
            delete box;
            return;
        }
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    };
    prompts.confirm = [](QWidget *parent, const QString &title, const QString &text) {
        std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
            parent, title, text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
        // No is the default button, and any result other than Yes counts as a refusal.
        return box->exec() == QMessageBox::Yes;
    };
    prompts.runTask = [](QWidget *parent, Task *task) {
        ProgressDialog dialog(parent);
        // True means that the task ran to success; a failed or aborted one gives false, and the
        // caller reads the reason from the task.
        return dialog.runTaskModal(task) == QDialog::Accepted;
    };
    return prompts;
}

void SkinManageDialog::buildForm()
{
    setObjectName(QStringLiteral("SkinManageDialog"));
    resize(968, 757);
    setWindowTitle(tr("Skin Upload"));

    m_deleteAction = new QAction(tr("&Delete Skin"), this);
    m_deleteAction->setObjectName(QStringLiteral("action_Delete_Skin"));
    m_deleteAction->setToolTip(tr("Deletes selected skin"));
    m_deleteAction->setShortcut(QKeySequence(QStringLiteral("Del")));
    m_renameAction = new QAction(tr("&Rename Skin"), this);
    m_renameAction->setObjectName(QStringLiteral("action_Rename_Skin"));
    m_renameAction->setToolTip(tr("Rename selected skin"));
    m_renameAction->setShortcut(QKeySequence(QStringLiteral("F2")));

    auto *verticalLayout = new QVBoxLayout(this);
    auto *mainHlLayout = new QHBoxLayout();
    auto *selectedVLayout = new QVBoxLayout();
    // Stays empty here: the constructor inserts the preview once it is known which kind is used.
    m_skinLayout = new QVBoxLayout();

    auto *modelBox = new QGroupBox(tr("Model"), this);
    modelBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *modelLayout = new QHBoxLayout(modelBox);
    m_steveBtn = new QRadioButton(tr("Classic"), modelBox);
    m_steveBtn->setObjectName(QStringLiteral("steveBtn"));
    // Ticked before connectForm runs, so this starting state does not reach a skin.
    m_steveBtn->setChecked(true);
    m_alexBtn = new QRadioButton(tr("Slim"), modelBox);
    m_alexBtn->setObjectName(QStringLiteral("alexBtn"));
    modelLayout->addWidget(m_steveBtn);
    modelLayout->addWidget(m_alexBtn);

    auto *capeBox = new QGroupBox(tr("Cape"), this);
    auto *capeLayout = new QVBoxLayout(capeBox);
    m_elytraCB = new QCheckBox(tr("Preview Elytra"), capeBox);
    m_elytraCB->setObjectName(QStringLiteral("elytraCB"));
    m_capeCombo = new QComboBox(capeBox);
    m_capeCombo->setObjectName(QStringLiteral("capeCombo"));
    m_capeImage = new QLabel(capeBox);
    m_capeImage->setObjectName(QStringLiteral("capeImage"));
    m_capeImage->setAlignment(Qt::AlignCenter);
    capeLayout->addWidget(m_elytraCB);
    capeLayout->addWidget(m_capeCombo);
    capeLayout->addWidget(m_capeImage);

    selectedVLayout->addLayout(m_skinLayout, 2);
    selectedVLayout->addWidget(modelBox, 1);
    selectedVLayout->addWidget(capeBox, 3);

    m_listView = new QListView(this);
    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setViewMode(QListView::IconMode);
    m_listView->setMovement(QListView::Static);
    m_listView->setResizeMode(QListView::Adjust);
    m_listView->setSpacing(5);
    m_listView->setModelColumn(0);
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    mainHlLayout->addLayout(selectedVLayout, 3);
    mainHlLayout->addWidget(m_listView, 8);

    auto *buttonsHLayout = new QHBoxLayout();
    const auto button = [this](const char *name, const QString &text) {
        auto *made = new QPushButton(text, this);
        made->setObjectName(QString::fromLatin1(name));
        return made;
    };
    m_openDirBtn = button("openDirBtn", tr("Open Folder"));
    m_resetBtn = button("resetBtn", tr("Reset Skin"));
    m_urlLine = new QLineEdit(this);
    m_urlLine->setObjectName(QStringLiteral("urlLine"));
    m_urlBtn = button("urlBtn", tr("Import URL"));
    m_userBtn = button("userBtn", tr("Import user"));
    m_fileBtn = button("fileBtn", tr("Import File"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    buttonsHLayout->addWidget(m_openDirBtn);
    buttonsHLayout->addWidget(m_resetBtn);
    buttonsHLayout->addWidget(m_urlLine, 3);
    buttonsHLayout->addWidget(m_urlBtn);
    buttonsHLayout->addWidget(m_userBtn);
    buttonsHLayout->addWidget(m_fileBtn);
    buttonsHLayout->addWidget(m_buttonBox, 1);

    verticalLayout->addLayout(mainHlLayout);
    verticalLayout->addLayout(buttonsHLayout);
}

void SkinManageDialog::connectForm()
{
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &SkinManageDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &SkinManageDialog::reject);
    connect(m_openDirBtn, &QPushButton::clicked, this, &SkinManageDialog::on_openDirBtn_clicked);
    connect(m_fileBtn, &QPushButton::clicked, this, &SkinManageDialog::on_fileBtn_clicked);
    connect(m_urlBtn, &QPushButton::clicked, this, &SkinManageDialog::on_urlBtn_clicked);
    connect(m_userBtn, &QPushButton::clicked, this, &SkinManageDialog::on_userBtn_clicked);
    connect(m_resetBtn, &QPushButton::clicked, this, &SkinManageDialog::on_resetBtn_clicked);
    // The two radio buttons exclude each other, so this one signal reports both choices: false
    // means that Slim was ticked.
    connect(m_steveBtn, &QRadioButton::toggled, this, &SkinManageDialog::on_steveBtn_toggled);
    connect(m_capeCombo, &QComboBox::currentIndexChanged, this, &SkinManageDialog::on_capeCombo_currentIndexChanged);
    connect(m_renameAction, &QAction::triggered, this, &SkinManageDialog::on_action_Rename_Skin_triggered);
    connect(m_deleteAction, &QAction::triggered, this, &SkinManageDialog::on_action_Delete_Skin_triggered);
    connect(m_listView, &QListView::doubleClicked, this, &SkinManageDialog::activated);
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SkinManageDialog::selectionChanged);
    connect(m_skinList, &QAbstractItemModel::dataChanged, this, &SkinManageDialog::skinsChanged);
    connect(m_listView, &QWidget::customContextMenuRequested, this, &SkinManageDialog::show_context_menu);
    connect(m_elytraCB, &QCheckBox::stateChanged, this, [this] {
        const bool elytra = m_elytraCB->isChecked();
        changeScene([this, elytra] { m_glWindow->scene()->setElytraVisible(elytra); });
        // Calling the cape slot with the unchanged row redraws the cape image as wings or as a
        // cape.
        on_capeCombo_currentIndexChanged(m_capeCombo->currentIndex());
    });
}

// Sets either m_glWindow or m_flatPreview and leaves the other null; the rest of the dialog tells
// the two modes apart by that.
void SkinManageDialog::choosePreview()
{
    if (!openGLDisabled()) {
        m_glWindow = new SkinOpenGLWindow(this, palette().color(QPalette::Active, QPalette::Base));
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setDepthBufferSize(24);
        // A window takes its surface format when its native window is created, so the depth size
        // is set here, before the constructor embeds and shows it.
        m_glWindow->setFormat(format);
        return;
    }
    m_flatPreview = new QLabel(this);
    m_flatPreview->setObjectName(QStringLiteral("flatPreview"));
    m_flatPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString SkinManageDialog::capesFolder() const
{
    return FS::joinPaths(QDir(m_skinList->folderPath()).absolutePath(), QStringLiteral("capes"));
}

// Read from the account at the time of each call and not kept, because a refresh can replace the
// token.
QString SkinManageDialog::accessToken() const
{
    return m_account->accountData().gameToken.token;
}

// Goes through the profile's capes twice. The first pass takes images that came with the profile
// and queues downloads for files not yet in the folder; the second reads the files and fills the
// combo box. Row 0 means no cape.
void SkinManageDialog::loadCapes()
{
    const AccountProfile &profile = m_account->accountData().profile;
    m_capeCombo->addItem(tr("No Cape"), QVariant());
    if (profile.currentCape.isEmpty())
        m_capeCombo->setCurrentIndex(0);

    // A cape id from the services becomes a file name: one that is not a plain name keeps its
    // image in memory only.
    const auto capePath = [this](const QString &id) -> QString {
        // Both separators are refused on every platform, so an id such as "a/b" yields an empty
        // path, and the code below then neither reads, writes nor downloads a file for it.
        if (id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')))
            return {};
        const auto path = FS::confinedPath(capesFolder(), id + QStringLiteral(".png"));
        return path ? *path : QString();
    };
    QDir().mkpath(capesFolder());
    AppServices *services = AppServices::instance();
    NetJob::Ptr job = makeShared<NetJob>(tr("Download capes"), services ? services->network() : nullptr);
    bool downloads = false;
    for (const AccountCape &cape : profile.capes) {
        const QString path = capePath(cape.id);
        QImage image;
        // An image that decodes from the profile wins over a file on disk and overwrites it, so
        // the folder keeps the latest one.
        if (!cape.data.isEmpty() && image.loadFromData(cape.data, "PNG")) {
            m_capeImagesById.insert(cape.id, image);
            if (!path.isEmpty())
                image.save(path, "PNG");
            continue;
        }
        // A file that is already there is used again without a request, so a cape is downloaded
        // once.
        if (!path.isEmpty() && !QFileInfo::exists(path) && !cape.url.isEmpty()) {
            job->addRequest(Net::Request::makeFileDownload(QUrl(cape.url), path));
            downloads = true;
        }
    }
    // The result is not checked: a cape whose download fails still gets its row below, so it can
    // be chosen without a picture.
    if (downloads)
        m_prompts.runTask(this, job.get());

    // Starts at 1 behind the "No Cape" row: three capes take rows 1 to 3. m_capeRowById has to
    // match the order in which the items are added.
    int row = 1;
    for (const AccountCape &cape : profile.capes) {
        QImage image;
        const QString path = capePath(cape.id);
        if (!m_capeImagesById.contains(cape.id) && !path.isEmpty() && QFileInfo::exists(path) && image.load(path))
            m_capeImagesById.insert(cape.id, image);
        if (image.isNull())
            m_capeCombo->addItem(cape.alias, cape.id);
        else
            m_capeCombo->addItem(QPixmap::fromImage(makeCapePixmap(image, m_elytraCB->isChecked())), cape.alias, cape.id);
        m_capeRowById.insert(cape.id, row++);
    }
}

// The offsets are pixels of a 64 x 32 cape texture. The cape's front is the 10 x 16 area at (1,
// 1), enlarged eight times to 80 x 128.
QImage SkinManageDialog::makeCapePixmap(const QImage &capeTexture, bool elytra)
{
    if (!elytra)
        return capeTexture.copy(1, 1, 10, 16).scaled(80, 128, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage wing = capeTexture.copy(34, 2, 12, 20);
    // Two 12 pixel wings and a one pixel gap make 25 wide, and seven empty rows above and below
    // make 34 high. Keeping that ratio inside 84 x 128 gives about 84 x 114. Fast scaling keeps
    // the pixels sharp.
    QImage both(2 * wing.width() + 1, wing.height() + 14, capeTexture.format());
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawImage(0, 7, wing);
    painter.drawImage(wing.width() + 1, 7, wing.mirrored(true, false));
    painter.end();
    return both.scaled(84, 128, Qt::KeepAspectRatio, Qt::FastTransformation);
}

// Gives null when nothing is selected, when the skin has left the list, or while it has no valid
// image. The list owns the skin, so use the pointer at once and do not hold it across a prompt or
// task.
SkinModel *SkinManageDialog::selectedSkin()
{
    SkinModel *skin = m_skinList->skinByName(m_selectedSkinKey);
    return skin && skin->hasValidImage() ? skin : nullptr;
}

// Runs a change of the scene with its OpenGL context current, as texture uploads need, and then
// asks for a repaint. Without a window or a scene the change is dropped, not saved for later, so
// change may use scene() unchecked.
void SkinManageDialog::changeScene(const std::function<void()> &change)
{
    if (!m_glWindow || !m_glWindow->scene())
        return;
    m_glWindow->makeCurrent();
    change();
    m_glWindow->doneCurrent();
    m_glWindow->update();
}

// skin must not be null. The flat picture is scaled to the label's present size, so it has to be
// made again when the dialog is resized.
void SkinManageDialog::showPreviewOf(SkinModel *skin)
{
    if (m_glWindow) {
        m_glWindow->showSkin(skin);
        return;
    }
    m_flatPreview->setPixmap(QPixmap::fromImage(skin->preview()).scaled(m_flatPreview->size(), Qt::KeepAspectRatio,
                                                                        Qt::FastTransformation));
}

void SkinManageDialog::selectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    // An emptied selection keeps the last key, so the buttons go on working with the skin that was
    // chosen before.
    if (selected.isEmpty() || selected.indexes().isEmpty())
        return;
    const QString key = selected.indexes().first().data(Qt::UserRole).toString();
    if (key.isEmpty())
        return;
    m_selectedSkinKey = key;
    showSelectedSkin();
}

void SkinManageDialog::skinsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // A row shows before its image is decoded: the selected skin is shown once its image is in.
    if (!roles.contains(Qt::DecorationRole))
        return;
    // A key that is not in the list gives a negative row, which falls below topLeft and is
    // skipped.
    const int row = m_skinList->findSkinRow(m_selectedSkinKey);
    if (row >= topLeft.row() && row <= bottomRight.row())
        showSelectedSkin();
}

void SkinManageDialog::showSelectedSkin()
{
    SkinModel *skin = selectedSkin();
    if (!skin)
        return;
    const bool slim = skin->model() == SkinModel::SLIM;
    // Scene::setSkin uploads the image as it is, so the vertical flip is made here.
    const QImage texture = skin->texture().mirrored();
    changeScene([this, slim, texture] {
        m_glWindow->scene()->setSlim(slim);
        m_glWindow->scene()->setSkin(texture);
    });
    if (m_flatPreview)
        showPreviewOf(skin);
    // Choosing the skin's own cape and model below changes nothing of the skin.
    const QString capeId = skin->capeId();
    // Copied before the controls are set: changing the cape box or a radio button runs slots that
    // write to this same skin.
    const SkinModel::Model model = skin->model();
    // A cape id without a row, the empty one included, falls back to row 0, "No Cape".
    m_capeCombo->setCurrentIndex(m_capeRowById.value(capeId, 0));
    if (model == SkinModel::CLASSIC)
        m_steveBtn->setChecked(true);
    else
        m_alexBtn->setChecked(true);
}

void SkinManageDialog::activated(const QModelIndex &index)
{
    // The key is taken from the double-clicked item itself, so accept does not depend on the
    // selection signal having come first.
    m_selectedSkinKey = index.data(Qt::UserRole).toString();
    accept();
}

void SkinManageDialog::delayed_scroll(const QModelIndex &index)
{
    m_listView->scrollTo(index);
}

void SkinManageDialog::on_openDirBtn_clicked()
{
    DesktopShell::openLocalPath(QFileInfo(m_skinList->folderPath()), true);
}

void SkinManageDialog::on_steveBtn_toggled(bool checked)
{
    SkinModel *skin = selectedSkin();
    if (!skin)
        return;
    // Stores the choice in the skin, from which accept later reads the variant to upload.
    skin->changeVariant(checked ? SkinModel::CLASSIC : SkinModel::SLIM);
    showPreviewOf(skin);
}

void SkinManageDialog::updateCapeImage()
{
    // The "No Cape" row has no data, which turns into an empty id without an image, so the label
    // is cleared.
    const QImage texture = m_capeImagesById.value(m_capeCombo->currentData().toString());
    if (texture.isNull()) {
        m_capeImage->clear();
        return;
    }
    m_capeImage->setPixmap(QPixmap::fromImage(makeCapePixmap(texture, m_elytraCB->isChecked()))
                               .scaled(size() / 3, Qt::KeepAspectRatio, Qt::FastTransformation));
}

// The argument is ignored and the current row is read from the box, so the elytra checkbox can
// call this as well. It updates the label, the scene and the selected skin together.
void SkinManageDialog::on_capeCombo_currentIndexChanged(int)
{
    const QString id = m_capeCombo->currentData().toString();
    const QImage texture = m_capeImagesById.value(id);
    updateCapeImage();
    changeScene([this, texture] {
        // A row without an image hides the cape and also empties its texture, so the previous cape
        // does not stay on the model.
        m_glWindow->scene()->setCapeVisible(!texture.isNull());
        m_glWindow->scene()->setCape(texture.mirrored());
    });
    if (SkinModel *skin = selectedSkin()) {
        skin->setCapeId(id);
        showPreviewOf(skin);
    }
}

void SkinManageDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The label's picture is fitted into a third of the dialog's size, so it is rebuilt with every
    // resize.
    updateCapeImage();
    if (m_flatPreview)
        if (SkinModel *skin = selectedSkin())
            showPreviewOf(skin);
}

void SkinManageDialog::on_fileBtn_clicked()
{
    const QString path = m_prompts.chooseSkinFile(this);
    // An empty path means that the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // The list answers with an error text, and an empty one means success.
    const QString error = m_skinList->addSkinFile(path);
    if (!error.isEmpty())
        m_prompts.message(this, tr("Selected file is not a valid skin"), error, QMessageBox::Critical, false);
}

void SkinManageDialog::on_urlBtn_clicked()
{
    const QString text = m_urlLine->text();
    const QUrl address(text, QUrl::StrictMode);
    // Text without a scheme, such as "skin.png", parses as a relative address and is refused
    // before a task is made.
    if (!address.isValid() || address.isRelative()) {
        m_prompts.message(this, tr("Invalid url"), tr("Invalid url"), QMessageBox::Critical, false);
        return;
    }
    const SkinDownloadTask::Ptr task = SkinDownloadTask::fromAddress(m_skinList->folderPath(), address);
    if (m_prompts.runTask(this, task.get())) {
        m_urlLine->clear();
        return;
    }
    QString reason = task->failReason();
    // A picture of the wrong kind gets the size rule as its message. A failed download, or a
    // failure without a reason, names the typed address; in the remaining cases the task's own
    // reason is shown.
    if (task->failure() == SkinDownloadTask::Failure::NotASkin)
        reason = tr("Skin images must be 64x64 or 64x32 pixel PNG files.");
    else if (task->failure() == SkinDownloadTask::Failure::Download || reason.isEmpty())
        reason = tr("Unable to download the skin: '%1'.").arg(text);
    m_prompts.message(this, tr("URL is not a valid skin"), reason, QMessageBox::Critical, false);
}

void SkinManageDialog::on_userBtn_clicked()
{
    // The address line also serves as the field for the player name. The name is copied, so it is
    // still whole in messages after the line is cleared.
    const QString user = m_urlLine->text();
    if (user.isEmpty())
        return;
    const auto notFound = [this, &user](const QString &reason) {
        m_prompts.message(this, tr("Username not found"),
                          tr("Unable to find the skin for '%1'\n because: %2.").arg(user, reason),
                          QMessageBox::Critical, false);
    };
    // Checked before the task is made, so text that cannot be a name causes no request.
    if (!SkinDownloadTask::isPlayerName(user)) {
        notFound(tr("it is not a player name"));
        return;
    }
    const SkinDownloadTask::Ptr task = SkinDownloadTask::fromPlayer(m_skinList->folderPath(), user, accessToken());
    if (!m_prompts.runTask(this, task.get())) {
        notFound(task->failReason().isEmpty() ? tr("the skin is invalid") : task->failReason());
        return;
    }
    m_urlLine->clear();
    const AccountProfile &profile = task->playerProfile();
    SkinModel skin(task->savedPath());
    // The variant is compared without regard to case, and anything other than "SLIM" counts as
    // classic.
    skin.changeVariant(profile.skin.variant.toUpper() == QLatin1String("SLIM") ? SkinModel::SLIM : SkinModel::CLASSIC);
    skin.setUrl(profile.skin.url);
    // The other player's cape is kept just when this dialog has an image for it, which comes from
    // the account's own capes.
    if (m_capeImagesById.contains(profile.currentCape))
        skin.setCapeId(profile.currentCape);
    m_skinList->upsertSkin(skin);
}

// Uploads the selected skin and closes the dialog. Without a skin, without its file or after a
// failed task it rejects instead, so Accepted means that the whole sequence went through.
void SkinManageDialog::accept()
{
    const int row = m_skinList->findSkinRow(m_selectedSkinKey);
    SkinModel *skin = row < 0 ? nullptr : m_skinList->skinByName(m_selectedSkinKey);
    if (!skin) {
        reject();
        return;
    }
    if (!QFileInfo::exists(skin->path())) {
        m_prompts.message(this, tr("Skin Upload"), tr("Skin file does not exist!"), QMessageBox::Warning, true);
        reject();
        return;
    }
    auto job = makeShared<SequentialTask>(tr("Change skin"));
    const QString variant = skin->model() == SkinModel::SLIM ? QStringLiteral("SLIM") : QStringLiteral("CLASSIC");
    job->queueSubtask(SkinRequests::makeSkinUploadRequest(accessToken(), skin->path(), variant));
    // The cape request is left out when the account already wears that cape. An empty id takes
    // part in the comparison too, so choosing "No Cape" over a worn one sends a request.
    if (skin->capeId() != m_account->accountData().profile.currentCape)
        job->queueSubtask(SkinRequests::changeCape(accessToken(), skin->capeId()));
    // Queued last, so that the profile read below is fetched after the changes and holds the
    // address of the new skin.
    job->queueSubtask(m_account->beginSilentRefresh());
    const QString key = m_selectedSkinKey;
    if (!m_prompts.runTask(this, job.get())) {
        m_prompts.message(this, tr("Skin Upload"), tr("Failed to upload skin!"), QMessageBox::Warning, true);
        reject();
        return;
    }
    // The list may have been read again meanwhile: the skin is looked up anew.
    if (SkinModel *uploaded = m_skinList->skinByName(key))
        uploaded->setUrl(m_account->accountData().profile.skin.url);
    // The base class method is named in full, since a plain accept() would start the upload again.
    QDialog::accept();
}

// Works on the account alone and needs no selected skin. The refresh follows the reset, so the
// account's profile is read again after the skin is gone.
void SkinManageDialog::on_resetBtn_clicked()
{
    auto job = makeShared<SequentialTask>(tr("Reset skin"));
    job->queueSubtask(SkinRequests::resetSkin(accessToken()));
    job->queueSubtask(m_account->beginSilentRefresh());
    if (!m_prompts.runTask(this, job.get())) {
        m_prompts.message(this, tr("Skin Delete"), tr("Failed to delete current skin!"), QMessageBox::Warning, true);
        reject();
        return;
    }
    QDialog::accept();
}

void SkinManageDialog::show_context_menu(const QPoint &position)
{
    QMenu menu(tr("Context menu"), this);
    // The actions belong to the dialog, so they outlive this menu, which is gone when the method
    // returns.
    menu.addAction(m_renameAction);
    menu.addAction(m_deleteAction);
    menu.exec(m_listView->mapToGlobal(position));
}

// Catches Delete and F2 while the list view has the focus. Returning true ends the event here, so
// the view does not handle the same key a second time.
bool SkinManageDialog::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_listView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete) {
            on_action_Delete_Skin_triggered(false);
            return true;
        }
        if (key == Qt::Key_F2) {
            on_action_Rename_Skin_triggered(false);
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}

void SkinManageDialog::on_action_Rename_Skin_triggered(bool)
{
    if (!m_selectedSkinKey.isEmpty())
        m_listView->edit(m_listView->currentIndex());
}

void SkinManageDialog::on_action_Delete_Skin_triggered(bool)
{
    if (m_selectedSkinKey.isEmpty())
        return;
    // The skin that the account wears is refused before any question is asked.
    if (m_skinList->findSkinRow(m_selectedSkinKey) == m_skinList->rowOfAccountSkin()) {
        m_prompts.message(this, tr("Delete error"), tr("Can not delete skin that is in use."), QMessageBox::Warning,
                          true);
        return;
    }
    const SkinModel *skin = m_skinList->skinByName(m_selectedSkinKey);
    if (!skin)
        return;
    // The questions' loops may let the list change: the row is looked up again by its key.
    const QString key = m_selectedSkinKey;
    // Taken before the first question, because the skin pointer may no longer hold after it. For
    // "my.skin.png" the name is "my.skin".
    const QString name = QFileInfo(skin->path()).completeBaseName();
    if (!m_prompts.confirm(this, tr("Confirm Deletion"), tr("You are about to delete \"%1\".\nAre you sure?").arg(name)))
        return;
    // Ends when the skin vanished during the question or when it went to the trash. A false result
    // from eraseSkin leads on to the second question.
    if (m_skinList->findSkinRow(key) < 0 || m_skinList->eraseSkin(key, true))
        return;
    // Without a usable trash the file would be gone for good, which the user did not agree to.
    const QString permanent = tr("\"%1\" cannot be moved to the trash.\nDelete it permanently?").arg(name);
    // The false argument erases without the trash, which is why it needs a consent of its own.
    if (m_prompts.confirm(this, tr("Confirm Deletion"), permanent))
        m_skinList->eraseSkin(key, false);
}
