/*
 * Shows the details of a selected mod or pack: picture, title, description, issue tracker and
 * licences. The show methods turn the item's data into HTML and pass it to one setter for each
 * part; a setter given nothing hides its label, and the frame hides itself once its four text
 * labels are hidden. Descriptions and licences go through setCutText, which shortens long ones and
 * connects their links to a handler that opens the stored full text in a message box. Text taken
 * from a mod has to be escaped or converted before it reaches a label, because the labels read
 * rich text.
 */
#include "ui/widgets/InfoFrame.h"

#include "core/text/SafeHtml.h"
#include "minecraft/packs/datapacks/DataPack.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/packs/datapacks/ResourcePack.h"
#include "minecraft/packs/TextComponent.h"
#include "minecraft/packs/texturepacks/TexturePack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Longer texts are cut, with a link to the whole.
constexpr int infoFrameTextLimit = 290;
// The target is only a marker: the click arrives through linkActivated, and the handlers ignore
// the address.
const QString infoFrameEllipsis = QStringLiteral("<a href=\"#mod_desc\">...</a>");

bool infoFrameIsWebAddress(const QString &address)
{
    const QUrl url(address);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// A link only for web addresses: anything else (a "javascript:" address, a file) shows its text.
QString infoFrameLink(const QString &address, const QString &htmlText)
{
    if (!infoFrameIsWebAddress(address))
        return htmlText;
    // The address is escaped here, so a quote in it cannot end the attribute; htmlText is inserted
    // as it is and must already be HTML.
    return QStringLiteral("<a href=\"") + address.toHtmlEscaped() + QStringLiteral("\">") + htmlText
        + QStringLiteral("</a>");
}

QString infoFrameLicenses(const QList<ModLicense> &licenses)
{
    QString text;
    for (const ModLicense &license : licenses) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        const QString name = license.name.toHtmlEscaped();
        if (!license.name.isEmpty() && !license.url.isEmpty())
            text += infoFrameLink(license.url, name);
        else if (!license.name.isEmpty())
            text += name;
        else if (!license.url.isEmpty())
            text += infoFrameLink(license.url, license.url.toHtmlEscaped());
        // A description equal to the name is left out: "MIT" described as "MIT" appears once.
        if (!license.description.isEmpty() && license.description != license.name)
            text += QLatin1Char(' ') + license.description.toHtmlEscaped();
    }
    return text;
}

// Tool tips show where a web link leads before it is followed.
class InfoFrameLinkTip : public QObject {
public:
    explicit InfoFrameLinkTip(QLabel *label) : QObject(label)
    {
        connect(label, &QLabel::linkHovered, this, [label](const QString &link) {
            // The address is the mod's text: a tool tip would read one that looks like HTML as HTML.
            if (infoFrameIsWebAddress(link))
                label->setToolTip(SafeHtml::fromPlainText(link));
        });
    }
};

} // namespace

InfoFrame::InfoFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("InfoFrame"));
    resize(527, 120);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setMaximumHeight(120);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    m_iconLabel->setMinimumSize(0, 0);
    m_iconLabel->setMaximumSize(64, 64);
    m_iconLabel->setMargin(0);
    layout->addWidget(m_iconLabel);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents_2"));
    contents->setGeometry(0, 0, 455, 118);
    auto *column = new QVBoxLayout(contents);
    column->setObjectName(QStringLiteral("verticalLayout"));
    m_scrollArea->setWidget(contents);
    layout->addWidget(m_scrollArea);

    // The scroll area's widget and its column must exist by now, because addTextLabel puts each
    // label into them. The order of these calls is the order on screen.
    m_nameLabel = addTextLabel(QStringLiteral("nameLabel"));
    m_descriptionLabel = addTextLabel(QStringLiteral("descriptionLabel"));
    m_issueTrackerLabel = addTextLabel(QStringLiteral("issueTrackerLabel"));
    m_licenseLabel = addTextLabel(QStringLiteral("licenseLabel"));

    for (QLabel *label : {m_descriptionLabel, m_nameLabel, m_licenseLabel, m_issueTrackerLabel})
        label->hide();
    for (QLabel *label : {m_iconLabel, m_nameLabel, m_descriptionLabel, m_issueTrackerLabel, m_licenseLabel})
        new InfoFrameLinkTip(label);
    // All four text labels have just been hidden, so the frame starts hidden.
    updateHiddenState();
}

