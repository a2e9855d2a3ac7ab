#pragma once

#include <QSortFilterProxyModel>

class VersionProxyModel;

// The sorting and filtering stage under VersionProxyModel: newest first by the list's sort key,
// rows kept by the owner's search text and role filters.
class VersionFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit VersionFilterModel(VersionProxyModel *owner);

    // Re-runs the filter after the owner's search or role filters changed; the order stands.
    void refilter();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    VersionProxyModel *m_owner; // not owned: our parent
};
