#include "minecraft/skins/SkinList.h"

#include "core/FileDrops.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/text/Json.h"

#include <QCollator>
#include <QDebug>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QSize>
#include <QUrl>

#include <algorithm>

namespace {

const QString indexFileName = QStringLiteral("index.json");
const QString keptIndexFileName = QStringLiteral("index-old.json");
const QString pngSuffix = QStringLiteral("png");

SkinModel::Model modelOfVariant(const QString &variant)
{
    return variant.toUpper() == QLatin1String("SLIM") ? SkinModel::SLIM : SkinModel::CLASSIC;
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

SkinList::SkinList(QObject *parent, const QString &path, MinecraftAccount::Ptr account)
    : QAbstractListModel(parent), m_watcher(makeShared<QFileSystemWatcher>()), m_account(std::move(account))
{
    m_folder.setFilter(QDir::Readable | QDir::NoDotAndDotDot | QDir::Files | QDir::Dirs);
    m_folder.setSorting(QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, &SkinList::directoryChanged);
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &SkinList::fileChanged);
    directoryChanged(path);
}

SkinList::~SkinList()
{
    if (m_folderSet)
        saveIndex();
}

void SkinList::directoryChanged(const QString &path)
{
    const QDir folder(path);
    if (!folder.exists() && !FS::makeFolder(path))
        return;
    if (m_folderSet && folder.absolutePath() == m_folder.absolutePath()) {
        update();
        return;
    }
    m_folder.setPath(path);
    m_folderSet = true;
    update();
    m_watching = m_watcher->addPath(m_folder.absolutePath());
    qDebug() << (m_watching ? "Started watching" : "Failed to start watching") << m_folder.absolutePath();
    update();
}

bool SkinList::update()
{
    m_folder.refresh();
    QList<SkinModel> skins;
    readIndex(skins);
    bool needsSave = keepAccountSkin(skins);

    const QFileInfoList entries = m_folder.entryInfoList();
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile() || entry.suffix() != pngSuffix)
            continue;
        // A skin of the index was read with it; only the others' images are read here.
        const QString name = entry.completeBaseName();
        const bool known = std::any_of(skins.cbegin(), skins.cend(),
                                       [&name](const SkinModel &other) { return other.name() == name; });
        if (known)
            continue;
        SkinModel skin(entry.absoluteFilePath());
        if (skin.hasValidImage()) {
            skins.append(skin);
            needsSave = true;
        }
    }
    // As the user reads names: "a", "B", "c", not by character code.
    const QCollator collator;
    std::sort(skins.begin(), skins.end(),
              [&collator](const SkinModel &a, const SkinModel &b) { return collator.compare(a.path(), b.path()) < 0; });

    beginResetModel();
    m_skins = skins;
    endResetModel();
    if (needsSave)
        saveIndex();
    return true;
}

void SkinList::readIndex(QList<SkinModel> &skins)
{
    const QString path = indexPath();
    if (!QFileInfo::exists(path))
        return;
    const auto root = Json::readObjectOrError(path, QStringLiteral("SkinList JSON file"));
    if (!root) {
        qCritical().noquote() << "Couldn't load skins json:" << root.error();
        m_keepIndex = true;
        return;
    }
    const QJsonArray entries = root->value(QStringLiteral("skins")).toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        // The name becomes a path; one that leads out of the folder names nothing of ours.
        const QString name = entry.value(QStringLiteral("name")).toString();
        if (const auto confined = FS::confinedPath(m_folder.absolutePath(), name + QStringLiteral(".png")); !confined) {
            qWarning().noquote() << "Ignoring a skins index entry:" << confined.error();
            continue;
        }
        SkinModel skin(m_folder, entry);
        if (skin.hasValidImage())
            skins.append(skin);
    }
}

