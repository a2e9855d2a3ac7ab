/*
 * Gathers a pack's description and the game files to leave out, then exports the instance for
 * CurseForge or Modrinth. One form serves both: buildForm() creates all the widgets, and the
 * constructor hides those the platform does not use and fills in the others from the instance's
 * settings. OK depends on updateOkButton(), which waits for the saved exclusions. done() stores
 * fields and exclusions on either button, and on accept asks for a path and passes it to
 * exportPack(), which closes the dialog only after a successful export.
 */
#include "ui/dialogs/export/ExportPackDialog.h"

#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "modplatform/flame/FlamePackExportTask.h"
#include "modplatform/modrinth/ModrinthPackExportTask.h"
#include "ui/dialogs/export/FileIgnoreProxy.h"
#include "ui/dialogs/export/ExportProgress.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

ExportPackDialog::ExportPackDialog(BaseInstance *instance, QWidget *parent, ModPlatform::ResourceProvider platform)
    : QDialog(parent), m_instance(instance), m_platform(platform)
{
    askSaveFile = [this](const QString &caption, const QString &start, const QString &filter) {
        return QFileDialog::getSaveFileName(this, caption, start, filter);
    };
    // Must run first: the lines below use the widgets it creates.
    buildForm();
    // The placeholder shows the name that done() falls back to when the field is left empty.
    m_name->setPlaceholderText(instance->instanceName());
    SettingsObject *settings = instance->settingsObject();
    m_name->setText(settings->value(QStringLiteral("ExportName")).toString());
    m_version->setText(settings->value(QStringLiteral("ExportVersion")).toString());
    m_optionalFiles->setChecked(settings->value(QStringLiteral("ExportOptionalFiles")).toBool());
    // Connected before the box is set below, so that ticking it also enables the spin box, which
    // buildForm() leaves disabled.
    connect(m_memoryCheck, &QCheckBox::toggled, m_memory, &QWidget::setEnabled);

    if (platform == ModPlatform::ResourceProvider::FLAME) {
        setWindowTitle(tr("Export CurseForge Pack"));
        m_summaryLabel->hide();
        m_summary->hide();
        // A stored value of 0 or less counts as no recommendation: the box stays unticked and the
        // spin box only gets a proposal.
        int memory = settings->value(QStringLiteral("ExportRecommendedRAM")).toInt();
        if (memory > 0) {
            m_memoryCheck->setChecked(true);
        } else {
            m_memoryCheck->setChecked(false);
            // The proposal is the instance's own maximum, capped at 12288: a maximum of 4096 gives
            // 4096, one of 16384 gives 12288.
            memory = std::min(settings->value(QStringLiteral("MaxMemAlloc")).toInt(), 12288);
        }
        // The spin box clamps the value to the range set in buildForm(), 8 to 32768.
        m_memory->setValue(memory);
        m_author->setText(settings->value(QStringLiteral("ExportAuthor")).toString());
    } else {
        setWindowTitle(tr("Export Modrinth Pack"));
        m_authorLabel->hide();
        m_author->hide();
        m_memoryWidget->hide();
        m_summary->setPlainText(settings->value(QStringLiteral("ExportSummary")).toString());
    }
    // textEdited reports the user's typing but not setText(). updateOkButton() needs m_proxy,
    // which is created only further down, so it must not be called before then.
    connect(m_name, &QLineEdit::textEdited, this, &ExportPackDialog::updateOkButton);
    connect(m_version, &QLineEdit::textEdited, this, &ExportPackDialog::updateOkButton);

    const QString root = instance->instanceRoot();
    const QDir rootDir(root);
    m_files = new QFileSystemModel(this);
    m_files->setIconProvider(&m_icons);
    // Paths are relative to the instance root although the tree shows only the game folder.
    // ExportInstanceDialog uses the same root and the same ".packignore", so both dialogs share
    // one set of exclusions.
    m_proxy = new FileIgnoreProxy(root, this);
    m_proxy->installStandardIgnores(rootDir.relativeFilePath(instance->gameFolder()));
    m_proxy->ignoredSuffixes().append(QStringLiteral(".pw.toml"));
    m_proxy->setSourceModel(m_files);
    // Until the user's exclusions are read, the tree would show them ticked and OK would
    // export them.
    m_tree->setEnabled(false);
    // OK is not simply enabled here, as it is in ExportInstanceDialog: a Modrinth pack may still
    // lack its version.
    connect(m_proxy, &FileIgnoreProxy::blockedPathsRead, this, [this] {
        m_tree->setEnabled(true);
        updateOkButton();
    });
    m_proxy->loadBlockedPaths(FS::joinPaths(root, QStringLiteral(".packignore")));
    // Sets the starting state of OK; this has to follow loadBlockedPaths(), so that a read still
    // under way is seen.
    updateOkButton();
    if (auto *game = qobject_cast<MinecraftInstance *>(instance)) {
        for (ResourceFolderModel *model : game->allResourceModels()) {
            if (!model)
                continue;
            const QDir index = model->indexDir();
            // A resource folder's index folder is left out of the pack, but only if it is a folder
            // of its own. Were it the resource folder itself, ignoring it would drop the resources
            // too. With root "/a/inst", an index at "/a/inst/game/mods/idx" is entered as
            // "game/mods/idx".
            if (index.exists() && index.absolutePath() != model->dir().absolutePath())
                m_proxy->ignoredPaths().insert(rootDir.relativeFilePath(index.absolutePath()));
        }
    }
    m_tree->setModel(m_proxy);
    m_tree->setRootIndex(m_proxy->mapFromSource(m_files->index(instance->gameFolder())));
    m_tree->sortByColumn(0, Qt::AscendingOrder);
    m_files->setFilter(QDir::Filters(0x6507));
    m_files->setRootPath(instance->gameFolder());
    // The mode for all columns goes first, as it would otherwise undo the Stretch of column 0.
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
}

