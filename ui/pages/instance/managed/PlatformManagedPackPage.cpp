/*
 * Fetches the version list of a managed pack, puts it in a combo box and hands the chosen version,
 * or a local pack file, to confirmAndUpdate(). parseManagedPack() starts the job whose success
 * runs fillVersions(). From then on a row of the box and a position in m_pack->versions are the
 * same number, which is how chosenVersion() finds its entry. A failed or aborted job, or a box
 * without a choice, ends in setFailState().
 */
#include "ui/pages/instance/managed/PlatformManagedPackPage.h"

#include "minecraft/instances/BaseInstance.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>

PlatformManagedPackPage::PlatformManagedPackPage(BaseInstance *instance, const QString &helpPageId,
                                                 ModPlatform::ResourceProvider provider,
                                                 std::unique_ptr<ResourceAPI> api)
    : ManagedPackPage(instance, helpPageId, true), m_provider(provider), m_api(std::move(api))
{
    connect(m_versionsComboBox, &QComboBox::currentIndexChanged, this, &PlatformManagedPackPage::suggestVersion);
    connect(m_updateButton, &QPushButton::clicked, this, &PlatformManagedPackPage::update);
    connect(m_updateFromFileButton, &QPushButton::clicked, this, &PlatformManagedPackPage::updateFromFile);
}

PlatformManagedPackPage::~PlatformManagedPackPage()
{
    if (m_fetchJob && m_fetchJob->isRunning())
        m_fetchJob->abort();
}

QString PlatformManagedPackPage::packWebsiteUrl() const
{
    return ModPlatform::projectPageUrl(m_provider,
                                       QString::fromLatin1(QUrl::toPercentEncoding(m_instance->managedPackId())));
}

void PlatformManagedPackPage::parseManagedPack()
{
    qDebug() << "Parsing" << m_api->serviceName() << "pack";
    // fillVersions() sets m_loaded once the list is in, so a later call does not fetch it again.
    if (m_loaded)
        return;
    if (m_fetchJob && m_fetchJob->isRunning())
        m_fetchJob->abort();
    m_pack = std::make_shared<ModPlatform::IndexedPack>();
    m_pack->projectId = m_instance->managedPackId();
    m_pack->provider = m_provider;

    ResourceAPI::VersionSearchArgs args;
    // The request gets a copy of the pack, so filling m_pack->versions later does not alter what
    // the job was given.
    args.pack = std::make_shared<ModPlatform::IndexedPack>(*m_pack);
    args.type = ModPlatform::ResourceType::Modpack;
    args.includeChangelog = true;
    ResourceAPI::ResultHandlers<QList<ModPlatform::IndexedVersion>> handlers;
    handlers.onSucceed = [this](QList<ModPlatform::IndexedVersion> &versions) { fillVersions(versions); };
    handlers.onFail = [this](const QString &, int) { setFailState(); };
    handlers.onAbort = [this] { setFailState(); };
    // The handlers run on the job's signals, which this page outlives only while it holds the
    // job; the destructor aborts it first.
    m_fetchJob = m_api->getProjectVersions(args, handlers);
    // With no job there is nothing to wait for, so versionsRequested() must not announce a fetch.
    if (!m_fetchJob)
        return;
    versionsRequested();
    m_fetchJob->start();
}

void PlatformManagedPackPage::fillVersions(const QList<ModPlatform::IndexedVersion> &versions)
{
    // Stored before the rows are added: adding the first row can change the index and run
    // suggestVersion(), which reads this list.
    m_pack->versions = versions;
    m_pack->versionsLoaded = true;
    {
        // Clearing a filled box changes its index to -1. Unblocked, that would run
        // suggestVersion(), which finds no version and sets the fail state.
        const QSignalBlocker blocker(m_versionsComboBox);
        m_versionsComboBox->clear();
    }
    for (const ModPlatform::IndexedVersion &version : versions) {
        QString label = version.labelText();
        if (isInstalled(version))
            label = tr("%1 (Current)").arg(label);
        m_versionsComboBox->addItem(label, version.fileId);
    }
    // Needed for an empty list: no row was added, so no index change came, and chosenVersion()
    // returns null here, which sets the fail state.
    suggestVersion();
    m_loaded = true;
}

const ModPlatform::IndexedVersion *PlatformManagedPackPage::chosenVersion() const
{
    const int index = m_versionsComboBox->currentIndex();
    // Three versions allow the indexes 0 to 2, and the -1 of a box without a choice gives null.
    // The returned pointer leads into m_pack->versions, so it must not be kept once that list is
    // replaced.
    if (index < 0 || index >= m_pack->versions.size())
        return nullptr;
    return &m_pack->versions.at(index);
}

void PlatformManagedPackPage::suggestVersion()
{
    const ModPlatform::IndexedVersion *version = chosenVersion();
    if (!version) {
        setFailState();
        return;
    }
    showChangelog(*version);
    ManagedPackPage::suggestVersion();
}

void PlatformManagedPackPage::update()
{
    if (!m_instance)
        return;
    const QString url = m_instance->settingsObject()->value(QStringLiteral("ManagedPackURL")).toString().trimmed();
    // An instance with a recorded address but no pack id is updated from that address, whatever
    // the box shows, and no version id or name is passed on.
    if (m_instance->managedPackId().isEmpty() && !url.isEmpty()) {
        confirmAndUpdate(QUrl::fromUserInput(url), false, {}, {});
        return;
    }
    const ModPlatform::IndexedVersion *version = chosenVersion();
    if (!version) {
        setFailState();
        return;
    }
    confirmAndUpdate(QUrl(version->downloadUrl), true, version->fileId.toString(), recordedName(*version));
}

void PlatformManagedPackPage::updateFromFile()
{
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Choose update file"), QDir::homePath(), packFileFilter());
    // A cancelled dialog gives an empty name.
    if (file.isEmpty())
        return;
    confirmAndUpdate(QUrl::fromLocalFile(file), false, {}, {});
}
