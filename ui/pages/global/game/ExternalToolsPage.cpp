/*
 * Lets the user edit the text editor, the two profiler paths and the table of world tools, and
 * check the profiler installs. The constructor builds the widgets, gives them their texts,
 * connects the slots by object name and then loads the stored values; each of these steps needs
 * the widgets of the first. Buttons change only the widgets, and nothing reaches the settings
 * before apply(). Loading and applying share m_edits, which holds the values first shown, and
 * every chooser and message box goes through m_prompts.
 */
#include "ui/pages/global/game/ExternalToolsPage.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/text/Json.h"
#include "java/tools/BaseProfilerFactory.h"
#include "ui/pages/global/SettingsForm.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using SettingsForm::named;

namespace {

// This and the next key find a profiler's factory and choose its message texts; the paths are
// stored under other keys, JProfilerPath and JVisualVMPath.
const QString toolsPageJprofilerKey = QStringLiteral("jprofiler");
const QString toolsPageJvisualvmKey = QStringLiteral("jvisualvm");
const QString toolsPageWorldToolsKey = QStringLiteral("WorldTools");
const QString toolsPageEditorKey = QStringLiteral("JsonEditor");

// The isFile() test is needed because folders can carry the executable permission too. A relative
// path is resolved against the current directory, so paths shortened by FS::relativeToCurrent can
// be tested here.
bool toolsPageIsExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// A line edit with a button beside it, added to the layout.
QHBoxLayout *toolsPageRow(QLineEdit *edit, QPushButton *button, QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(button);
    layout->addLayout(row);
    return row;
}

// One profiler's widgets: its label, the path with its browse button, the check button and the
// link to its web site (not translated).
struct ToolsPageProfilerRow {
    QLabel *label;
    QLineEdit *edit;
    QPushButton *browse;
    QPushButton *check;
};

// The names are taken by position: label, path edit, browse button, check button, web site link.
// The button names must match the on_..._clicked slots, for example jprofilerPathBtn and
// on_jprofilerPathBtn_clicked, or the button does nothing.
ToolsPageProfilerRow toolsPageProfilerRow(QWidget *parent, QVBoxLayout *box, const std::array<const char *, 5> &names,
                                          const QString &link)
{
    ToolsPageProfilerRow row{named<QLabel>(parent, names[0]), named<QLineEdit>(parent, names[1]),
                             named<QPushButton>(parent, names[2]), named<QPushButton>(parent, names[3])};
    box->addWidget(row.label);
    // The buddy makes the mnemonic in the label's text, such as the P of "J&Profiler", move the
    // focus to the path.
    row.label->setBuddy(row.edit);
    toolsPageRow(row.edit, row.browse, box);
    box->addWidget(row.check);
    auto *website = named<QLabel>(parent, names[4]);
    website->setTextFormat(Qt::RichText);
    // Without this the label would only emit a signal when the link is clicked, and no browser
    // would open.
    website->setOpenExternalLinks(true);
    website->setText(link);
    box->addWidget(website);
    return row;
}

} // namespace

// Without application services the settings are null: the fields then start empty and apply()
// writes nothing.
ExternalToolsPage::ExternalToolsPage()
    : m_edits(AppServices::instance() ? AppServices::instance()->globalSettings() : nullptr),
      m_prompts(SettingsPrompts::desktop())
{
    buildForm();
    retranslate();
    // This looks up the child widgets by object name, so it works only after buildForm() has
    // created and named them.
    QMetaObject::connectSlotsByName(this);
    loadSettings();
}

QIcon ExternalToolsPage::icon() const
{
    // An icon theme may lack the page's own icon; the loader mods icon then takes its place.
    const QIcon icon = QIcon::fromTheme(QStringLiteral("externaltools"));
    return icon.isNull() ? QIcon::fromTheme(QStringLiteral("loadermods")) : icon;
}

void ExternalToolsPage::buildForm()
{
    setObjectName(QStringLiteral("ExternalToolsPage"));
    QVBoxLayout *layout = SettingsForm::scrollingContents(this);
    buildEditorsBox(layout);
    buildProfilersBox(layout);
    buildWorldToolsBox(layout);
    // The stretch takes the spare height, which keeps the groups together at the top of a tall
    // window.
    layout->addStretch();
}

