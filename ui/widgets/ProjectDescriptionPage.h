#pragma once

#include <QPointer>
#include <QTextBrowser>

class VariableSizedImageObject;

// The rich-text browser that shows a project's description, with its images from the web.
class ProjectDescriptionPage : public QTextBrowser {
    Q_OBJECT

public:
    explicit ProjectDescriptionPage(QWidget *parent = nullptr);

    void setCacheBase(const QString &base);

public slots:
    // Call when the content is replaced: downloads for the old content are then ignored.
    void flush();

private:
    QPointer<VariableSizedImageObject> m_imageObject;
};
