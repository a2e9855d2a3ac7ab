/*
 * Lets the user pick a Java runtime and downloads it. Choosing a major on a vendor's page builds
 * the list of that major's runtimes, and each change of the runtime selection makes InstallDialog
 * enable or disable Download. The recommended majors come from the instance or from the game's
 * runtime list, at once or after a load, and are handed to the pages, which filter by them.
 * Accepting ends in done(), which turns the selected Metadata into a download task and runs it
 * before the dialog closes.
 */
#include "ui/dialogs/InstallJavaDialog.h"

#include "core/AppServices.h"
#include "java/download/ArchiveDownloadTask.h"
#include "java/download/ManifestDownloadTask.h"
#include "java/download/Metadata.h"
#include "java/download/VersionList.h"
#include "meta/Index.h"
#include "meta/VersionList.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/pages/BasePage.h"
#include "ui/pages/PageContainer.h"
#include "ui/widgets/versions/VersionListView.h"
#include "ui/widgets/versions/VersionSelectWidget.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The strings are plain literals, so the table needs no set-up at run time. The name is only
// marked for translation here; getPages() translates it when it builds the page.
struct InstallJavaVendor {
    const char *name;
    const char *icon;
    // Serves as the metadata list to fetch, as the page's id and as the key by which javaPages()
    // finds the page again, so it must be unique in the table.
    const char *uid;
};

// The vendors in page order.
const InstallJavaVendor installJavaVendors[] = {
    {QT_TRANSLATE_NOOP("InstallJavaDialog", "Mojang"), "mojang", "net.minecraft.java"},
    {QT_TRANSLATE_NOOP("InstallJavaDialog", "Adoptium"), "adoptium", "net.adoptium.java"},
    {QT_TRANSLATE_NOOP("InstallJavaDialog", "Azul Zulu"), "azul", "com.azul.java"},
    {QT_TRANSLATE_NOOP("InstallJavaDialog", "IBM Semeru Open"), "openj9_hex_custom", "com.ibm.java"},
};

// The majors the game's own runtime list offers, as the major lists name them ("Java 21").
QStringList installJavaMajorsOf(const Meta::VersionList &list)
{
    // A list without rows gives no majors, which leaves the pages' filters open.
    QStringList majors;
    for (int row = 0; row < list.rowCount(); ++row)
        majors.append(list.data(list.index(row), BaseVersionList::JavaMajorRole).toString());
    return majors;
}

// The majors the instance's game version names as compatible, in its order.
QStringList installJavaMajorsOf(BaseInstance *instance)
{
    // Any link of this chain may be null: another kind of instance, no profile, no game component
    // or no version file. All of them end in an empty list, and the pages then show every major.
    auto *minecraft = dynamic_cast<MinecraftInstance *>(instance);
    PackProfile *profile = minecraft ? minecraft->packProfile() : nullptr;
    const Component::Ptr game = profile ? profile->findComponent(QStringLiteral("net.minecraft")) : nullptr;
    const VersionFile::Ptr file = game ? game->versionFile() : nullptr;
    QStringList majors;
    if (!file)
        return majors;
    // The text must equal what JavaMajorRole returns, as the filter compares the two: 17 and 21
    // become "Java 17" and "Java 21".
    for (const qint32 major : std::as_const(file->compatibleJavaMajors))
        majors.append(QStringLiteral("Java %1").arg(major));
    return majors;
}

} // namespace

namespace Java {

// One vendor: its major versions beside the runtimes of the chosen major.
class InstallJavaPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    // Both selectors start without a list: opened() attaches the majors and majorSelected() the
    // runtimes.
    InstallJavaPage(const QString &id, const QString &iconName, const QString &displayName)
        : m_id(id), m_iconName(iconName), m_displayName(displayName)
    {
        setObjectName(QStringLiteral("VersionSelectWidget"));
        auto *layout = new QHBoxLayout(this);
        layout->setObjectName(QStringLiteral("horizontalLayout"));
        layout->setContentsMargins(0, 0, 0, 0);

        m_majorVersionSelect = new VersionSelectWidget(this);
        m_majorVersionSelect->setObjectName(QStringLiteral("majorVersionSelect"));
        m_majorVersionSelect->setEmptyText(tr("No Java versions are currently available in the meta."));
        m_majorVersionSelect->setLoadErrorText(tr("Couldn't load or download the Java version lists!"));
        layout->addWidget(m_majorVersionSelect, 1);

        m_javaVersionSelect = new VersionSelectWidget(this);
        m_javaVersionSelect->setObjectName(QStringLiteral("javaVersionSelect"));
        m_javaVersionSelect->setEmptyText(tr("No Java versions are currently available for your OS."));
        m_javaVersionSelect->setLoadErrorText(tr("Couldn't load or download the Java version lists!"));
        // Stretch factors of 1 and 4 give the runtimes about four fifths of the width.
        layout->addWidget(m_javaVersionSelect, 4);

        connect(m_majorVersionSelect, &VersionSelectWidget::selectedVersionChanged, this,
                &InstallJavaPage::majorSelected);
        connect(m_javaVersionSelect, &VersionSelectWidget::selectedVersionChanged, this,
                &InstallJavaPage::selectionChanged);
    }