QLabel *InfoFrame::addTextLabel(const QString &name)
{
    auto *label = new QLabel(m_scrollArea->widget());
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_scrollArea->widget()->layout()->addWidget(label);
    return label;
}

void InfoFrame::showModInfo(const Mod &mod, const QPixmap &logo)
{
    const ModDetails &details = mod.details();
    QString name = mod.displayName().isEmpty() ? mod.fileinfo().fileName().toHtmlEscaped()
                                              : minecraftFormatToHtml(mod.displayName());
    if (!mod.homepage().isEmpty())
        name = infoFrameLink(QUrl(mod.homepage()).toString(QUrl::FullyEncoded), name);
    if (!details.authors.isEmpty())
        name += tr(" by ") + details.authors.join(QStringLiteral(", ")).toHtmlEscaped();
    setTitleText(name);

    // The test comes before the conversion, which wraps even an empty text in html tags; the
    // result would no longer count as empty and the label would stay visible.
    setDescriptionText(details.description.isEmpty() ? QString() : minecraftFormatToHtml(details.description));
    setPreviewImage(logo);

    const QString licenses = infoFrameLicenses(details.licenses);
    setLicenseText(licenses.isEmpty() ? QString() : tr("License: %1").arg(licenses));

    // A tracker that is not a web address hides the label, instead of appearing as plain text the
    // way a licence or homepage does.
    setIssueTrackerText(details.issueTracker.isEmpty() || !infoFrameIsWebAddress(details.issueTracker)
            ? QString()
            : tr("Report issues to: ") + infoFrameLink(details.issueTracker, details.issueTracker.toHtmlEscaped()));
}

QString InfoFrame::resourceTitle(const Resource &resource) const
{
    const QString name = minecraftFormatToHtml(resource.displayName());
    return resource.homepage().isEmpty() ? name : infoFrameLink(resource.homepage(), name);
}

void InfoFrame::showResourceInfo(const Resource &resource)
{
    setTitleText(resourceTitle(resource));
    setPreviewImage(QPixmap());
}

// Licence and issue tracker are not touched here: they keep their last content until resetContents
// clears them.
void InfoFrame::showPack(const QString &title, const QString &description, const QPixmap &image)
{
    setTitleText(title);
    setDescriptionText(description);
    setPreviewImage(image);
}

// A data or resource pack's description was made HTML, every text escaped, when the pack was
// read; escaping it again would show its markup.
void InfoFrame::showResourcePackInfo(ResourcePack &pack)
{
    showPack(resourceTitle(pack), QStringLiteral("<html>%1</html>").arg(pack.description),
             pack.packImage(QSize(64, 64), Qt::KeepAspectRatio));
}

void InfoFrame::showTexturePackInfo(TexturePack &pack)
{
    showPack(resourceTitle(pack), minecraftFormatToHtml(pack.description),
             pack.packImage(QSize(64, 64), Qt::KeepAspectRatio));
}

void InfoFrame::showDataPackInfo(DataPack &pack)
{
    showPack(minecraftFormatToHtml(pack.displayName()), QStringLiteral("<html>%1</html>").arg(pack.description),
             pack.packImage(QSize(64, 64), Qt::KeepAspectRatio));
}

void InfoFrame::resetContents()
{
    setTitleText({});
    setDescriptionText({});
    setPreviewImage({});
    setLicenseText({});
    setIssueTrackerText({});
}

void InfoFrame::setTitleText(const QString &text)
{
    // A new title means another item, so reading starts at the top again.
    m_scrollArea->horizontalScrollBar()->setValue(0);
    m_scrollArea->verticalScrollBar()->setValue(0);
    m_nameLabel->setVisible(!text.isEmpty());
    m_nameLabel->setText(text);
    updateHiddenState();
}

