#pragma once

#include <QImage>
#include <QJsonObject>
#include <QString>

class QDir;

// One skin kept in the skins folder: its PNG file, the texture brought to the 64 x 64 layout, a
// small front-and-back preview, and what the skins index remembers beside it (the cape worn with
// it, the arm model, the texture url at the game services).
class SkinModel {
public:
    enum Model { CLASSIC = 0, SLIM = 1 };
    // Later: the file is not read; its texture is given by setTexture once read elsewhere.
    enum class Reading { Now, Later };

    SkinModel() = default;
    // Reads the file; a missing or unreadable file gives a null texture.
    explicit SkinModel(const QString &path, Reading reading = Reading::Now);
    // One entry of "index.json"; its file is "<name>.png" in the folder.
    SkinModel(const QDir &folder, const QJsonObject &entry, Reading reading = Reading::Now);
    virtual ~SkinModel() = default;

    SkinModel(const SkinModel &) = default;
    SkinModel &operator=(const SkinModel &) = default;
    SkinModel(SkinModel &&) = default;
    SkinModel &operator=(SkinModel &&) = default;

    // The file's base name without its last extension; the list and the index know skins by it.
    QString name() const;
    QJsonObject toJson() const;
    // 64 pixels wide and 32 or 64 high.
    bool hasValidImage() const;
    // The file holds a PNG image (whatever its name says) of a skin's size.
    static bool isSkinPng(const QString &path);
    // Sets the arm model and redraws the preview for it.
    void changeVariant(Model model);
    // Reads the file again; the preview follows.
    void reloadTexture();
    // The texture of the skin file at path, as a skin keeps it: null when the file is no image or
    // declares more than a skin can be. Touches nothing else, so a worker thread may call it.
    static QImage readTexture(const QString &path);
    // The image of PNG bytes from elsewhere (the account's own skin) when they hold a skin, read
    // no further than the header otherwise; null then.
    static QImage readSkinData(const QByteArray &png);

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QImage texture() const { return m_texture; }
    void setTexture(const QImage &texture);
    QImage preview() const { return m_preview; }
    QString capeId() const { return m_capeId; }
    void setCapeId(const QString &capeId) { m_capeId = capeId; }
    Model model() const { return m_model; }
    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }

    // A legacy 64 x 32 texture becomes 64 x 64 with its right limbs mirrored to the left, and the
    // areas the game draws without transparency become opaque. Other sizes are left as they are.
    static QImage normalizeTexture(const QImage &image);
    // 36 x 36: the front view at x 0 to 15, the back view at x 20 to 35.
    static QImage frontPreview(const QImage &texture, bool slim);

private:
    QString m_path;
    QImage m_texture;
    QImage m_preview;
    QString m_capeId;
    Model m_model = CLASSIC;
    QString m_url;
};
