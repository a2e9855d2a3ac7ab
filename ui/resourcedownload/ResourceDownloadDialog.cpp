/*
 * Runs the picking dialog from the first search to the confirmed set of downloads. The pages hold
 * the picks, and the dialog collects them afresh whenever it needs them instead of keeping a list
 * of its own. A confirmation goes from confirm(), through a dependency check where one applies, to
 * dependenciesChecked(), showReview() and reviewFinished(), which ends in accept() or leaves the
 * dialog open. m_dependencyTask and m_review mark the step in progress and are emptied as it ends.
 * setupPages() has to follow the constructor, since it creates the container and connects the
 * buttons. Leaving without a confirmation goes through reject(), which asks first while there are
 * picks.
 */
#include "ui/resourcedownload/ResourceDownloadDialog.h"

#include "core/AppServices.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/packs/datapacks/DataPackFolderModel.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/packs/datapacks/ResourcePackFolderModel.h"
#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "minecraft/packs/texturepacks/TexturePackFolderModel.h"
#include "minecraft/modindex/Packwiz.h"
#include "ui/WindowSettings.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/pages/PageContainer.h"
#include "ui/resourcedownload/ResourcePage.h"
#include "ui/resourcedownload/ReviewMessageBox.h"

#include <QDebug>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace ResourceDownload {

namespace {

// Ids are compared as text because they are held in variants: a number 42 and the text "42" then
// count as one project. The platform is compared too, since an id means something only on its own
// platform.
bool isSameDownloadPick(const ModPlatform::IndexedPack &a, const ModPlatform::IndexedPack &b)
{
    return a.provider == b.provider && a.projectId.toString() == b.projectId.toString();
}

// A provider outside the two cases falls through to the empty text after the switch, so a new
// provider needs its case here; otherwise its review keys would carry no platform.
QString reviewProviderText(ModPlatform::ResourceProvider provider)
{
    switch (provider) {
    case ModPlatform::ResourceProvider::MODRINTH:
        return QStringLiteral("modrinth");
    case ModPlatform::ResourceProvider::FLAME:
        return QStringLiteral("curseforge");
    }
    return {};
}

// How the review knows a pick: two picks of one name are still two rows.
QString reviewPickKey(const ModPlatform::IndexedPack &pack)
{
    // Project abc on Modrinth gives "modrinth:abc". reviewFinished() builds the same key again to
    // find the unticked rows, so both sides have to use this function.
    return reviewProviderText(pack.provider) + QLatin1Char(':') + pack.projectId.toString();
}

} // namespace

// Leaves the dialog without pages and without connected buttons; setupPages() adds both. The
// layout member is built with this dialog as its parent, which installs it as the dialog's layout.
ResourceDownloadDialog::ResourceDownloadDialog(QWidget *parent, ResourceFolderModel *baseModel,
                                               MinecraftInstance *instance, const QString &resourcesName,
                                               const QString &geometryKey, bool suppressInitialSearch)
    : QDialog(parent),
      m_baseModel(baseModel),
      m_buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help),
      m_verticalLayout(this),
      m_suppressInitialSearch(suppressInitialSearch),
      m_instance(instance),
      m_resourcesName(resourcesName),
      m_geometryKey(geometryKey)
{
    setObjectName(QStringLiteral("ResourceDownloadDialog"));
    const QSize parentSize = parent ? parent->size() : QSize();
    // Half the parent's width and three quarters of its height, but at least 400 each way. A
    // parent of 1000 by 800 gives 500 by 600; one of 700 by 500 gives 400 by 400, as 350 and 375
    // fall short. Without a parent the invalid size also ends at 400 by 400.
    resize(std::max(400, int(parentSize.width() * 0.5)), std::max(400, int(parentSize.height() * 0.75)));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("new")));
    m_buttons.setContentsMargins(0, 0, 6, 6);

    QPushButton *ok = m_buttons.button(QDialogButtonBox::Ok);
    // Nothing is picked yet; updateConfirmButton() enables the button once a page holds a pick.
    ok->setEnabled(false);
    ok->setAutoDefault(true);
    ok->setText(tr("Review and confirm"));
    ok->setShortcut(QKeySequence(tr("Ctrl+Return")));
    // Neither of these may take Enter from the OK button, which an auto-default button does as
    // soon as it has the focus.
    for (const auto which : {QDialogButtonBox::Cancel, QDialogButtonBox::Help}) {
        m_buttons.button(which)->setDefault(false);
        m_buttons.button(which)->setAutoDefault(false);
    }
    setWindowModality(Qt::WindowModal);
    // During construction a virtual call reaches this class's own dialogTitle(), so an override in
    // a derived class has no effect on the title set here.
    setWindowTitle(dialogTitle());
}

