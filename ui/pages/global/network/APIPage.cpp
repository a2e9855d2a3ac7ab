/*
 * Builds a settings form for the paste service, the server addresses, the user agent and the
 * service keys, fills it from the global settings and writes it back on apply. The controls are
 * created under object names, and a table pairs setting keys with those names, so that loading and
 * applying walk the same list. Loading hands the edits object a baseline for each setting, and
 * apply later hands it the new value under the same key. Apply first checks the addresses and the
 * client id and stores nothing while one is unfinished. Controls, paste types and validators have
 * to be in place before the settings are loaded.
 */
#include "ui/pages/global/network/APIPage.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "net/services/PasteUpload.h"
#include "ui/pages/global/SettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

using SettingsForm::named;

namespace {

const QString apiPagePasteTypeKey = QStringLiteral("PastebinType");
const QString apiPagePasteBaseKey = QStringLiteral("PastebinCustomAPIBase");
// The type loadSettings selects when the stored one is missing, not a number or not in the box. It
// has to stay in apiPagePasteTypeOrder, or findData gives -1 and nothing is selected.
constexpr int apiPageLogHostType = 3;

// The paste service types in the order the box lists them.
const QList<int> apiPagePasteTypeOrder{3, 0, 2, 1};

// The settings edited in a line edit, with the edit's name; the server addresses are
// normalised when stored.
struct ApiPageTextField {
    QString key;
    // Object name of the line edit, which must match the name given in buildServerBoxes or
    // buildKeysBox exactly: loadSettings and apply use the result of findChild without testing it
    // for null.
    const char *edit;
    bool serverAddress;
};
// A new plain text setting needs an entry here and an edit of that name. The paste address is not
// in the list because it depends on the paste type and is stored as typed, without normalisation.
const QList<ApiPageTextField> apiPageTextFields{
    {QStringLiteral("MSAClientIDOverride"), "msaClientID", false},
    {QStringLiteral("MetaURLOverride"), "metaURL", true},
    {QStringLiteral("ResourceURLOverride"), "resourceURL", true},
    {QStringLiteral("LegacyFMLLibsURLOverride"), "legacyFMLLibsURL", true},
    {QStringLiteral("FlameKeyOverride"), "flameKey", false},
    {QStringLiteral("ModrinthToken"), "modrinthToken", false},
    {QStringLiteral("UserAgentOverride"), "userAgentLineEdit", false},
    {QStringLiteral("TechnicClientID"), "technicClientID", false},
};

bool apiPageIsLocalHost(const QString &host)
{
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

QLineEdit *apiPageEdit(QWidget *parent, const char *name, QVBoxLayout *layout)
{
    auto *edit = named<QLineEdit>(parent, name);
    layout->addWidget(edit);
    return edit;
}

// Word wrap lets a long translated text grow in height instead of forcing the page wider.
QLabel *apiPageNote(QWidget *parent, const char *name, QVBoxLayout *layout)
{
    auto *label = named<QLabel>(parent, name);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

} // namespace

// Without application services the edits object gets a null settings pointer. The order of the
// steps below matters: the texts need the controls, and loading needs the filled paste box, as it
// looks up the stored type among the items.
APIPage::APIPage()
    : m_edits(AppServices::instance() ? AppServices::instance()->globalSettings() : nullptr),
      m_prompts(SettingsPrompts::desktop())
{
    buildForm();
    retranslate();
    for (int type : apiPagePasteTypeOrder)
        m_pasteTypeComboBox->addItem(PasteUpload::serviceTable.value(type).name, type);
    connect(m_pasteTypeComboBox, &QComboBox::currentIndexChanged, this, &APIPage::updateBaseURLPlaceholder);
    // Adding the first item selected index 0 before the signal was connected, and loading a type
    // that sits at index 0 changes nothing either. This call gives the placeholder its first value
    // in both cases.
    updateBaseURLPlaceholder(m_pasteTypeComboBox->currentIndex());
    installValidators();
    loadSettings();
    m_baseURLNote->hide();
    // The reference is the type the address in the field belongs to. It is taken after loading, so
    // that the loaded type counts as the matching one.
    m_referencePasteTypeIndex = m_pasteTypeComboBox->currentIndex();

    // Connected after loading, so that selecting the stored type does not bring up the note. With
    // reference 0 and an address entered, choosing index 2 shows the note and going back to 0
    // hides it. With an empty address there is nothing to warn about, and the note stays as it
    // was.
    connect(m_pasteTypeComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index == m_referencePasteTypeIndex)
            m_baseURLNote->hide();
        else if (!m_baseURLEntry->text().isEmpty())
            m_baseURLNote->show();
    });
    // textEdited fires for the user's typing but not for setText. Whoever edits the address is
    // taken to have done so for the type now selected, which becomes the new reference.
    connect(m_baseURLEntry, &QLineEdit::textEdited, this, [this] {
        m_baseURLNote->hide();
        m_referencePasteTypeIndex = m_pasteTypeComboBox->currentIndex();
    });
}

