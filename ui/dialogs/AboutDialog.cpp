/*
 * Builds the about dialog in code from a single BuildInfo: icon, name and version on top, then
 * three tabs, then two buttons. The constructor without a build passes on the running program's
 * own, and both ways end in one run of setupUi. That method has each tab built without a parent
 * and gives it to the tab widget, which takes ownership. Credits and license text come from
 * documents embedded in the program, and one that cannot be read leaves its pane empty. The object
 * names matter, because setupUi finds the two text panes by name to set the tab order.
 */
#include "ui/dialogs/AboutDialog.h"

#include "core/BuildInfo.h"
#include "core/text/Markdown.h"
#include "core/text/StringUtils.h"
#include "ui/DesktopShell.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The document embedded in the program; empty, with a warning, when it cannot be read.
QString aboutDocument(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Failed to open file" << name << "for reading:" << file.errorString();
        return {};
    }
    // A file that opens but holds nothing also gives an empty string, only without the warning;
    // callers treat both alike.
    return QString::fromUtf8(file.readAll());
}

// A point size of 0 keeps the inherited font: the title passes 15, while the version line passes
// nothing.
QLabel *aboutLabel(const QString &text, const char *objectName, QWidget *parent, int pointSize = 0)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setAlignment(Qt::AlignCenter);
    if (pointSize > 0) {
        // font() returns a copy, so the changed size takes effect only through setFont.
        QFont font = label->font();
        font.setPointSize(pointSize);
        label->setFont(font);
    }
    return label;
}

// A build line under the separator: "<name>: <value>", hidden when there is no value.
QLabel *buildLine(const QString &text, const QString &value, const char *objectName, QWidget *parent)
{
    // The value decides only whether the line shows, since the text already contains it. With an
    // empty build date the text would read "Build date: " and the label is hidden.
    QLabel *label = aboutLabel(text, objectName, parent);
    // Without this the label would guess the format, and a value that looks like markup would be
    // rendered instead of shown.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label needs its parent by now: for a visible line this call shows the widget, and one
    // without a parent would open as a window of its own.
    label->setHidden(value.isEmpty());
    return label;
}

} // namespace

AboutDialog::AboutDialog(QWidget *parent) : AboutDialog(BuildInfo::current(), parent) {}

AboutDialog::AboutDialog(const BuildInfo &build, QWidget *parent) : QDialog(parent)
{
    setupUi(build);
}

void AboutDialog::setupUi(const BuildInfo &build)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(tr("About %1").arg(build.displayName));
    resize(573, 600);
    setMinimumSize(450, 400);

    auto *layout = new QVBoxLayout(this);
    auto *iconRow = new QHBoxLayout;
    // This spacer and its twin after the icon expand equally and keep the icon centred at any
    // width.
    iconRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The minimum size keeps the space reserved even when the icon cannot be loaded and the pixmap
    // is empty.
    icon->setMinimumSize(64, 64);
    icon->setBaseSize(64, 64);
    icon->setPixmap(QIcon(QStringLiteral(":/") + build.iconFileName).pixmap(64));
    iconRow->addWidget(icon);
    iconRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(iconRow);

    QLabel *title = aboutLabel(build.displayName, "title", this, 15);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    QLabel *version = aboutLabel(build.versionText(), "versionLabel", this);
    version->setTextFormat(Qt::PlainText);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(version);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    tabs->addTab(aboutTab(build), tr("About"));
    // The credits and license tabs are kept in variables because the tab order below has to search
    // inside them.
    QWidget *credits = creditsTab(build);
    tabs->addTab(credits, tr("Credits"));
    QWidget *license = licenseTab();
    tabs->addTab(license, tr("License"));
    tabs->setCurrentIndex(0);
    layout->addWidget(tabs);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *aboutQt = new QPushButton(tr("About Qt"), this);
    aboutQt->setObjectName(QStringLiteral("aboutQt"));
    buttons->addWidget(aboutQt);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Done after the tabs were added, as Qt orders only widgets of the same window. The chain runs
    // from the tabs through credits, license and About Qt to Close. Renaming a text pane where it
    // is created would make its lookup here return null.
    setTabOrder(tabs, credits->findChild<QWidget *>(QStringLiteral("creditsText")));
    setTabOrder(credits->findChild<QWidget *>(QStringLiteral("creditsText")),
                license->findChild<QWidget *>(QStringLiteral("licenseText")));
    setTabOrder(license->findChild<QWidget *>(QStringLiteral("licenseText")), aboutQt);
    setTabOrder(aboutQt, close);

    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(aboutQt, &QPushButton::clicked, this, [this] { QApplication::aboutQt(); });
}

