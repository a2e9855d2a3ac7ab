/*
 * Turns a list of mods into HTML, Markdown, plain text, JSON, CSV or text made from the user's own
 * template, and saves it to a file. Changes of format, check boxes or template end in
 * triggerImp(), which renders m_mods anew into the read-only result field. Copying, text() and
 * saving all read that field, so they give what is on screen. The template field shows an example
 * of the built-in format until Custom is first chosen; from then on its text belongs to the user.
 */
#include "ui/dialogs/export/ExportToModListDialog.h"

#include "ui/dialogs/export/ExportProgress.h"

#include "core/files/FileSystem.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

// The keys are format numbers, in the order of the format box. Custom has no entry, so value()
// gives an empty string for it. The templates serve as examples and to detect edits; the built-in
// formats are rendered by their own functions. Each describes a single mod, hence the comma at the
// end of the JSON one.
const QMap<int, QString> ExportToModListDialog::defaultTemplates = {
    {0, QStringLiteral(R"(<li><a href="{url}">{name}</a> [{version}] by {authors}</li>)")},
    {1, QStringLiteral("[{name}]({url}) [{version}] by {authors}")},
    {2, QStringLiteral("{name} ({url}) [{version}] by {authors}")},
    {3, QStringLiteral(R"({"name":"{name}","url":"{url}","version":"{version}","authors":"{authors}"},)")},
    {4, QStringLiteral(R"({name},{url},{version},"{authors}")")},
};

ExportToModListDialog::ExportToModListDialog(QString name, const QList<Mod *> &mods, QWidget *parent)
    : QDialog(parent), m_mods(ModListExport::entriesOf(mods)), m_name(std::move(name))
{
    askSaveFile = [this](const QString &caption, const QString &start, const QString &filter) {
        return QFileDialog::getSaveFileName(this, caption, start, filter);
    };
    buildForm();
    showTemplateButtons(false);
    // Connected only after buildForm(): filling an empty combo box moves its index from -1 to 0
    // and emits this signal, which would reach triggerImp() before the other widgets exist.
    connect(m_formatBox, &QComboBox::currentIndexChanged, this, &ExportToModListDialog::formatChanged);
    for (QCheckBox *box : {m_authorsCheck, m_versionCheck, m_urlCheck, m_filenameCheck})
        connect(box, &QCheckBox::stateChanged, this, &ExportToModListDialog::trigger);
    // Must keep the order in which buildForm() appends the buttons (version, authors, URL,
    // filename), since the two lists are matched by position.
    const QList<int> options{ModListExport::Version, ModListExport::Authors, ModListExport::Url, ModListExport::FileName};
    for (int i = 0; i < m_placeholderButtons.size(); ++i)
        connect(m_placeholderButtons.at(i), &QPushButton::clicked, this, [this, option = options.at(i)] { addExtra(option); });
    // Text that differs from the current format's example is the user's edit, so the format moves
    // to Custom. Typing one letter into the CSV example, for instance, makes it differ from
    // template 4 and selects Custom, and formatChanged() then updates m_format. With Custom
    // already selected, setCurrentIndex() changes nothing, so the call to triggerImp() is what
    // renders each further edit.
    connect(m_template, &QTextEdit::textChanged, this, [this] {
        if (m_template->toPlainText() != defaultTemplates.value(m_format))
            m_formatBox->setCurrentIndex(ModListExport::Custom);
        triggerImp();
    });
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttons->button(QDialogButtonBox::Save)->setText(tr("Save"));
    // No signal has fired yet, so the first result is rendered by hand.
    triggerImp();
}

