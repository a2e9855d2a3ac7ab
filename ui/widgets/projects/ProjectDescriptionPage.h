#pragma once

#include "core/text/RemoteText.h"
#include "core/text/SafeHtml.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTextBrowser>

#include <optional>

class QTextDocument;
class VariableSizedImageObject;

// The rich-text browser that shows a project's description or a version's changelog, with its
// images from the web. The text comes from strangers: it is shown through the one bounded
// renderer (RemoteText, SafeHtml), made into a document on a worker thread, so that neither its
// size nor its shape stops the window; what passes a bound is shown cut, with a line that says
// so. A clicked link is never followed inside the view; only web links open, in the system
// browser.
class ProjectDescriptionPage : public QTextBrowser {
    Q_OBJECT

public:
    // What the page shows: lines of the caller's own (title, authors, links, each outside piece
    // escaped) around one text from outside. All of it is sanitized.
    struct Content {
        QString leadHtml;
        QString text;
        RemoteText::Format format = RemoteText::Format::Html;
        QString tailHtml;
        QString pageUrl; // the text's page on the platform's site, linked when the text is cut
        SafeHtml::Images images = SafeHtml::Images::KeepWeb; // Drop: the view fetches nothing
    };

    explicit ProjectDescriptionPage(QWidget *parent = nullptr);
    ~ProjectDescriptionPage() override;

    void setCacheBase(const QString &base);
    // Shows the content once it is made, then emits descriptionShown; until then the page shows
    // what it showed. A content given while another is being made replaces it.
    void setDescription(const Content &content);
    // An HTML text alone.
    void setDescriptionHtml(const QString &html, SafeHtml::Images images = SafeHtml::Images::KeepWeb);

    // A text set directly, at once, as QTextBrowser does (a note of the caller's own): a content
    // still being made is then not shown.
    void setHtml(const QString &html);
    void setPlainText(const QString &text);
    void setText(const QString &text);
    void clear();

signals:
    void descriptionShown();

public slots:
    // Call when the content is replaced: downloads for the old content are then ignored.
    void flush();

private:
    void makeNext();
    void showMade();
    void dropMaking();

    QPointer<VariableSizedImageObject> m_imageObject;
    std::optional<Content> m_next; // given while another content was being made
    QFutureWatcher<QTextDocument *> m_making;
    bool m_busy = false; // from the start of a making to the handling of its document
    bool m_dropMade = false; // the document being made is outdated
};