// Creates every control the other methods use; their pointers are null until this has run. The
// boxes appear in the order of the calls, and the stretch at the end keeps them at the top of a
// tall window.
void APIPage::buildForm()
{
    setObjectName(QStringLiteral("APIPage"));
    QVBoxLayout *layout = SettingsForm::scrollingContents(this);
    buildPasteBox(layout);
    buildServerBoxes(layout);
    buildKeysBox(layout);
    layout->addStretch();
}

void APIPage::buildPasteBox(QVBoxLayout *layout)
{
    m_pasteBox = named<QGroupBox>(this, "groupBox_paste");
    auto *box = new QVBoxLayout(m_pasteBox);
    m_pasteTypeLabel = named<QLabel>(m_pasteBox, "pasteServiceTypeLabel");
    box->addWidget(m_pasteTypeLabel);
    m_pasteTypeComboBox = named<QComboBox>(m_pasteBox, "pasteTypeComboBox");
    box->addWidget(m_pasteTypeComboBox);
    // The buddy makes the "&" letter in the label's text a shortcut that moves the focus to the
    // box. The other setBuddy calls on this page do the same for their edits.
    m_pasteTypeLabel->setBuddy(m_pasteTypeComboBox);
    m_baseURLLabel = named<QLabel>(m_pasteBox, "baseURLLabel");
    box->addWidget(m_baseURLLabel);
    m_baseURLEntry = apiPageEdit(m_pasteBox, "baseURLEntry", box);
    m_baseURLEntry->setClearButtonEnabled(true);
    m_baseURLLabel->setBuddy(m_baseURLEntry);
    m_baseURLNote = apiPageNote(m_pasteBox, "baseURLNote", box);
    layout->addWidget(m_pasteBox);
}

// The object names of these edits are the ones apiPageTextFields refers to, so renaming one here
// means changing it there too.
void APIPage::buildServerBoxes(QVBoxLayout *layout)
{
    m_metaBox = named<QGroupBox>(this, "groupBox_meta");
    auto *meta = new QVBoxLayout(m_metaBox);
    m_metaLabel = apiPageNote(m_metaBox, "label_6", meta);
    m_metaLabel->setTextFormat(Qt::RichText);
    m_metaURL = apiPageEdit(m_metaBox, "metaURL", meta);
    m_metaRefreshOnLaunch = named<WrappingCheckBox>(m_metaBox, "metaRefreshOnLaunchCB");
    meta->addWidget(m_metaRefreshOnLaunch);
    layout->addWidget(m_metaBox);

    m_assetsBox = named<QGroupBox>(this, "groupBox_assets");
    auto *assets = new QVBoxLayout(m_assetsBox);
    m_assetsLabel = apiPageNote(m_assetsBox, "label_7", assets);
    m_resourceURL = apiPageEdit(m_assetsBox, "resourceURL", assets);
    layout->addWidget(m_assetsBox);

    m_fmlLibsBox = named<QGroupBox>(this, "groupBox_fmllibs");
    auto *fmlLibs = new QVBoxLayout(m_fmlLibsBox);
    m_fmlLibsLabel = apiPageNote(m_fmlLibsBox, "label", fmlLibs);
    m_legacyFMLLibsURL = apiPageEdit(m_fmlLibsBox, "legacyFMLLibsURL", fmlLibs);
    layout->addWidget(m_fmlLibsBox);

    m_userAgentBox = named<QGroupBox>(this, "groupBox_ua");
    auto *userAgent = new QVBoxLayout(m_userAgentBox);
    m_userAgent = apiPageEdit(m_userAgentBox, "userAgentLineEdit", userAgent);
    m_userAgentLabel = apiPageNote(m_userAgentBox, "userAgentLabel", userAgent);
    layout->addWidget(m_userAgentBox);
}