    QString id() const override { return m_id; }
    QString displayName() const override { return m_displayName; }
    QIcon icon() const override { return QIcon::fromTheme(m_iconName); }

    // The vendor's majors are fetched when the page is first shown, never for a page nobody
    // looks at.
    void opened() override
    {
        if (m_loaded)
            return;
        Meta::Index *index = AppServices::metaIndexInUse();
        // Returns with m_loaded still false, so the page tries again the next time it is opened.
        if (!index)
            return;
        m_majors = index->versionList(m_id);
        m_majors->setSupportedRoles(
            {BaseVersionList::JavaMajorRole, BaseVersionList::RecommendedRole, BaseVersionList::BaseVersionRole});
        m_majorVersionSelect->attachVersionList(m_majors.get());
        m_loaded = true;
    }

    void setParentContainer(BasePageContainer *parentContainer) override
    {
        BasePage::setParentContainer(parentContainer);
        // The container is known only by its page interface. If it is no widget, or is gone by the
        // time of the click, the pointer is null and a double click does nothing.
        QPointer<QWidget> containerWidget = dynamic_cast<QWidget *>(parentContainer);
        connect(m_javaVersionSelect->listView(), &QAbstractItemView::doubleClicked, this, [containerWidget] {
            if (!containerWidget)
                return;
            // accept() leads to InstallDialog::done(), so a double click on a runtime downloads it
            // without passing the Download button.
            if (auto *dialog = qobject_cast<QDialog *>(containerWidget->window()))
                dialog->accept();
        });
    }

    BaseVersion::Ptr selectedRuntime() const { return m_javaVersionSelect->currentVersion(); }
    QLineEdit *runtimeSearch() const { return m_javaVersionSelect->searchBox(); }

    // Fetches the lists shown again, bypassing what is stored; the runtimes only when a major
    // is chosen, as there are none to fetch before.
    void refresh()
    {
        // Null as long as the page has not been opened with a metadata index at hand.
        if (m_majors)
            m_majorVersionSelect->reloadList(true);
        if (m_runtimes)
            m_javaVersionSelect->reloadList(true);
    }

signals:
    // Sent when the runtime selection changes and when another major replaces the runtime list;
    // the dialog sets its Download button by it.
    void selectionChanged();

public slots:
    // May come long after the page is built, when the dialog's load of the game's runtime list
    // succeeds, so the filter is applied again each time.
    void setRecommendedMajors(const QStringList &majors)
    {
        m_recommendedMajors = majors;
        recommendedFilterChanged();
    }

    void setRecommend(bool recommend)
    {
        m_recommend = recommend;
        recommendedFilterChanged();
    }

    // An empty recommendation hides nothing, even with the filter on.
    void recommendedFilterChanged()
    {
        // With the filter on and "Java 21" recommended, only majors that read "Java 21" stay; with
        // it off an empty list goes in and all of them show.
        m_majorVersionSelect->applyFilter(BaseVersionList::JavaMajorRole,
                                          Filters::equalsAny(m_recommend ? m_recommendedMajors : QStringList()));
    }

private:
    void majorSelected(const BaseVersion::Ptr &version)
    {
        // A selection that is no Meta::Version, null included, leaves the current runtimes as they
        // are.
        auto major = std::dynamic_pointer_cast<Meta::Version>(version);
        if (!major)
            return;
        // Owned by the page, so the last list goes with it; earlier ones are deleted below, once
        // the selector shows the new one.
        auto *runtimes = new Java::VersionList(major, this);
        m_javaVersionSelect->attachVersionList(runtimes);
        // The selector has let go of the old list now.
        if (m_runtimes)
            m_runtimes->deleteLater();
        m_runtimes = runtimes;
        // Another list may change what selectedRuntime() returns, so Download has to be judged
        // again.
        emit selectionChanged();
    }

