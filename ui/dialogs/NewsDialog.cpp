/*
 * Fills a list with article titles and shows the chosen article beside it. The constructor builds
 * the widgets, maps each title to its entry, connects the list and only then selects the first
 * row. A change of the current row reaches selectedArticleChanged(), which looks the entry up by
 * title and fills the heading link and the content view. The window geometry is written when the
 * dialog finishes and restored at the next construction.
 */
#include "ui/dialogs/NewsDialog.h"

#include "ui/DesktopShell.h"
#include "ui/WindowSettings.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString newsGeometryKey = QStringLiteral("NewsGeometry");

} // namespace

NewsDialog::NewsDialog(const QList<NewsEntry::Ptr> &entries, QWidget *parent) : QDialog(parent)
{
    setupUi();

    for (const NewsEntry::Ptr &entry : entries) {
        m_articleList->addItem(entry->title);
        m_entriesByTitle.insert(entry->title, entry);
    }
    // Connected before the first row is chosen: that selection emits the signal which fills the
    // article side, and without it the heading would keep its placeholder text.
    connect(m_articleList, &QListWidget::currentTextChanged, this, &NewsDialog::selectedArticleChanged);
    connect(m_toggleListButton, &QPushButton::clicked, this, &NewsDialog::toggleArticleList);

    if (m_articleList->count() > 0) {
        m_articleList->setCurrentRow(0);
        m_articleList->item(0)->setSelected(true);
    }

    // finished is emitted for the Close button, for Escape and for the window frame alike, so each
    // of them stores the geometry.
    connect(this, &QDialog::finished, this,
            [this] { WindowSettings::writeBytes(newsGeometryKey, saveGeometry()); });
    // Comes after setupUi(), whose resize to 800 by 500 would otherwise replace the restored size.
    WindowSettings::restore(this, newsGeometryKey);
}

void NewsDialog::setupUi()
{
    setObjectName(QStringLiteral("NewsDialog"));
    setWindowTitle(tr("News"));
    resize(800, 500);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *columns = new QHBoxLayout;
    columns->setObjectName(QStringLiteral("horizontalLayout"));
    auto *left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("leftVerticalLayout"));
    m_articleList = new QListWidget(this);
    m_articleList->setObjectName(QStringLiteral("articleListWidget"));
    m_articleList->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    left->addWidget(m_articleList);
    columns->addLayout(left);

    auto *right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("rightVerticalLayout"));
    m_articleTitle = new QLabel(QStringLiteral("Placeholder"), this);
    m_articleTitle->setObjectName(QStringLiteral("articleTitleLabel"));
    m_articleTitle->setAlignment(Qt::AlignCenter);
    m_articleTitle->setTextFormat(Qt::RichText);
    // The label does not open links by itself; it emits the address, and this handler passes it
    // on.
    connect(m_articleTitle, &QLabel::linkActivated, this,
            [](const QString &link) { DesktopShell::openWebUrl(QUrl(link)); });
    right->addWidget(m_articleTitle);
    // The view opens only web links, in the browser, and makes the feed's markup into a
    // document on a worker, bounded, so no article stops the window.
    m_articleContent = new ProjectDescriptionPage(this);
    m_articleContent->setObjectName(QStringLiteral("currentArticleContentBrowser"));
    right->addWidget(m_articleContent);
    columns->addLayout(right);
    layout->addLayout(columns);

    auto *buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout"));
    m_toggleListButton = new QPushButton(tr("Hide article list"), this);
    m_toggleListButton->setObjectName(QStringLiteral("toggleListButton"));
    buttons->addWidget(m_toggleListButton, 0, 0);
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    QSizePolicy closePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The stretch gives the Close button the spare width of the row, beside the toggle button.
    closePolicy.setHorizontalStretch(10);
    close->setSizePolicy(closePolicy);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close, 0, 1);
    layout->addLayout(buttons);
}

void NewsDialog::selectedArticleChanged(const QString &newTitle)
{
    // An unknown title yields a null entry, as does the empty text sent when the list has no
    // current row; the article shown before then stays. Further down, address and title go into
    // the pattern in a single arg() call, so a "%2F" within the address is not taken for the place
    // of the title, as it would be with two chained calls.
    const NewsEntry::Ptr entry = m_entriesByTitle.value(newTitle);
    if (!entry)
        return;
    // The link is a web address or empty; both it and the title are text here, not markup. The
    // address is quoted with the one quote mark the escape covers.
    m_articleTitle->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(entry->link.toHtmlEscaped(), entry->title.toHtmlEscaped()));
    m_articleContent->setDescription(
        {.text = entry->content, .pageUrl = entry->link, .images = SafeHtml::Images::Drop});
}

void NewsDialog::toggleArticleList()
{
    // The button names what the next click does: the first click sets the flag to true, hides the
    // list and changes the text to "Show article list".
    m_articleListHidden = !m_articleListHidden;
    m_articleList->setHidden(m_articleListHidden);
    m_toggleListButton->setText(m_articleListHidden ? tr("Show article list") : tr("Hide article list"));
}