void InfoFrame::setIssueTrackerText(const QString &text)
{
    m_issueTrackerLabel->setVisible(!text.isEmpty());
    m_issueTrackerLabel->setText(text);
    updateHiddenState();
}

void InfoFrame::setPreviewImage(const QPixmap &image)
{
    m_iconLabel->setVisible(!image.isNull());
    m_iconLabel->setPixmap(image);
}

void InfoFrame::updateHiddenState()
{
    // isHidden tells whether the label itself was hidden. isVisible would also be false while the
    // frame is hidden, and the frame could then never come back. The picture does not count: alone
    // it does not show the frame.
    const bool empty = m_descriptionLabel->isHidden() && m_nameLabel->isHidden() && m_licenseLabel->isHidden()
        && m_issueTrackerLabel->isHidden();
    setHidden(empty);
}

void InfoFrame::setDescriptionText(const QString &text)
{
    setCutText(m_descriptionLabel, text, m_description, &InfoFrame::descriptionEllipsisHandler);
}

void InfoFrame::setLicenseText(const QString &text)
{
    setCutText(m_licenseLabel, text, m_license, &InfoFrame::licenseEllipsisHandler);
}

// The cut is made in the document, on what is shown, so it never falls inside a tag.
void InfoFrame::setCutText(QLabel *label, const QString &text, QString &fullText,
    void (InfoFrame::*ellipsisHandler)(const QString &))
{
    if (text.isEmpty()) {
        label->hide();
        updateHiddenState();
        return;
    }
    label->show();
    updateHiddenState();
    // The link tip leaves the last hovered address as the label's tool tip, and it belongs to the
    // old text.
    label->setToolTip(QString());
    // Without this each cut text would add one more handler, and a link in a later short text
    // could still open the box.
    disconnect(label, &QLabel::linkActivated, this, nullptr);

    static const QRegularExpression lineFeeds(QStringLiteral("\n+"));
    const QString shortForm = text.trimmed().replace(lineFeeds, QStringLiteral("\n"));
    QTextDocument document;
    document.setHtml(shortForm);
    // characterCount counts what is shown, not tags, plus one for the closing paragraph mark. A
    // plain text of 400 characters counts 401: it is cut at position 290, the last 110 are removed
    // and the link is appended.
    if (document.characterCount() <= infoFrameTextLimit) {
        label->setOpenExternalLinks(true);
        label->setTextFormat(Qt::RichText);
        label->setText(shortForm);
        return;
    }
    // While QLabel opens links itself it does not emit linkActivated. With that switched off,
    // every link in the cut text leads to the full text.
    label->setOpenExternalLinks(false);
    label->setTextFormat(Qt::RichText);
    // Stored only for a cut text, as only the handler connected below reads it. It is the text as
    // given, before trimming and joining of line feeds.
    fullText = text;
    QTextCursor cursor(&document);
    cursor.setPosition(infoFrameTextLimit);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertHtml(infoFrameEllipsis);
    label->setText(document.toHtml());
    connect(label, &QLabel::linkActivated, this, ellipsisHandler);
}

void InfoFrame::descriptionEllipsisHandler(const QString &)
{
    showFullText(m_description);
}

void InfoFrame::licenseEllipsisHandler(const QString &)
{
    showFullText(m_license);
}

void InfoFrame::showFullText(const QString &text)
{
    // Description and licence share one box: while it is open, a second request replaces its text.
    if (m_currentBox) {
        m_currentBox->setText(text);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(box, &QMessageBox::finished, this, &InfoFrame::boxClosed);
    m_currentBox = box;
    // show returns at once, so the frame can go on changing while the box is open; boxClosed then
    // forgets the pointer, and the next request makes a new box.
    box->show();
}

void InfoFrame::boxClosed(int)
{
    m_currentBox = nullptr;
}

QString InfoFrame::minecraftFormatToHtml(const QString &text)
{
    QString html = QStringLiteral("<html>%1</html>").arg(TextComponent::formattingCodesToHtml(text));
    // HTML treats a line feed as a mere space, so each one becomes a break.
    return html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}
