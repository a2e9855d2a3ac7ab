/*
 * Lists the FTB app's instances from two folders: the one the user stored in the settings and the
 * one named by the app's own settings file. The app's location is looked up once, in the
 * constructor, and kept together with any error. update() empties rows and problems and fills them
 * again by scanning both folders, and data() hands the rows to the view, with the whole pack under
 * UserRole for the page.
 */
#include "ui/pages/modplatform/import_ftb/ListModel.h"

#include "core/text/SafeHtml.h"
#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "core/text/Json.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSize>

#include <algorithm>

namespace FTBImportAPP {

Expected<QString> findAppInstanceLocation()
{
    const QString appFolder = FS::joinPaths(QDir::homePath(), QStringLiteral(".ftba"));
    QString settingsFile = FS::joinPaths(FS::joinPaths(appFolder, QStringLiteral("storage")), QStringLiteral("settings.json"));
    // The file under "bin" is tried only when "storage" has none; if both exist, the one in
    // "storage" wins.
    if (!QFileInfo::exists(settingsFile))
        settingsFile = FS::joinPaths(FS::joinPaths(appFolder, QStringLiteral("bin")), QStringLiteral("settings.json"));
    if (!QFileInfo::exists(settingsFile)) {
        qWarning() << "The ftb app setings doesn't exist.";
        return QString();
    }
    // Captures settingsFile by reference, so the log's reason and the returned message concern
    // whichever of the two files was picked above.
    const auto fail = [&settingsFile](const QString &reason) -> Expected<QString> {
        qCritical().noquote() << "Could not read ftb settings file:" << reason;
        return Unexpected(ListModel::tr("Could not read the FTB app's settings file %1: %2").arg(settingsFile, reason));
    };
    const auto document = Json::readDocumentOrError(settingsFile, QStringLiteral("Document"));
    if (!document)
        return fail(document.error());
    const auto object = Json::documentObjectOrError(*document, QStringLiteral("Document"));
    if (!object)
        return fail(object.error());
    const auto location = Json::stringMemberOrError(*object, QStringLiteral("instanceLocation"));
    if (!location)
        return fail(location.error());
    return *location;
}

ListModel::ListModel(SettingsObject *settings, QObject *parent) : QAbstractListModel(parent), m_settings(settings)
{
    // update() does not repeat this lookup. The error is therefore kept apart from m_problems,
    // which each update clears.
    const auto location = findAppInstanceLocation();
    if (location)
        m_instancesPath = *location;
    else
        m_locationError = location.error();
}

// A flat list: rows have no children, or views would nest the list inside every row.
int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_modpacks.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    // An invalid index has row -1 and ends here, as does a row beyond the list.
    if (row < 0 || row >= m_modpacks.size() || index.column() < 0 || !index.model())
        return {};
    const Modpack &pack = m_modpacks.at(row);
    switch (role) {
    case Qt::DisplayRole:
    case ProjectItemDelegate::TitleRole:
        return pack.name;
    case Qt::DecorationRole:
        return pack.icon;
    case Qt::ToolTipRole:
        // Qt shows a tooltip as rich text when it looks like markup, so this one is converted from
        // plain text first; DescriptionRole gives the same words unconverted.
        return SafeHtml::fromPlainText(tr("Minecraft %1").arg(pack.mcVersion));
    case ProjectItemDelegate::DescriptionRole:
        return tr("Minecraft %1").arg(pack.mcVersion);
    case Qt::SizeHintRole:
        return QSize(0, 58);
    case Qt::UserRole:
        return QVariant::fromValue(pack);
    case ProjectItemDelegate::InstalledRole:
        return false;
    default:
        return {};
    }
}

QString ListModel::chosenPath() const
{
    return m_settings ? m_settings->value(QStringLiteral("FTBAppInstancesPath")).toString() : QString();
}

QString ListModel::userInstancesPath() const
{
    const QString chosen = chosenPath();
    return chosen.isEmpty() ? m_instancesPath : chosen;
}

void ListModel::update()
{
    beginResetModel();
    m_modpacks.clear();
    m_problems.clear();
    // Added again on each update, since the list of problems has just been emptied.
    if (!m_locationError.isEmpty())
        m_problems.append(m_locationError);
    // The chosen folder goes first, so an instance path found in both folders is taken from this
    // scan and skipped in the next.
    scan(chosenPath(), true);
    scan(m_instancesPath, false);
    endResetModel();
}

void ListModel::scan(const QString &path, bool chosenByUser)
{
    // Empty when nothing is chosen or the app has no settings file. Without this return, a user
    // who chose nothing would be told that a folder with an empty name does not exist.
    if (path.isEmpty())
        return;
    const QFileInfo folder(path);
    if (!folder.exists()) {
        // The app's own location may name a folder the app has not made yet.
        if (chosenByUser)
            m_problems.append(tr("The folder %1 does not exist.").arg(path));
        return;
    }
    if (!folder.isDir() || !folder.isReadable()) {
        m_problems.append(tr("The folder %1 cannot be read.").arg(path));
        return;
    }
    // Hidden instance folders count; links to folders are followed.
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        const QString instancePath = entry.absoluteFilePath();
        // Paths are compared as text: a folder reached through a link under another path counts as
        // a separate instance.
        const bool known = std::any_of(m_modpacks.cbegin(), m_modpacks.cend(),
                                       [&instancePath](const Modpack &pack) { return pack.path == instancePath; });
        if (known)
            continue;
        auto pack = readInstanceDirectory(instancePath);
        // A folder that does not hold a readable instance is logged and passed over; it is not
        // reported in m_problems, and the scan goes on.
        if (!pack) {
            qDebug().noquote() << pack.error();
            continue;
        }
        m_modpacks.append(*pack);
    }
}

} // namespace FTBImportAPP
