/*
 * Takes a pack from a search row to an install offer, in steps that share m_current. A chosen row
 * is copied there, metadataReplied adds the platform's record, and metadataLoaded shows it and
 * fills the version box. For a Solder pack metadataLoaded also asks for the build list;
 * onSolderLoaded stores that and runs metadataLoaded a second time. Both rounds end in
 * selectVersion, which makes or withdraws the offer. The requests go through startPageJob, which
 * lets a reply in only while m_pageJob is still its job and the choice serial is unchanged.
 */
#include "ui/pages/modplatform/technic/TechnicPage.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "modplatform/technic/SingleZipPackInstallTask.h"
#include "modplatform/technic/SolderPackInstallTask.h"
#include "modplatform/technic/SolderPackManifest.h"
#include "net/WebUrl.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/pages/modplatform/ModpackPageFrame.h"
#include "ui/pages/modplatform/technic/ListModel.h"
#include "ui/widgets/ProgressWidget.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Optional text members: missing or of another type, they are empty.
QString technicText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// A pack's record and the list of a pack's builds: kilobytes.
constexpr qint64 pageReplySizeCap = 8 * 1024 * 1024;

// Runs on a worker, as does readBuilds.
Expected<QJsonObject> readPackRecord(const QByteArray &bytes, const std::atomic_bool &)
{
    const auto document = Json::parseDocumentOrError(bytes, QStringLiteral("Document"));
    if (!document) {
        qWarning().noquote() << "Error while parsing JSON response from Technic" << document.error();
        qWarning() << bytes;
        return Unexpected(document.error());
    }
    // A document whose top level is not an object gives an empty object here; metadataReplied then
    // reports that it names no download.
    return document->object();
}

Expected<Technic::SolderPack> readBuilds(const QByteArray &bytes, const std::atomic_bool &)
{
    Technic::SolderPack pack;
    Expected<void> read;
    const auto document = Json::parseDocumentOrError(bytes, QStringLiteral("Document"));
    if (!document)
        read = Unexpected(document.error());
    else
        read = Technic::readSolderPack(pack, document->object());
    // Text that is not JSON and JSON that readSolderPack refuses both end in this branch. What had
    // been put into pack by then is dropped, so the page gets either a list read without error or
    // the message.
    if (!read) {
        qWarning().noquote() << "Error while parsing JSON response from Solder:" << read.error();
        qWarning() << bytes;
        return Unexpected(read.error());
    }
    return pack;
}

} // namespace

TechnicPage::TechnicPage(NewInstanceDialog *dialog) : QWidget(dialog), ModpackProviderBasePage(dialog)
{
    // The widgets must exist first: the rest of the constructor passes them on and connects to
    // them.
    buildForm();
    m_model = new Technic::ListModel(this);
    m_packView->setModel(m_model);

    ModpackPageFrame::setUpVersionBox(m_versionSelectionBox);
    ModpackPageFrame::delaySearch(m_searchTimer, m_searchEdit, this, [this] { triggerSearch(); },
                                  [this] { return m_packView; });
    // The cast relies on buildForm having given the page a QVBoxLayout as its own layout.
    m_fetchProgress = ModpackPageFrame::insertFetchProgress(this, static_cast<QVBoxLayout *>(layout()), 1);

    m_packView->setItemDelegate(new ProjectItemDelegate(this));
    // setModel gives the view a new selection model, so this connection must follow it. After a
    // later setModel call the page would no longer hear of row changes.
    connect(m_packView->selectionModel(), &QItemSelectionModel::currentChanged, this, &TechnicPage::onSelectionChanged);
    connect(m_versionSelectionBox, &QComboBox::currentTextChanged, this, &TechnicPage::onVersionSelectionChanged);
    connect(m_model, &Technic::ListModel::searchFailedMessage, this, &TechnicPage::showError);
}

TechnicPage::~TechnicPage()
{
    // Its handlers belong to this page; the job must not run on into a page that is gone.
    const NetJob::Ptr job = std::move(m_pageJob);
    if (job) {
        // Disconnected before the abort, so that a failed signal sent during abort() cannot reach
        // showError in a half-destroyed page.
        disconnect(job.get(), nullptr, this, nullptr);
        if (job->isRunning())
            job->abort();
    }
}

