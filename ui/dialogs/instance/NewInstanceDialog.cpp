/*
 * Collects name, group, folder, icon and a creation task for a new instance, and leaves running
 * the task to the caller. Pages push their choice in through offerTask and the icon methods;
 * updateDialogState then enables OK when there is both a task and a name. A pack's logo stays a
 * pending path and name until importIconNow turns it into an icon key. On OK, accept checks the
 * folder, lets the pages agree, imports the icon and closes the page; the caller then reads the
 * getters and takes the task with extractTask.
 */
#include "ui/dialogs/instance/NewInstanceDialog.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "ui/WindowSettings.h"
#include "ui/dialogs/instance/IconPickerDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/icons/IconList.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/modplatform/CustomPage.h"
#include "ui/pages/modplatform/ImportPage.h"
#include "ui/pages/modplatform/atlauncher/AtlPage.h"
#include "ui/pages/modplatform/flame/FlamePage.h"
#include "ui/pages/modplatform/ftb/FtbPage.h"
#include "ui/pages/modplatform/import_ftb/ImportFTBPage.h"
#include "ui/pages/modplatform/legacy_ftb/Page.h"
#include "ui/pages/modplatform/modrinth/ModrinthPage.h"
#include "ui/pages/modplatform/technic/TechnicPage.h"

#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace {

// Without settings the result is an invalid QVariant, which reads as an empty string or list, so
// callers need no null check of their own.
QVariant newInstanceDialogSetting(const NewInstanceServices &services, const QString &id)
{
    return services.settings ? services.settings->value(id) : QVariant();
}

} // namespace

