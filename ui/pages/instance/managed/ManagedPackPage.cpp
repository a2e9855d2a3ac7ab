/*
 * Shows an instance's modpack and runs its update. create() picks the page class from the pack
 * type, and opened() then fills the form: a pack without an id gets an editable URL, one with an
 * id gets its recorded details and goes on to the subclass through parseManagedPack(). An update
 * passes from confirmAndUpdate(), which asks and prepares the import task, to executeUpdate(),
 * which stages it behind a progress dialog, and ends in reportUpdateResult(). m_updateTask holds
 * the staged task while it runs, so that the destructor can stop it.
 */
#include "ui/pages/instance/managed/ManagedPackPage.h"

#include "core/AppServices.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceImportTask.h"
#include "minecraft/instances/tasks/InstanceStaging.h"
#include "ui/DesktopShell.h"
#include "ui/InstanceWindow.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/pages/instance/managed/FlameManagedPackPage.h"
#include "ui/pages/instance/managed/GenericManagedPackPage.h"
#include "ui/pages/instance/managed/ModrinthManagedPackPage.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

// Without AppServices, or without its Flame capability, a "flame" pack falls through to the
// generic page. The page is made without a parent widget, so the caller has to place or delete it.
ManagedPackPage *ManagedPackPage::create(BaseInstance *instance)
{
    const QString type = instance->managedPackType();
    if (type == QLatin1String("modrinth"))
        return new ModrinthManagedPackPage(instance);
    const AppServices *services = AppServices::instance();
    if (type == QLatin1String("flame") && services && (services->capabilities() & AppServices::SupportsFlame))
        return new FlameManagedPackPage(instance);
    return new GenericManagedPackPage(instance);
}

// The instance must not be null here, because its pack type is read at once. Later it may be
// destroyed before the page; m_instance is a QPointer and then turns null, which is why the other
// methods test it.
ManagedPackPage::ManagedPackPage(BaseInstance *instance, const QString &helpPageId, bool listedWhenManaged)
    : m_instance(instance), m_packType(instance->managedPackType()), m_helpPage(helpPageId),
      m_listedWhenManaged(listedWhenManaged)
{
    buildForm();
    // A retry is a fresh opening: the fail state's button goes away, the page counts as not
    // loaded, and the virtual opened() runs the subclass's version if it has one.
    connect(m_reloadButton, &QPushButton::clicked, this, [this] {
        m_reloadButton->setVisible(false);
        m_loaded = false;
        opened();
    });
    connect(m_changelog, &QTextBrowser::anchorClicked, this, &ManagedPackPage::followChangelogLink);
    // textChanged also fires for setText(), so filling the line in opened() writes the same
    // trimmed URL back to the settings. Typing stores the URL at every change, with no separate
    // save step.
    connect(m_urlLine, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_instance)
            m_instance->settingsObject()->setValue(QStringLiteral("ManagedPackURL"), text.trimmed());
    });
}

ManagedPackPage::~ManagedPackPage()
{
    // Nothing is reported for a page that is going away.
    if (m_updateTask) {
        // The order matters: abort() may end the task at once, and a handler still connected would
        // then show boxes and reset m_updateTask in the middle of the destruction.
        m_updateTask->disconnect(this);
        if (m_updateTask->isRunning())
            m_updateTask->abort();
    }
}