    QString m_id;
    QString m_iconName;
    QString m_displayName;
    VersionSelectWidget *m_majorVersionSelect = nullptr;
    VersionSelectWidget *m_javaVersionSelect = nullptr;
    Meta::VersionList::Ptr m_majors;
    QPointer<Java::VersionList> m_runtimes; // our child
    QStringList m_recommendedMajors;
    bool m_recommend = false;
    // Tells that the majors list was attached, not that its content has arrived.
    bool m_loaded = false;
};

InstallDialog::InstallDialog(const QString &uid, BaseInstance *instance, QWidget *parent) : QDialog(parent)
{
    // Must come first: javaPages() and the connections below need the container and its pages.
    setupUi();
    collectRecommendedMajors(instance);

    for (InstallJavaPage *page : javaPages()) {
        page->setRecommend(true);
        connect(page, &InstallJavaPage::selectionChanged, this, [this, page] { updateDownloadButton(page); });
        // Empty while the game's list is still loading; spreadRecommendedMajors() then delivers
        // the majors later.
        if (!m_recommendedMajors.isEmpty())
            page->setRecommendedMajors(m_recommendedMajors);
    }
    connect(m_container, &PageContainer::selectedPageChanged, this,
            [this](BasePage *, BasePage *selected) { updateDownloadButton(selected); });

    if (!uid.isEmpty())
        m_container->selectPage(uid);
    if (auto *page = dynamic_cast<InstallJavaPage *>(m_container->selectedPage()))
        page->runtimeSearch()->setFocus();
    // A page selected before the connection above was made sent its signal unheard, so the button
    // is set once by hand.
    updateDownloadButton(m_container->selectedPage());
}

InstallDialog::~InstallDialog() = default;

void InstallDialog::setupUi()
{
    setObjectName(QStringLiteral("InstallJavaDialog"));
    setWindowTitle(tr("Install Java"));
    setWindowModality(Qt::WindowModal);
    resize(840, 480);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog passes itself twice: as the provider whose getPages() supplies the pages, and as
    // the parent widget.
    m_container = new PageContainer(this, QString(), this);
    m_container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_container);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 6, 6);
    m_refreshButton = new QPushButton(tr("&Refresh"), this);
    buttons->addWidget(m_refreshButton);
    m_recommendedCheck = new QCheckBox(QStringLiteral("Recommended"), this);
    // Set before stateChanged is connected, so the pages don't hear of it. The constructor's
    // setRecommend(true) tells them instead, and the two must agree.
    m_recommendedCheck->setCheckState(Qt::Checked);
    buttons->addWidget(m_recommendedCheck);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the label changes: the button keeps its accept role, so a click still emits accepted
    // and reaches done().
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("Download"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    buttons->addWidget(m_buttons);
    m_container->addButtons(buttons);

    connect(m_refreshButton, &QPushButton::clicked, this, &InstallDialog::refreshSelectedPage);
    // Qt 6.4 has no checkStateChanged.
    connect(m_recommendedCheck, &QCheckBox::stateChanged, this, [this](int state) {
        for (InstallJavaPage *page : javaPages())
            page->setRecommend(state == Qt::Checked);
    });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Each call builds new pages without a parent, so the caller has to take them over. The
// translation context is spelled out because the names were marked under "InstallJavaDialog",
// which is not this class's name.
QList<BasePage *> InstallDialog::getPages()
{
    QList<BasePage *> pages;
    for (const InstallJavaVendor &vendor : installJavaVendors)
        pages.append(new InstallJavaPage(QLatin1String(vendor.uid), QLatin1String(vendor.icon),
                                         QCoreApplication::translate("InstallJavaDialog", vendor.name)));
    return pages;
}

QString InstallDialog::dialogTitle()
{
    return tr("Install Java");
}

QPushButton *InstallDialog::downloadButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}

void InstallDialog::collectRecommendedMajors(BaseInstance *instance)
{
    // An instance decides alone. If its game version names no majors, the game's runtime list is
    // not asked instead, and every major shows.
    if (instance) {
        m_recommendedMajors = installJavaMajorsOf(instance);
        return;
    }
    Meta::Index *index = AppServices::metaIndexInUse();
    if (!index)
        return;
    const Meta::VersionList::Ptr list = index->versionList(QStringLiteral("net.minecraft.java"));
    if (list->isReady()) {
        m_recommendedMajors = installJavaMajorsOf(*list);
        return;
    }
    // Kept in a member, so that the load outlives this function.
    m_majorsLoad = list->createLoadTask(false);
    const Task::Ptr &load = m_majorsLoad;
    // No task to wait for: the list is read as it stands.
    if (!load) {
        m_recommendedMajors = installJavaMajorsOf(*list);
        return;
    }
    // Connected before the start, as a task that finishes inside start() would otherwise go
    // unnoticed. Only success is handled: after a failed load the recommendation stays empty and
    // hides nothing.
    connect(load.get(), &Task::succeeded, this, [this, list] {
        m_recommendedMajors = installJavaMajorsOf(*list);
        spreadRecommendedMajors();
    });
    // The task may already be under way when it is handed out, and must not be started twice.
    if (!load->isRunning())
        load->start();
}