void ExternalToolsPage::buildEditorsBox(QVBoxLayout *layout)
{
    m_editorsBox = named<QGroupBox>(this, "editorsBox");
    auto *box = new QVBoxLayout(m_editorsBox);
    m_editorLabel = named<QLabel>(m_editorsBox, "label_3");
    box->addWidget(m_editorLabel);
    m_jsonEditorTextBox = named<QLineEdit>(m_editorsBox, "jsonEditorTextBox");
    m_jsonEditorTextBox->setClearButtonEnabled(true);
    m_editorLabel->setBuddy(m_jsonEditorTextBox);
    m_jsonEditorBrowseBtn = named<QPushButton>(m_editorsBox, "jsonEditorBrowseBtn");
    toolsPageRow(m_jsonEditorTextBox, m_jsonEditorBrowseBtn, box);
    m_editorHint = named<QLabel>(m_editorsBox, "label_4");
    box->addWidget(m_editorHint);
    box->addSpacerItem(SettingsForm::gap());
    layout->addWidget(m_editorsBox);
}

void ExternalToolsPage::buildProfilersBox(QVBoxLayout *layout)
{
    m_profilersBox = named<QGroupBox>(this, "profilersBox");
    auto *box = new QVBoxLayout(m_profilersBox);
    m_profilersHint = named<QLabel>(m_profilersBox, "labelJsonEditor");
    m_profilersHint->setWordWrap(true);
    box->addWidget(m_profilersHint);
    box->addSpacerItem(SettingsForm::gap());

    const ToolsPageProfilerRow jprofiler = toolsPageProfilerRow(
        m_profilersBox, box, {"label", "jprofilerPathEdit", "jprofilerPathBtn", "jprofilerCheckBtn", "jprofilerLink"},
        QStringLiteral("<a href=\"https://www.ej-technologies.com/products/jprofiler/overview.html\">JProfiler "
                       "Website</a>"));
    m_jprofilerLabel = jprofiler.label;
    m_jprofilerPathEdit = jprofiler.edit;
    m_jprofilerPathBtn = jprofiler.browse;
    m_jprofilerCheckBtn = jprofiler.check;
    box->addSpacerItem(SettingsForm::gap());
    const ToolsPageProfilerRow jvisualvm = toolsPageProfilerRow(
        m_profilersBox, box, {"label_2", "jvisualvmPathEdit", "jvisualvmPathBtn", "jvisualvmCheckBtn", "jvisualvmLink"},
        QStringLiteral("<a href=\"https://visualvm.github.io/\">VisualVM Website</a>"));
    m_jvisualvmLabel = jvisualvm.label;
    m_jvisualvmPathEdit = jvisualvm.edit;
    m_jvisualvmPathBtn = jvisualvm.browse;
    m_jvisualvmCheckBtn = jvisualvm.check;
    layout->addWidget(m_profilersBox);
}

void ExternalToolsPage::buildWorldToolsBox(QVBoxLayout *layout)
{
    m_worldToolsBox = named<QGroupBox>(this, "worldToolsBox");
    auto *box = new QVBoxLayout(m_worldToolsBox);
    m_worldToolsHint = named<QLabel>(m_worldToolsBox, "worldToolsHint");
    m_worldToolsHint->setWordWrap(true);
    box->addWidget(m_worldToolsHint);
    auto *buttons = new QHBoxLayout;
    m_worldToolAddBtn = named<QPushButton>(m_worldToolsBox, "worldToolAddBtn");
    buttons->addWidget(m_worldToolAddBtn);
    m_worldToolRemoveBtn = named<QPushButton>(m_worldToolsBox, "worldToolRemoveBtn");
    buttons->addWidget(m_worldToolRemoveBtn);
    buttons->addStretch();
    box->addLayout(buttons);

    m_worldToolTree = named<QTreeWidget>(m_worldToolsBox, "worldToolTree");
    m_worldToolTree->setColumnCount(3);
    m_worldToolTree->setMinimumHeight(120);
    m_worldToolTree->setAlternatingRowColors(true);
    // Several rows can be selected at once, and the Remove button deletes them all.
    m_worldToolTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_worldToolTree->setRootIsDecorated(false);
    m_worldToolTree->setItemsExpandable(false);
    m_worldToolTree->setAnimated(true);
    m_worldToolTree->setExpandsOnDoubleClick(false);
    QHeaderView *header = m_worldToolTree->header();
    // The command column takes whatever width is left. The name column starts at 150 pixels, and
    // the last one at 36, enough for the 30-pixel browse button that addWorldToolRow() puts there.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->resizeSection(0, 150);
    header->resizeSection(2, 36);
    box->addWidget(m_worldToolTree);
    layout->addWidget(m_worldToolsBox);
}