ResourceDownloadDialog::~ResourceDownloadDialog()
{
    // A check still running reports to nobody once the dialog is gone.
    if (m_dependencyTask) {
        // Disconnected before the abort, because aborting can emit the aborted signal at once, and
        // its handler would then work on a dialog that is being destroyed.
        disconnect(m_dependencyTask.get(), nullptr, this, nullptr);
        if (m_dependencyTask->isRunning())
            m_dependencyTask->abort();
    }
}

QString ResourceDownloadDialog::dialogTitle()
{
    return tr("Download %1").arg(m_resourcesName);
}

// Called once the pages exist, as they are handed over ready made. The order inside matters:
// buttons can join the container only after it is created, and the stored geometry is restored
// last, over the size the constructor chose.
void ResourceDownloadDialog::setupPages(const QList<BasePage *> &pages)
{
    // getPages() returns this list, so it is filled before the container receives this dialog as
    // its page provider.
    m_pages = pages;
    m_verticalLayout.setContentsMargins(0, 0, 0, 0);
    m_container = new PageContainer(this, QString(), this);
    m_container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_container->layout()->setContentsMargins(0, 0, 0, 0);
    m_verticalLayout.addWidget(m_container);
    m_container->addButtons(&m_buttons);
    // Only a button inside the dialog is its default for good: set before, the mark stays with
    // the button alone, and the first page button the user focuses takes the dialog's default.
    m_buttons.button(QDialogButtonBox::Ok)->setDefault(true);
    connect(m_container, &PageContainer::selectedPageChanged, this, &ResourceDownloadDialog::selectedPageChanged);
    connectDialogButtons();
    if (!m_geometryKey.isEmpty())
        WindowSettings::restore(this, m_geometryKey);
}

// The size is fitted to the page on the first showing only. Later showings keep whatever size the
// user has given the window since.
void ResourceDownloadDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_sizedToPage)
        return;
    m_sizedToPage = true;
    // The first page whole where the screen has room, its version box and buttons included: a
    // part of the window it was opened from, or a smaller size kept from such a start, cuts them
    // off. Measured now, as the theme draws the page once shown, then kept on the screen again.
    const QScrollArea *area = m_container ? m_container->selectedPageArea() : nullptr;
    if (!area)
        return;
    // expandedTo() takes the larger value in each direction, so this step can enlarge the window
    // but not shrink it. For 500 by 600 and a needed 640 by 480 the result is 640 by 600.
    resize(size().expandedTo(WindowSettings::showingWhole(this, area)));
    WindowSettings::keepOnScreen(this);
}

// Needs m_container, as Help is answered by the container and not by the dialog; setupPages()
// therefore calls this after creating it.
void ResourceDownloadDialog::connectDialogButtons()
{
    QPushButton *ok = m_buttons.button(QDialogButtonBox::Ok);
    ok->setToolTip(tr("Opens a new popup to review your selected %1 and confirm your selection. Shortcut: "
                      "Ctrl+Return")
                       .arg(m_resourcesName));
    connect(ok, &QPushButton::clicked, this, &ResourceDownloadDialog::confirm);
    connect(m_buttons.button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &ResourceDownloadDialog::reject);
    connect(m_buttons.button(QDialogButtonBox::Help), &QPushButton::clicked, m_container, &PageContainer::help);
}