void InstallDialog::spreadRecommendedMajors()
{
    for (InstallJavaPage *page : javaPages())
        page->setRecommendedMajors(m_recommendedMajors);
}

QList<InstallJavaPage *> InstallDialog::javaPages() const
{
    QList<InstallJavaPage *> pages;
    for (const InstallJavaVendor &vendor : installJavaVendors) {
        // Looked up anew on each call; a uid without a Java page in the container is skipped, so
        // callers need no null check.
        if (auto *page = dynamic_cast<InstallJavaPage *>(m_container->getPage(QLatin1String(vendor.uid))))
            pages.append(page);
    }
    return pages;
}

void InstallDialog::updateDownloadButton(BasePage *page)
{
    auto *javaPage = dynamic_cast<InstallJavaPage *>(page);
    // False for a null page, a page of another type, no selection, or a selection that is no
    // downloadable Metadata.
    const bool runtime = javaPage && std::dynamic_pointer_cast<Metadata>(javaPage->selectedRuntime());
    downloadButton()->setEnabled(runtime);
}

void InstallDialog::refreshSelectedPage()
{
    // Pages other than the selected one keep their lists.
    if (auto *page = dynamic_cast<InstallJavaPage *>(m_container->selectedPage()))
        page->refresh();
}

void InstallDialog::showError(QWidget *parent, const QString &text)
{
    QMessageBox *box = SelectableMessageBox::create(parent, tr("Error"), text, QMessageBox::Warning, QMessageBox::Ok);
    // show() returns at once and no pointer to the box is kept, so it has to delete itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void InstallDialog::done(int result)
{
    // accept() and reject() both arrive here, as QDialog routes them through done(). Cancel and
    // Escape close without a download.
    if (result != Accepted) {
        QDialog::done(result);
        return;
    }
    auto *page = dynamic_cast<InstallJavaPage *>(m_container->selectedPage());
    const auto runtime = page ? std::dynamic_pointer_cast<Metadata>(page->selectedRuntime()) : nullptr;
    // Reachable although Download is disabled then, since a double click calls accept() directly.
    // Returning without QDialog::done() keeps the dialog open.
    if (!runtime)
        return;

    AppServices *services = AppServices::instance();
    // The name comes from downloaded metadata: it may only name a folder inside the Java folder.
    const auto folder = Metadata::runtimeFolder(services ? services->javaInstallDir() : QString(), runtime->name);
    if (!folder) {
        // The dialog stays open behind the box, so another runtime can be chosen.
        showError(this, QStringLiteral("Java download failed: %1").arg(folder.error()));
        return;
    }

    Task::Ptr task;
    // Both tasks take the same address, target folder and checksum; they differ in what the
    // address leads to, a manifest or an archive. An unknown type returns before anything has
    // started.
    switch (runtime->downloadType) {
    case DownloadType::Manifest:
        task = makeShared<ManifestDownloadTask>(QUrl(runtime->url), *folder, runtime->checksumType,
                                                runtime->checksumHash);
        break;
    case DownloadType::Archive:
        task = makeShared<ArchiveDownloadTask>(QUrl(runtime->url), *folder, runtime->checksumType,
                                               runtime->checksumHash);
        break;
    case DownloadType::Unknown:
        showError(this, tr("Could not determine Java download type!"));
        return;
    }

    // Both downloads build the runtime beside its folder and move it in only when complete, and
    // clear up after themselves: a failed or aborted download leaves an installed runtime of
    // that name as it was.
    // The dialog closes after the download: the box goes to its parent, which stays.
    connect(task.get(), &Task::failed, this, [this](const QString &reason) {
        showError(parentWidget(), QStringLiteral("Java download failed: %1").arg(reason));
    });
    ProgressDialog progress(this);
    progress.showSkipButton(tr("Abort"));
    // The outcome is read from the task right after this call, so it must not return before the
    // task has ended. The local pointer keeps the task alive until then.
    progress.runTaskModal(task.get());
    // The caller learns whether a runtime was installed; it reads the Java folder again either way.
    QDialog::done(task->wasSuccessful() ? Accepted : Rejected);
}

} // namespace Java

#include "InstallJavaDialog.moc"