bool SkinList::keepAccountSkin(QList<SkinModel> &skins)
{
    if (!m_account)
        return false;
    const AccountProfile &profile = m_account->accountData().profile;
    const AccountSkin &accountSkin = profile.skin;
    if (accountSkin.url.isEmpty() || accountSkin.data.isEmpty())
        return false;
    const SkinModel::Model model = modelOfVariant(accountSkin.variant);
    for (SkinModel &skin : skins) {
        if (skin.url() == accountSkin.url) {
            skin.setCapeId(profile.currentCape);
            skin.changeVariant(model);
            return false;
        }
    }

    const QString path = accountSkinPath();
    QImage image;
    if (path.isEmpty() || !image.loadFromData(accountSkin.data, "PNG") || !image.save(path, "PNG"))
        return false;
    SkinModel skin(path);
    skin.changeVariant(model);
    skin.setCapeId(profile.currentCape);
    skin.setUrl(accountSkin.url);
    skins.append(skin);
    return true;
}

QString SkinList::accountSkinPath() const
{
    // The player's name first; when a file has it, the texture's own name from its address. Both
    // come from the services, so they are made plain file names, and no existing skin is replaced.
    const QString playerFile = FS::cleanFileName(m_account->profileName(), QLatin1Char('_')) + QStringLiteral(".png");
    const QString playerPath = uniqueSkinPath(m_folder, playerFile);
    if (!playerPath.isEmpty() && QFileInfo(playerPath).fileName() == playerFile)
        return playerPath;
    const QString textureName = QUrl(m_account->accountData().profile.skin.url).fileName(QUrl::FullyDecoded);
    if (textureName.isEmpty())
        return playerPath;
    return uniqueSkinPath(m_folder, FS::cleanFileName(textureName, QLatin1Char('_')) + QStringLiteral(".png"));
}

void SkinList::saveIndex()
{
    QJsonArray entries;
    for (const SkinModel &skin : std::as_const(m_skins))
        entries.append(skin.toJson());
    const QJsonObject root{{QStringLiteral("skins"), entries}};
    if (m_keepIndex && !setAsideUnreadableIndex())
        return;
    const auto written = FS::writeBytes(indexPath(), QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!written)
        qCritical().noquote() << "Failed to write skin index file :" << written.error();
}

bool SkinList::setAsideUnreadableIndex()
{
    const QString path = indexPath();
    const auto kept = FS::setAside(path, m_folder.absoluteFilePath(keptIndexFileName));
    if (!kept) {
        qCritical().noquote() << "Not writing the skin index: it could not be read, and" << kept.error();
        return false;
    }
    if (!kept->isEmpty())
        qWarning() << "The skin index" << path << "could not be read; it was kept as" << *kept;
    m_keepIndex = false;
    return true;
}

QString SkinList::indexPath() const
{
    return m_folder.absoluteFilePath(indexFileName);
}

QString SkinList::uniqueSkinPath(const QDir &folder, const QString &name)
{
    const auto candidate = FS::confinedPath(folder.absolutePath(), name);
    if (!candidate) {
        qWarning().noquote() << candidate.error();
        return {};
    }
    if (!QFileInfo::exists(*candidate))
        return *candidate;
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString ext = info.suffix();
    for (int number = 1; number <= 256; ++number) {
        const QString numbered = ext.isEmpty() ? QStringLiteral("%1%2").arg(name).arg(number)
                                               : QStringLiteral("%1%2.%3").arg(base).arg(number).arg(ext);
        const QString path = FS::joinPaths(folder.absolutePath(), numbered);
        if (!QFileInfo::exists(path))
            return path;
    }
    return {};
}

QString SkinList::addSkinFile(const QString &file, const QString &name)
{
    if (file.isEmpty())
        return tr("Path is empty.");
    const QFileInfo info(file);
    if (!info.exists())
        return tr("File doesn't exist.");
    if (!info.isFile())
        return tr("Not a file.");
    if (!info.isReadable())
        return tr("File is not readable.");
    if (info.suffix() != pngSuffix || !SkinModel::isSkinPng(info.absoluteFilePath()))
        return tr("Skin images must be 64x64 or 64x32 pixel PNG files.");
    QString targetName = name.isEmpty() ? info.fileName() : name;
    // Only a ".png" file is seen as a skin.
    if (!targetName.endsWith(QStringLiteral(".png")))
        targetName += QStringLiteral(".png");
    const QString target = uniqueSkinPath(m_folder, targetName);
    if (target.isEmpty() || !QFile::copy(info.absoluteFilePath(), target))
        return tr("Unable to copy file");
    return {};
}