// Sets only the translated texts, so it can run again after a language change without touching
// paths or table rows. The web site links and the "..." buttons keep the text they were built
// with.
void ExternalToolsPage::retranslate()
{
    m_editorsBox->setTitle(tr("&Editors"));
    m_editorLabel->setText(tr("&Text Editor"));
    m_jsonEditorBrowseBtn->setText(tr("Browse"));
    m_editorHint->setText(tr("Used to edit component JSON files."));
    m_profilersBox->setTitle(tr("&Profilers"));
    m_profilersHint->setText(tr("Profilers are accessible through the Launch dropdown menu."));
    m_jprofilerLabel->setText(tr("J&Profiler"));
    m_jprofilerPathBtn->setText(tr("Browse"));
    m_jprofilerCheckBtn->setText(tr("Check"));
    m_jvisualvmLabel->setText(tr("&VisualVM"));
    m_jvisualvmPathBtn->setText(tr("Browse"));
    m_jvisualvmCheckBtn->setText(tr("Check"));
    m_worldToolsBox->setTitle(tr("World Tools"));
    m_worldToolsHint->setText(tr("Custom tools launchable on worlds from the instance Worlds menu. Command supports "
                                 "the ${WORLD_PATH} placeholder."));
    m_worldToolAddBtn->setText(tr("&Add"));
    m_worldToolRemoveBtn->setText(tr("&Remove"));
    m_worldToolTree->setHeaderLabels({tr("Name"), tr("Command"), QString()});
}

// Each baseline is read back from the widget rather than taken from the stored value, so that
// whatever the widget altered on the way does not count as an edit.
void ExternalToolsPage::loadSettings()
{
    m_jprofilerPathEdit->setText(m_edits.value(QStringLiteral("JProfilerPath")).toString());
    m_jvisualvmPathEdit->setText(m_edits.value(QStringLiteral("JVisualVMPath")).toString());
    m_jsonEditorTextBox->setText(m_edits.value(toolsPageEditorKey).toString());
    m_edits.loaded(QStringLiteral("JProfilerPath"), m_jprofilerPathEdit->text());
    m_edits.loaded(QStringLiteral("JVisualVMPath"), m_jvisualvmPathEdit->text());
    m_edits.loaded(toolsPageEditorKey, m_jsonEditorTextBox->text());

    // Clearing first keeps a repeated load from doubling the rows.
    m_worldToolTree->clear();
    const QVariantMap tools = Json::parseVariantMap(m_edits.value(toolsPageWorldToolsKey).toString());
    // The map is sorted by key, so the rows appear in order of name, not in the order they were
    // added.
    for (auto it = tools.cbegin(); it != tools.cend(); ++it)
        addWorldToolRow(it.key(), it.value().toString());
    // The baseline is the JSON that the rows would give now. A stored tool with an empty command,
    // for instance, gets a row but is missing from this text, and the stored value still stays as
    // it is until the table is edited.
    m_edits.loaded(toolsPageWorldToolsKey, Json::variantMapToText(worldTools()));
}

QTreeWidgetItem *ExternalToolsPage::addWorldToolRow(const QString &name, const QString &command)
{
    auto *item = new QTreeWidgetItem(m_worldToolTree, {name, command});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    auto *browse = new QPushButton(QStringLiteral("..."), m_worldToolTree);
    browse->setFixedWidth(30);
    // The button holds the item itself, not its row number, so it still serves the right row after
    // others have been removed.
    connect(browse, &QPushButton::clicked, this, [this, item] { browseWorldToolExecutable(item); });
    m_worldToolTree->setItemWidget(item, 2, browse);
    return item;
}