void APIPage::buildKeysBox(QVBoxLayout *layout)
{
    m_keysBox = named<QGroupBox>(this, "groupBox_msa");
    auto *keys = new QVBoxLayout(m_keysBox);
    m_msaClientIDLabel = apiPageNote(m_keysBox, "msaClientIDLabel", keys);
    m_msaClientID = apiPageEdit(m_keysBox, "msaClientID", keys);
    m_msaClientIDLabel->setBuddy(m_msaClientID);
    m_msaNote = apiPageNote(m_keysBox, "label_3", keys);

    keys->addSpacerItem(SettingsForm::gap());
    m_modrinthTokenLabel = apiPageNote(m_keysBox, "modrinthTokenLabel", keys);
    m_modrinthToken = apiPageEdit(m_keysBox, "modrinthToken", keys);
    m_modrinthTokenLabel->setBuddy(m_modrinthToken);
    m_modrinthNote = apiPageNote(m_keysBox, "label_8", keys);
    m_modrinthNote->setTextFormat(Qt::RichText);
    // Without this a click on the documentation link would only emit a signal and open no browser.
    m_modrinthNote->setOpenExternalLinks(true);

    keys->addSpacerItem(SettingsForm::gap());
    m_flameKeyLabel = apiPageNote(m_keysBox, "flameKeyLabel", keys);
    m_flameKey = apiPageEdit(m_keysBox, "flameKey", keys);
    m_flameKeyLabel->setBuddy(m_flameKey);
    m_flameNote = apiPageNote(m_keysBox, "label_10", keys);
    m_fallbackMRBlockedMods = named<WrappingCheckBox>(m_keysBox, "FallbackMRBlockedMods");
    keys->addWidget(m_fallbackMRBlockedMods);

    keys->addSpacerItem(SettingsForm::gap());
    m_technicLabel = apiPageNote(m_keysBox, "label_12", keys);
    m_technicClientID = apiPageEdit(m_keysBox, "technicClientID", keys);
    m_technicLabel->setBuddy(m_technicClientID);
    m_technicNote = apiPageNote(m_keysBox, "label_11", keys);
    m_technicNote->setTextFormat(Qt::RichText);

    // Secrets are not shown to whoever looks over the user's shoulder.
    m_modrinthToken->setEchoMode(QLineEdit::Password);
    // The echo mode changes only the display: text() still returns the real key, so loading and
    // applying work as for the other fields.
    m_flameKey->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_keysBox);
}

void APIPage::installValidators()
{
    auto *urlValidator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("https?://.+")), this);
    // One validator serves all four edits. The edits do not own it; the page does, as its parent.
    for (QLineEdit *edit : {m_metaURL, m_resourceURL, m_baseURLEntry, m_legacyFMLLibsURL})
        edit->setValidator(urlValidator);
    // Accepts a version 4 UUID in lower case: the third group starts with 4 and the fourth with 8,
    // 9, a or b.
    m_msaClientID->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")),
        this));

    // These placeholders are not translated, so they are set once here and not in retranslate.
    const BuildInfo &build = BuildInfo::current();
    m_metaURL->setPlaceholderText(build.metaUrl);
    m_resourceURL->setPlaceholderText(build.resourceBase);
    m_legacyFMLLibsURL->setPlaceholderText(build.legacyFmlLibsUrl);
    m_userAgent->setPlaceholderText(build.userAgent);
}