void TechnicPage::buildForm()
{
    setObjectName(QStringLiteral("TechnicPage"));
    resize(546, 405);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_searchEdit = ModpackPageFrame::addSearchField(this, verticalLayout);
    setSearchField(m_searchEdit);

    m_messageLabel = ModpackPageFrame::makeMessageLabel(this);
    verticalLayout->addWidget(m_messageLabel);

    m_packView = new QListView(this);
    // The metadata's description comes from strangers: shown through the one safe view, without
    // fetching its images.
    m_packDescription = ModpackPageFrame::addListRow(this, verticalLayout, m_packView, QSize(48, 48));

    auto *horizontalLayout2 = new QHBoxLayout;
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout2->addItem(new QSpacerItem(1, 1, QSizePolicy::Preferred, QSizePolicy::Minimum));
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("label"));
    m_versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalLayout2->addWidget(m_versionLabel);
    m_versionSelectionBox = new QComboBox(this);
    m_versionSelectionBox->setObjectName(QStringLiteral("versionSelectionBox"));
    horizontalLayout2->addWidget(m_versionSelectionBox);
    verticalLayout->addLayout(horizontalLayout2);
    // Last, because it sets texts on the search field and the version label made above.
    retranslate();
}

void TechnicPage::retranslate()
{
    m_searchEdit->setPlaceholderText(tr("Search and filter..."));
    m_versionLabel->setText(tr("Version selected:"));
}

void TechnicPage::opened()
{
    // While the page is closed, suggestCurrent and selectVersion return early, so a row chosen or
    // a reply received then has made no offer. This call makes up for it.
    suggestCurrent();
    triggerSearch();
}

void TechnicPage::triggerSearch()
{
    m_messageLabel->hide();
    // With the term of the last search, as when the page is opened again unchanged, the rows stay
    // and so does the chosen pack.
    if (m_model->searchWithTerm(m_searchEdit->text()))
        dropChoice();
    m_fetchProgress->watch(m_model->activeSearchJob().get());
}

// The rows go with a new search, and with them the choice: a reset of the model takes the current
// row without a word, so the page lets go of its pack itself when the row is gone already.
void TechnicPage::dropChoice()
{
    if (m_packView->currentIndex().isValid())
        m_packView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::ClearAndSelect);
    else if (m_choice.hasPack())
        onSelectionChanged(QModelIndex(), QModelIndex());
    m_packView->clearSelection();
}

void TechnicPage::onSelectionChanged(const QModelIndex &first, const QModelIndex &second)
{
    Q_UNUSED(second)
    const auto pack = m_model->data(first, Qt::UserRole).value<Technic::Modpack>();
    // m_current is a copy of the row's record. What the replies add stays in this copy and does
    // not go back to the model, so choosing another row discards it. A refused row leaves a
    // default Modpack, whose broken flag is true, and that is not offered.
    m_current = takeRow(first, pack.slug, m_versionSelectionBox) ? pack : Technic::Modpack();
    if (!m_choice.hasPack())
        return;
    m_messageLabel->hide();
    suggestCurrent();
}

void TechnicPage::suggestCurrent()
{
    if (!isOpened)
        return;
    if (m_current.broken) {
        withdrawOffer();
        return;
    }
    m_model->getLogo(m_current.logoName, m_current.logoUrl,
                     iconSuggestion(QStringLiteral("technic_"), m_current.logoName));
    // The record stays in m_current while its pack is chosen, so opening the page again does not
    // ask the platform for it a second time.
    if (m_current.metadataLoaded) {
        metadataLoaded();
        return;
    }
    const PlatformServices platforms = AppServices::platformServicesInUse();
    // The base is joined without a slash and must end in one. Percent-encoding keeps the slug
    // within one path segment: "a/b" becomes "a%2Fb". All three values go into a single arg call,
    // because chained calls scan text already inserted and would take the "%2" of "%2F" for a
    // place marker.
    const QString address = QStringLiteral("%1modpack/%2?build=%3")
                                .arg(platforms.technicApiBase,
                                     QString::fromLatin1(QUrl::toPercentEncoding(m_current.slug)),
                                     QString::fromLatin1(QUrl::toPercentEncoding(BuildInfo::current().technicApiBuild)));
    startPageJob<QJsonObject>(QStringLiteral("Technic::PackMeta(%1)").arg(m_current.name),
                              QUrl(address, QUrl::TolerantMode), &readPackRecord,
                              &TechnicPage::metadataReplied);
}