// Turns the path of a program into a command line with the world's folder as its argument. A plain
// /opt/tool stays unquoted, /opt/my tool becomes "/opt/my tool" ${WORLD_PATH}, and /opt/$x becomes
// '/opt/$x' ${WORLD_PATH}.
QString ExternalToolsPage::worldToolCommand(const QString &program)
{
    // The worlds page splits the command as a shell would, with variables expanded outside
    // apostrophes: a dollar sign in the path is kept by apostrophes, blanks and quotes by double
    // quotes.
    const bool dollar = program.contains(QLatin1Char('$'));
    const bool needsQuotes = dollar || program.contains(QLatin1Char('"')) || program.contains(QLatin1Char('\'')) ||
                             std::any_of(program.cbegin(), program.cend(), [](QChar c) { return c.isSpace(); });
    QString quoted = program;
    if (needsQuotes) {
        const QChar quote = dollar ? QLatin1Char('\'') : QLatin1Char('"');
        // Backslashes must be doubled before the quotes are escaped, or the backslashes added for
        // the quotes would be doubled as well. A program named a "b" comes out as "a \"b\"".
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        quoted.replace(quote, QStringLiteral("\\") + quote);
        quoted = quote + quoted + quote;
    }
    // The placeholder follows the closing quote, because inside apostrophes it would not be
    // expanded.
    return quoted + QStringLiteral(" ${WORLD_PATH}");
}

void ExternalToolsPage::browseWorldToolExecutable(QTreeWidgetItem *item)
{
    const QString path = m_prompts.chooseFile(this, tr("Select Executable"), QString(),
                                              tr("Executables (*.exe *.bat);;All Files (*)"));
    if (path.isEmpty())
        return;
    // The row is touched only after this test, so a cancelled or unsuitable choice leaves its name
    // and command as they were.
    if (!toolsPageIsExecutableFile(path)) {
        showBox(QMessageBox::Warning, tr("Invalid command"), tr("The selected file is not executable"));
        return;
    }
    item->setText(1, worldToolCommand(path));
    // A name the user already gave is kept. Otherwise the file name up to its first dot is used:
    // /opt/edit.v2.sh gives "edit".
    if (item->text(0).trimmed().isEmpty())
        item->setText(0, QFileInfo(path).baseName());
}

// Reads the table back into a map from name to command, both trimmed. Rows lacking either are
// skipped, so a freshly added row that was never filled in is not saved. When two rows have the
// same name, the lower one wins.
QVariantMap ExternalToolsPage::worldTools() const
{
    QVariantMap tools;
    for (int row = 0; row < m_worldToolTree->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = m_worldToolTree->topLevelItem(row);
        const QString name = item->text(0).trimmed();
        const QString command = item->text(1).trimmed();
        if (!name.isEmpty() && !command.isEmpty())
            tools.insert(name, command);
    }
    return tools;
}

void ExternalToolsPage::on_worldToolAddBtn_clicked()
{
    QTreeWidgetItem *item = addWorldToolRow(QString(), QString());
    m_worldToolTree->setCurrentItem(item);
    // The new row opens for typing at its name, since both of its texts are still blank.
    m_worldToolTree->editItem(item, 0);
}

void ExternalToolsPage::on_worldToolRemoveBtn_clicked()
{
    // Deleting an item also takes it out of the tree, and selectedItems() returns a separate list,
    // so the deletions do not disturb the loop. With nothing selected this does nothing.
    qDeleteAll(m_worldToolTree->selectedItems());
}

// Returns an empty text when the path passes and the reason when it does not. A key without a
// factory, or with a null one, counts as a failure.
QString ExternalToolsPage::checkProfiler(const QString &factoryKey, const QString &path) const
{
    const auto &factories = AppServices::profilersInUse();
    const auto it = factories.find(factoryKey);
    if (it == factories.end() || !it->second)
        return tr("The profiler is not available.");
    QString error;
    if (it->second->checkPath(path, &error))
        return QString();
    // Callers take an empty text for success, so a failure without a message needs this
    // substitute.
    return error.isEmpty() ? tr("Invalid path") : error;
}

QString ExternalToolsPage::profilerErrorText(const QString &factoryKey, const QString &error) const
{
    return factoryKey == toolsPageJprofilerKey ? tr("Error while checking JProfiler install:\n%1").arg(error)
                                      : tr("Error while checking VisualVM install:\n%1").arg(error);
}

// Shows a box with the single OK button that Box has by default, so the answer is not needed.
void ExternalToolsPage::showBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    SettingsPrompts::Box box;
    box.icon = icon;
    box.title = title;
    box.text = text;
    m_prompts.ask(this, box);
}

