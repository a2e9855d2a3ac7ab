#pragma once

#include "core/QObjectPtr.h"
#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/skins/SkinDecoder.h"
#include "minecraft/skins/SkinModel.h"

#include <QAbstractListModel>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QFileSystemWatcher;

// The skins kept in the skins folder, one row per valid PNG, with their cape, arm model and url
// remembered in the folder's "index.json". Watches the folder and re-reads it on every change;
// keeps the account's current skin in the folder, saving it as a new file when it is not there.
// The rows come at once; their images are decoded on a worker and fill them in as they arrive
// (a blank placeholder until then), a file that proves no skin leaving the list.
class SkinList : public QAbstractListModel {
    Q_OBJECT

public:
    // account: the account whose profile skin is kept in the folder.
    SkinList(QObject *parent, const QString &path, MinecraftAccount::Ptr account);
    // Stops decoding and saves the index.
    ~SkinList() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The edit role renames the skin's file; false when a file of that name is there already.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    // Imports every local file among the dropped URLs.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // Copies a skin image into the folder, under name (the file's own name when empty) or the
    // first free numbered form of it. The error text, or empty on success; the watcher's report
    // of the new file brings the row.
    QString addSkinFile(const QString &file, const QString &name = QString());
    // By name, exact and case-sensitive; -1 or null when there is none.
    int findSkinRow(const QString &name) const;
    SkinModel *skinByName(const QString &name);
    // The row of the account's current skin, found by its url; -1 when there is none.
    int rowOfAccountSkin() const;
    // Deletes the skin's file (or moves it to the trash) and its row.
    bool eraseSkin(const QString &name, bool toTrash);
    // Takes the cape, model and url of the row with the skin's path, or adds the skin as a row.
    void upsertSkin(const SkinModel &skin);
    void saveIndex();

    bool isWatching() const { return m_watching; }
    // Some row still waits for its image.
    bool isDecoding() const;
    QString folderPath() const { return m_folder.absolutePath(); }

    // name in the folder, or the first free one of name with 1 to 256 added before its extension;
    // empty when all are taken or the name would leave the folder.
    static QString uniqueSkinPath(const QDir &folder, const QString &name);

public slots:
    void directoryChanged(const QString &path);
    void fileChanged(const QString &path);
    bool update();

private:
    struct Row {
        SkinModel skin;
        // The file the texture was, or is being, read from.
        SkinFileStamp stamp;
        // The decoder's ticket while the texture is read; 0 once it is in.
        quint64 decoding = 0;
        // The index has it: a file the folder scan found is written once its image proves a skin.
        bool indexed = false;
    };

    // What one reading of the folder has found so far.
    struct FolderReading {
        // The rows before it, by path.
        QHash<QString, const Row *> current;
        // The PNG files to show, by absolute path.
        QHash<QString, QFileInfo> files;
        QList<Row> rows;
        QSet<QString> names;
    };

    // Adds the file's row: the row of that path carried over with its edits, else one made from
    // the index entry (or bare); its image is decoded (again) when the file is not the one it
    // was decoded from.
    void addRow(FolderReading &reading, const QFileInfo &file, const QJsonObject *entry);
    void readIndex(FolderReading &reading);
    // Brings the account's skin into the list; true when it was saved as a new file.
    bool keepAccountSkin(QList<Row> &rows);
    void takeDecoded(const QList<SkinDecodeResult> &results);
    int rowOfTicket(quint64 ticket) const;
    QString accountSkinPath() const;
    bool setAsideUnreadableIndex();
    QString indexPath() const;

    shared_qobject_ptr<QFileSystemWatcher> m_watcher;
    bool m_watching = false;
    bool m_folderSet = false;
    QList<Row> m_rows;
    QDir m_folder;
    MinecraftAccount::Ptr m_account;
    // The index could not be read: it is set aside before a new one is written in its place.
    bool m_keepIndex = false;
    // Files whose image proved no skin, as they were then: not decoded again until they change.
    QHash<QString, SkinFileStamp> m_notSkins;
    SkinDecoder m_decoder;
};