void ManagedPackPage::buildForm()
{
    setObjectName(QStringLiteral("ManagedPackPage"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 6, 0);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout_2"));

    m_packInformationBox = new QGroupBox(this);
    m_packInformationBox->setObjectName(QStringLiteral("packInformationBox"));
    m_packInformationBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *form = new QFormLayout(m_packInformationBox);
    form->setObjectName(QStringLiteral("formLayout_2"));
    const auto label = [this](const char *name) {
        auto *made = new QLabel(m_packInformationBox);
        made->setObjectName(QString::fromLatin1(name));
        return made;
    };
    m_packNameLabel = label("packNameLabel");
    m_packName = label("packName");
    // A QLabel guesses the format by default, so markup in a pack's name would be rendered. Plain
    // text shows it as written; the same holds for the version below.
    m_packName->setTextFormat(Qt::PlainText);
    m_packVersionLabel = label("packVersionLabel");
    m_packVersion = label("packVersion");
    m_packVersion->setTextFormat(Qt::PlainText);
    m_packVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_packVersion->setCursor(Qt::IBeamCursor);
    m_packOriginLabel = label("packOriginLabel");
    m_packOrigin = label("packOrigin");
    // This label has to be rich text for its link, so whatever is put into it must be escaped
    // first, as opened() does.
    m_packOrigin->setTextFormat(Qt::RichText);
    m_packOrigin->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_packOrigin->setCursor(Qt::IBeamCursor);
    // Only web links open, through the one opener.
    connect(m_packOrigin, &QLabel::linkActivated, this, [](const QString &link) { DesktopShell::openWebUrl(QUrl(link)); });
    form->addRow(m_packNameLabel, m_packName);
    form->addRow(m_packVersionLabel, m_packVersion);
    form->addRow(m_packOriginLabel, m_packOrigin);
    column->addWidget(m_packInformationBox);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_updateToVersionLabel = new QLabel(this);
    m_updateToVersionLabel->setObjectName(QStringLiteral("updateToVersionLabel"));
    m_updateToVersionLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_versionsComboBox = new QComboBox(this);
    m_versionsComboBox->setObjectName(QStringLiteral("versionsComboBox"));
    auto *popup = new QListView(m_versionsComboBox);
    popup->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    popup->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_versionsComboBox->setView(popup);
    m_urlLine = new QLineEdit(this);
    m_urlLine->setObjectName(QStringLiteral("urlLine"));
    m_updateButton = new QPushButton(this);
    m_updateButton->setObjectName(QStringLiteral("updateButton"));
    // The button stays disabled until suggestVersion() or the local-pack branch of opened()
    // enables it. While it is disabled and nothing is loaded, retranslate() labels it as fetching.
    m_updateButton->setEnabled(false);
    m_updateButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_updateFromFileButton = new QPushButton(this);
    m_updateFromFileButton->setObjectName(QStringLiteral("updateFromFileButton"));
    m_updateFromFileButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_updateToVersionLabel, m_versionsComboBox, m_urlLine,
                                                            m_updateButton, m_updateFromFileButton})
        row->addWidget(widget);
    column->addLayout(row);

    m_changelogBox = new QGroupBox(this);
    m_changelogBox->setObjectName(QStringLiteral("changelogBox"));
    m_changelogBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *changelogLayout = new QVBoxLayout(m_changelogBox);
    changelogLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    m_changelog = new ProjectDescriptionPage(m_changelogBox);
    m_changelog->setObjectName(QStringLiteral("changelogTextBrowser"));
    // With this off, QTextBrowser does not load a clicked link as its own document, which would
    // replace the changelog. It still emits anchorClicked, which followChangelogLink() handles.
    m_changelog->setOpenLinks(false);
    m_changelog->setOpenExternalLinks(false);
    changelogLayout->addWidget(m_changelog);
    column->addWidget(m_changelogBox);
    grid->addLayout(column, 0, 0);

    m_reloadButton = new QPushButton(this);
    m_reloadButton->setObjectName(QStringLiteral("reloadButton"));
    m_reloadButton->setVisible(false);
    grid->addWidget(m_reloadButton, 1, 0);
    // This must come last, since retranslate() uses the widgets made above without testing them.
    // During construction the call reaches this class's version, not a subclass's override.
    retranslate();
}