// Built anew on each call from what the pages hold at that moment. Callers that need a fixed set,
// such as showReview(), keep the returned list. Pages that are not resource pages are passed over.
QList<ResourceDownloadTask::Ptr> ResourceDownloadDialog::selectedDownloadTasks() const
{
    QList<ResourceDownloadTask::Ptr> tasks;
    for (BasePage *page : m_pages) {
        if (auto *resourcePage = dynamic_cast<ResourcePage *>(page))
            tasks.append(resourcePage->selectedPacks());
    }
    return tasks;
}

// Null before setupPages(), or when the shown page is not a resource page, so callers test the
// result.
ResourcePage *ResourceDownloadDialog::currentResourcePage() const
{
    return m_container ? dynamic_cast<ResourcePage *>(m_container->selectedPage()) : nullptr;
}

bool ResourceDownloadDialog::showProviderPage(const QString &pageId)
{
    // The container shows its first page for an id it lacks; that would be another platform.
    return m_container && m_container->getPage(pageId) && m_container->selectPage(pageId);
}

// Has to run after each change of the picks; addToSelection() and removeFromSelection() do so
// themselves. One page with a pick is enough, whether or not it is the page shown.
void ResourceDownloadDialog::updateConfirmButton()
{
    const bool any = std::any_of(m_pages.cbegin(), m_pages.cend(), [](BasePage *page) {
        const auto *resourcePage = dynamic_cast<ResourcePage *>(page);
        return resourcePage && resourcePage->hasSelectedPacks();
    });
    m_buttons.button(QDialogButtonBox::Ok)->setEnabled(any);
}

// A dependency can be of another kind than the dialog's: in a dialog for mods, a found
// ResourcePack goes to the instance's resourcePacksModel(). The dialog's own folder is the answer
// when there is no instance, when the type has no case below, or when the instance has no folder
// for it.
ResourceFolderModel *ResourceDownloadDialog::folderFor(ModPlatform::ResourceType type) const
{
    if (!m_instance)
        return m_baseModel;
    ResourceFolderModel *model = nullptr;
    switch (type) {
    case ModPlatform::ResourceType::Mod:
        model = m_instance->modsModel();
        break;
    case ModPlatform::ResourceType::ResourcePack:
        model = m_instance->resourcePacksModel();
        break;
    case ModPlatform::ResourceType::ShaderPack:
        model = m_instance->shaderPacksModel();
        break;
    case ModPlatform::ResourceType::DataPack:
        model = m_instance->dataPacksModel();
        break;
    case ModPlatform::ResourceType::TexturePack:
        model = m_instance->texturePacksModel();
        break;
    default:
        break;
    }
    // Mods, core mods and nil mods share a kind: a mod stays in the folder the dialog is for.
    if (!model || (m_baseModel && model->id() == m_baseModel->id()))
        return m_baseModel;
    return model;
}

void ResourceDownloadDialog::addToSelection(const ModPlatform::IndexedPack::Ptr &pack,
                                            ModPlatform::IndexedVersion &version, const QString &downloadReason,
                                            const QString &dependentOn)
{
    // The old pick goes first and on every page, since the project may have been picked on a page
    // other than the one shown. Removing after adding would drop the new pick as well.
    removeFromSelection(*pack);
    if (ResourcePage *page = currentResourcePage())
        page->addResourceToPage(pack, version, folderFor(pack->resourceType), downloadReason, dependentOn);
    updateConfirmButton();
}

