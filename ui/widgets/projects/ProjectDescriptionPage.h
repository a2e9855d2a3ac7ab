#pragma once

#include "core/text/SafeHtml.h"

#include <QPointer>
#include <QTextBrowser>

class VariableSizedImageObject;

// The rich-text browser that shows a project's description, with its images from the web. The
// description comes from strangers: it is shown through the one HTML sanitizer, a clicked link
// is never followed inside the view, and only web links open, in the system browser.
class ProjectDescriptionPage : public QTextBrowser {
    Q_OBJECT

public:
    explicit ProjectDescriptionPage(QWidget *parent = nullptr);

    void setCacheBase(const QString &base);
    // Sanitizes the HTML, shows it and drops the image downloads of what was shown before.
    // images: Drop for a view that fetches nothing from the web.
    void setDescriptionHtml(const QString &html, SafeHtml::Images images = SafeHtml::Images::KeepWeb);

public slots:
    // Call when the content is replaced: downloads for the old content are then ignored.
    void flush();

private:
    QPointer<VariableSizedImageObject> m_imageObject;
};
