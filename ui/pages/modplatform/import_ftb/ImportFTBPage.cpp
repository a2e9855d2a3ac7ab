/*
 * Builds the import page and carries a choice from the list to the dialog. The constructor sets up
 * form, models and signals, while the folders are read only on the first opening or after a folder
 * is picked. A row change copies the pack into m_selected and records its path in m_choice;
 * suggestCurrent then turns them into an install task and an icon, or withdraws the offer. It does
 * nothing unless isOpened is set, so opened() calls it each time.
 */
#include "ui/pages/modplatform/import_ftb/ImportFTBPage.h"

#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "modplatform/import_ftb/PackInstallTask.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/pages/modplatform/ModpackPageFrame.h"
#include "ui/pages/modplatform/SearchFieldFilter.h"
#include "ui/pages/modplatform/import_ftb/FilterModel.h"
#include "ui/pages/modplatform/import_ftb/ListModel.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace FTBImportAPP {

ImportFTBPage::ImportFTBPage(NewInstanceDialog *dialog) : QWidget(dialog), ModpackProviderBasePage(dialog)
{
    // The chooser returns an empty string when the user cancels, which chooseFolder takes as no
    // change.
    m_chooseFolder = [](QWidget *parent, const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    };
    // The form comes first because the lines below already use its list, sort box, search field
    // and button.
    buildForm();

    m_filterModel = new FilterModel(this);
    // A null dialog gives the list model null settings, so that only the app's own location is
    // scanned.
    m_listModel = new ListModel(dialog ? dialog->services().settings : nullptr, this);
    m_filterModel->setSourceModel(m_listModel);
    ModpackPageFrame::showCatalogue(m_modpackList, m_filterModel);
    m_modpackList->setIconSize(QSize(42, 42));

    // Filled before the connections, so that filling calls no slot.
    m_sortByBox->addItems(m_filterModel->getAvailableSortings().keys());
    m_sortByBox->setCurrentText(m_filterModel->translateCurrentSorting());

    // A view gets a new selection model along with its model, so this connection has to follow the
    // set-up of the list above.
    connect(m_modpackList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ImportFTBPage::onPublicPackSelectionChanged);
    connect(m_sortByBox, &QComboBox::currentTextChanged, this, &ImportFTBPage::onSortingSelectionChanged);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &ImportFTBPage::triggerSearch);
    new SearchFieldFilter(m_searchEdit, [this] { triggerSearch(); }, [this] { return m_modpackList; });
    connect(m_browseButton, &QPushButton::clicked, this, &ImportFTBPage::chooseFolder);

    m_modpackList->setItemDelegate(new ProjectItemDelegate(this));
    // Clears selection and current index without emitting signals: the page starts with nothing
    // chosen and no slot runs.
    m_modpackList->selectionModel()->reset();
}

ImportFTBPage::~ImportFTBPage() = default;

void ImportFTBPage::buildForm()
{
    setObjectName(QStringLiteral("FTBImportAPP__ImportFTBPage"));
    resize(1461, 1011);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    m_noteLabel = new QLabel(this);
    m_noteLabel->setObjectName(QStringLiteral("label"));
    QFont italic = m_noteLabel->font();
    italic.setItalic(true);
    m_noteLabel->setFont(italic);
    m_noteLabel->setAlignment(Qt::AlignCenter);
    m_noteLabel->setWordWrap(true);
    verticalLayout->addWidget(m_noteLabel);

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setClearButtonEnabled(true);
    horizontalLayout->addWidget(m_searchEdit);
    setSearchField(m_searchEdit);
    m_browseButton = new QPushButton(this);
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    m_browseButton->setFlat(true);
    m_browseButton->setIcon(QIcon::fromTheme(QStringLiteral("viewfolder")));
    horizontalLayout->addWidget(m_browseButton);
    verticalLayout->addLayout(horizontalLayout);

    // Folders and settings that cannot be read say so here; the text is plain.
    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->hide();
    verticalLayout->addWidget(m_messageLabel);

    m_modpackList = new QTreeView(this);
    m_modpackList->setObjectName(QStringLiteral("modpackList"));
    m_modpackList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_modpackList->setMaximumSize(16777215, 16777215);
    verticalLayout->addWidget(m_modpackList);

    auto *horizontalLayout2 = new QHBoxLayout;
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_sortByBox = new QComboBox(this);
    m_sortByBox->setObjectName(QStringLiteral("sortByBox"));
    m_sortByBox->setMinimumWidth(265);
    horizontalLayout2->addWidget(m_sortByBox);
    horizontalLayout2->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout2);
    // Texts are set last, since retranslate writes to widgets created above.
    retranslate();
}

void ImportFTBPage::retranslate()
{
    m_noteLabel->setText(tr("Note: Many recent FTB modpacks are also available from CurseForge! Also, if your FTB "
                            "instances are not in the default location, select it using the button next to search."));
    m_searchEdit->setPlaceholderText(tr("Search and filter..."));
    m_browseButton->setToolTip(tr("Select FTBApp instances directory"));
}