// Builds the widgets for both platforms and connects only the button box. Values, the links
// between fields and the hiding of unused parts are left to the constructor.
void ExportPackDialog::buildForm()
{
    setObjectName(QStringLiteral("ExportPackDialog"));
    resize(650, 532);
    setSizeGripEnabled(true);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));

    auto *information = new QGroupBox(tr("&Description"), this);
    information->setObjectName(QStringLiteral("information"));
    auto *infoLayout = new QVBoxLayout(information);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_name = new QLineEdit(information);
    m_name->setObjectName(QStringLiteral("name"));
    m_version = new QLineEdit(QStringLiteral("1.0.0"), information);
    m_version->setObjectName(QStringLiteral("version"));
    m_author = new QLineEdit(information);
    m_author->setObjectName(QStringLiteral("author"));
    auto *nameLabel = new QLabel(tr("&Name:"), information);
    auto *versionLabel = new QLabel(tr("&Version:"), information);
    // The author and summary labels are members, unlike the others, because the constructor has to
    // hide them together with their fields.
    m_authorLabel = new QLabel(tr("&Author:"), information);
    nameLabel->setBuddy(m_name);
    versionLabel->setBuddy(m_version);
    m_authorLabel->setBuddy(m_author);
    form->addRow(nameLabel, m_name);
    form->addRow(versionLabel, m_version);
    form->addRow(m_authorLabel, m_author);
    infoLayout->addLayout(form);
    m_summaryLabel = new QLabel(tr("&Summary"), information);
    m_summary = new QPlainTextEdit(information);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setFixedHeight(100);
    // Tab moves on to the next field instead of putting a tab character into the summary.
    m_summary->setTabChangesFocus(true);
    m_summaryLabel->setBuddy(m_summary);
    infoLayout->addWidget(m_summaryLabel);
    infoLayout->addWidget(m_summary);
    outer->addWidget(information);

    auto *options = new QGroupBox(tr("&Options"), this);
    options->setObjectName(QStringLiteral("options"));
    auto *optionsLayout = new QVBoxLayout(options);
    // The wrapper lets the constructor hide the check box and the spin box with a single call.
    m_memoryWidget = new QWidget(options);
    m_memoryWidget->setObjectName(QStringLiteral("recommendedMemoryWidget"));
    auto *memoryLayout = new QHBoxLayout(m_memoryWidget);
    memoryLayout->setContentsMargins(0, 0, 0, 0);
    m_memoryCheck = new QCheckBox(tr("&Recommended Memory:"), m_memoryWidget);
    m_memoryCheck->setObjectName(QStringLiteral("recommendedMemoryCheckBox"));
    m_memory = new QSpinBox(m_memoryWidget);
    m_memory->setObjectName(QStringLiteral("recommendedMemory"));
    // Matches the check box, which starts unticked; the constructor's toggled connection keeps the
    // two in step afterwards.
    m_memory->setEnabled(false);
    m_memory->setRange(8, 32768);
    m_memory->setSingleStep(128);
    m_memory->setSuffix(tr(" MiB"));
    memoryLayout->addWidget(m_memoryCheck);
    memoryLayout->addWidget(m_memory);
    memoryLayout->addStretch();
    optionsLayout->addWidget(m_memoryWidget);
    auto *filesLabel = new QLabel(tr("&Files"), options);
    m_tree = new QTreeView(options);
    m_tree->setObjectName(QStringLiteral("files"));
    m_tree->setAlternatingRowColors(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setSortingEnabled(true);
    m_tree->header()->setStretchLastSection(false);
    filesLabel->setBuddy(m_tree);
    m_optionalFiles = new QCheckBox(tr("&Mark disabled files as optional"), options);
    m_optionalFiles->setObjectName(QStringLiteral("optionalFiles"));
    m_optionalFiles->setChecked(true);
    optionsLayout->addWidget(filesLabel);
    optionsLayout->addWidget(m_tree);
    optionsLayout->addWidget(m_optionalFiles);
    outer->addWidget(options);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(m_buttons);
}