// Connects only the copy button and the button box; the signals that render the list are connected
// by the constructor once all the widgets exist.
void ExportToModListDialog::buildForm()
{
    setObjectName(QStringLiteral("ExportToModListDialog"));
    resize(650, 522);
    setSizeGripEnabled(true);
    setWindowTitle(tr("Export Pack to ModList"));
    auto *outer = new QVBoxLayout(this);
    auto *top = new QVBoxLayout;
    auto *settings = new QGroupBox(tr("Settings"), this);
    auto *grid = new QGridLayout(settings);
    grid->addWidget(new QLabel(tr("Format"), settings), 0, 0);
    m_formatBox = new QComboBox(settings);
    m_formatBox->setObjectName(QStringLiteral("formatComboBox"));
    // The order has to match the values of ModListExport::Format, as formatChanged() converts the
    // index straight into a format.
    m_formatBox->addItems({tr("HTML"), tr("Markdown"), tr("Plaintext"), tr("JSON"), tr("CSV"), tr("Custom")});
    grid->addWidget(m_formatBox, 0, 1);
    auto *templateGroup = new QGroupBox(tr("Template"), settings);
    auto *templateLayout = new QVBoxLayout(templateGroup);
    m_template = new QTextEdit(templateGroup);
    m_template->setObjectName(QStringLiteral("templateText"));
    // Pasted text loses its formatting, so the field shows just what toPlainText() hands to the
    // renderer.
    m_template->setAcceptRichText(false);
    m_template->setToolTip(tr("This text supports the following placeholders:\n{name}     - Mod name\n{mod_id}   - Mod ID\n"
                              "{url}      - Mod URL\n{version}  - Mod version\n{authors}  - Mod authors"));
    templateLayout->addWidget(m_template);
    grid->addWidget(templateGroup, 1, 0);
    auto *optionsGroup = new QGroupBox(tr("Optional Info"), settings);
    auto *optionsLayout = new QVBoxLayout(optionsGroup);
    m_versionCheck = new QCheckBox(tr("Version"), optionsGroup);
    m_authorsCheck = new QCheckBox(tr("Authors"), optionsGroup);
    m_urlCheck = new QCheckBox(tr("URL"), optionsGroup);
    m_filenameCheck = new QCheckBox(tr("Filename"), optionsGroup);
    m_versionCheck->setObjectName(QStringLiteral("versionCheckBox"));
    m_authorsCheck->setObjectName(QStringLiteral("authorsCheckBox"));
    m_urlCheck->setObjectName(QStringLiteral("urlCheckBox"));
    m_filenameCheck->setObjectName(QStringLiteral("filenameCheckBox"));
    for (QCheckBox *box : {m_versionCheck, m_authorsCheck, m_urlCheck, m_filenameCheck})
        optionsLayout->addWidget(box);
    // The order of these pairs fixes which placeholder each button inserts; the constructor relies
    // on it.
    for (const auto &[objectName, text] : {std::pair{"versionButton", tr("Version")}, std::pair{"authorsButton", tr("Authors")},
                                           std::pair{"urlButton", tr("URL")}, std::pair{"filenameButton", tr("Filename")}}) {
        auto *button = new QPushButton(text, optionsGroup);
        button->setObjectName(QString::fromLatin1(objectName));
        optionsLayout->addWidget(button);
        m_placeholderButtons.append(button);
    }
    grid->addWidget(optionsGroup, 1, 1);
    top->addWidget(settings);

    auto *result = new QGroupBox(tr("Result"), this);
    auto *resultLayout = new QHBoxLayout(result);
    m_finalText = new QPlainTextEdit(result);
    m_finalText->setObjectName(QStringLiteral("finalText"));
    m_finalText->setReadOnly(true);
    m_finalText->setMinimumHeight(143);
    m_resultText = new ProjectDescriptionPage(result);
    m_resultText->setObjectName(QStringLiteral("resultText"));
    // Links in the preview come from the mods' descriptors: the view opens only web addresses.
    resultLayout->addWidget(m_finalText);
    resultLayout->addWidget(m_resultText);
    top->addWidget(result);
    auto *warning = new QLabel(tr("This depends on the mods' metadata. To ensure it is available, run an update on the "
                                  "instance. Installing the updates isn't necessary."),
                               this);
    warning->setWordWrap(true);
    top->addWidget(warning);
    outer->addLayout(top);

    auto *bottom = new QHBoxLayout;
    auto *copy = new QPushButton(tr("Copy"), this);
    copy->setObjectName(QStringLiteral("copyButton"));
    connect(copy, &QPushButton::clicked, this, [this] {
        // QPlainTextEdit::copy() takes only the selection, so the whole text is selected first.
        m_finalText->selectAll();
        m_finalText->copy();
    });
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(copy);
    bottom->addWidget(m_buttons);
    outer->addLayout(bottom);
}

// The check boxes and the placeholder buttons take turns. The check boxes choose the fields of the
// built-in formats and have no effect on Custom, where the template names its fields through
// placeholders.
void ExportToModListDialog::showTemplateButtons(bool on)
{
    for (QCheckBox *box : {m_versionCheck, m_authorsCheck, m_urlCheck, m_filenameCheck})
        box->setHidden(on);
    for (QPushButton *button : std::as_const(m_placeholderButtons))
        button->setVisible(on);
}

// Only HTML and Markdown have a rendered preview; for the others it is hidden. An index outside
// the known formats, such as -1 for no selection, leaves m_format as it was and just renders
// again.
void ExportToModListDialog::formatChanged(int index)
{
    switch (index) {
    case ModListExport::Html:
    case ModListExport::Markdown:
        showTemplateButtons(false);
        m_resultText->show();
        break;
    case ModListExport::PlainText:
    case ModListExport::Json:
    case ModListExport::Csv:
        showTemplateButtons(false);
        m_resultText->hide();
        break;
    case ModListExport::Custom:
        // Stops triggerImp() from writing examples into the template field, so the user's template
        // survives a switch to another format and back. Choosing Custom is enough to set it, even
        // without an edit.
        m_customTemplateUsed = true;
        showTemplateButtons(true);
        m_resultText->hide();
        break;
    default:
        triggerImp();
        return;
    }
    // Has to be set before triggerImp(), which renders according to m_format and not to the combo
    // box.
    m_format = ModListExport::Format(index);
    triggerImp();
}