QWidget *AboutDialog::aboutTab(const BuildInfo &build)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("aboutTab"));
    auto *layout = new QVBoxLayout(tab);
    layout->setObjectName(QStringLiteral("verticalLayout_5"));

    QLabel *about = aboutLabel(tr("<html><head/><body><p>A custom launcher that makes managing Minecraft easier by "
                                  "allowing you to have multiple instances of Minecraft at once.</p></body></html>"),
                               "aboutLabel", tab);
    about->setWordWrap(true);
    layout->addWidget(about);

    // One link whose address and text are the source address; it opens only in the browser.
    const QString address = build.sourceCodeAddress.toHtmlEscaped();
    // Both "%1" markers take the same escaped address. An "&" arrives as "&amp;" and a quote as
    // "&quot;", so the address cannot end the href attribute early.
    QLabel *url = aboutLabel(
        QStringLiteral("<html><head/><body><p><a href=\"%1\">%1</a></p></body></html>").arg(address), "urlLabel", tab,
        10);
    url->setTextFormat(Qt::RichText);
    // The label does not open links by itself; it emits linkActivated for a click or a key press,
    // and the handler below does the opening.
    url->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(url, &QLabel::linkActivated, this, [](const QString &link) { DesktopShell::openWebUrl(QUrl(link)); });
    layout->addWidget(url);

    QLabel *copyright = aboutLabel(build.copyrightLine, "copyLabel", tab, 8);
    copyright->setTextFormat(Qt::PlainText);
    QFont font = copyright->font();
    font.setKerning(true);
    copyright->setFont(font);
    layout->addWidget(copyright);

    auto *line = new QFrame(tab);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    // The value is passed twice, once inside the visible text and once for the test that hides an
    // empty line.
    layout->addWidget(buildLine(tr("Platform") + QStringLiteral(": ") + build.buildPlatform, build.buildPlatform,
                                "platformLabel", tab));
    layout->addWidget(
        buildLine(tr("Build date: %1").arg(build.buildDate), build.buildDate, "buildDateLabel", tab));
    layout->addWidget(buildLine(tr("Commit: %1").arg(build.gitCommit), build.gitCommit, "commitLabel", tab));
    layout->addWidget(buildLine(tr("Channel") + QStringLiteral(": ") + build.versionChannel, build.versionChannel,
                                "channelLabel", tab));
    // The expanding spacer takes the spare height, which keeps the lines together at the top.
    layout->addItem(new QSpacerItem(20, 212, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return tab;
}

QWidget *AboutDialog::creditsTab(const BuildInfo &build)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("creditsTab"));
    auto *layout = new QVBoxLayout(tab);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *credits = new QTextBrowser(tab);
    credits->setObjectName(QStringLiteral("creditsText"));
    // Otherwise the browser would follow a clicked link itself and replace the credits with the
    // target.
    credits->setOpenLinks(false);
    connect(credits, &QTextBrowser::anchorClicked, this, [](const QUrl &link) { DesktopShell::openWebUrl(link); });
    // The headings are translations, text from outside the program: escaped into our document.
    const QString document = aboutDocument(QStringLiteral(":/documents/credits.html"));
    // Skipped for an unreadable document, since arg on an empty string finds no markers and only
    // logs warnings.
    if (!document.isEmpty()) {
        // The three headings go into the document's three lowest-numbered markers in this order,
        // in one pass. Each is escaped after the name is filled in, so a display name "A&B"
        // becomes "A&amp;B Developers".
        credits->setHtml(StringUtils::fixHtmlListSpacing(
            document.arg(tr("%1 Developers").arg(build.displayName).toHtmlEscaped(),
                         tr("Zephlor Developers").toHtmlEscaped(), tr("With special thanks to").toHtmlEscaped())));
    }
    layout->addWidget(credits);
    return tab;
}

QWidget *AboutDialog::licenseTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("licenseTab"));
    auto *layout = new QVBoxLayout(tab);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
    auto *license = new QTextEdit(tab);
    license->setObjectName(QStringLiteral("licenseText"));
    license->setReadOnly(true);
    // Must follow setReadOnly, which sets the interaction flags itself and would undo this choice.
    // These flags allow selecting text and using links.
    license->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // If this font is not installed, Qt substitutes another one.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    license->setFont(font);
    const QString document = aboutDocument(QStringLiteral(":/documents/COPYING.md"));
    // The license is stored as Markdown, so it is turned into HTML before the list spacing is
    // adjusted.
    if (!document.isEmpty())
        license->setHtml(StringUtils::fixHtmlListSpacing(renderMarkdownHtml(document)));
    layout->addWidget(license);
    return tab;
}