// OK needs the exclusions to have been read and, for Modrinth, a version that is not empty. An
// empty name does not block it, as done() puts the instance's name in its place.
void ExportPackDialog::updateOkButton()
{
    m_buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(!m_proxy->readingBlockedPaths() &&
                     (m_platform != ModPlatform::ResourceProvider::MODRINTH || !m_version->text().isEmpty()));
}

// Everything is stored before the result is looked at, so a cancelled dialog keeps its input for
// the next time. Only the fields of the current platform are written; those of the other keep
// their stored values.
void ExportPackDialog::done(int result)
{
    const QString root = m_instance->instanceRoot();
    m_proxy->saveBlockedPaths(FS::joinPaths(root, QStringLiteral(".packignore")));
    SettingsObject *settings = m_instance->settingsObject();
    settings->setValue(QStringLiteral("ExportName"), m_name->text());
    settings->setValue(QStringLiteral("ExportVersion"), m_version->text());
    settings->setValue(QStringLiteral("ExportOptionalFiles"), m_optionalFiles->isChecked());
    const bool flame = m_platform == ModPlatform::ResourceProvider::FLAME;
    if (flame) {
        settings->setValue(QStringLiteral("ExportAuthor"), m_author->text());
        // An unticked box resets the setting instead of storing the spin box's number: a stored
        // value above 0 would tick the box again when the dialog next opens.
        if (m_memoryCheck->isChecked())
            settings->setValue(QStringLiteral("ExportRecommendedRAM"), m_memory->value());
        else
            settings->resetValue(QStringLiteral("ExportRecommendedRAM"));
    } else {
        settings->setValue(QStringLiteral("ExportSummary"), m_summary->toPlainText());
    }
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }

    const QString name = m_name->text().isEmpty() ? m_instance->instanceName() : m_name->text();
    // Only the suggested file name is cleaned; the caption and the pack itself keep the name as
    // typed.
    const QString stem = FS::cleanFileName(name, QLatin1Char('-'));
    QString output;
    if (flame) {
        output = askSaveFile(tr("Export %1").arg(name), FS::joinPaths(QDir::homePath(), stem + QStringLiteral(".zip")),
                             tr("CurseForge pack") + QStringLiteral(" (*.zip)"));
    } else {
        output = askSaveFile(tr("Export %1").arg(name), FS::joinPaths(QDir::homePath(), stem + QStringLiteral(".mrpack")),
                             tr("Modrinth pack") + QStringLiteral(" (*.mrpack *.zip)"));
    }
    // Cancelling the file dialog returns to this one with its input intact, whereas
    // ExportInstanceDialog closes at this point.
    if (output.isEmpty())
        return;
    exportPack(name, withPackSuffix(m_platform, output));
}

// CurseForge accepts only ".zip": "a" becomes "a.zip" and "a.mrpack" becomes "a.mrpack.zip".
// Modrinth accepts both, so "a.zip" stays and "a" becomes "a.mrpack".
QString ExportPackDialog::withPackSuffix(ModPlatform::ResourceProvider platform, const QString &path)
{
    if (platform == ModPlatform::ResourceProvider::FLAME)
        return path.endsWith(QStringLiteral(".zip")) ? path : path + QStringLiteral(".zip");
    if (path.endsWith(QStringLiteral(".zip")) || path.endsWith(QStringLiteral(".mrpack")))
        return path;
    return path + QStringLiteral(".mrpack");
}

void ExportPackDialog::exportPack(const QString &name, const QString &output)
{
    // Both tasks need a MinecraftInstance; for another kind of instance nothing is exported and
    // the dialog stays open.
    auto *game = qobject_cast<MinecraftInstance *>(m_instance);
    if (!game)
        return;
    // The filter holds a plain pointer, so the proxy must outlive the task. It is a child of this
    // dialog, and run() returns only once the progress dialog is done.
    FileIgnoreProxy *proxy = m_proxy;
    const PackExportTask::Filter filter = [proxy](const QFileInfo &file) { return proxy->isExcluded(file); };
    std::unique_ptr<Task> task;
    // Without a recommendation the memory argument is 0, which cannot be mistaken for a choice
    // because the spin box starts at 8.
    if (m_platform == ModPlatform::ResourceProvider::FLAME)
        task = std::make_unique<FlamePackExportTask>(name, m_version->text(), m_author->text(),
                                                     m_optionalFiles->isChecked(), game, output, filter,
                                                     m_memoryCheck->isChecked() ? m_memory->value() : 0);
    else
        task = std::make_unique<ModrinthPackExportTask>(name, m_version->text(), m_summary->toPlainText(),
                                                        m_optionalFiles->isChecked(), game, output, filter);
    // Otherwise the dialog stays open, so the user can change the options and export again.
    if (ExportProgress::run(this, std::move(task))) {
        ExportProgress::showWritten(this, output);
        QDialog::done(QDialog::Accepted);
    }
}
