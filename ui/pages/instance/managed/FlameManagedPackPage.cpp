#include "ui/pages/instance/managed/FlameManagedPackPage.h"

#include "core/text/StringUtils.h"
#include "minecraft/instances/BaseInstance.h"
#include "modplatform/flame/FlameAPI.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>

FlameManagedPackPage::FlameManagedPackPage(BaseInstance *instance)
    : ManagedPackPage(instance, QStringLiteral("curseforge-managed-pack"), true)
{
    connect(m_versionsComboBox, &QComboBox::currentIndexChanged, this, &FlameManagedPackPage::suggestVersion);
    connect(m_updateButton, &QPushButton::clicked, this, &FlameManagedPackPage::update);
    connect(m_updateFromFileButton, &QPushButton::clicked, this, &FlameManagedPackPage::updateFromFile);
}

FlameManagedPackPage::~FlameManagedPackPage()
{
    for (const Task::Ptr &job : {m_fetchJob, m_changelogJob}) {
        if (job) {
            job->disconnect(this);
            if (job->isRunning())
                job->abort();
        }
    }
}

QString FlameManagedPackPage::packWebsiteUrl() const
{
    return ModPlatform::projectPageUrl(ModPlatform::ResourceProvider::FLAME,
                                       QString::fromLatin1(QUrl::toPercentEncoding(m_instance->managedPackId())));
}

void FlameManagedPackPage::parseManagedPack()
{
    qDebug() << "Parsing Flame pack";
    if (m_loaded)
        return;
    if (m_fetchJob && m_fetchJob->isRunning())
        m_fetchJob->abort();
    m_pack = std::make_shared<ModPlatform::IndexedPack>();
    m_pack->projectId = m_instance->managedPackId();
    m_pack->provider = ModPlatform::ResourceProvider::FLAME;

    ResourceAPI::VersionSearchArgs args;
    args.pack = std::make_shared<ModPlatform::IndexedPack>(*m_pack);
    args.type = ModPlatform::ResourceType::Modpack;
    args.includeChangelog = true;
    ResourceAPI::ResultHandlers<QList<ModPlatform::IndexedVersion>> handlers;
    handlers.onSucceed = [this](QList<ModPlatform::IndexedVersion> &versions) { fillVersions(versions); };
    handlers.onFail = [this](const QString &, int) { setFailState(); };
    handlers.onAbort = [this] { setFailState(); };
    m_fetchJob = m_api.getProjectVersions(args, handlers);
    if (m_fetchJob)
        m_fetchJob->start();
}

void FlameManagedPackPage::fillVersions(const QList<ModPlatform::IndexedVersion> &versions)
{
    m_pack->versions = versions;
    m_pack->versionsLoaded = true;
    {
        const QSignalBlocker blocker(m_versionsComboBox);
        m_versionsComboBox->clear();
    }
    bool ok = false;
    const int installed = m_instance ? m_instance->managedPackVersionId().toInt(&ok) : 0;
    for (const ModPlatform::IndexedVersion &version : versions) {
        QString label = version.labelText();
        if (ok && version.fileId.toInt() == installed)
            label = tr("%1 (Current)").arg(label);
        m_versionsComboBox->addItem(label, version.fileId);
    }
    suggestVersion();
    m_loaded = true;
}

void FlameManagedPackPage::suggestVersion()
{
    const int index = m_versionsComboBox->currentIndex();
    if (m_pack->versions.isEmpty() || index < 0 || index >= m_pack->versions.size()) {
        setFailState();
        return;
    }
    // The changelog arrives later; the choice may have moved on by then.
    if (m_changelogJob) {
        m_changelogJob->disconnect(this);
        if (m_changelogJob->isRunning())
            m_changelogJob->abort();
    }
    m_changelog->setDescriptionHtml(QString());
    const int fileId = m_pack->versions.at(index).fileId.toInt();
    FlameAPI::ChangelogJob request = m_api.fileChangelog(m_instance->managedPackId().toInt(), fileId);
    m_changelogJob = request.job;
    if (m_changelogJob) {
        connect(m_changelogJob.get(), &Task::succeeded, this, [this, changelog = request.changelog] {
            if (!changelog->isEmpty())
                m_changelog->setDescriptionHtml(StringUtils::fixHtmlListSpacing(*changelog));
        });
        m_changelogJob->start();
    }
    ManagedPackPage::suggestVersion();
}

void FlameManagedPackPage::update()
{
    if (!m_instance)
        return;
    const QString url = m_instance->settingsObject()->value(QStringLiteral("ManagedPackURL")).toString().trimmed();
    if (m_instance->managedPackId().isEmpty() && !url.isEmpty()) {
        confirmAndUpdate(QUrl::fromUserInput(url), false, {}, {});
        return;
    }
    const int index = m_versionsComboBox->currentIndex();
    if (m_pack->versions.isEmpty() || index < 0 || index >= m_pack->versions.size()) {
        setFailState();
        return;
    }
    const ModPlatform::IndexedVersion &version = m_pack->versions.at(index);
    confirmAndUpdate(QUrl(version.downloadUrl), true, version.fileId.toString(), QString());
}

void FlameManagedPackPage::updateFromFile()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Choose update file"), QDir::homePath(),
                                                      tr("CurseForge pack") + QStringLiteral(" (*.zip)"));
    if (file.isEmpty())
        return;
    confirmAndUpdate(QUrl::fromLocalFile(file), false, {}, {});
}