void ImportFTBPage::opened()
{
    // Later openings keep the rows already read and only renew the offer; a changed folder is read
    // again through chooseFolder.
    if (!m_initialized) {
        updateList();
        m_initialized = true;
    }
    suggestCurrent();
}

void ImportFTBPage::updateList()
{
    m_listModel->update();
    // Read after update(), which rebuilds the problems. They are shown one to a line, and the
    // label disappears again once a scan finds none.
    const QStringList problems = m_listModel->problems();
    m_messageLabel->setText(problems.join(QLatin1Char('\n')));
    m_messageLabel->setVisible(!problems.isEmpty());
}

void ImportFTBPage::onSortingSelectionChanged(const QString &label)
{
    // A label that is not among the sortings falls back to sorting by name.
    m_filterModel->setSorting(m_filterModel->getAvailableSortings().value(label, FilterModel::ByName));
}

void ImportFTBPage::onPublicPackSelectionChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(previous)
    if (current.isValid()) {
        // The index belongs to the filter model, whose rows differ from those of m_listModel once
        // sorted or filtered, so the pack is asked for there.
        m_selected = m_filterModel->data(current, Qt::UserRole).value<Modpack>();
        // The path is the key of the choice: the list holds each path once, while names may
        // repeat.
        m_choice.choose(m_selected.path);
        suggestCurrent();
        return;
    }
    // m_selected keeps its old value, so hasPack() is what tells whether it still counts.
    m_choice.clear();
}

void ImportFTBPage::triggerSearch()
{
    m_filterModel->setSearchTerm(m_searchEdit->text().trimmed());
}

void ImportFTBPage::chooseFolder()
{
    const QString folder =
        m_chooseFolder(this, tr("Select FTBApp instances directory"), m_listModel->userInstancesPath());
    if (folder.isEmpty())
        return;
    // Stored before the rescan, because ListModel::update() reads the chosen folder back from the
    // settings.
    if (SettingsObject *settings = m_dialog->services().settings)
        settings->setValue(QStringLiteral("FTBAppInstancesPath"), folder);
    updateList();
}

QString ImportFTBPage::iconKey(const Modpack &pack)
{
    // The name is the user's own text in the app: it must stay one name in the icons folder.
    QString name = FS::cleanFileName(pack.name, QLatin1Char('-'));
    // Dots inside the name become dashes as well, so a name ending in "1.2" ends in "1-2" and its
    // dot cannot be taken for the start of a file suffix.
    name.replace(QLatin1Char('.'), QLatin1Char('-'));
    return QStringLiteral("ftb_%1_%2.jpg").arg(name).arg(pack.id);
}

std::unique_ptr<QTemporaryFile> ImportFTBPage::saveIconToTemporaryFile(const QIcon &icon)
{
    // An icon can be non-null and still list no sizes; constLast() below needs at least one.
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return {};
    const QPixmap pixmap = icon.pixmap(icon.availableSizes().constLast());
    if (pixmap.isNull())
        return {};
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/iconXXXXXX.png"));
    // Flushing puts the picture on disk while the file is still open, so that others can read it
    // by name. On a failure the unique_ptr goes out of scope and the temporary file is removed
    // with it.
    if (!file->open() || !pixmap.save(file.get(), "PNG") || !file->flush())
        return {};
    return file;
}

void ImportFTBPage::suggestCurrent()
{
    if (!isOpened)
        return;
    // Without a chosen instance, or with one that has no path, an offer made earlier is taken
    // back.
    if (!m_choice.hasPack() || m_selected.path.isEmpty()) {
        withdrawOffer();
        return;
    }
    m_dialog->offerTask(m_selected.name, makeShared<PackInstallTask>(m_selected));

    QString iconFile = FS::joinPaths(m_selected.path, QStringLiteral("folder.jpg"));
    // Owns the temporary picture, if one is needed, until the dialog has been given its path; it
    // stays null when the instance has its own folder.jpg.
    std::unique_ptr<QTemporaryFile> written;
    if (!QFileInfo::exists(iconFile)) {
        written = saveIconToTemporaryFile(m_selected.icon);
        // A picture that could not be written leaves an empty path, which leads to the default
        // icon below.
        iconFile = written ? written->fileName() : QString();
    }
    if (iconFile.isEmpty() || !QFileInfo::exists(iconFile)) {
        // Without a picture of its own the instance must not keep the last one's.
        m_dialog->applySuggestedIcon(QStringLiteral("default"));
    } else {
        m_dialog->applySuggestedIconFile(iconFile, iconKey(m_selected));
    }
    // The picture offered before is no longer wanted; this one lives until the next.
    m_iconFile = std::move(written);
}

} // namespace FTBImportAPP