void ManagedPackPage::retranslate()
{
    m_packInformationBox->setTitle(tr("Pack Information"));
    m_packNameLabel->setText(tr("Pack Name:"));
    // The placeholder goes only into an empty label, so a change of language does not overwrite
    // the pack name that opened() has set.
    if (m_packName->text().isEmpty())
        m_packName->setText(tr("placeholder"));
    m_packVersionLabel->setText(tr("Current version:"));
    m_packOriginLabel->setText(tr("Provider information:"));
    m_updateToVersionLabel->setText(tr("Update to version:"));
    // An enabled button got its text from opened() or suggestVersion(), and this must not turn it
    // back into a fetching notice.
    if (!m_loaded && !m_updateButton->isEnabled())
        m_updateButton->setText(tr("Fetching versions..."));
    m_updateFromFileButton->setText(tr("Update From File"));
    m_changelogBox->setTitle(tr("Changelog"));
    m_changelog->setPlaceholderText(tr("No changelog available for this version!"));
    m_reloadButton->setText(tr("Reload page"));
}

QString ManagedPackPage::displayName() const
{
    if (m_packType == QLatin1String("flame"))
        return QStringLiteral("CurseForge");
    if (m_packType.isEmpty())
        return {};
    // Only the first letter is raised, so "modrinth" becomes "Modrinth". The test for an empty
    // type above keeps at(0) within the string.
    return m_packType.at(0).toUpper() + m_packType.mid(1);
}

QIcon ManagedPackPage::icon() const
{
    return QIcon::fromTheme(m_packType);
}

bool ManagedPackPage::shouldDisplay() const
{
    return m_listedWhenManaged && m_instance && m_instance->isManagedPack();
}

void ManagedPackPage::opened()
{
    if (!m_instance)
        return;
    // An empty id marks a pack with no platform record: there is no version to list, so the URL
    // line takes the place of the version box. The return below skips parseManagedPack(), and the
    // update button is enabled here rather than by suggestVersion().
    if (m_instance->managedPackId().isEmpty()) {
        for (QWidget *widget : std::initializer_list<QWidget *>{m_packVersionLabel, m_packVersion, m_packOriginLabel,
                                                                m_packOrigin, m_versionsComboBox})
            widget->setVisible(false);
        m_updateToVersionLabel->setText(tr("URL:"));
        m_updateButton->setText(tr("Update Pack"));
        m_updateButton->setEnabled(true);
        m_urlLine->setText(m_instance->settingsObject()->value(QStringLiteral("ManagedPackURL")).toString().trimmed());
        m_packName->setText(m_instance->instanceName());
        m_changelog->setPlainText(
            tr("This is a local modpack.\nThis can be updated either using a file in %1 format or an URL.\nDo not use a "
               "different format than the one mentioned as it may break the instance.\nMake sure you also trust the "
               "URL.\n")
                .arg(displayName()));
        return;
    }
    m_urlLine->setVisible(false);
    m_packName->setText(m_instance->managedPackName());
    m_packVersion->setText(m_instance->managedPackVersionName());
    // The ids come from the pack's record: escaped, and encoded where they join the address.
    const QString site = packWebsiteUrl();
    // The quotes around the address are part of the argument, so a translation cannot lose them,
    // and toHtmlEscaped() turns quotes inside the address into entities that cannot end the
    // attribute. The values go into one arg() call, which replaces the markers in a single pass:
    // an id that contains "%2" stays as it is, where chained calls would fill it in.
    m_packOrigin->setText(tr("Website: <a href=%1>%2</a>    |    Pack ID: %3    |    Version ID: %4")
                              .arg(QStringLiteral("\"") + site.toHtmlEscaped() + QStringLiteral("\""),
                                   displayName().toHtmlEscaped(), m_instance->managedPackId().toHtmlEscaped(),
                                   m_instance->managedPackVersionId().toHtmlEscaped()));
    // The base version does nothing; a subclass loads its versions here, after the recorded
    // details are already on show.
    parseManagedPack();
}

void ManagedPackPage::suggestVersion()
{
    m_updateButton->setText(tr("Update Pack"));
    m_updateButton->setEnabled(true);
}

void ManagedPackPage::setFailState()
{
    qDebug() << "Setting fail state!";
    {
        // clear() and addItem() change the current index. Unblocked, the box would announce the
        // failure text as a chosen version. The blocker ends with the braces, so later changes
        // signal again.
        const QSignalBlocker blocker(m_versionsComboBox);
        m_versionsComboBox->clear();
        m_versionsComboBox->addItem(tr("Failed to search for available versions."));
    }
    m_changelog->setPlainText(tr("Failed to request changelog data for this modpack."));
    m_updateButton->setText(tr("Cannot update!"));
    m_updateButton->setEnabled(false);
    // The way out of the fail state: a click on this button hides it and runs opened() again.
    m_reloadButton->setVisible(true);
}

