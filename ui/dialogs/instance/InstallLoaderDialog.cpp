/*
 * Installs a mod loader into a component list through a dialog with one page per loader. The page
 * container obtains the pages through getPages, and OK is enabled only while the visible page has
 * a version selected. Every way of closing the dialog ends in done, which on acceptance settles
 * conflicts first, then assigns the version and starts an online resolution. A cancelled conflict
 * question keeps the dialog open, so the user can choose again. The questions go through m_prompt,
 * which a caller can replace to answer them without a message box.
 */
#include "ui/dialogs/instance/InstallLoaderDialog.h"

#include "minecraft/ModLoaderComponents.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "ui/dialogs/instance/InstallLoaderPage.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/pages/PageContainer.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The uid under which the component metadata lists LiteLoader.
QString liteLoaderUid()
{
    // The table is keyed by uid, so finding the uid for a loader means walking the entries;
    // without a match the result is a null string.
    for (auto it = ModLoaderComponents::table.cbegin(); it != ModLoaderComponents::table.cend(); ++it) {
        if (it->loader == ModPlatform::LiteLoader)
            return it.key();
    }
    return {};
}

} // namespace

InstallLoaderDialog::InstallLoaderDialog(PackProfile *profile, const QString &preselect, QWidget *parent,
                                         ConflictPrompt prompt)
    : QDialog(parent), m_profile(profile), m_prompt(prompt ? std::move(prompt) : ConflictPrompt(askWithMessageBox))
{
    setWindowTitle(tr("Install Loader"));
    setWindowModality(Qt::WindowModal);
    resize(520, 347);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The container takes its pages from this dialog's getPages, which also fills m_pages; the
    // loop further down relies on that having happened.
    m_container = new PageContainer(this, QString(), this);
    m_container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_container);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 6, 6);
    m_refreshButton = new QPushButton(tr("&Refresh"), this);
    buttons->addWidget(m_refreshButton);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    buttons->addWidget(m_buttons);
    m_container->addButtons(buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_refreshButton, &QPushButton::clicked, this, [this] {
        // Only the visible page is reloaded; the other pages keep the lists they have.
        if (auto *page = dynamic_cast<InstallLoaderPage *>(m_container->selectedPage()))
            page->reloadList(true);
    });

    // A preselect that matches no page leaves the container's own initial selection standing.
    for (InstallLoaderPage *page : std::as_const(m_pages)) {
        if (page->id() == preselect)
            m_container->selectPage(page->id());
        connect(page, &VersionSelectWidget::selectedVersionChanged, this, [this, page] {
            // A page in the background can change its selection too, for example when its list
            // finishes loading; that must not switch OK for the page the user is looking at.
            if (m_container->selectedPage() == page)
                updateAcceptButton(page);
        });
    }
    connect(m_container, &PageContainer::selectedPageChanged, this,
            [this](BasePage *, BasePage *selected) { updateAcceptButton(selected); });

    if (auto *page = dynamic_cast<InstallLoaderPage *>(m_container->selectedPage()))
        page->searchBox()->setFocus();
    // The page was selected before selectedPageChanged was connected, so the button's first state
    // has to be set by hand.
    updateAcceptButton(m_container->selectedPage());
}

InstallLoaderDialog::~InstallLoaderDialog() = default;

QList<BasePage *> InstallLoaderDialog::getPages()
{
    // The lowest game version for the Fabric and Quilt pages: an instance on 1.12.2 gets an empty
    // list there, one on 1.14 or later gets the matching versions. The other pages pass an empty
    // Version, which means no minimum.
    const Version fabricFirst(QStringLiteral("1.14"));
    m_pages = {
        new InstallLoaderPage(QStringLiteral("net.neoforged"), QStringLiteral("neoforged"), tr("NeoForge"), Version(),
                              m_profile),
        new InstallLoaderPage(QStringLiteral("net.minecraftforge"), QStringLiteral("forge"), tr("Forge"), Version(),
                              m_profile),
        new InstallLoaderPage(QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("fabricmc"), tr("Fabric"),
                              fabricFirst, m_profile),
        new InstallLoaderPage(QStringLiteral("org.quiltmc.quilt-loader"), QStringLiteral("quiltmc"), tr("Quilt"),
                              fabricFirst, m_profile),
        new InstallLoaderPage(liteLoaderUid(), QStringLiteral("liteloader"), tr("LiteLoader"), Version(), m_profile),
    };
    // A list of derived pointers does not convert to a list of base pointers, so a new list is
    // built and each pointer is converted on its own.
    return {m_pages.cbegin(), m_pages.cend()};
}

QString InstallLoaderDialog::dialogTitle()
{
    return tr("Install Loader");
}

QPushButton *InstallLoaderDialog::okButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}

void InstallLoaderDialog::updateAcceptButton(BasePage *page)
{
    // A null page or one of another type fails the cast and disables OK.
    auto *loaderPage = dynamic_cast<InstallLoaderPage *>(page);
    okButton()->setEnabled(loaderPage && loaderPage->currentVersion());
}

