/*
 * Puts the questions of a running ATLauncher install to the user in windows that do not block, and
 * reports each answer through the callback that came with the question. A window can end by its
 * finished signal or by being destroyed, so both handlers share a flag, and whichever comes first
 * answers. Each question therefore creates its window, passes it to track, connects finished and
 * then opens it. Destroying this object deletes the windows still open without calling back.
 */
#include "ui/pages/modplatform/atlauncher/AtlUserInteractionSupportImpl.h"

#include "meta/VersionList.h"
#include "ui/dialogs/modpacks/BlockedModsDialog.h"
#include "ui/dialogs/instance/VersionSelectDialog.h"
#include "ui/pages/modplatform/atlauncher/AtlOptionalModDialog.h"
#include "ui/pages/modplatform/atlauncher/AtlOptionalModListModel.h"

#include <QMessageBox>

#include <utility>

AtlUserInteractionSupportImpl::AtlUserInteractionSupportImpl(QWidget *parent) : m_parentWidget(parent) {}

AtlUserInteractionSupportImpl::~AtlUserInteractionSupportImpl()
{
    // The install that asked is gone: its questions close unanswered.
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        // Null if the window was closed and deleted earlier, or went down with its parent widget.
        if (window) {
            // Must precede the delete: this object still receives signals here, so the destroyed
            // handler would otherwise report a cancellation to an install that no longer exists.
            disconnect(window, nullptr, this, nullptr);
            delete window.data();
        }
    }
}

// Remembers the window for the destructor and makes sure its question gets an answer even if it is
// destroyed without finishing, for example together with its parent. The caller's finished handler
// must set the same flag, or the later deletion of the closed window would answer a second time.
void AtlUserInteractionSupportImpl::track(QWidget *window, const std::shared_ptr<bool> &answered,
                                          std::function<void()> cancel)
{
    // Drops the entries of windows deleted since the last question, so the list does not grow with
    // each one.
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &QObject::destroyed, this, [answered, cancel = std::move(cancel)] {
        if (*answered)
            return;
        *answered = true;
        cancel();
    });
}

void AtlUserInteractionSupportImpl::selectOptionalMods(const ATLauncher::PackVersion &version,
                                                       const QList<ATLauncher::VersionMod> &mods,
                                                       std::function<void(std::optional<QStringList>)> done)
{
    auto *dialog = new AtlOptionalModDialog(m_parentWidget, version, mods);
    const auto answered = std::make_shared<bool>(false);
    track(dialog, answered, [done] { done(std::nullopt); });
    connect(dialog, &QDialog::finished, this, [dialog, done, answered](int result) {
        // Sets the flag and returns its old value in one step, so the callback runs only for the
        // first of the two handlers.
        if (std::exchange(*answered, true))
            return;
        if (result != QDialog::Accepted) {
            done(std::nullopt);
            return;
        }
        // The dialog can still be read here, as its deletion on close is deferred until after this
        // signal. Accepting with nothing checked gives an empty list, which differs from the
        // nullopt of a cancelled dialog.
        QStringList names;
        for (const ATLauncher::VersionMod &mod : dialog->model()->selectedMods())
            names.append(mod.name);
        done(names);
    });
    dialog->open();
}

// Finds the first recommended version in list order, or returns an empty string. With a game
// version of "1.20.1", an entry that requires "1.19.2", or names no Minecraft requirement, is
// passed over even if it is recommended; with an empty game version the requirements are not
// looked at.
QString AtlUserInteractionSupportImpl::preferredVersion(const Meta::VersionList &versions,
                                                        const QString &gameVersion)
{
    for (const Meta::Version::Ptr &version : versions.versions()) {
        if (!gameVersion.isEmpty()) {
            const Meta::RequireSet &required = version->requiredSet();
            const auto game = required.find(Meta::Require{QStringLiteral("net.minecraft"), {}, {}});
            if (game == required.end() || game->equals != gameVersion)
                continue;
        }
        if (version->isRecommended())
            return version->versionId();
    }
    return {};
}

void AtlUserInteractionSupportImpl::chooseLoaderVersion(const Meta::VersionList::Ptr &versions,
                                                        const QString &gameVersion,
                                                        std::function<void(const QString &)> done)
{
    // Without a list there is nothing to show, so the empty answer is given at once, before this
    // method returns.
    if (!versions) {
        done(QString());
        return;
    }
    auto *dialog =
        new VersionSelectDialog(versions.get(), QStringLiteral("Choose Version"), m_parentWidget, false);
    const auto answered = std::make_shared<bool>(false);
    track(dialog, answered, [done] { done(QString()); });
    if (gameVersion.isEmpty()) {
        dialog->setEmptyString(tr("No versions are currently available"));
    } else {
        dialog->setExactFilter(gameVersion);
        dialog->setEmptyString(tr("No versions are currently available for Minecraft %1").arg(gameVersion));
    }
    dialog->setEmptyErrorString(tr("Couldn't load or download the version lists!"));
    // If nothing suitable is recommended, the dialog opens without a preset version.
    if (const QString preferred = preferredVersion(*versions, gameVersion); !preferred.isEmpty())
        dialog->setCurrentVersion(preferred);
    // Closed without choosing (Escape, the window's close button) is no version: the install stops.
    connect(dialog, &QDialog::finished, this, [dialog, versions, done, answered](int result) {
        if (std::exchange(*answered, true))
            return;
        // Accepting with no version selected gives a null pointer, which is answered with an empty
        // string just like a cancelled dialog.
        const BaseVersion::Ptr chosen = result == QDialog::Accepted ? dialog->selectedVersion() : nullptr;
        done(chosen ? chosen->versionId() : QString());
    });
    dialog->openWithList();
}

void AtlUserInteractionSupportImpl::resolveBlockedMods(
    const QString &title, const QString &text, const QList<BlockedMod> &mods, const QString &hashType,
    std::function<void(std::optional<QList<BlockedMod>>)> done)
{
    // The dialog edits the list in place while it lives; the list lives as long as the answer.
    auto list = std::make_shared<QList<BlockedMod>>(mods);
    auto *dialog = new BlockedModsDialog(m_parentWidget, title, text, *list, hashType);
    const auto answered = std::make_shared<bool>(false);
    track(dialog, answered, [done] { done(std::nullopt); });
    // Capturing the list keeps the dialog's reference to it valid. Accepting returns it with the
    // dialog's edits; any other result gives nullopt and the edits are dropped.
    connect(dialog, &QDialog::finished, this, [list, done, answered](int result) {
        if (std::exchange(*answered, true))
            return;
        if (result != QDialog::Accepted) {
            done(std::nullopt);
            return;
        }
        done(*list);
    });
    dialog->open();
}

void AtlUserInteractionSupportImpl::showMessage(const QString &message, std::function<void()> done)
{
    auto *box =
        new QMessageBox(QMessageBox::Information, tr("Installing"), message, QMessageBox::Ok, m_parentWidget);
    // The pack's own text: shown as it is written, never as markup.
    box->setTextFormat(Qt::PlainText);
    const auto answered = std::make_shared<bool>(false);
    // A message has no cancelled outcome, so the same callback serves both ways of ending: the
    // install goes on however the box disappears.
    track(box, answered, done);
    connect(box, &QMessageBox::finished, this, [done, answered](int) {
        if (!std::exchange(*answered, true))
            done();
    });
    box->open();
}