// Runs one request for the chosen pack and passes the handler what read made of the bytes. The
// handler gets an Expected, so it must deal with an unreadable reply itself; a failed job goes to
// showError without it.
template <typename T>
void TechnicPage::startPageJob(const QString &name, const QUrl &url, Net::ReplyReader<T> read,
                               void (TechnicPage::*handler)(const Expected<T> &))
{
    NetJob::Ptr job(new NetJob(name, AppServices::instance()->network()));
    auto [request, reading] = Net::makeReadingDownload<T>(url, Net::Request::ApiHeaders, std::move(read));
    request->setSizeCap(pageReplySizeCap);
    job->addRequest(request);
    // The handlers hold the job as a bare pointer and only compare it. A shared pointer kept in
    // the job's own connections would keep the job alive.
    NetJob *running = job.get();
    // Only the job the page holds answers, and only while its pack is chosen: one it replaced
    // says nothing more.
    const auto answers = [this, running, serial = m_choice.serial()] {
        return m_pageJob.get() == running && m_choice.isCurrent(serial);
    };
    // The init capture copies the handle out of the structured binding into the lambda, which
    // outlives this call and needs the value once the job has succeeded.
    connect(running, &Task::succeeded, this, [this, answers, handler, reading = reading] {
        if (answers())
            (this->*handler)(reading->value);
    });
    connect(running, &Task::failed, this, [this, answers](const QString &reason) {
        if (!answers())
            return;
        m_pageJob.reset();
        showError(reason);
    });
    // Stored before start(): answers() compares with m_pageJob, so a job that ended within start()
    // would otherwise be ignored.
    m_pageJob = job;
    m_choice.addRequest(job);
    job->start();
}

void TechnicPage::metadataReplied(const Expected<QJsonObject> &record)
{
    // Reset before anything else: metadataLoaded may store the Solder request in m_pageJob, and a
    // reset after it would let go of that job and make answers() refuse its reply.
    m_pageJob.reset();
    if (!record) {
        showError(
            tr("The Technic platform sent pack information that cannot be read: %1").arg(record.error()));
        return;
    }
    const QJsonObject &object = *record;
    // The url key must be present, though its value need not be text. A string is the archive's
    // address; with another value, such as null, the solder key must hold the API base as a
    // string. So a null url with a solder string gives a Solder pack, while a solder string
    // without a url key is refused. On each refusal metadataLoaded stays false, and selectVersion
    // does not offer the pack.
    if (!object.contains(QStringLiteral("url"))) {
        qWarning() << "Json doesn't contain an url key";
        showError(tr("The Technic platform names no download for %1.").arg(m_current.name));
        return;
    }
    const QJsonValue url = object.value(QStringLiteral("url"));
    if (url.isString()) {
        m_current.url = url.toString();
    } else {
        const QJsonValue solder = object.value(QStringLiteral("solder"));
        if (!solder.isString()) {
            qWarning() << "Json doesn't contain a valid url or solder key";
            showError(tr("The Technic platform names no download for %1.").arg(m_current.name));
            return;
        }
        m_current.url = solder.toString();
        m_current.isSolder = true;
    }
    m_current.minecraftVersion = technicText(object, "minecraft");
    m_current.websiteUrl = technicText(object, "platformUrl");
    m_current.author = technicText(object, "user");
    m_current.description = technicText(object, "description");
    m_current.currentVersion = technicText(object, "version");
    m_current.metadataLoaded = true;
    metadataLoaded();
}