QString ManagedPackPage::renamedForVersion(const QString &instanceName, const QString &recordedVersion,
                                           const QString &newVersion)
{
    // Replacing every occurrence would turn "Server 1 pack 1" into "Server 2 pack 2", and an
    // empty recorded name would insert the new one between every letter.
    if (recordedVersion.isEmpty() || !instanceName.endsWith(recordedVersion))
        return instanceName;
    // For example, "My Pack 1.2" with the recorded version "1.2" and the new version "1.3" keeps
    // its first 11 - 3 = 8 characters, "My Pack ", and becomes "My Pack 1.3".
    return instanceName.left(instanceName.size() - recordedVersion.size()) + newVersion;
}

// An empty versionName means that the target version is not known by name. The question then
// speaks of "a new version", the instance keeps its name, and the final message falls back to
// versionId.
void ManagedPackPage::confirmAndUpdate(const QUrl &packUrl, bool fromPlatformList, const QString &versionId,
                                       const QString &versionName)
{
    if (!m_instance)
        return;
    const QString text =
        !versionName.isEmpty()
            ? tr("You are about to update the modpack to version \"%1\".\nIrreversible changes may be made to the "
                 "instance's files.\nAs such, it is strongly recommended to create a backup copy of the "
                 "instance.\n\nAre you sure?")
                  .arg(versionName)
            : tr("You are about to update the modpack to a new version.\nIrreversible changes may be made to the "
                 "instance's files.\nAs such, it is strongly recommended to create a backup copy of the "
                 "instance.\n\nAre you sure?");
    bool yes = false;
    // A confirmation set from outside replaces the message box entirely, so an update can be
    // driven without a modal dialog.
    if (m_confirmation) {
        yes = m_confirmation(tr("Confirm Update"), text);
    } else {
        // No is the default button, and any result other than Yes, such as closing the box,
        // cancels the update before a task is made.
        const std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
            this, tr("Confirm Update"), text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
        yes = box->exec() == QMessageBox::Yes;
    }
    if (!yes)
        return;

    // These entries tie the import to the existing instance and the chosen version. The instance
    // is named by the last part of its root path: a root ending in "instances/My Pack" gives "My
    // Pack".
    auto extra = std::make_shared<QMap<QString, QString>>();
    extra->insert(QStringLiteral("pack_id"), m_instance->managedPackId());
    extra->insert(QStringLiteral("pack_version_id"), versionId);
    extra->insert(QStringLiteral("original_instance_id"), QDir(m_instance->instanceRoot()).dirName());
    shared_qobject_ptr<InstanceImportTask> task(new InstanceImportTask(packUrl, fromPlatformList, this, extra));
    if (versionName.isEmpty()) {
        task->setModifiedName(m_instance->instanceName());
    } else {
        // With a known version, the task gets the pack's own name and version as its base, while
        // the modified name carries on the user's name for the instance with its trailing version
        // replaced.
        task->setBaseName(m_instance->managedPackName());
        task->setBaseVersion(versionName);
        task->setModifiedName(renamedForVersion(m_instance->instanceName(), m_instance->managedPackVersionName(), versionName));
    }
    // The group is looked up in the instance list, so without a list it is left unset.
    // executeUpdate() refuses to run in that case anyway.
    if (m_instanceList)
        task->setGroupName(m_instanceList->groupNameOf(m_instance->id()));
    task->setIconKey(m_instance->iconName());
    task->setAskSimilarPack(false);
    executeUpdate(task, versionName.isEmpty() ? versionId : versionName);
}