void ExternalToolsPage::browseProfiler(const QString &factoryKey, QLineEdit *edit, bool folder)
{
    QString start = edit->text();
    // A wrong choice opens the chooser again where it was made, until one passes or the user
    // gives up.
    for (;;) {
        const QString chosen = folder ? m_prompts.chooseFolder(this, tr("JProfiler Folder"), start)
                                      : m_prompts.chooseFile(this, tr("VisualVM Executable"), start, QString());
        if (chosen.isEmpty())
            return;
        // The shortened path is the one checked, so what passes is exactly what goes into the
        // field. The field keeps its old text until then.
        const QString path = FS::relativeToCurrent(chosen);
        const QString error = checkProfiler(factoryKey, path);
        if (error.isEmpty()) {
            edit->setText(path);
            return;
        }
        showBox(QMessageBox::Critical, tr("Error"), profilerErrorText(factoryKey, error));
        // The chooser restarts from the path as it was chosen, not from its shortened form.
        start = chosen;
    }
}

// Checks the text now in the field, even if it has not been applied yet, and reports the result
// without changing anything.
void ExternalToolsPage::checkProfilerField(const QString &factoryKey, QLineEdit *edit)
{
    const QString error = checkProfiler(factoryKey, edit->text());
    if (error.isEmpty())
        showBox(QMessageBox::Information, tr("OK"),
                factoryKey == toolsPageJprofilerKey ? tr("JProfiler setup seems to be OK") : tr("VisualVM setup seems to be OK"));
    else
        showBox(QMessageBox::Critical, tr("Error"), profilerErrorText(factoryKey, error));
}

void ExternalToolsPage::on_jprofilerPathBtn_clicked()
{
    browseProfiler(toolsPageJprofilerKey, m_jprofilerPathEdit, true);
}

void ExternalToolsPage::on_jprofilerCheckBtn_clicked()
{
    checkProfilerField(toolsPageJprofilerKey, m_jprofilerPathEdit);
}

void ExternalToolsPage::on_jvisualvmPathBtn_clicked()
{
    browseProfiler(toolsPageJvisualvmKey, m_jvisualvmPathEdit, false);
}

void ExternalToolsPage::on_jvisualvmCheckBtn_clicked()
{
    checkProfilerField(toolsPageJvisualvmKey, m_jvisualvmPathEdit);
}

void ExternalToolsPage::on_jsonEditorBrowseBtn_clicked()
{
    QString start = m_jsonEditorTextBox->text();
    // With no editor set, the chooser starts in the system's first applications folder; value(0)
    // gives an empty text if the system names none.
    if (start.isEmpty())
        start = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation).value(0);
    const QString chosen = m_prompts.chooseFile(this, tr("Text Editor"), start, QString());
    if (chosen.isEmpty())
        return;
    const QString path = FS::relativeToCurrent(chosen);
    if (toolsPageIsExecutableFile(path))
        m_jsonEditorTextBox->setText(path);
    else
        showBox(QMessageBox::Warning, tr("Invalid"), tr("The file chosen does not seem to be an executable"));
}

// Hands every field to m_edits, which writes only those that differ from what was shown. It always
// returns true, so this page never reports a failure.
bool ExternalToolsPage::apply()
{
    m_edits.apply(QStringLiteral("JProfilerPath"), m_jprofilerPathEdit->text());
    m_edits.apply(QStringLiteral("JVisualVMPath"), m_jvisualvmPathEdit->text());

    QString editor = m_jsonEditorTextBox->text();
    // The test comes before the search so that an untouched name is not replaced. A stored "kate"
    // stays "kate", while a newly typed one may be stored as /usr/bin/kate; a name that is not
    // found is stored as typed.
    if (m_edits.changed(toolsPageEditorKey, editor)) {
        // A bare program name is stored as the program the search path finds now.
        if (!editor.isEmpty() && !toolsPageIsExecutableFile(editor)) {
            const QString found = QStandardPaths::findExecutable(editor);
            if (!found.isEmpty())
                editor = found;
        }
        // The box still shows the bare name while the baseline now holds the path found. The next
        // apply() searches again, and writes only if the result is different.
        m_edits.apply(toolsPageEditorKey, editor);
    }

    // The map sorts the tools by name, so the order of the rows alone never causes a write.
    m_edits.apply(toolsPageWorldToolsKey, Json::variantMapToText(worldTools()));
    return true;
}
