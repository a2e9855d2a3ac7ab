/*
 * Presents versions as a flat Qt model whose rows come from versionCount() and versionAt().
 * Lookups and data() ask these two on each call and keep no copy. Both dereference what
 * versionAt() returns, so it must be non-null for each row below versionCount().
 */
#include "meta/BaseVersionList.h"

BaseVersionList::BaseVersionList(QObject *parent) : QAbstractListModel(parent) {}

QList<int> BaseVersionList::supportedRoles() const
{
    return {BaseVersionRole, VersionRole, VersionIdRole, TypeRole};
}

// Scans from row 0, so the first match wins when ids repeat; an unknown id gives null.
BaseVersion::Ptr BaseVersionList::findById(const QString &id) const
{
    for (int row = 0; row < versionCount(); ++row) {
        BaseVersion::Ptr version = versionAt(row);
        if (version->versionId() == id)
            return version;
    }
    return {};
}

BaseVersion::Ptr BaseVersionList::recommendedVersion() const
{
    // The list's order decides the choice; an empty list gives null.
    return versionCount() > 0 ? versionAt(0) : BaseVersion::Ptr();
}

int BaseVersionList::rowCount(const QModelIndex &parent) const
{
    // An entry has no children: a count under a valid parent would turn the list into a tree.
    return parent.isValid() ? 0 : versionCount();
}

QVariant BaseVersionList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= versionCount())
        return {};
    const BaseVersion::Ptr version = versionAt(index.row());
    switch (role) {
    case BaseVersionRole:
        return QVariant::fromValue(version);
    case VersionRole:
        return version->displayName();
    case VersionIdRole:
        return version->versionId();
    case TypeRole:
        return version->typeText();
    case JavaMajorRole:
        return javaMajorText(version->displayName());
    default:
        return {};
    }
}

QHash<int, QByteArray> BaseVersionList::roleNames() const
{
    // Starting from the inherited names keeps Qt's own, such as "display", available.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(VersionRole, "version");
    names.insert(VersionIdRole, "versionId");
    names.insert(ParentGameVersionRole, "parentGameVersion");
    names.insert(RecommendedRole, "recommended");
    names.insert(LatestRole, "latest");
    names.insert(TypeRole, "type");
    names.insert(BranchRole, "branch");
    names.insert(PathRole, "path");
    names.insert(JavaNameRole, "javaName");
    names.insert(JavaMajorRole, "javaMajor");
    names.insert(ArchitectureRole, "architecture");
    return names;
}

QString BaseVersionList::javaMajorText(const QString &text)
{
    // The match is case-sensitive: "java17" becomes "Java 17", while "17.0.2" is returned
    // unchanged.
    if (text.startsWith(QLatin1String("java")))
        return QStringLiteral("Java ") + text.mid(4);
    return text;
}