// Overrides the point where accept and reject meet, so OK and a double click on a version take the
// same path. The order matters: conflicts are settled before the profile receives the new version,
// and the base done, which closes the dialog, comes last.
void InstallLoaderDialog::done(int result)
{
    auto *page = dynamic_cast<InstallLoaderPage *>(m_container->selectedPage());
    const BaseVersion::Ptr version = page ? page->currentVersion() : nullptr;
    // Rejection, or acceptance without a version, closes with the given result and leaves the
    // profile untouched.
    if (result != Accepted || !version) {
        QDialog::done(result);
        return;
    }
    const QString uid = page->id();
    const QString versionId = version->versionId();
    // Returning without calling the base done keeps the dialog open after a cancelled question.
    if (!resolveLoaderConflicts(uid, QStringLiteral("%1 %2").arg(page->displayName(), versionId)))
        return;

    if (const Component::Ptr existing = m_profile->findComponent(uid); existing && !existing->isEnabled())
        existing->setActive(true);
    m_profile->assignComponentVersion(uid, versionId, false);
    // Looked up again because the component may not have been in the profile before the
    // assignment. A disabled flag that is still set is cleared directly, so dataChanged has to be
    // emitted here for listeners to notice.
    if (const Component::Ptr component = m_profile->findComponent(uid); component && component->disabled) {
        component->disabled = false;
        emit component->dataChanged();
    }
    m_profile->startResolve(Meta::NetworkMode::Online);
    QDialog::done(Accepted);
}

bool InstallLoaderDialog::resolveLoaderConflicts(const QString &uid, const QString &installing)
{
    const auto entry = ModLoaderComponents::table.constFind(uid);
    // A uid missing from the table has no known conflicts, so the installation may go ahead.
    if (entry == ModLoaderComponents::table.cend())
        return true;
    // Collected before the first question, so that disabling or removing one component does not
    // disturb the search for the others.
    QList<Component::Ptr> conflicting;
    for (const QString &other : entry->knownConflicts) {
        const Component::Ptr component = m_profile->findComponent(other);
        if (component && component->isEnabled() && !component->isCustom())
            conflicting.append(component);
    }
    for (const Component::Ptr &component : std::as_const(conflicting)) {
        // The cached name can be empty; the uid then identifies the component in the question.
        const QString name = component->cachedName.isEmpty() ? component->uid() : component->cachedName;
        const QString existing = QStringLiteral("%1 %2").arg(name, component->cachedVersion);
        LoaderConflictQuestion question;
        // Both texts go into one arg call, which replaces the markers in a single pass: a percent
        // sign inside a component name is not taken for a marker, and %2 is filled in both places.
        question.text = tr("%1 is known to conflict with %2, which is enabled on this instance. Having both enabled "
                           "at the same time will likely break the instance.\n\nWhat would you like to do with %2?")
                            .arg(installing, existing);
        // An important component can be neither disabled nor uninstalled, leaving Keep and Cancel.
        // One that is there only as a dependency can be uninstalled but not disabled; any other
        // gets both choices.
        question.offerDisable = !component->important && !component->dependencyOnly;
        question.offerUninstall = !component->important;
        switch (m_prompt(this, question)) {
        case LoaderConflictAnswer::Keep:
            break;
        case LoaderConflictAnswer::Disable:
            // A supplied prompt may return an answer that was not offered; it counts as a
            // cancellation and the component stays as it is.
            if (!question.offerDisable)
                return false;
            component->setActive(false);
            m_profile->startResolve(Meta::NetworkMode::Online);
            break;
        case LoaderConflictAnswer::Uninstall:
            if (!question.offerUninstall)
                return false;
            m_profile->removeComponentByUid(component->uid());
            m_profile->startResolve(Meta::NetworkMode::Online);
            break;
        case LoaderConflictAnswer::Cancel:
            return false;
        }
    }
    return true;
}

LoaderConflictAnswer InstallLoaderDialog::askWithMessageBox(QWidget *parent, const LoaderConflictQuestion &question)
{
    // The box is deleted when this function returns, even though it has a parent, so repeated
    // questions do not pile up on the dialog.
    std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(parent, tr("Installing a second loader"),
                                                                  question.text, QMessageBox::Warning,
                                                                  QMessageBox::Cancel, QMessageBox::NoButton));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    const QAbstractButton *keep = box->addButton(tr("Keep it"), QMessageBox::AcceptRole);
    // Stays null when the choice is not offered, as does the uninstall button below.
    const QAbstractButton *disable =
        question.offerDisable ? box->addButton(tr("Disable it"), QMessageBox::ActionRole) : nullptr;
    const QAbstractButton *uninstall =
        question.offerUninstall ? box->addButton(tr("Uninstall it"), QMessageBox::DestructiveRole) : nullptr;
    box->exec();
    const QAbstractButton *clicked = box->clickedButton();
    // The null check is needed in the comparisons below: with no clicked button and no Disable
    // button, both pointers would be null and compare equal, turning a dismissed box into Disable.
    if (clicked && clicked == keep)
        return LoaderConflictAnswer::Keep;
    if (clicked && clicked == disable)
        return LoaderConflictAnswer::Disable;
    if (clicked && clicked == uninstall)
        return LoaderConflictAnswer::Uninstall;
    return LoaderConflictAnswer::Cancel;
}