// Returns as soon as the dialog is open; the result arrives through the signals connected here.
// They are connected before openForTask(), so that even a task which ends at once is reported.
void ManagedPackPage::executeUpdate(const shared_qobject_ptr<InstanceTask> &task, const QString &versionName)
{
    if (!m_instanceList) {
        showBox(this, QMessageBox::Critical, tr("Error"), tr("The instance list is not available."));
        reportUpdateResult(false, versionName);
        return;
    }
    auto staging = makeShared<InstanceStaging>(m_instanceList, task, AppServices::instance()
                                                                         ? AppServices::instance()->globalSettings()
                                                                         : nullptr);
    auto *dialog = new ProgressDialog(this);
    dialog->showSkipButton(ProgressDialog::tr("Abort"));
    // This box gives the reason for the failure. The general failure message comes in addition,
    // from reportUpdateResult() after finished.
    connect(staging.get(), &Task::failed, this, [this](const QString &reason) {
        showBox(this, QMessageBox::Critical, tr("Error"), reason);
    });
    // The warnings belong to the inner task, not to the staging around it, so the lambda holds a
    // reference to that task to read them at the end.
    connect(staging.get(), &Task::succeeded, this, [this, task] {
        const QStringList warnings = task->warningList();
        if (!warnings.isEmpty())
            showBox(this, QMessageBox::Warning, tr("Warnings"), warnings.join(QLatin1Char('\n')));
    });
    // The lambda takes a plain pointer: a shared one, stored in a connection of the very task it
    // points to, would keep that task alive for good.
    Task *raw = staging.get();
    connect(raw, &Task::finished, this, [this, raw, dialog, versionName] {
        // The outcome is read before m_updateTask is reset, because the task may not outlive the
        // page's reference to it.
        const bool succeeded = raw->wasSuccessful();
        dialog->deleteLater();
        m_updateTask.reset();
        reportUpdateResult(succeeded, versionName);
    });
    // The member is set before the dialog opens the task. If the task ended inside openForTask()
    // and the member were set afterwards, the reset above would come too early and the page would
    // keep a finished task.
    m_updateTask = staging;
    dialog->openForTask(raw);
}

// Also called directly by executeUpdate() when there is no instance list. On failure the window
// stays open, so the user can try again. Both boxes are made without a parent, since one parented
// to the page would go away with it once the window is closed.
void ManagedPackPage::reportUpdateResult(bool succeeded, const QString &versionName)
{
    if (succeeded && m_instanceWindow)
        m_instanceWindow->close();
    // The version the update went to: the instance's record may be gone with its old files.
    if (succeeded)
        showBox(nullptr, QMessageBox::Information, tr("Update Successful"),
                tr("The instance updated to pack version %1 successfully.").arg(versionName));
    else
        showBox(nullptr, QMessageBox::Critical, tr("Update Failed"),
                tr("The instance failed to update to pack version %1. Please check launcher logs for more "
                   "information.")
                    .arg(versionName));
}

void ManagedPackPage::followChangelogLink(const QUrl &link)
{
    // The view opens web links itself; relative ones are the platform's link-out pages, which
    // carry the real address in "remoteUrl". A changelog is outside text: only web links leave.
    if (!link.scheme().isEmpty())
        return;
    // The address may be encoded twice, so it is decoded twice: "%253A" becomes "%3A" from the
    // query and ":" in the next step.
    const QString remote = QUrlQuery(link).queryItemValue(QStringLiteral("remoteUrl"), QUrl::FullyDecoded);
    const QUrl target(QUrl::fromPercentEncoding(remote.toUtf8()));
    // A relative link without "remoteUrl" yields an empty address and opens nothing.
    if (target.isValid() && !target.isEmpty())
        DesktopShell::openWebUrl(target);
}

// show() does not block, so the task handlers that call this return at once. With no parent to
// delete the box, WA_DeleteOnClose is what frees it. The icon comes as an int holding a
// QMessageBox::Icon value, which keeps QMessageBox out of the header.
void ManagedPackPage::showBox(QWidget *parent, int icon, const QString &title, const QString &text)
{
    QMessageBox *box = SelectableMessageBox::create(parent, title, text, QMessageBox::Icon(icon), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}