void ExportToModListDialog::triggerImp()
{
    // Custom returns early: it ignores the check boxes and must not have its template replaced by
    // the example code at the end.
    if (m_format == ModListExport::Custom) {
        m_finalText->setPlainText(ModListExport::toCustomTemplate(m_mods, m_template->toPlainText()));
        return;
    }
    // The ticked fields are combined as bits, so each constant needs a bit of its own. With
    // authors and URL ticked, the value is Authors | Url.
    int fields = 0;
    if (m_authorsCheck->isChecked())
        fields |= ModListExport::Authors;
    if (m_versionCheck->isChecked())
        fields |= ModListExport::Version;
    if (m_urlCheck->isChecked())
        fields |= ModListExport::Url;
    if (m_filenameCheck->isChecked())
        fields |= ModListExport::FileName;
    QString text;
    switch (m_format) {
    case ModListExport::Html:
        text = ModListExport::toHtml(m_mods, fields);
        // The preview shows the list as a page, while the result field below gets the same text as
        // HTML source.
        m_resultText->setDescriptionHtml(text, SafeHtml::Images::Drop);
        break;
    case ModListExport::Markdown:
        text = ModListExport::toMarkdown(m_mods, fields);
        // Mod names and home pages come from the mods' files: the preview goes through the
        // sanitizer like every other rich text from outside.
        m_resultText->setDescription(
            {.text = text, .format = RemoteText::Format::Markdown, .images = SafeHtml::Images::Drop});
        break;
    case ModListExport::PlainText:
        text = ModListExport::toPlainText(m_mods, fields);
        break;
    case ModListExport::Json:
        text = ModListExport::toJson(m_mods, fields);
        break;
    case ModListExport::Csv:
        text = ModListExport::toCsv(m_mods, fields);
        break;
    // Custom has already returned above and does not get here.
    case ModListExport::Custom:
        break;
    }
    m_finalText->setPlainText(text);
    const QString example = defaultTemplates.value(m_format);
    // Compared first because setPlainText() resets the cursor and the undo history, which a mere
    // click on a check box should not do.
    if (!m_customTemplateUsed && m_template->toPlainText() != example) {
        // Holds back textChanged while the example is written; its handler would otherwise call
        // triggerImp() again from within this call.
        const QSignalBlocker blocker(m_template);
        m_template->setPlainText(example);
    }
}

void ExportToModListDialog::trigger()
{
    triggerImp();
}

// Inserts at the cursor, replacing any selection. The insertion emits textChanged, which renders
// the result, so no call is needed here. An option without a placeholder inserts nothing.
void ExportToModListDialog::addExtra(int option)
{
    if (m_format != ModListExport::Custom)
        return;
    static const QMap<int, QString> placeholders{{ModListExport::Authors, QStringLiteral("{authors}")},
                                                 {ModListExport::Url, QStringLiteral("{url}")},
                                                 {ModListExport::Version, QStringLiteral("{version}")},
                                                 {ModListExport::FileName, QStringLiteral("{filename}")}};
    if (placeholders.contains(option))
        m_template->insertPlainText(placeholders.value(option));
}

QString ExportToModListDialog::text() const
{
    return m_finalText->toPlainText();
}

// On accept, the dialog closes only after the file has been written. A cancelled file dialog or a
// failed write returns to it with the list and the template unchanged.
void ExportToModListDialog::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    const QString stem = FS::cleanFileName(m_name, QLatin1Char('-'));
    const QString output = askSaveFile(tr("Export %1").arg(m_name),
                                       FS::joinPaths(QDir::homePath(), stem + ModListExport::fileSuffix(m_format)),
                                       tr("File") + QStringLiteral(" (*.txt *.html *.md *.json *.csv)"));
    if (output.isEmpty())
        return;
    // Saves the text of the result field as UTF-8 without rendering it again.
    const auto written = FS::writeBytes(output, m_finalText->toPlainText().toUtf8());
    if (!written) {
        qCritical() << "Failed to save mod list file :" << written.error();
        // The list is still here: the user can read why and save elsewhere.
        QMessageBox *box = SelectableMessageBox::create(this, tr("Error"), written.error(), QMessageBox::Critical);
        // show() returns at once, so the box cannot be a local object; it deletes itself when the
        // user closes it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        return;
    }
    ExportProgress::showWritten(this, output);
    QDialog::done(result);
}