NewInstanceDialog::NewInstanceDialog(const NewInstanceServices &services, const QString &initialGroup,
                                     const QString &url, const QMap<QString, QString> &extraInfo,
                                     QWidget *parent)
    : QDialog(parent), m_services(services)
{
    createForm();
    m_nameEdit->installEventFilter(this);

    refreshInstanceDirs();
    // The item data are canonical paths, so the stored setting must match one exactly, including
    // case. If it does not, findData gives -1 and qMax selects the first entry.
    const int lastDir = m_dirBox->findData(
        newInstanceDialogSetting(m_services, QStringLiteral("LastUsedInstDirForNewInstance")).toString(),
        Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_dirBox->setCurrentIndex(qMax(lastDir, 0));

    setWindowIcon(QIcon::fromTheme(QStringLiteral("new")));
    if (m_services.icons)
        m_iconButton->setIcon(m_services.icons->iconFor(m_iconKey));
    fillGroups(initialGroup);

    // The buttons exist before the container: its first page may offer a task as it opens.
    m_buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    m_container = new PageContainer(this, QString(), this);
    placeContainer();
    connect(m_container, &PageContainer::selectedPageChanged, this, [this] { updateDialogState(); });

    QPushButton *ok = m_buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setText(tr("OK"));
    connect(ok, &QPushButton::clicked, this, &NewInstanceDialog::accept);
    // Push buttons in a dialog are auto-default and would take over the Enter key when focused.
    // Switching that off for Cancel and Help keeps Enter on OK.
    QPushButton *cancel = m_buttons->button(QDialogButtonBox::Cancel);
    cancel->setDefault(false);
    cancel->setAutoDefault(false);
    cancel->setText(tr("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &NewInstanceDialog::reject);
    QPushButton *help = m_buttons->button(QDialogButtonBox::Help);
    help->setDefault(false);
    help->setAutoDefault(false);
    help->setText(tr("Help"));
    connect(help, &QPushButton::clicked, m_container, &PageContainer::help);

    if (!url.isEmpty())
        openLink(url, extraInfo);
    updateDialogState();
    // Runs after the pages and buttons are in place, so the restored size applies to the finished
    // layout.
    restoreSize();
    // Connected last: the selections made so far carry no search term.
    connect(m_container, &PageContainer::selectedPageChanged, this, &NewInstanceDialog::selectedPageChanged);
}

NewInstanceDialog::~NewInstanceDialog() = default;

void NewInstanceDialog::createForm()
{
    setObjectName(QStringLiteral("NewInstanceDialog"));
    setWindowTitle(tr("New Instance"));
    setWindowModality(Qt::ApplicationModal);
    resize(730, 157);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout_2"));

    m_iconButton = new QToolButton(this);
    m_iconButton->setObjectName(QStringLiteral("iconButton"));
    m_iconButton->setIconSize(QSize(80, 80));
    grid->addWidget(m_iconButton, 0, 0, 3, 1);

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("instNameTextBox"));
    m_nameEdit->setMaxLength(128);
    m_groupBox = new QComboBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    m_groupBox->setEditable(true);
    m_dirBox = new QComboBox(this);
    m_dirBox->setObjectName(QStringLiteral("instDirBox"));
    // The order of the rows sets the grid row and picks the name from labelNames. Another row
    // needs a name there too, and a larger row span for the icon button, which now covers three.
    const QList<std::pair<QString, QWidget *>> rows{
        {tr("&Name:"), m_nameEdit}, {tr("&Group:"), m_groupBox}, {tr("&Location:"), m_dirBox}};
    const char *labelNames[] = {"nameLabel", "groupLabel", "instDirLabel"};
    for (int row = 0; row < rows.size(); ++row) {
        auto *label = new QLabel(rows.at(row).first, this);
        label->setObjectName(QLatin1String(labelNames[row]));
        // The buddy makes the mnemonic work: Alt and the marked letter of the label move the focus
        // to its field.
        label->setBuddy(rows.at(row).second);
        grid->addWidget(label, row, 1);
        grid->addWidget(rows.at(row).second, row, 2);
    }
    verticalLayout->addLayout(grid);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    verticalLayout->addWidget(line);

    setTabOrder(m_iconButton, m_nameEdit);
    setTabOrder(m_nameEdit, m_groupBox);
    setTabOrder(m_groupBox, m_dirBox);
    // The slot names follow the pattern of QMetaObject::connectSlotsByName, which is not called
    // here. Calling it as well would run each slot twice per signal.
    connect(m_iconButton, &QToolButton::clicked, this, &NewInstanceDialog::on_iconButton_clicked);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &NewInstanceDialog::on_instNameTextBox_textChanged);
}

void NewInstanceDialog::fillGroups(const QString &initialGroup)
{
    QStringList groups;
    if (m_services.instances)
        groups = m_services.instances->groupNames();
    groups.sort();
    // The empty entry at index 0 stands for no group, and an empty initialGroup finds it there.
    groups.prepend(QString());
    m_groupBox->addItems(groups);
    int index = groups.indexOf(initialGroup);
    // A group that is not in the list yet goes in right below the empty entry and is selected, so
    // the caller can name a new group.
    if (index < 0) {
        m_groupBox->insertItem(1, initialGroup);
        index = 1;
    }
    m_groupBox->setCurrentIndex(index);
    // lineEdit() exists because createForm made the box editable; otherwise it would be null.
    m_groupBox->lineEdit()->setPlaceholderText(tr("No group"));
}

void NewInstanceDialog::placeContainer()
{
    m_container->markSidePanel(false);
    m_container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    if (QLayout *layout = m_container->layout())
        layout->setContentsMargins(0, 0, 0, 0);
    // Index 2 puts the container below the field grid (0) and the separator line (1). The cast
    // relies on createForm having installed a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(2, m_container);
    m_container->addButtons(m_buttons);
}

// Sends a link to the Modrinth browser or to the import page. A "modrinth" link without a
// "pack_id" goes to the import page like any other.
void NewInstanceDialog::openLink(const QString &url, const QMap<QString, QString> &extraInfo)
{
    const QUrl link(url);
    const QString packId = extraInfo.value(QStringLiteral("pack_id"));
    if (link.scheme().compare(QLatin1String("modrinth"), Qt::CaseInsensitive) == 0 && !packId.isEmpty()) {
        // Only a listed browser can show the pack; until then the link is imported like another.
        auto *page = dynamic_cast<ModrinthPage *>(m_container->getPage(QStringLiteral("modrinth")));
        if (page && page->shouldDisplay()) {
            // With a pack_id of "AbC1" the term is "#AbC1". The page gets it before it is
            // selected, so it is there when the page is shown.
            m_searchTerm = QLatin1Char('#') + packId;
            page->setSearchTerm(m_searchTerm);
            m_container->selectPage(page->id());
            return;
        }
    }
    m_container->selectPage(QStringLiteral("import"));
    m_importPage->setUrl(url);
    m_importPage->setExtraInfo(extraInfo);
}

void NewInstanceDialog::restoreSize()
{
    const QByteArray geometry = QByteArray::fromBase64(
        newInstanceDialogSetting(m_services, QStringLiteral("NewInstanceGeometry")).toString().toUtf8());
    if (WindowSettings::restoreBytes(this, geometry))
        return;
    const QWidget *parent = parentWidget();
    const QScreen *screen = parent && parent->screen() ? parent->screen() : this->screen();
    // Without a usable stored geometry the width stays and the height becomes 710, or less on a
    // low screen: 700 available pixels give 650.
    if (screen)
        resize(width(), qMin(710, screen->availableGeometry().height() - 50));
}

QList<BasePage *> NewInstanceDialog::getPages()
{
    // The import page is built first: a link handed to the dialog goes to it.
    m_importPage = new ImportPage(this);
    // openLink finds its pages by id, not by position, so the order here can change without
    // breaking links.
    QList<BasePage *> pages{new CustomPage(this), m_importPage, new AtlPage(this)};
    const AppServices *app = AppServices::instance();
    if (app && (app->capabilities() & AppServices::SupportsFlame))
        pages.append(new FlamePage(this));
    pages << new FtbPage(this) << new LegacyFTB::Page(this) << new FTBImportAPP::ImportFTBPage(this)
          << new ModrinthPage(this) << new TechnicPage(this);
    return pages;
}

QString NewInstanceDialog::dialogTitle()
{
    return tr("New Instance");
}

void NewInstanceDialog::refreshInstanceDirs()
{
    // Read before clear() wipes it, so that the user's choice can be selected again at the end.
    const QString remembered = m_dirBox->currentData(Qt::UserRole).toString();
    m_dirBox->clear();
    const QString defaultDir = newInstanceDialogSetting(m_services, QStringLiteral("InstanceDir")).toString();
    // canonicalFilePath() is empty for a path that does not exist, so missing folders drop out of
    // the list. The default entry shows the path as configured but carries the canonical one as
    // data.
    const QString defaultPath = defaultDir.isEmpty() ? QString() : QFileInfo(defaultDir).canonicalFilePath();
    if (!defaultPath.isEmpty())
        m_dirBox->addItem(tr("Default (%1)").arg(defaultDir), defaultPath);
    const QStringList additional =
        newInstanceDialogSetting(m_services, QStringLiteral("AdditionalInstanceDirs")).toStringList();
    for (const QString &dir : additional) {
        const QString path = dir.isEmpty() ? QString() : QFileInfo(dir).canonicalFilePath();
        if (!path.isEmpty())
            m_dirBox->addItem(path, path);
    }
    // If the remembered folder is gone, the first entry is chosen. With no entries at all nothing
    // is selected and instDir() is empty.
    m_dirBox->setCurrentIndex(
        qMax(m_dirBox->findData(remembered, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive), 0));
}

void NewInstanceDialog::offerTaskWithVersion(const QString &name, const QString &version,
                                             const shared_qobject_ptr<InstanceTask> &task)
{
    // offerTask clears the suggested version, so the version has to be set after it.
    offerTask(name, task);
    m_suggestedVersion = version;
}

void NewInstanceDialog::offerTask(const QString &name, const shared_qobject_ptr<InstanceTask> &task)
{
    m_task = task;
    m_suggestedName = name;
    // Once the user has edited the name, offers leave the field alone, even if it was emptied
    // again. The suggestion is stored all the same, and instName() falls back to it for an empty
    // field.
    if (!m_nameEdited) {
        // Not the user's edit: the signal would mark the name as typed.
        const QSignalBlocker blocker(m_nameEdit);
        m_nameEdit->setText(name);
        updateDialogState();
        // The field holds a new suggestion, so the next focus selects it all again and typing
        // replaces it.
        m_selectAllDone = false;
    }
    m_suggestedVersion.clear();
    // A withdrawn offer takes its logo along: the button returns to the dialog's own icon, and
    // nothing stays pending for import.
    if (!m_task) {
        if (m_services.icons)
            m_iconButton->setIcon(m_services.icons->iconFor(m_iconKey));
        dropPendingIcon();
    }
    updateDialogState();
}

void NewInstanceDialog::applySuggestedIcon(const QString &key)
{
    // Otherwise the logo of an earlier pack would still be imported on accept. Only the picture on
    // the button changes here; m_iconKey keeps its value.
    dropPendingIcon();
    if (m_services.icons)
        m_iconButton->setIcon(m_services.icons->iconFor(key == QLatin1String("default") ? m_iconKey : key));
}

void NewInstanceDialog::applySuggestedIconFile(const QString &path, const QString &name)
{
    // The name comes from a pack: it becomes a file in the icons folder and the instance's key.
    if (!FS::isPlainFileName(name) || !m_services.icons ||
        !FS::confinedPath(m_services.icons->folderPath(), name)) {
        qWarning().noquote() << "Ignoring the suggested icon name" << name
                             << "as it is not a plain file name";
        return;
    }
    // Nothing is copied yet. The button shows the image from path, and importIconNow reads that
    // same path later, so the file has to stay in place until then.
    m_pendingIcon = true;
    m_pendingIconPath = path;
    m_pendingIconName = name;
    m_iconButton->setIcon(QIcon(path));
}

void NewInstanceDialog::dropPendingIcon()
{
    m_pendingIcon = false;
    m_pendingIconPath.clear();
    m_pendingIconName.clear();
}

// Called on accept and before the icon picker opens. The pending icon is dropped afterwards, so a
// second call imports nothing again.
void NewInstanceDialog::importIconNow()
{
    if (m_pendingIcon && m_services.icons) {
        // The key is the file name without its last extension: "pack.logo.png" gives "pack.logo".
        // A name without a dot is used whole, as left(-1) returns the full string.
        const auto imported = m_services.icons->importIconFile(m_pendingIconPath, m_pendingIconName);
        // A failed import leaves the key as it was, not naming an icon nobody has.
        if (imported)
            m_iconKey = m_pendingIconName.left(m_pendingIconName.lastIndexOf(QLatin1Char('.')));
        else
            qWarning().noquote() << imported.error();
        dropPendingIcon();
    }
    storeGeometry();
}

// Base64 lets the binary geometry be kept as text; restoreSize decodes it the same way.
void NewInstanceDialog::storeGeometry()
{
    if (m_services.settings && m_services.settings->findSetting(QStringLiteral("NewInstanceGeometry")))
        m_services.settings->setValue(QStringLiteral("NewInstanceGeometry"),
                                      QString::fromUtf8(saveGeometry().toBase64()));
}

// Leaves null behind, so a second call returns null.
shared_qobject_ptr<InstanceTask> NewInstanceDialog::extractTask()
{
    return std::exchange(m_task, nullptr);
}

QString NewInstanceDialog::enteredName() const
{
    return m_nameEdit->text().trimmed();
}

QString NewInstanceDialog::instName() const
{
    const QString entered = enteredName();
    return entered.isEmpty() ? suggestedName() : entered;
}

QString NewInstanceDialog::instGroup() const
{
    return m_groupBox->currentText();
}

QString NewInstanceDialog::instDir() const
{
    return m_dirBox->currentData(Qt::UserRole).toString();
}

void NewInstanceDialog::updateDialogState()
{
    // The name field is connected in createForm, before the buttons exist.
    if (!m_buttons)
        return;
    QPushButton *ok = m_buttons->button(QDialogButtonBox::Ok);
    // instName() includes the suggestion, so OK can be enabled with an empty name field. A name of
    // blanks is trimmed and counts as empty.
    const bool enable = m_task && !instName().isEmpty();
    if (ok->isEnabled() != enable)
        ok->setEnabled(enable);
}

void NewInstanceDialog::on_instNameTextBox_textChanged(const QString &)
{
    // Meant for the user's edits; offerTask blocks the signal when it sets the text itself.
    m_nameEdited = true;
    updateDialogState();
}

bool NewInstanceDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Selects the text on the first focus after a new suggestion; later focus changes leave the
    // cursor where it is. The event is passed on in either case.
    if (watched == m_nameEdit && event->type() == QEvent::FocusIn && !m_selectAllDone) {
        m_selectAllDone = true;
        // The line edit places the cursor after this event; selecting later keeps the selection.
        QTimer::singleShot(0, m_nameEdit, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void NewInstanceDialog::on_iconButton_clicked()
{
    // A pending logo is imported first, so its key is the one the picker starts from. If the user
    // then cancels the picker, that imported icon stays the chosen one.
    importIconNow();
    if (!m_services.icons)
        return;
    IconPickerDialog picker(m_services.icons, this);
    if (picker.execSelecting(m_iconKey) != QDialog::Accepted)
        return;
    m_iconKey = picker.selectedIconKey;
    m_iconButton->setIcon(m_services.icons->iconFor(m_iconKey));
    // The user's pick wins over a logo that a page may have offered while the picker was open.
    dropPendingIcon();
}

void NewInstanceDialog::selectedPageChanged(BasePage *previous, BasePage *selected)
{
    // The term outlives pages without a search: going from one browser to the import page and on
    // to another browser still hands over what was typed in the first. A null page fails the cast
    // and is skipped.
    if (auto *browser = dynamic_cast<ModpackProviderBasePage *>(previous))
        m_searchTerm = browser->searchTerm();
    if (auto *browser = dynamic_cast<ModpackProviderBasePage *>(selected))
        browser->setSearchTerm(m_searchTerm);
}

// Both ways out of the dialog call this, so the page on show gets its closed() after OK as well as
// after Cancel.
void NewInstanceDialog::closeCurrentPage()
{
    BasePage *page = m_container->selectedPage();
    if (!page)
        return;
    page->isOpened = false;
    page->closed();
}

void NewInstanceDialog::accept()
{
    const QString dir = instDir();
    // The folder may have vanished since the list was filled. An empty dir, when there was nothing
    // to select, is let through without this check.
    if (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
        QMessageBox *box = SelectableMessageBox::create(
            this, tr("Directory unavailable"),
            tr("The instance directory \"%1\" is no longer accessible. Please choose another location.")
                .arg(dir),
            QMessageBox::Warning, QMessageBox::Ok);
        // Plain text keeps characters such as "<" in a folder name from being read as markup.
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // The dialog stays open with the user's input; the locations are read again once the
        // user has seen why.
        connect(box, &QMessageBox::finished, this, &NewInstanceDialog::refreshInstanceDirs);
        // open() returns at once, so accept() ends here with the dialog still open, and the box
        // deletes itself when closed.
        box->open();
        return;
    }
    // A page that refuses keeps the dialog open, and nothing is written before the pages agreed.
    if (!m_container->applyPages())
        return;
    // Runs before QDialog::accept(), so iconKey() already names the imported logo when the caller
    // reads it.
    importIconNow();
    closeCurrentPage();
    QDialog::accept();
}

// A pending logo is not imported on this way out, but the window geometry is kept, as it is on
// accept.
void NewInstanceDialog::reject()
{
    storeGeometry();
    closeCurrentPage();
    QDialog::reject();
}
