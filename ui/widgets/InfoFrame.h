#pragma once

#include <QFrame>
#include <QPointer>

class DataPack;
class Mod;
class QLabel;
class QMessageBox;
class QScrollArea;
class Resource;
class ResourcePack;
class TexturePack;

// The strip under a resource list that shows the current resource: its icon, its name as a link
// to its page, authors, description, licences and issue tracker. Everything that comes from the
// resource's files is escaped before it becomes rich text, and only http(s) addresses become
// links. Long descriptions and licences are cut with a "..." link to the full text.
class InfoFrame : public QFrame {
    Q_OBJECT

public:
    explicit InfoFrame(QWidget *parent = nullptr);

    // The mod's lines with the logo its page has for it: the frame reads no archive, and the
    // page sets the logo once a read it started ends.
    void showModInfo(const Mod &mod, const QPixmap &logo);
    void showResourceInfo(const Resource &resource);
    // A pack's name, description and image; a data pack's name is no link. The packs are not
    // const: an image the cache dropped is read again.
    void showResourcePackInfo(ResourcePack &pack);
    void showTexturePackInfo(TexturePack &pack);
    void showDataPackInfo(DataPack &pack);
    void resetContents();

    void setTitleText(const QString &text);
    void setDescriptionText(const QString &text);
    void setLicenseText(const QString &text);
    void setIssueTrackerText(const QString &text);
    void setPreviewImage(const QPixmap &image);
    void updateHiddenState();

    // The game's section-sign formatting codes as HTML; the rest of the text is escaped.
    static QString minecraftFormatToHtml(const QString &text);

public slots:
    void descriptionEllipsisHandler(const QString &link);
    void licenseEllipsisHandler(const QString &link);
    void boxClosed(int result);

private:
    QLabel *addTextLabel(const QString &name);
    void setCutText(QLabel *label, const QString &text, QString &fullText,
        void (InfoFrame::*ellipsisHandler)(const QString &));
    void showFullText(const QString &text);
    QString resourceTitle(const Resource &resource) const;
    void showPack(const QString &title, const QString &description, const QPixmap &image);

    QLabel *m_iconLabel = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QLabel *m_issueTrackerLabel = nullptr;
    QLabel *m_licenseLabel = nullptr;
    QString m_description;
    QString m_license;
    QPointer<QMessageBox> m_currentBox;
};