int SkinList::findSkinRow(const QString &name) const
{
    for (int row = 0; row < m_skins.size(); ++row)
        if (m_skins.at(row).name() == name)
            return row;
    return -1;
}

SkinModel *SkinList::skinByName(const QString &name)
{
    const int row = findSkinRow(name);
    return row < 0 ? nullptr : &m_skins[row];
}

int SkinList::rowOfAccountSkin() const
{
    if (!m_account)
        return -1;
    const QString url = m_account->accountData().profile.skin.url;
    // Skins imported here have no url: without a skin of its own the account wears none of them.
    if (url.isEmpty())
        return -1;
    for (int row = 0; row < m_skins.size(); ++row)
        if (m_skins.at(row).url() == url)
            return row;
    return -1;
}

bool SkinList::eraseSkin(const QString &name, bool toTrash)
{
    const int row = findSkinRow(name);
    if (row < 0)
        return false;
    const QString path = m_skins.at(row).path();
    if (!(toTrash ? FS::trashPath(path) : QFile::remove(path)))
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_skins.removeAt(row);
    endRemoveRows();
    saveIndex();
    return true;
}

void SkinList::upsertSkin(const SkinModel &skin)
{
    const auto found = std::find_if(m_skins.begin(), m_skins.end(),
                                    [&skin](const SkinModel &row) { return row.path() == skin.path(); });
    if (found != m_skins.end()) {
        found->setCapeId(skin.capeId());
        found->changeVariant(skin.model());
        found->setUrl(skin.url());
        const QModelIndex changed = index(int(found - m_skins.begin()));
        emit dataChanged(changed, changed, {Qt::DecorationRole});
    } else {
        beginInsertRows(QModelIndex(), int(m_skins.size()), int(m_skins.size()));
        m_skins.append(skin);
        endInsertRows();
    }
    saveIndex();
}

void SkinList::fileChanged(const QString &path)
{
    qDebug() << "Checking" << path;
    const QFileInfo info(path);
    if (!info.exists())
        return;
    for (int row = 0; row < m_skins.size(); ++row) {
        if (m_skins.at(row).path() == info.absoluteFilePath()) {
            m_skins[row].reloadTexture();
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
            return;
        }
    }
}

int SkinList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_skins.size());
}

QVariant SkinList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= m_skins.size())
        return {};
    const SkinModel &skin = m_skins.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
    case Qt::UserRole:
        return skin.name();
    case Qt::DecorationRole:
        return skin.preview().isNull() ? skin.texture() : skin.preview();
    case Qt::SizeHintRole:
        return QSize(100, 66);
    default:
        return {};
    }
}

Qt::ItemFlags SkinList::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    if (index.row() < 0 || index.row() >= m_skins.size())
        return Qt::NoItemFlags;
    return QAbstractListModel::flags(index) | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled
           | Qt::ItemIsEnabled;
}

bool SkinList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() < 0 || index.row() >= m_skins.size())
        return false;
    SkinModel &skin = m_skins[index.row()];
    const QString newName = value.toString();
    if (newName == skin.name())
        return true;
    // The name is typed by the user and becomes a file name in this folder, nowhere else.
    if (!isPlainName(newName))
        return false;
    const QString target = FS::joinPaths(QFileInfo(skin.path()).absolutePath(), newName + QStringLiteral(".png"));
    if (QFileInfo::exists(target) || !FS::movePath(skin.path(), target))
        return false;
    skin.setPath(target);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::UserRole});
    saveIndex();
    return true;
}

QStringList SkinList::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions SkinList::supportedDropActions() const
{
    return Qt::CopyAction;
}

bool SkinList::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                            const QModelIndex &parent)
{
    Q_UNUSED(row)
    Q_UNUSED(column)
    Q_UNUSED(parent)
    const auto files = FileDrops::localFiles(data, action);
    if (!files)
        return false;
    for (const QString &file : *files)
        addSkinFile(file);
    return true;
}