// Sets texts only and touches no entered value, so it can run again on a filled page.
// incompleteField reads its field names from the labels and titles set here.
void APIPage::retranslate()
{
    m_pasteBox->setTitle(tr("&Pastebin Service"));
    m_pasteTypeLabel->setText(tr("Paste Service &Type"));
    m_baseURLLabel->setText(tr("Base &URL"));
    m_baseURLNote->setText(tr("Note: you probably want to change or clear the Base URL after changing the paste "
                              "service type."));
    m_metaBox->setTitle(tr("Meta&data Server"));
    m_metaLabel->setText(
        tr("You can set this to a third-party metadata server to use patched libraries or other hacks."));
    m_metaRefreshOnLaunch->setText(tr("Refresh on launch"));
    m_assetsBox->setTitle(tr("Assets Server"));
    m_assetsLabel->setText(tr("You can set this to another server if you have problems with downloading assets."));
    m_fmlLibsBox->setTitle(tr("Legacy FML Libraries Server"));
    m_fmlLibsLabel->setText(tr("You can set this to another server if you have problems with downloading legacy "
                               "FML libraries (Minecraft 1.5.2 and earlier)."));
    m_userAgentBox->setTitle(tr("User Agent"));
    m_userAgentLabel->setText(tr("Enter a custom User Agent here. The special string $LAUNCHER_VER will be "
                                 "replaced with the version of the launcher."));
    m_keysBox->setTitle(tr("&API Keys"));
    m_msaClientIDLabel->setText(tr("&Microsoft Authentication"));
    m_msaNote->setText(
        tr("Note: you probably don't need to set this if logging in via Microsoft Authentication already works."));
    m_modrinthTokenLabel->setText(tr("Mod&rinth"));
    // The markup stays outside the translated pieces. Passing all three to one arg call replaces
    // the markers in a single pass, so a "%1" inside a translation would not be filled in by a
    // later piece.
    m_modrinthNote->setText(
        QStringLiteral("<p>%1 <a href=\"https://docs.modrinth.com/api/#authentication\">%2</a> %3</p>")
            .arg(tr("Note: you only need to set this to access private data. Read the"), tr("documentation"),
                 tr("for more information.")));
    m_flameKeyLabel->setText(tr("&CurseForge"));
    m_flameNote->setText(tr("Note: you probably don't need to set this if CurseForge already works."));
    m_fallbackMRBlockedMods->setText(tr("Enable fallback to Modrinth for blocked mods"));
    m_technicLabel->setText(tr("&Technic"));
    m_technicNote->setText(tr("Note: you only need to set this to access private data."));
    // The built-in values stay the placeholders of the server fields: they say what an empty
    // field means.
    m_msaClientID->setPlaceholderText(tr("Use Default"));
    m_flameKey->setPlaceholderText(tr("Use Default"));
    m_technicClientID->setPlaceholderText(tr("Use Default"));
    m_modrinthToken->setPlaceholderText(tr("Use None"));
}

void APIPage::updateBaseURLPlaceholder(int index)
{
    // An index of -1, with nothing selected, gives an invalid variant that converts to 0, so the
    // address of type 0 is then looked up.
    const int type = m_pasteTypeComboBox->itemData(index).toInt();
    m_baseURLEntry->setPlaceholderText(PasteUpload::serviceTable.value(type).defaultBase);
}

void APIPage::loadSettings()
{
    bool isNumber = false;
    // A failed conversion also returns 0, which is a valid type in the box. The flag tells the two
    // apart, and -1 matches no item.
    int type = m_edits.value(apiPagePasteTypeKey).toInt(&isNumber);
    if (!isNumber)
        type = -1;
    m_baseURLEntry->setText(m_edits.value(apiPagePasteBaseKey).toString());
    int index = m_pasteTypeComboBox->findData(type);
    // A stored 0 is found at index 1 and kept. A stored 7 is not found: the box falls back to type
    // 3, and the address, which was meant for the unknown service, is cleared.
    if (index < 0) {
        index = m_pasteTypeComboBox->findData(apiPageLogHostType);
        m_baseURLEntry->clear();
    }
    m_pasteTypeComboBox->setCurrentIndex(index);
    // An unknown stored type counts as changed: apply stores the type and the cleared address
    // the page shows.
    m_edits.loaded(apiPagePasteTypeKey, m_pasteTypeComboBox->findData(type) < 0 ? -1 : type);
    m_edits.loaded(apiPagePasteBaseKey, m_edits.value(apiPagePasteBaseKey).toString());

    m_fallbackMRBlockedMods->setChecked(m_edits.value(QStringLiteral("FallbackMRBlockedMods")).toBool());
    // Recorded as the check state's number, 0 or 2, because apply passes the same form; a bool
    // here would give 1 against 2 for a checked box. The next setting uses a plain bool on both
    // sides.
    m_edits.loaded(QStringLiteral("FallbackMRBlockedMods"), int(m_fallbackMRBlockedMods->checkState()));
    m_metaRefreshOnLaunch->setChecked(m_edits.value(QStringLiteral("MetaRefreshOnLaunch")).toBool());
    m_edits.loaded(QStringLiteral("MetaRefreshOnLaunch"), m_metaRefreshOnLaunch->isChecked());

    for (const ApiPageTextField &field : apiPageTextFields) {
        auto *edit = findChild<QLineEdit *>(QLatin1String(field.edit));
        edit->setText(m_edits.value(field.key).toString());
        // The baseline is normalised like the value in apply. A stored path "/meta" is recorded as
        // "/meta/", and apply computes "/meta/" again, so an untouched field does not look edited.
        m_edits.loaded(field.key, field.serverAddress ? normalizedServerAddress(edit->text()) : edit->text());
    }
}

