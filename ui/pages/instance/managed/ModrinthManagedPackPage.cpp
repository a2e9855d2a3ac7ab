#include "ui/pages/instance/managed/ModrinthManagedPackPage.h"

#include "core/text/Markdown.h"
#include "core/text/StringUtils.h"
#include "minecraft/instances/BaseInstance.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>

ModrinthManagedPackPage::ModrinthManagedPackPage(BaseInstance *instance)
    : ManagedPackPage(instance, QStringLiteral("modrinth-managed-pack"), true)
{
    connect(m_versionsComboBox, &QComboBox::currentIndexChanged, this, &ModrinthManagedPackPage::suggestVersion);
    connect(m_updateButton, &QPushButton::clicked, this, &ModrinthManagedPackPage::update);
    connect(m_updateFromFileButton, &QPushButton::clicked, this, &ModrinthManagedPackPage::updateFromFile);
}

ModrinthManagedPackPage::~ModrinthManagedPackPage()
{
    if (m_fetchJob && m_fetchJob->isRunning())
        m_fetchJob->abort();
}

QString ModrinthManagedPackPage::packWebsiteUrl() const
{
    return ModPlatform::projectPageUrl(ModPlatform::ResourceProvider::MODRINTH,
                                       QString::fromLatin1(QUrl::toPercentEncoding(m_instance->managedPackId())));
}

void ModrinthManagedPackPage::parseManagedPack()
{
    qDebug() << "Parsing Modrinth pack";
    if (m_loaded)
        return;
    if (m_fetchJob && m_fetchJob->isRunning())
        m_fetchJob->abort();
    m_pack = std::make_shared<ModPlatform::IndexedPack>();
    m_pack->projectId = m_instance->managedPackId();

    ResourceAPI::VersionSearchArgs args;
    args.pack = std::make_shared<ModPlatform::IndexedPack>(*m_pack);
    args.type = ModPlatform::ResourceType::Modpack;
    args.includeChangelog = true;
    ResourceAPI::ResultHandlers<QList<ModPlatform::IndexedVersion>> handlers;
    handlers.onSucceed = [this](QList<ModPlatform::IndexedVersion> &versions) { fillVersions(versions); };
    handlers.onFail = [this](const QString &, int) { setFailState(); };
    handlers.onAbort = [this] { setFailState(); };
    // The handlers run on the job's signals, which this page outlives only while it holds the
    // job; the destructor aborts it first.
    m_fetchJob = m_api.getProjectVersions(args, handlers);
    if (!m_fetchJob)
        return;
    m_changelog->setPlainText(tr("Fetching changelogs..."));
    m_fetchJob->start();
}

void ModrinthManagedPackPage::fillVersions(const QList<ModPlatform::IndexedVersion> &versions)
{
    m_pack->versions = versions;
    m_pack->versionsLoaded = true;
    {
        const QSignalBlocker blocker(m_versionsComboBox);
        m_versionsComboBox->clear();
    }
    const QString installed = m_instance ? m_instance->managedPackVersionName() : QString();
    for (const ModPlatform::IndexedVersion &version : versions) {
        QString label = version.labelText();
        if (version.name == installed)
            label = tr("%1 (Current)").arg(label);
        m_versionsComboBox->addItem(label, version.fileId);
    }
    suggestVersion();
    m_loaded = true;
}

void ModrinthManagedPackPage::suggestVersion()
{
    const int index = m_versionsComboBox->currentIndex();
    if (m_pack->versions.isEmpty() || index < 0 || index >= m_pack->versions.size()) {
        setFailState();
        return;
    }
    m_changelog->setDescriptionHtml(StringUtils::fixHtmlListSpacing(renderMarkdownHtml(m_pack->versions.at(index).changelog)));
    ManagedPackPage::suggestVersion();
}

void ModrinthManagedPackPage::update()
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
    confirmAndUpdate(QUrl(version.downloadUrl), true, version.fileId.toString(), version.name);
}

void ModrinthManagedPackPage::updateFromFile()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Choose update file"), QDir::homePath(),
                                                      tr("Modrinth pack") + QStringLiteral(" (*.mrpack *.zip)"));
    if (file.isEmpty())
        return;
    confirmAndUpdate(QUrl::fromLocalFile(file), false, {}, {});
}