void ResourceDownloadDialog::removeFromSelection(const ModPlatform::IndexedPack &pack)
{
    const QString projectId = pack.projectId.toString();
    for (BasePage *page : m_pages) {
        if (auto *resourcePage = dynamic_cast<ResourcePage *>(page))
            resourcePage->removeResourceFromPage(pack.provider, projectId);
    }
    updateConfirmButton();
}

// Returns null when no check applies: the setting turns it off, there is no instance, or the
// dialog's folder is not a mod folder. confirm() takes null as the sign to go straight to the
// review.
GetModDependenciesTask::Ptr ResourceDownloadDialog::makeDependencyTask() const
{
    if (AppServices::boolSetting(QStringLiteral("ModDependenciesDisabled")) || !m_instance ||
        !qobject_cast<ModFolderModel *>(m_baseModel))
        return {};
    QList<PackDependency::Ptr> selected;
    for (const ResourceDownloadTask::Ptr &task : selectedDownloadTasks())
        selected.append(std::make_shared<PackDependency>(task->getPack(), task->getVersion()));
    return GetModDependenciesTask::Ptr(new GetModDependenciesTask(m_instance, m_baseModel, selected));
}

// Starts a confirmation and returns at once; the rest follows from the task's signals. Success
// goes on to the review. An abort or a failure empties m_dependencyTask, so that OK works again,
// and then tries to close the dialog.
void ResourceDownloadDialog::confirm()
{
    // The OK button stays usable while a review is open in a window of its own; one at a time.
    if (m_dependencyTask || m_review)
        return;
    // Results of an earlier confirmation are dropped here, because a run without a dependency
    // check does not fill them and showReview() reads m_requiredBy either way.
    m_addedDependencies.clear();
    m_requiredBy.clear();
    m_dependencyTask = makeDependencyTask();
    if (!m_dependencyTask) {
        showReview();
        return;
    }
    GetModDependenciesTask *task = m_dependencyTask.get();
    auto *progress = new ProgressDialog(this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowTitle(tr("Checking for dependencies..."));
    progress->showSkipButton(tr("Abort"));
    // Connected to finished, so the progress window closes whichever way the check ends.
    connect(task, &Task::finished, progress, &QWidget::close);
    connect(task, &Task::succeeded, this, &ResourceDownloadDialog::dependenciesChecked);
    connect(task, &Task::aborted, this, [this] {
        m_dependencyTask.reset();
        // Queued so that reject() runs from the event loop, after the task has finished emitting
        // its signals. With picks present it asks before closing.
        QMetaObject::invokeMethod(this, &ResourceDownloadDialog::reject, Qt::QueuedConnection);
    });
    connect(task, &Task::failed, this, [this](const QString &reason) {
        m_dependencyTask.reset();
        QMessageBox *box = SelectableMessageBox::create(this, tr("Error"), reason, QMessageBox::Critical);
        connect(box, &QDialog::finished, box, &QObject::deleteLater);
        // The user's picks are still there: closing asks first, and No keeps them all.
        connect(box, &QDialog::finished, this, &ResourceDownloadDialog::reject, Qt::QueuedConnection);
        box->open();
    });
    // Comes after the connections above, so that a task which ends quickly still finds its
    // handlers in place.
    progress->openForTask(task);
}

// Adds what the check found to the picks, remembers what it added so that a declined review can
// take it back, and then shows the review, after the task's warnings if it has some.
void ResourceDownloadDialog::dependenciesChecked()
{
    // Moves the task out of the member, which ends the running state, while the local pointer
    // keeps the task alive until its results are read.
    const GetModDependenciesTask::Ptr task = std::exchange(m_dependencyTask, {});
    if (!task)
        return;
    m_requiredBy = task->requiredByMap();
    // Taken before the loop, so it holds only the user's picks; dependencies added during the loop
    // do not count as picks of the user.
    const QList<ResourceDownloadTask::Ptr> picks = selectedDownloadTasks();
    for (const PackDependency::Ptr &found : task->getDependencies()) {
        if (!found || !found->pack)
            continue;
        // The user's own pick of that project wins over what the check found for it.
        const bool picked = std::any_of(picks.cbegin(), picks.cend(), [&found](const ResourceDownloadTask::Ptr &pick) {
            return isSameDownloadPick(*pick->getPack(), *found->pack);
        });
        if (picked)
            continue;
        // dependentOn receives the first of the versions that require this project, or stays empty
        // when the check recorded none. With versions a and b recorded, it is a.
        const auto entry = m_requiredBy.constFind(found->pack->projectId.toString());
        const QString dependentOn = entry != m_requiredBy.cend() && !entry->requiredByVersionIds.isEmpty()
                                        ? entry->requiredByVersionIds.first()
                                        : QString();
        addToSelection(found->pack, found->version, QStringLiteral("dependency"), dependentOn);
        m_addedDependencies.append(found->pack);
    }

    const QStringList warnings = task->warningList();
    if (warnings.isEmpty()) {
        showReview();
        return;
    }
    QMessageBox *box =
        SelectableMessageBox::create(this, tr("Warnings"), warnings.join(QLatin1Char('\n')), QMessageBox::Warning);
    connect(box, &QDialog::finished, box, &QObject::deleteLater);
    // Connected to finished, so the review follows however the warning is dismissed.
    connect(box, &QDialog::finished, this, &ResourceDownloadDialog::showReview);
    box->open();
}

// Shows the current picks, by then including the added dependencies, and keeps the same list in
// m_reviewed so that reviewFinished() judges exactly the rows the user saw.
void ResourceDownloadDialog::showReview()
{
    auto *review = new ReviewMessageBox(this);
    review->setResourceKind(m_resourcesName);
    m_reviewed = selectedDownloadTasks();
    // The sort ignores case and is stable: two picks of the same name stay in the order of their
    // pages.
    std::stable_sort(m_reviewed.begin(), m_reviewed.end(),
                     [](const ResourceDownloadTask::Ptr &a, const ResourceDownloadTask::Ptr &b) {
                         return a->getPack()->name.compare(b->getPack()->name, Qt::CaseInsensitive) < 0;
                     });
    for (const ResourceDownloadTask::Ptr &task : std::as_const(m_reviewed)) {
        const ModPlatform::IndexedPack &pack = *task->getPack();
        const ModPlatform::IndexedVersion &version = task->getVersion();
        const auto entry = m_requiredBy.constFind(pack.projectId.toString());
        const bool known = entry != m_requiredBy.cend();
        // The flag before the key is false only when the check has an entry for the project that
        // is marked maybeInstalled. A pick without an entry, such as one made while the check is
        // turned off, gets true.
        review->addResourceEntry({pack.name, version.fileName, reviewProviderText(pack.provider),
                                  known ? entry->requiredBy : QStringList(),
                                  ModPlatform::releaseTypeName(int(version.releaseType)),
                                  !known || !entry->maybeInstalled, reviewPickKey(pack)});
    }
    m_review = review;
    connect(review, &QDialog::finished, this, &ResourceDownloadDialog::reviewFinished);
    review->open();
}

// Ends the confirmation. Acceptance drops the unticked picks and accepts the dialog; another
// result takes back the added dependencies and leaves the dialog open for more picking.
void ResourceDownloadDialog::reviewFinished(int result)
{
    // The members are emptied before anything else, on both ways out, so that confirm() can start
    // again. The pointer is guarded and is null if the box has been destroyed, which is then
    // handled like a declined review.
    const QPointer<ReviewMessageBox> review = std::exchange(m_review, {});
    const QList<ResourceDownloadTask::Ptr> reviewed = std::exchange(m_reviewed, {});
    const QList<ModPlatform::IndexedPack::Ptr> added = std::exchange(m_addedDependencies, {});
    if (result != QDialog::Accepted || !review) {
        // Only what this confirmation added goes; the user's picks all stay, ticked or not.
        for (const ModPlatform::IndexedPack::Ptr &pack : added)
            removeFromSelection(*pack);
        return;
    }
    const QStringList unticked = review->uncheckedResourceKeys();
    for (const ResourceDownloadTask::Ptr &task : reviewed) {
        if (unticked.contains(reviewPickKey(*task->getPack())))
            removeFromSelection(*task->getPack());
    }
    accept();
}

// Hides the QWidget function of the same name, so the qualified call below is what yields the
// bytes to store. Without a geometry key nothing is stored, just as setupPages() restores nothing.
void ResourceDownloadDialog::saveGeometry()
{
    if (!m_geometryKey.isEmpty())
        WindowSettings::writeBytes(m_geometryKey, QDialog::saveGeometry());
}

void ResourceDownloadDialog::accept()
{
    saveGeometry();
    QDialog::accept();
}

// Escape and Cancel arrive here. Without picks the dialog closes at once; with picks it stays
// open, and only a Yes to the question closes it.
void ResourceDownloadDialog::reject()
{
    // A second attempt to close while the question is open is ignored, so that questions do not
    // pile up.
    if (m_closeQuestion)
        return;
    const qsizetype picks = selectedDownloadTasks().size();
    if (picks == 0) {
        saveGeometry();
        QDialog::reject();
        return;
    }
    QMessageBox *question = SelectableMessageBox::create(
        this, tr("Confirmation Needed"),
        tr("You have %1 selected resources.\nAre you sure you want to close this dialog?").arg(picks),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    m_closeQuestion = question;
    // Reading the clicked button after deleteLater() works because the box is deleted only once
    // control is back in the event loop. The pointer is cleared first, so a later attempt to close
    // can ask again.
    connect(question, &QMessageBox::finished, this, [this, question](int) {
        m_closeQuestion.clear();
        question->deleteLater();
        if (question->standardButton(question->clickedButton()) != QMessageBox::Yes)
            return;
        saveGeometry();
        // Calls the base class, since this class's own reject() would count the picks again and
        // ask once more.
        QDialog::reject();
    });
    question->open();
}

void ResourceDownloadDialog::selectedPageChanged(BasePage *previous, BasePage *selected)
{
    // There is no previous page at the first selection, and so no search text to carry over.
    if (!previous)
        return;
    auto *from = dynamic_cast<ResourcePage *>(previous);
    if (!from) {
        qCritical() << "Page '" << previous->displayName() << "' in ResourceDownloadDialog is not a ResourcePage!";
        return;
    }
    // The text follows the user to the other platform's page, so the same search need not be typed
    // twice.
    if (auto *to = dynamic_cast<ResourcePage *>(selected))
        to->searchEdit()->setText(from->searchEdit()->text());
}

// Looks up the page before altering the window, so a missing platform page leaves the title and
// buttons as they were. A provider other than FLAME is taken to mean the Modrinth page.
bool ResourceDownloadDialog::openProjectForVersionChange(const std::shared_ptr<Packwiz::V1::Mod> &metadata)
{
    if (!metadata)
        return false;
    const QString pageId = metadata->provider == ModPlatform::ResourceProvider::FLAME ? QStringLiteral("curseforge")
                                                                                      : QStringLiteral("modrinth");
    // Without that platform's page the id would be looked up on another platform.
    if (!showProviderPage(pageId)) {
        qWarning() << "No" << pageId << "page to change the version of" << metadata->name << "with";
        return false;
    }
    ResourcePage *page = currentResourcePage();
    if (!page)
        return false;
    setWindowTitle(tr("Change %1 version").arg(metadata->name));
    m_container->useCompactLayout();
    // Hidden because changing a version does not go through the review that the OK button opens.
    m_buttons.hide();
    page->openProject(metadata->projectId);
    return true;
}

} // namespace ResourceDownload