QString APIPage::normalizedServerAddress(const QString &text)
{
    QUrl url(text, QUrl::TolerantMode);
    if (url.isEmpty())
        return QString();
    // The path is read decoded and set as decoded, so that escapes are not encoded a second time.
    // The slash goes on the path itself, ahead of any query: "" becomes "/", "/v1" becomes "/v1/",
    // and "/v1/" stays.
    if (!url.path(QUrl::FullyDecoded).endsWith(QLatin1Char('/')))
        url.setPath(url.path(QUrl::FullyDecoded) + QLatin1Char('/'), QUrl::DecodedMode);
    // Only the scheme is replaced. An explicit port is kept, so http on port 8080 becomes https on
    // port 8080.
    if (url.scheme() == QLatin1String("http") && !apiPageIsLocalHost(url.host()))
        url.setScheme(QStringLiteral("https"));
    return url.toString();
}

QString APIPage::incompleteField() const
{
    // Each edit listed needs a validator from installValidators, as it is used below without a
    // null test. The order decides which field is named when several are incomplete.
    const QList<QPair<QLineEdit *, QString>> checked{
        {m_baseURLEntry, m_baseURLLabel->text()}, {m_metaURL, m_metaBox->title()},
        {m_resourceURL, m_assetsBox->title()},    {m_legacyFMLLibsURL, m_fmlLibsBox->title()},
        {m_msaClientID, m_msaClientIDLabel->text()}};
    for (const auto &[edit, name] : checked) {
        // validate takes its arguments by reference and may change them, hence the local copies.
        // Empty text passes without being validated, because it means the built-in value.
        QString text = edit->text();
        int position = 0;
        // The "&" marks a shortcut in a label but would show up in the message box, so "Base &URL"
        // is returned as "Base URL".
        if (!text.isEmpty() && edit->validator()->validate(text, position) != QValidator::Acceptable)
            return QString(name).remove(QLatin1Char('&'));
    }
    return QString();
}

bool APIPage::apply()
{
    // A half-typed address or id would be stored and used as it is: nothing is stored until
    // every field holds something usable.
    const QString incomplete = incompleteField();
    // Returning false before the first write keeps the settings from being half updated.
    if (!incomplete.isEmpty()) {
        SettingsPrompts::Box box;
        box.icon = QMessageBox::Warning;
        box.title = tr("Incomplete entry");
        box.text = tr("The entry under \"%1\" is not complete. Complete it or clear it.").arg(incomplete);
        m_prompts.ask(this, box);
        return false;
    }
    // The item's data is stored, not its index: the first item gives 3, not 0. Reordering the box
    // therefore leaves stored settings valid.
    m_edits.apply(apiPagePasteTypeKey, m_pasteTypeComboBox->currentData().toInt());
    m_edits.apply(apiPagePasteBaseKey, m_baseURLEntry->text());
    m_edits.apply(QStringLiteral("FallbackMRBlockedMods"), int(m_fallbackMRBlockedMods->checkState()));
    m_edits.apply(QStringLiteral("MetaRefreshOnLaunch"), m_metaRefreshOnLaunch->isChecked());
    for (const ApiPageTextField &field : apiPageTextFields) {
        const QString text = findChild<QLineEdit *>(QLatin1String(field.edit))->text();
        // The edit keeps the text as typed; only the stored value is normalised.
        m_edits.apply(field.key, field.serverAddress ? normalizedServerAddress(text) : text);
    }
    return true;
}