void TechnicPage::metadataLoaded()
{
    // Name, author and address are put into HTML here, so they are escaped; a quote in the
    // address, for one, cannot end the href attribute. The description is HTML already and goes to
    // the view as it came.
    const QString name = m_current.name.toHtmlEscaped();
    QString text = m_current.websiteUrl.isEmpty()
                       ? name
                       : QStringLiteral("<a href=\"%1\">%2</a>").arg(m_current.websiteUrl.toHtmlEscaped(), name);
    if (!m_current.author.isEmpty())
        text += QStringLiteral("<br>") + tr(" by ") + m_current.author.toHtmlEscaped();
    text += QStringLiteral("<br><br>");
    m_packDescription->setDescription({.leadHtml = text,
                                       .text = m_current.description,
                                       .pageUrl = m_current.websiteUrl,
                                       .images = SafeHtml::Images::Drop});

    if (m_current.isSolder) {
        // The build address adds its own slash: a base ending in "api//" is cut to "api" and gives
        // "api/modpack/" and the slug. On the second round nothing is left to cut.
        while (m_current.url.endsWith(QLatin1Char('/')))
            m_current.url.chop(1);
        if (m_current.versionsLoaded) {
            // Added from the back, so the last build of the reply stands on top: 1.0, 1.1, 1.2 are
            // listed as 1.2, 1.1, 1.0.
            for (auto it = m_current.versions.crbegin(); it != m_current.versions.crend(); ++it)
                m_versionSelectionBox->addItem(*it);
            // With 1.1 recommended in that list, the index is 1 and that build is chosen. A
            // recommended build that is not listed gives -1, and the box keeps its selection.
            const int recommended = m_versionSelectionBox->findText(m_current.recommended, Qt::MatchExactly);
            if (recommended >= 0)
                m_versionSelectionBox->setCurrentIndex(recommended);
        } else {
            // Stands in until the builds arrive, so the pack can be offered at its current version
            // meanwhile. It stays when the request fails or is not made.
            m_versionSelectionBox->addItem(m_current.currentVersion);
            const QUrl solder(m_current.url, QUrl::TolerantMode);
            // The address comes from the platform's reply: the build list is asked only over https.
            if (WebUrl::isHttpsOrLoopback(solder)) {
                const QUrl builds(QStringLiteral("%1/modpack/%2")
                                      .arg(m_current.url, QString::fromLatin1(QUrl::toPercentEncoding(m_current.slug))),
                                  QUrl::TolerantMode);
                startPageJob<Technic::SolderPack>(
                    QStringLiteral("Technic::SolderMeta(%1)").arg(m_current.name), builds, &readBuilds,
                    &TechnicPage::onSolderLoaded);
            }
        }
    } else {
        m_versionSelectionBox->addItem(m_current.currentVersion);
    }
    // Called even though filling the box may have led here through currentTextChanged, so that the
    // offer does not depend on takeVersion accepting a change.
    selectVersion();
}

void TechnicPage::onSolderLoaded(const Expected<Technic::SolderPack> &pack)
{
    m_pageJob.reset();
    if (!m_current.isSolder)
        return;
    m_current.versions.clear();
    // Set before metadataLoaded runs again, which would otherwise request the builds anew and come
    // back here in a loop. An unreadable reply sets it too; the current version, in the box since
    // the first round, then stays the choice.
    m_current.versionsLoaded = true;
    if (!pack) {
        m_current.versions = {m_current.currentVersion};
        return;
    }
    m_current.recommended = pack->recommended;
    m_current.versions.append(pack->builds);
    m_versionSelectionBox->clear();
    metadataLoaded();
}

void TechnicPage::onVersionSelectionChanged(const QString &version)
{
    // Filling the box comes through here too: the first item added to an empty combo box becomes
    // current and emits currentTextChanged.
    if (takeVersion(version))
        selectVersion();
}

void TechnicPage::selectVersion()
{
    if (!isOpened)
        return;
    if (m_current.broken || !m_current.metadataLoaded || !m_choice.isComplete()) {
        withdrawOffer();
        return;
    }
    // This is the API base for a Solder pack and the archive for the others, so one check covers
    // both.
    const QUrl url(m_current.url, QUrl::TolerantMode);
    // The address comes from the platform's reply: only https is downloaded from.
    if (!WebUrl::isHttpsOrLoopback(url)) {
        withdrawOffer();
        showError(tr("%1 cannot be installed: its download address is not an https address.").arg(m_current.name));
        return;
    }
    // Each call makes a new task, because a Solder task is given its version when it is built. The
    // zip task takes none; there the chosen version goes only to the dialog.
    shared_qobject_ptr<InstanceTask> task;
    if (m_current.isSolder)
        task = makeShared<Technic::SolderPackInstallTask>(AppServices::instance()->network(), url, m_current.slug,
                                                          chosenVersion(), m_current.minecraftVersion);
    else
        task = makeShared<Technic::SingleZipPackInstallTask>(url, m_current.minecraftVersion);
    m_dialog->offerTaskWithVersion(m_current.name, chosenVersion(), task);
}

void TechnicPage::showError(const QString &reason)
{
    m_messageLabel->setText(reason);
    m_messageLabel->show();
}
